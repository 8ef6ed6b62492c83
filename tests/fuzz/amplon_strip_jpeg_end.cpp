// The strip's check for a JPEG cut short, over any bytes: it walks the
// header segments by their lengths and ends on every input.
#include <QFile>

#include "FuzzSupport.h"
#include "StripFileVerdict.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString const path = FuzzSupport::privateFolder().filePath(QStringLiteral("input.jpg"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(FuzzSupport::bytesOf(data, size));
    }
    amplon::StripFileVerdict::CutShortJpeg(path);
    return 0;
}
