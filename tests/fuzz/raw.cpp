// Camera raw files through LibRaw, from a file: size, white balance, preview
// and the developed image.
#include "FuzzSupport.h"
#include "RawImageIO2.h"
#include "RawReaderFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RawImageIO2 reader(FuzzSupport::inputFile(data, size, QStringLiteral("input.nef")));
    RawReaderFuzz::readDescription(reader);
    BFImageBufferPtr image;
    ReadImageOptions preview;
    preview.allowThumbnail = true;
    preview.requestedWidth = 160;
    preview.requestedHeight = 120;
    reader.readImage(image, preview);
    reader.readImage(image, ReadImageOptions());
    return 0;
}
