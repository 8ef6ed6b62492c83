// The TIFF reader over bytes.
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
    TiffImageIO2::readTiffFromMemory(FuzzSupport::bytesOf(data, size), image, ReadImageOptions());
    return 0;
}
