// DNG files, from a file: the tag reader and LibRaw together, as the DNG
// reader develops them.
#include "FuzzSupport.h"
#include "ImageIODNG.h"
#include "RawReaderFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ImageIODNG reader(FuzzSupport::inputFile(data, size, QStringLiteral("input.dng")));
    RawReaderFuzz::readDescription(reader);
    BFImageBufferPtr image;
    reader.readImage(image, ReadImageOptions());
    return 0;
}
