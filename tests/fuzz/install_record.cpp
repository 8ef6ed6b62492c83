// The per-user install record, which lies where its user may write: the
// bytes up to the first NUL are the installer log, the rest its checksum
// list. Every entry read (host items too) is then judged for
// removal below a prefix that does not exist, so nothing on disk is touched.
#include "FuzzSupport.h"
#include "InstallRecord.h"
#include "RemovalGuard.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    const int split = bytes.indexOf('\0');
    const QByteArray log = split < 0 ? bytes : bytes.left(split);
    const QByteArray checksums = split < 0 ? QByteArray() : bytes.mid(split + 1);
    QStringList skipped;
    const InstallRecord record = InstallRecord::parse(log, checksums, &skipped);
    const RemovalGuard guard(QStringLiteral("/nonexistent-fuzz-prefix"));
    for (const InstallRecord::Entry& entry : record.entries) {
        // Only whole paths from "/" come out of a record.
        if (!entry.path.startsWith(QLatin1Char('/')) || entry.path.startsWith(QStringLiteral("//")))
            __builtin_trap();
        guard.decide(entry);
    }
    InstallRecord::parse(record.logText(), record.checksumText(), nullptr);
    return 0;
}
