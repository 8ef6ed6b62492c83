/*
 * Turns the size and crop parameters into the pixel sizes and source areas of an enlargement. The
 * crop method is split by mode between the two larger functions: in modes 1 and 2 the crop box
 * grows the output size and the source area stays whole, while in other modes the size is taken as
 * given and the box cuts the source area. A change to the mode test in one therefore needs the
 * matching change in the other.
 */
#include "EnlargementGeometry.h"

#include <algorithm>
#include <cmath>

#include "CentredCropBox.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"

namespace amplon {

namespace {

// Rounds half up and holds the result to 0 .. 1e9 before the conversion, which is undefined for a
// double outside the int range: 2.5 gives 3, -4 gives 0.
int HeldInRange(double v)
{
    double const r = std::floor(v + 0.5);
    // The negated test also catches NaN, which fails every comparison, and turns it into 0.
    if (!(r > 0.0))
        return 0;
    return int(std::min(r, 1e9));
}

} // namespace

Vector2<double> ScaleFactors(Vector2<int> const& oldSize, Vector2<int> const& newSize)
{
    return Vector2<double>(double(newSize.x) / std::max(oldSize.x, 1), double(newSize.y) / std::max(oldSize.y, 1));
}

bool IsEnlargement(Vector2<double> const& factors, double& m)
{
    // m is set even when the answer is false.
    m = std::max(factors.x, factors.y);
    return m > 1.0;
}

bool IsReduction(Vector2<double> const& factors, double& m)
{
    m = std::min(factors.x, factors.y);
    // Factors (0.5, 1.5) count as an enlargement, not a reduction; (1, 1) is neither.
    return m < 1.0 && !(std::max(factors.x, factors.y) > 1.0);
}

float OutputSharpeningRadiusForMethod(int method)
{
    switch (method)
    {
    case 0:
    case 1:
        return 0.85f;
    case 2:
        return 3.25f;
    case 3:
        return 2.25f;
    case 4:
        return 1.75f;
    default:
        return 1.0f;
    }
}

Vector2<int> EnlargementOutputSize(int mode, FilterParameters const& parameters, Vector2<int> const& sourceSize)
{
    double const sw = sourceSize.x, sh = sourceSize.y;
    double w = parameterAsDouble(parameters, keys::Width);
    double h = parameterAsDouble(parameters, keys::Height);
    if (w <= 0.0)
        w = sw;
    if (h <= 0.0)
        h = sh;
    if ((mode == 1 || mode == 2) && parameterAsInt(parameters, keys::RetargetMethod) == keys::RetargetCrop)
    {
        double const cw = parameterAsDouble(parameters, keys::CropRight) - parameterAsDouble(parameters, keys::CropLeft);
        double const ch = parameterAsDouble(parameters, keys::CropBottom) - parameterAsDouble(parameters, keys::CropTop);
        if (cw > 0.0 && ch > 0.0)
        {
            // A box 0.5 wide and 0.8 high gives 1 / 0.8 = 1.25, so 1000 x 800 grows to 1250 x
            // 1000.
            double const grow = 1.0 / std::max(cw, ch);
            w *= grow;
            h *= grow;
        }
        // The larger side is kept and the other follows from the source: 1250 x 1000 for a 300 x
        // 200 source gives h = 200 * 1250 / 300, rounded to 833.
        if (w >= h)
            h = sw < 1.0 ? 0.0 : sh * w / sw;
        else
            w = sh < 1.0 ? 0.0 : sw * h / sh;
    }
    return Vector2<int>(HeldInRange(w), HeldInRange(h));
}

IntRect CroppedSourceArea(FilterParameters const& parameters, IntRect const& source, int mode, Vector2<double> const& focus)
{
    IntRect r = source;
    if (mode != 1 && mode != 2 && parameterAsInt(parameters, keys::RetargetMethod) == keys::RetargetCrop)
    {
        CropBox box;
        if (parameterAsBool(parameters, keys::Scripted))
        {
            // A scripted run ignores the four crop values. The box is shaped from the recorded
            // original size, and its fractions are then applied to the actual source below.
            Vector2<int> const recorded(parameterAsInt(parameters, keys::OriginalWidth),
                                        parameterAsInt(parameters, keys::OriginalHeight));
            Vector2<int> const target(HeldInRange(parameterAsDouble(parameters, keys::Width)),
                                      HeldInRange(parameterAsDouble(parameters, keys::Height)));
            // A Width or Height of 0 or below makes a target without area, for which the box is
            // the whole source.
            box = CentredCropBox(recorded, target, focus);
        }
        else
        {
            box.left = parameterAsDouble(parameters, keys::CropLeft);
            box.top = parameterAsDouble(parameters, keys::CropTop);
            box.width = parameterAsDouble(parameters, keys::CropRight) - box.left;
            box.height = parameterAsDouble(parameters, keys::CropBottom) - box.top;
        }
        double const W = source.Width(), H = source.Height();
        // Edges in source coordinates, held inside the source.
        auto edge = [](double fraction, double extent, int origin, int lo, int hi) {
            double const v = std::floor(fraction * extent + 0.5) + origin;
            return int(std::clamp(v, double(lo), double(hi)));
        };
        r = IntRect(edge(box.left, W, source.left, source.left, source.right),
                    edge(box.top, H, source.top, source.top, source.bottom),
                    edge(box.left + box.width, W, source.left, source.left, source.right),
                    edge(box.top + box.height, H, source.top, source.top, source.bottom));
    }
    if (r.left >= r.right)
        r.right = r.left + 1;
    if (r.top >= r.bottom)
        r.bottom = r.top + 1;
    return r;
}

} // namespace amplon
