// DNG files, from a file: the tag reader and LibRaw together, as the DNG
// reader develops them.
#include "FuzzSupport.h"
#include "ImageIODNG.h"

#include <QSize>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ImageIODNG reader(FuzzSupport::inputFile(data, size, QStringLiteral("input.dng")));
    QSize announced;
    reader.readImageSize(announced, true);
    double x = 0, y = 0, r = 0, g = 0, b = 0;
    reader.readWhiteXY(x, y);
    reader.readCameraNeutral(r, g, b);
    BFImageBufferPtr image;
    reader.readImage(image, ReadImageOptions());
    return 0;
}
