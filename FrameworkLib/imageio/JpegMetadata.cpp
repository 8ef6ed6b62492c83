#include "JpegMetadata.h"
#include "ColorManager.h"

#include <exiv2/exiv2.hpp>

#include <string>

namespace JpegMetadata
{

int orientation(const Exiv2::ExifData& exif)
{
    const auto it = Exiv2::orientation(exif);
    if (it == exif.end() || it->count() == 0)
        return 0;
    const long value = it->toLong();
    return value >= 1 && value <= 8 ? int(value) : 0;
}

int colorSpace(const Exiv2::ExifData& exif)
{
    const auto space = exif.findKey(Exiv2::ExifKey("Exif.Photo.ColorSpace"));
    if (space == exif.end() || space->count() == 0)
        return ColorManager::kSRGB;
    const long value = space->toLong();
    if (value == 2)
        return ColorManager::kAdobeRGB;
    if (value == 65535) {
        const auto index = exif.findKey(Exiv2::ExifKey("Exif.Iop.InteroperabilityIndex"));
        if (index != exif.end() && index->count() > 0 && index->toString() == "R03")
            return ColorManager::kAdobeRGB;
    }
    return ColorManager::kSRGB;
}

namespace {

// The size of the XMP packet the image would write.
size_t xmpSize(const Exiv2::Image& image)
{
    if (image.writeXmpFromPacket())
        return image.xmpPacket().size();
    std::string packet;
    Exiv2::XmpParser::encode(packet, image.xmpData(), Exiv2::XmpParser::useCompactFormat);
    return packet.size();
}

} // namespace

void reduceXmp(Exiv2::Image& image, size_t limit)
{
    if (xmpSize(image) < limit)
        return;
    image.writeXmpFromPacket(false);
    Exiv2::XmpData& xmp = image.xmpData();

    const char* const ownApplied = "Xmp.brackenfoldlumivane.AlreadyApplied";
    const char* const crsApplied = "Xmp.crs.AlreadyApplied";
    std::string applied;
    for (const char* key : {ownApplied, crsApplied}) {
        const auto it = xmp.findKey(Exiv2::XmpKey(key));
        if (it != xmp.end() && it->count() > 0) {
            applied = it->toString();
            break;
        }
    }
    for (auto it = xmp.begin(); it != xmp.end();) {
        if (it->groupName() == "crs" && it->count() > 0)
            it = xmp.erase(it);
        else
            ++it;
    }
    if (!applied.empty()) {
        xmp[ownApplied] = applied;
        xmp[crsApplied] = applied;
    }
    if (xmpSize(image) < limit)
        return;

    const auto params = xmp.findKey(Exiv2::XmpKey("Xmp.brackenfoldlumivane.renderparams"));
    if (params != xmp.end() && params->count() > 0) {
        xmp.erase(params);
        if (xmpSize(image) < limit)
            return;
    }
    xmp.clear();
}

} // namespace JpegMetadata
