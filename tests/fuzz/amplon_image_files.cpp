// Amplon 3's file reader over bytes: the same bytes as a JPEG and as a TIFF,
// with the metadata carried from them, under a pixel bound that keeps a
// hostile header from taking the fuzzer's memory.
#include <QFile>

#include "FuzzSupport.h"
#include "ImageIO.h"
#include "ImageIOException.h"
#include "ImageSizeLimit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    amplon::ImageSizeLimit::SetPixels(int64_t(1) << 24);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray const bytes = FuzzSupport::bytesOf(data, size);
    for (char const* name : {"input.jpg", "input.tif"})
    {
        QString const path = FuzzSupport::privateFolder().filePath(QString::fromLatin1(name));
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 0;
            file.write(bytes);
        }
        try
        {
            amplon::ImageIO io;
            io.read(path);
        }
        catch (amplon::ImageIOException const&)
        {
        }
    }
    return 0;
}
