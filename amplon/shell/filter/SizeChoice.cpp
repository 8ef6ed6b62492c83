#include "SizeChoice.h"

#include <algorithm>
#include <cmath>

#include "ImageSize.h"
#include "ParameterKeys.h"

namespace amplon {

namespace {

// A side within the output's limits, 4 to 300000 pixels.
int Side(double v)
{
    return std::max(int(ImageSize::kSmallest), int(std::lround(std::min(v, ImageSize::kLargest))));
}

// The output for sides of x by y pixels. Sides that keep a proportion keep
// it at the smallest output too: the shorter one is lifted to 4 pixels and
// the other with it, never a square of a wide picture.
Vector2<int> Limited(double x, double y, bool proportional)
{
    double const shorter = std::min(x, y);
    if (proportional && shorter > 0.0 && shorter < ImageSize::kSmallest)
    {
        double const lift = ImageSize::kSmallest / shorter;
        x *= lift;
        y *= lift;
    }
    return Vector2<int>(Side(x), Side(y));
}

} // namespace

Vector2<int> SizeChoice::For(Vector2<int> imageSize) const
{
    double const w = std::max(imageSize.x, 1), h = std::max(imageSize.y, 1);
    if (ownSize)
        return Limited(w, h, true);
    if (unit == Percent)
    {
        // Of the whole image, whatever part of it a crop keeps.
        double const leading = widthLeads ? width : height;
        double const pw = linked ? leading : width, ph = linked ? leading : height;
        return Limited(w * pw / 100.0, h * ph / 100.0, linked);
    }
    double pw = PixelsOf(width), ph = PixelsOf(height);
    bool leadingWidth = widthLeads;
    // Portrait onto landscape, or the other way round.
    if (autoRotate && ((h < w && ph > pw) || (h > w && pw > ph)))
    {
        std::swap(pw, ph);
        leadingWidth = !leadingWidth;
    }
    if (!linked)
        return Limited(pw, ph, false);
    if (leadingWidth)
        return Limited(pw, pw * h / w, true);
    return Limited(ph * w / h, ph, true);
}

double SizeChoice::PixelsOf(double value) const
{
    if (unit == Pixels || unit == Percent)
        return value;
    return ImageSize(unit, 0, 0.0, value, resolution).Pixels();
}

FilterParameters SizeChoice::Applied(FilterParameters parameters, Vector2<int> imageSize) const
{
    Vector2<int> const out = For(imageSize);
    parameters.insert(keys::Width, double(out.x));
    parameters.insert(keys::Height, double(out.y));
    parameters.insert(keys::ResizeUnit, int(unit));
    parameters.insert(keys::WidthPercentage, 100.0 * out.x / std::max(imageSize.x, 1));
    parameters.insert(keys::HeightPercentage, 100.0 * out.y / std::max(imageSize.y, 1));
    parameters.insert(keys::WidthLastTouched, widthLeads);
    parameters.insert(keys::ResizedResolution, resolution);
    parameters.insert(keys::OriginalWidth, imageSize.x);
    parameters.insert(keys::OriginalHeight, imageSize.y);
    return parameters;
}

} // namespace amplon
