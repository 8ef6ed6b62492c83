// The HEIF reader, from a file: image, size and Exif.
#include "FuzzSupport.h"
#include "HEIFImageIO2.h"

#include <QSize>

#include <exiv2/exiv2.hpp>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One reader serves all three reads, so whatever state the size and Exif reads leave in it is
    // there for the decode.
    HEIFImageIO2 reader(FuzzSupport::inputFile(data, size, QStringLiteral("input.heic")));
    QSize announced;
    reader.readImageSize(announced, true);
    Exiv2::ExifData exif;
    reader.readExif(exif);
    BFImageBufferPtr image;
    // No earlier result is checked, so the decode is tried even when the size or Exif read reports
    // failure.
    reader.readImage(image, ReadImageOptions());
    return 0;
}
