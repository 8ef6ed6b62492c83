/*
 * Builds a rotated copy of a one-channel image. The mapped corners of the source rectangle fix the
 * area of the copy, then each of its pixels is taken back through the inverse matrix and
 * interpolated in the source. Working backwards gives every pixel of the copy one value and leaves
 * no gaps.
 */
#include "BFImageUtilsRotatedCopy.h"

#include <algorithm>
#include <cmath>

#include "BFInterpolate.h"
#include "Vector2.h"

namespace
{

// Coordinates of a copy stay well inside the int range, also after the margin.
constexpr double kMaxCoordinate = 1073741824.0;  // 2^30

bool UsableBound(double v)
{
    return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate;
}

// The map is linear, so the extremes lie at the corners. With forward 0, -1, 1, 0 the rectangle
// (0, 0, 4, 2) becomes (-2, 0, 0, 4) before the margin. One unusable corner makes the whole result
// empty.
IntRect MappedBounds(RotationTransform const& t, IntRect const& r)
{
    double const xs[4] = {double(r.left), double(r.right), double(r.left), double(r.right)};
    double const ys[4] = {double(r.top), double(r.top), double(r.bottom), double(r.bottom)};
    double X[4], Y[4];
    for (int i = 0; i < 4; ++i)
    {
        X[i] = t.forward[0] * xs[i] + t.forward[1] * ys[i];
        Y[i] = t.forward[2] * xs[i] + t.forward[3] * ys[i];
        if (!UsableBound(X[i]) || !UsableBound(Y[i]))
            return IntRect();
    }
    double const minX = *std::min_element(X, X + 4), maxX = *std::max_element(X, X + 4);
    double const minY = *std::min_element(Y, Y + 4), maxY = *std::max_element(Y, Y + 4);
    IntRect bounds(static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)),
                   static_cast<int>(std::ceil(maxX)), static_cast<int>(std::ceil(maxY)));
    bounds.Expand(3);
    return bounds;
}

}  // namespace

namespace BFImageUtils
{

template <typename T>
std::shared_ptr<SingleChannelImage<T>> CreateRotatedCopy(RotationTransform& transform,
                                                         IntRect const& sourceRect,
                                                         SingleChannelImage<T> const& source)
{
    IntRect const area = MappedBounds(transform, sourceRect);
    auto copy = std::make_shared<SingleChannelImage<T>>(area);
    copy->outsideValue = T(0);
    // An empty area still returns an image object, not null.
    if (area.IsEmpty())
        return copy;

    double const i00 = transform.inverse[0], i01 = transform.inverse[1];
    double const i10 = transform.inverse[2], i11 = transform.inverse[3];
    for (int y = area.top; y < area.bottom; ++y)
    {
        T* out = copy->SampleAt(area.left, y);
        double const Y = y;
        for (int x = area.left; x < area.right; ++x, ++out)
        {
            // The margin and the turned corners map to points outside sourceRect. That rectangle
            // sets only the size of the copy and does not limit which source samples are read.
            double const X = x;
            Vector2<double> const p(X * i00 + Y * i01, X * i10 + Y * i11);
            *out = BFInterpolate::Interpolate<T, double>(source, p);
        }
    }
    return copy;
}

template std::shared_ptr<SingleChannelImage<unsigned char>> CreateRotatedCopy<unsigned char>(
    RotationTransform&, IntRect const&, SingleChannelImage<unsigned char> const&);
template std::shared_ptr<SingleChannelImage<unsigned short>> CreateRotatedCopy<unsigned short>(
    RotationTransform&, IntRect const&, SingleChannelImage<unsigned short> const&);

}  // namespace BFImageUtils
