/*
 * Starts from a copy of source and overwrites eight keys from target, so whatever else target
 * holds is dropped.
 */
#include "PasteToImage.h"

#include "ParameterKeys.h"

namespace amplon {

FilterParameters PasteToImage(FilterParameters const& source, FilterParameters const& target)
{
    FilterParameters m = source;
    struct Own
    {
        int key;
        QVariant absent;
    };
    Own const own[] = {
        {keys::OriginalWidth, -1},       {keys::OriginalHeight, -1},  {keys::SmartCropCenterX, -1.0},
        {keys::SmartCropCenterY, -1.0},  {keys::CropLeft, 0.0},       {keys::CropTop, 0.0},
        {keys::CropRight, 1.0},          {keys::CropBottom, 1.0},
    };
    // When target lacks CropRight, this puts 1.0 over the edge that came from source.
    for (Own const& o : own)
        m.insert(o.key, target.value(o.key, o.absent));
    return m;
}

} // namespace amplon
