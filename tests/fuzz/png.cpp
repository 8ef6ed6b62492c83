// Qt's image formats (PNG first) through the Qt image reader, from a file:
// the whole read, and a reduced one as for a thumbnail.
#include "FuzzSupport.h"
#include "QImageIO2.h"

#include <QSize>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QImageIO2 reader(FuzzSupport::inputFile(data, size, QStringLiteral("input.png")));
    QSize announced;
    reader.readImageSize(announced, true);
    BFImageBufferPtr image;
    reader.readImage(image, ReadImageOptions());
    ReadImageOptions reduced;
    reduced.requestedWidth = 16;
    reduced.requestedHeight = 12;
    reduced.memoryBudget = 64u << 20;
    reader.readImage(image, reduced);
    return 0;
}
