/*
 * Answers the look-up of an attribute's keys from a constant table, with the enum value as the row
 * number.
 */
#include "StandardAttributeKeys.h"

namespace {

// Rows follow the order of StandardAttribute; one inserted elsewhere shifts every later attribute
// onto wrong keys.
const StandardAttributeKeys kRows[SA_Count] = {
    {"Xmp.xmp.Rating", "Exif.Image.Rating", nullptr},
    {nullptr, "Exif.Image.Orientation", nullptr},
    {"Xmp.brackenfoldlumivane.dimension_x", "Exif.Image.ImageWidth", nullptr},
    {"Xmp.brackenfoldlumivane.dimension_y", "Exif.Image.ImageLength", nullptr},
    {"Xmp.dc.creator", "Exif.Image.Artist", "Iptc.Application2.Byline"},
    {"Xmp.dc.title", nullptr, "Iptc.Application2.ObjectName"},
    {"Xmp.dc.description", "Exif.Image.ImageDescription", "Iptc.Application2.Caption"},
};

} // namespace

const StandardAttributeKeys& StandardAttributeKeys::of(StandardAttribute attribute)
{
    return kRows[attribute];
}
