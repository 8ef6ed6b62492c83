#include "WrittenImageXmp.h"

#include <exiv2/exiv2.hpp>

#include <cstring>
#include <string>

namespace
{
// How the source stores its samples (a raw's mosaic, a JPEG's chroma): true
// of no written file, whose own tags say how it stores its pixels.
const char* const kSourceStorageKeys[] = {
    "Xmp.tiff.BitsPerSample",
    "Xmp.tiff.Compression",
    "Xmp.tiff.PhotometricInterpretation",
    "Xmp.tiff.SamplesPerPixel",
    "Xmp.tiff.PlanarConfiguration",
    "Xmp.tiff.YCbCrCoefficients",
    "Xmp.tiff.YCbCrSubSampling",
    "Xmp.tiff.YCbCrPositioning",
    "Xmp.exif.ComponentsConfiguration",
    "Xmp.exif.CompressedBitsPerPixel",
};

bool describesSourceStorage(const std::string& key)
{
    for (const char* storage : kSourceStorageKeys) {
        if (key == storage)
            return true;
    }
    return false;
}
}  // namespace

void WrittenImageXmp::describe(Exiv2::XmpData& xmp, int width, int height)
{
    const std::string across = std::to_string(width);
    const std::string down = std::to_string(height);
    const struct
    {
        const char* key;
        const std::string& value;
    } facts[] = {
        {"Xmp.tiff.ImageWidth", across},
        {"Xmp.tiff.ImageLength", down},
        {"Xmp.exif.PixelXDimension", across},
        {"Xmp.exif.PixelYDimension", down},
        // The program's own pixel size, compared as text: building its key
        // needs the own namespace registered.
        {"Xmp.brackenfoldlumivane.dimension_x", across},
        {"Xmp.brackenfoldlumivane.dimension_y", down},
    };
    static const std::string upright = "1";
    for (auto it = xmp.begin(); it != xmp.end();) {
        const std::string key = it->key();
        if (describesSourceStorage(key)) {
            it = xmp.erase(it);
            continue;
        }
        if (key == "Xmp.tiff.Orientation")
            it->setValue(upright);
        for (const auto& fact : facts) {
            if (key == fact.key)
                it->setValue(fact.value);
        }
        ++it;
    }
}

void WrittenImageXmp::describeResolution(Exiv2::XmpData& xmp, int resolution, int unit)
{
    const std::string perUnit = std::to_string(resolution);
    xmp["Xmp.tiff.XResolution"] = perUnit;
    xmp["Xmp.tiff.YResolution"] = perUnit;
    xmp["Xmp.tiff.ResolutionUnit"] = std::to_string(unit);
}
