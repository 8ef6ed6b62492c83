#include "WrittenImageXmp.h"

#include <exiv2/exiv2.hpp>

#include <cstring>
#include <string>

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
    for (Exiv2::Xmpdatum& datum : xmp) {
        const std::string key = datum.key();
        if (key == "Xmp.tiff.Orientation") {
            datum.setValue(upright);
            continue;
        }
        for (const auto& fact : facts) {
            if (key == fact.key)
                datum.setValue(fact.value);
        }
    }
}
