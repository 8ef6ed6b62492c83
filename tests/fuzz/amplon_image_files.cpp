// Amplon 3's file reader over bytes: the same bytes as a JPEG and as a TIFF
// (strips and tiles; grey and CMYK are refused), with the metadata carried
// from them, under a pixel bound that keeps a hostile header from taking the
// fuzzer's memory. A buffer read must be three-sample RGB; a small one is
// written back as a TIFF and a JPEG.
#include <QFile>

#include <cstdlib>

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
            PixelOrganization const& kind = io.image->organization;
            int const channels = io.image->pixelStride / io.image->bytesPerSample;
            if (kind.colorModel != ColorModelRGB || channels != 3 || kind.colorChannels != 3 || kind.hasAlpha)
                std::abort();
            // Small images are written back as a TIFF and as a JPEG, so the
            // writers see every depth and size the reader makes.
            if (int64_t(io.image->Width()) * io.image->Height() <= (int64_t(1) << 16))
                for (char const* out : {"output.tif", "output.jpg"})
                {
                    auto pixels = io.image;
                    io.write(path, FuzzSupport::privateFolder().filePath(QString::fromLatin1(out)), {}, pixels, 0.9f);
                }
        }
        catch (amplon::ImageIOException const&)
        {
        }
    }
    return 0;
}
