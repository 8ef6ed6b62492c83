// The TIFF reader over bytes: the whole decode, and a reduced one as for a
// thumbnail.
#include "FuzzSupport.h"
#include "TiffImageIO2.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BFImageBufferPtr image;
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    TiffImageIO2::readTiffFromMemory(bytes, image, ReadImageOptions());
    ReadImageOptions reduced;
    reduced.requestedWidth = 16;
    reduced.requestedHeight = 12;
    reduced.memoryBudget = 64u << 20;
    TiffImageIO2::readTiffFromMemory(bytes, image, reduced);
    return 0;
}
