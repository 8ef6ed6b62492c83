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

} // namespace

Vector2<int> SizeChoice::For(Vector2<int> imageSize) const
{
    double const w = std::max(imageSize.x, 1), h = std::max(imageSize.y, 1);
    if (ownSize)
        return Vector2<int>(Side(w), Side(h));
    if (unit == Percent)
    {
        double const leading = widthLeads ? width : height;
        double const pw = linked ? leading : width, ph = linked ? leading : height;
        return Vector2<int>(Side(w * pw / 100.0), Side(h * ph / 100.0));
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
        return Vector2<int>(Side(pw), Side(ph));
    if (leadingWidth)
        return Vector2<int>(Side(pw), Side(pw * h / w));
    return Vector2<int>(Side(ph * w / h), Side(ph));
}

double SizeChoice::PixelsOf(double value) const
{
    if (unit == Pixels || unit == Percent)
        return value;
    return ImageSize(unit, 0, 0.0, value, resolution).Pixels();
}

FilterParameters SizeChoice::Applied(FilterParameters parameters, Vector2<int> imageSize, Vector2<int> basis) const
{
    if (basis.x <= 0 || basis.y <= 0)
        basis = imageSize;
    Vector2<int> const out = For(basis);
    parameters.insert(keys::Width, double(out.x));
    parameters.insert(keys::Height, double(out.y));
    parameters.insert(keys::ResizeUnit, int(unit));
    parameters.insert(keys::WidthPercentage, 100.0 * out.x / std::max(basis.x, 1));
    parameters.insert(keys::HeightPercentage, 100.0 * out.y / std::max(basis.y, 1));
    parameters.insert(keys::WidthLastTouched, widthLeads);
    parameters.insert(keys::ResizedResolution, resolution);
    parameters.insert(keys::OriginalWidth, imageSize.x);
    parameters.insert(keys::OriginalHeight, imageSize.y);
    return parameters;
}

} // namespace amplon
