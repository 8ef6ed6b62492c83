// The JPEG reader over bytes: the full decode, and a scaled one as for a preview.
#include "FuzzSupport.h"
#include "JpegImageIO2.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    BFImageBufferPtr image;
    JpegImageIO2::decodeJpegBytes(bytes, image, ReadImageOptions(), false);
    ReadImageOptions scaled;
    scaled.requestedWidth = 160;
    scaled.requestedHeight = 120;
    JpegImageIO2::decodeJpegBytes(bytes, image, scaled, true);
    return 0;
}
