/*
 * Resamples one rectangle of an image onto another by handing the work to a scaler chosen by
 * method, once the cases that need no method (equal sizes, an empty destination, very thin
 * sources) are settled. The tap scalers receive a kernel table built for that call; for the tent
 * and the plain Lanczos method its stretch follows the size ratio. ScaleImageInputAreaDesired
 * stands beside this path: it maps centre to centre just as the tap scalers do, so a caller can
 * learn which source pixels a tile needs before scaling it. Nothing is kept between calls.
 */
#include "BFImageUtilsScaling.h"

#include <algorithm>
#include <cmath>

#include "BFMath.h"
#include "BFImageUtilsLanczos.h"
#include "BFImageUtilsNearestNeighbor.h"
#include "BFImageUtilsTapScaling.h"

namespace BFImageUtils
{

namespace
{

float TableDistance(int i, float span)
{
    // The divisor is kKernelTableSize - 1, so entry 0 lies at distance 0 and entry 9999 exactly at
    // span. The two numbers must change together.
    return (static_cast<float>(i) * span) / 9999.0f;
}

}  // namespace

std::vector<float> CubicKernelTable()
{
    std::vector<float> table(kKernelTableSize);
    for (int i = 0; i < kKernelTableSize; ++i)
    {
        float const x = TableDistance(i, 2.0f);
        float const x2 = x * x;
        float const x3 = x2 * x;
        // The two cubic pieces meet at x = 1, where both give 0 (1.5 - 2.5 + 1 and -0.5 + 2.5 - 4
        // + 2), and the outer one returns to 0 at x = 2.
        if (x <= 1.0f)
            table[i] = 1.5f * x3 - 2.5f * x2 + 1.0f;
        else
            table[i] = -0.5f * x3 + 2.5f * x2 - 4.0f * x + 2.0f;
    }
    return table;
}

std::vector<float> TentKernelTable(float s)
{
    std::vector<float> table(kKernelTableSize);
    float const scale = 1.0f / s;
    for (int i = 0; i < kKernelTableSize; ++i)
    {
        // Limiting the distance to s keeps t at or below 1, so entries beyond the foot of the tent
        // are 0 instead of negative. With s = 1, distance 1.5 gives t = 1 and weight 0. s must be
        // positive.
        float const t = std::min(TableDistance(i, 2.0f), s) / s;
        table[i] = (1.0f - t) * scale;
    }
    return table;
}

std::vector<float> LanczosKernelTable(float s)
{
    constexpr double kPi = 3.141592654;
    std::vector<float> table(kKernelTableSize);
    float const scale = 1.0f / s;
    for (int i = 0; i < kKernelTableSize; ++i)
    {
        // The table spans 0 to 4 while the lobe ends at s. Distances past s all take u = 1, where
        // sin(pi u) is practically 0.
        float const u = std::min(TableDistance(i, 4.0f), s) / s;
        float k = 1.0f;
        // At u = 0 the quotient would be 0 / 0; its limit, 1, is used instead.
        if (u != 0.0f)
        {
            double const du = u;
            k = static_cast<float>((std::sin(kPi * du / 2.0) * (2.0 * std::sin(kPi * du))) / ((kPi * du * kPi) * du));
        }
        table[i] = k * scale;
    }
    return table;
}

float AntiAliasFactor(IntRect const& sourceRect, IntRect const& destinationRect)
{
    // The larger of the two axis ratios sets one factor for both axes. Shrinking a width of 101 to
    // 51 gives 100 / 50 = 2 and so a factor of 1.8. A destination one pixel wide divides by 1
    // instead of 0.
    float const rx = static_cast<float>(sourceRect.Width() - 1) /
                     static_cast<float>(std::max(destinationRect.Width() - 1, 1));
    float const ry = static_cast<float>(sourceRect.Height() - 1) /
                     static_cast<float>(std::max(destinationRect.Height() - 1, 1));
    float s = 0.9f * std::max(rx, ry);
    // The four-tap table ends at distance 2, so a wider tent would be cut off. The lower limit of
    // 1 applies when enlarging, so that the kernel is never narrower than the source's pixel
    // spacing.
    if (s > 2.0f)
        s = 2.0f;
    if (!(s >= 1.0f))
        s = 1.0f;
    return s;
}

int InputMargin(Interpolation interpolation, Vector2<float> const& scale, Vector2<int> const& sourceSize)
{
    switch (interpolation)
    {
    case NearestNeighbor:
    case NearestNeighborShift:
        return 2;
    case Bilinear:
    case Bicubic:
        return 5;
    case Lanczos:
    case LanczosSharp:
        return 9;
    case LanczosAdapt:
        // Half of the larger tap count plus one: 12 taps on the wider axis give a margin of 7 on
        // both axes.
        return std::max(NumberOfTaps(_numberOfLobes, scale.x, sourceSize.x),
                        NumberOfTaps(_numberOfLobes, scale.y, sourceSize.y)) /
                   2 +
               1;
    default:
        return 1;
    }
}

void ScaleImageInputAreaDesired(IntRect const& outputArea, IntRect const& sourceRect, IntRect const& destinationRect,
                                Interpolation interpolation, IntRect& inputArea)
{
    if (destinationRect.IsEmpty())
    {
        inputArea = IntRect();  // no scale to map by
        return;
    }
    int const srcW = sourceRect.Width();
    int const srcH = sourceRect.Height();
    int const dstW = destinationRect.Width();
    int const dstH = destinationRect.Height();
    Vector2<float> const f(static_cast<float>(srcW) / static_cast<float>(dstW),
                           static_cast<float>(srcH) / static_cast<float>(dstH));
    // Centres of the pixel positions, not of the rectangle's edges: columns 0 to 99 have their
    // centre at 49.5. These formulas must stay in step with ScaleTaps, or tiles would be given the
    // wrong source pixels.
    float const cSx = static_cast<float>(sourceRect.left) + static_cast<float>(srcW - 1) * 0.5f;
    float const cSy = static_cast<float>(sourceRect.top) + static_cast<float>(srcH - 1) * 0.5f;
    float const cDx = static_cast<float>(destinationRect.left) + static_cast<float>(dstW - 1) * 0.5f;
    float const cDy = static_cast<float>(destinationRect.top) + static_cast<float>(dstH - 1) * 0.5f;

    // For a source 0..100 scaled to 0..50, an output tile 10..20 maps to 49.5 + (10 - 24.5) * 2 =
    // 20.5 and 49.5 + (20 - 24.5) * 2 = 40.5, taken as 20 and 41. A bilinear margin of 5 then
    // makes it 15..46.
    IntRect area(TruncToIntSafe(cSx + (static_cast<float>(outputArea.left) - cDx) * f.x),
                 TruncToIntSafe(cSy + (static_cast<float>(outputArea.top) - cDy) * f.y),
                 TruncToIntSafe(std::ceil(cSx + (static_cast<float>(outputArea.right) - cDx) * f.x)),
                 TruncToIntSafe(std::ceil(cSy + (static_cast<float>(outputArea.bottom) - cDy) * f.y)));
    area.Expand(InputMargin(interpolation, f, Vector2<int>(srcW, srcH)));
    area.Intersect(sourceRect);
    inputArea = area;
}

template <typename T>
void ScaleImage(Image<T>& destination, Image<T> const& source, IntRect const& sourceRect,
                IntRect const& destinationRect, Interpolation interpolation)
{
    if (sourceRect.Width() == destinationRect.Width() && sourceRect.Height() == destinationRect.Height())
    {
        // A shift: a second header on the destination's pixels named in source
        // coordinates takes the copy, so the destination itself stays as it is.
        Image<T> shifted(destination);
        // With sourceRect.left 10 and destinationRect.left 100 the offset is -90, so destination
        // column 105 is addressed as source column 15.
        shifted.area.Offset(Vector2<int>(sourceRect.left - destinationRect.left, sourceRect.top - destinationRect.top));
        shifted.CopyFrom(source, source.area);
        return;
    }

    // No scale maps onto an empty rectangle of another size.
    if (destinationRect.IsEmpty())
        return;

    // A single row or column is enough for the four-tap scaler, which mirrors and clamps its taps
    // into the source image.
    if (sourceRect.Width() < 2 || sourceRect.Height() < 2)
    {
        ScaleImage4tap(destination, source, sourceRect, destinationRect, CubicKernelTable());
        return;
    }

    // The cast sends negative values to the default branch along with the other undefined ones.
    switch (static_cast<unsigned>(interpolation))
    {
    case NearestNeighbor:
        ScaleImageNearestNeighbor(destination, source, sourceRect, destinationRect);
        return;
    case Bilinear:
        // The size of the source image itself counts here, not that of sourceRect.
        if (source.Width() < 4 || source.Height() < 4)
        {
            ScaleImageNearestNeighbor(destination, source, sourceRect, destinationRect);
            return;
        }
        ScaleImage4tap(destination, source, sourceRect, destinationRect,
                       TentKernelTable(AntiAliasFactor(sourceRect, destinationRect)));
        return;
    case Bicubic:
        ScaleImage4tap(destination, source, sourceRect, destinationRect, CubicKernelTable());
        return;
    case Lanczos:
        ScaleImage8tap(destination, source, sourceRect, destinationRect,
                       LanczosKernelTable(AntiAliasFactor(sourceRect, destinationRect)));
        return;
    case LanczosSharp:
        // A fixed factor of 1 leaves the lobe unstretched, however strongly the image shrinks.
        ScaleImage8tap(destination, source, sourceRect, destinationRect,
                       LanczosKernelTable(1.0f));
        return;
    case NearestNeighborShift:
        ScaleImageNearestNeighborShift(destination, source, sourceRect, destinationRect);
        return;
    case LanczosAdapt:
        ScaleLanczosAdapt(destination, source, sourceRect, destinationRect);
        return;
    default:
        // Not an error: an unknown method resamples nothing.
        return;
    }
}

#define BF_SCALE_INSTANCES(T) \
    template void ScaleImage<T>(Image<T>&, Image<T> const&, IntRect const&, IntRect const&, Interpolation);
// The template body is visible in this source file alone, so a further sample type needs a line
// here and matching instances of the scalers called above.
BF_SCALE_INSTANCES(unsigned char)
BF_SCALE_INSTANCES(unsigned short)
BF_SCALE_INSTANCES(float)
#undef BF_SCALE_INSTANCES

}  // namespace BFImageUtils
