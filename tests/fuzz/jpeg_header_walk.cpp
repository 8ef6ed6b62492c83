// The metadata read's walk of a JPEG header over any bytes: it never reads
// past them, and whatever it passes, libjpeg's own header check passes too.
#include "FuzzSupport.h"
#include "ImageIO2.h"
#include "JpegImageIO2.h"
#include "PlainJpegHeader.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (PlainJpegHeader::passes(data, qint64(size), ImageIO2::kMaxPixels)
        && !JpegImageIO2::checkJpegData(data, qint64(size), true).Succeeded()) {
        std::fprintf(stderr, "the walk passed a header libjpeg refuses\n");
        std::abort();
    }
    return 0;
}
