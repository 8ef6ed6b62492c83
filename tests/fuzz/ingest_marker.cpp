// Ingest markers as they lie on memory cards: lines of name, size and time.
// A record read back from its own line must be the same record.
#include "FuzzSupport.h"
#include "IngestFileRecord.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("marker"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(FuzzSupport::bytesOf(data, size));
    file.close();
    for (const IngestFileRecord& record : readIngestRecords(path)) {
        if (record.name().contains(QLatin1Char('\t')))
            continue;
        const IngestFileRecord again(record.toLine());
        if (!record.name().isEmpty() && !(again == record))
            std::abort();
    }
    return 0;
}
