// Metadata of image files and XMP sidecars through the metadata layer over
// Exiv2: opened from bytes, every Exif, IPTC and XMP value read as text, and
// the Exif values the readers take (orientation, colour space).
#include "FuzzSupport.h"
#include "JpegMetadata.h"
#include "MetaDataIO.h"
#include "XMPLibInitContainer.h"

#include <exiv2/exiv2.hpp>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    static XMPLibInitContainer xmp;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MetaDataIO::ImagePtr image = OpenExivFromMemory(data, long(size));
    if (!image)
        return 0;
    try {
        for (const Exiv2::Exifdatum& datum : image->exifData())
            datum.toString();
        for (const Exiv2::Iptcdatum& datum : image->iptcData())
            datum.toString();
        for (const Exiv2::Xmpdatum& datum : image->xmpData())
            datum.toString();
        JpegMetadata::orientation(image->exifData());
        JpegMetadata::colorSpace(image->exifData());
    } catch (const std::exception&) {
        // Exiv2 reports values it cannot convert by throwing
    }
    return 0;
}
