/*
 * Reads an image at a fractional position as the weighted mean of the 2 x 2 pixels around it. The
 * weights always come from WeightsAt, but the edges are treated in three ways:
 * InterpolatePremultiplied moves the position inside the image, the alpha-aware Interpolate gives
 * pixels outside no alpha, and the single-channel one uses outsideValue for them. Images without
 * alpha are passed on to InterpolatePremultiplied. Each path first clamps the position or tests it
 * with CellNearRect, because WeightsAt converts to int unchecked.
 */
#include "BFInterpolate.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{

// Integer samples truncate toward zero (a weighted mean never leaves the
// sample range); float samples round to nearest.
template <typename T>
T FromDouble(double value)
{
    return static_cast<T>(value);
}

// Upper left pixel of a 2 x 2 cell and the shares of its four pixels, which add up to 1 apart from
// rounding. The first digit of a weight's name is the step in x, the second the step in y.
struct BilinearWeights
{
    int ix;
    int iy;
    double w00;  // (ix, iy)
    double w01;  // (ix, iy + 1)
    double w10;  // (ix + 1, iy)
    double w11;  // (ix + 1, iy + 1)
};

// The caller guarantees that both coordinates fit an int after floor().
BilinearWeights WeightsAt(double px, double py)
{
    BilinearWeights w;
    // A plain cast would truncate toward zero. At -0.25, floor gives -1 and a fraction of 0.75,
    // while a cast would give 0 and a fraction of -0.25, hence negative weights.
    double const fx0 = std::floor(px);
    double const fy0 = std::floor(py);
    w.ix = static_cast<int>(fx0);
    w.iy = static_cast<int>(fy0);
    double const fx = px - w.ix;
    double const fy = py - w.iy;
    // For (2.25, 5.5) the fractions are 0.25 and 0.5, so w00 and w01 are 0.375 each, and w10 and
    // w11 are 0.125 each.
    w.w00 = (1.0 - fx) * (1.0 - fy);
    w.w01 = (1.0 - fx) * fy;
    w.w10 = (1.0 - fy) * fx;
    w.w11 = fy * fx;
    return w;
}

// True when the 2 x 2 cell at floor(p) may touch the rectangle; false for
// NaN and for positions so far out that floor() might not fit an int.
bool CellNearRect(double px, double py, IntRect const& r)
{
    // The cell reaches one pixel to the right and down, so the test starts one pixel early on the
    // left and top. For columns 0..10, position -0.5 passes with columns -1 and 0, and 10.0 fails
    // because its cell begins outside.
    return px >= r.left - 1.0 && px < static_cast<double>(r.right) && py >= r.top - 1.0 &&
           py < static_cast<double>(r.bottom);
}

bool Contains(IntRect const& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

namespace BFInterpolate
{

template <typename TImage, typename TPixel, typename TCoord>
void InterpolatePremultiplied(Image<TImage> const& image, Vector2<TCoord> const& position, Pixel<TPixel>& out)
{
    IntRect const& r = image.area;
    int const channels = image.organization.totalChannels;
    if (r.IsEmpty())
    {
        // Nothing to read from: a defined (zero) result instead of stray reads.
        for (int c = 0; c < channels; ++c)
            out.values[c] = TPixel(0);
        return;
    }

    double const px = static_cast<double>(position.x);
    double const py = static_cast<double>(position.y);
    // The lower bound wins; NaN counts as below it.
    double const qx = !(px >= r.left) ? static_cast<double>(r.left) : std::min(px, r.right - 0.01);
    double const qy = !(py >= r.top) ? static_cast<double>(r.top) : std::min(py, r.bottom - 0.01);

    BilinearWeights const w = WeightsAt(qx, qy);
    // At the far edge the missing neighbour is replaced by the edge pixel itself. With r.right =
    // 10, position 12 was limited to 9.99, so ix is 9, ix1 stays 9, and the weights 0.01 and 0.99
    // fall on the same column.
    int const ix1 = w.ix + 1 < r.right ? w.ix + 1 : w.ix;
    int const iy1 = w.iy + 1 < r.bottom ? w.iy + 1 : w.iy;

    TImage const* p00 = image.PixelAt(w.ix, w.iy);
    TImage const* p01 = image.PixelAt(w.ix, iy1);
    TImage const* p10 = image.PixelAt(ix1, w.iy);
    TImage const* p11 = image.PixelAt(ix1, iy1);
    int64_t const cs = image.channelStep;

    for (int c = 0; c < channels; ++c)
    {
        // The channel step is applied explicitly, so the channels of a pixel need not lie next to
        // each other.
        int64_t const o = c * cs;
        double const v = ((static_cast<double>(p00[o]) * w.w00 + static_cast<double>(p01[o]) * w.w01) +
                          static_cast<double>(p10[o]) * w.w10) +
                         static_cast<double>(p11[o]) * w.w11;
        out.values[c] = FromDouble<TPixel>(v);
    }
}

template <typename TImage, typename TPixel, typename TCoord>
void Interpolate(Image<TImage> const& image, Vector2<TCoord> const& position, Pixel<TPixel>& out)
{
    PixelOrganization const& org = image.organization;
    if (!org.hasAlpha)
    {
        InterpolatePremultiplied(image, position, out);
        return;
    }

    IntRect const& r = image.area;
    int const colors = org.colorChannels;
    int const colorStart = org.ColorStart();
    int const alphaIndex = org.AlphaIndex();
    double const px = static_cast<double>(position.x);
    double const py = static_cast<double>(position.y);

    // No alpha weight around the position: alpha 0, and the colour samples
    // keep what they held, there being no colour to give them.
    if (!CellNearRect(px, py, r))
    {
        out.values[alphaIndex] = TPixel(0);
        return;
    }

    BilinearWeights const w = WeightsAt(px, py);
    // Here the position is not clamped, so up to three of the four pixels may be outside; these
    // are marked by a null pointer.
    auto neighbour = [&](int x, int y) -> TImage const* {
        return Contains(r, x, y) ? image.PixelAt(x, y) : nullptr;
    };
    TImage const* p00 = neighbour(w.ix, w.iy);
    TImage const* p01 = neighbour(w.ix, w.iy + 1);
    TImage const* p10 = neighbour(w.ix + 1, w.iy);
    TImage const* p11 = neighbour(w.ix + 1, w.iy + 1);
    int64_t const cs = image.channelStep;
    // A null pixel counts as 0 in alpha as well as in colour. It lowers the resulting alpha but
    // gets no share in the colour.
    auto sample = [cs](TImage const* p, int c) -> double { return p ? static_cast<double>(p[c * cs]) : 0.0; };

    // Colours are weighted by alpha as well as by distance, so transparent pixels do not bleed in.
    // Halfway between red 200 at alpha 255 and red 0 at alpha 0, the sum is 127.5: the shares
    // become 1 and 0, and red stays 200 instead of falling to 100.
    double const a00 = sample(p00, alphaIndex) * w.w00;
    double const a01 = sample(p01, alphaIndex) * w.w01;
    double const a10 = sample(p10, alphaIndex) * w.w10;
    double const a11 = sample(p11, alphaIndex) * w.w11;
    double const s = ((a00 + a01) + a10) + a11;

    out.values[alphaIndex] = FromDouble<TPixel>(s);
    // With no alpha at all the division below is impossible. Alpha has been written by now, but
    // the colours in out keep their earlier contents, so a caller that reads them must set them
    // beforehand.
    if (s == 0.0)
        return;

    // Dividing by the alpha sum makes the four shares add up to 1 again, which leaves the colours
    // unpremultiplied.
    double const m = 1.0 / s;
    double const k00 = a00 * m;
    double const k01 = a01 * m;
    double const k10 = a10 * m;
    double const k11 = a11 * m;
    for (int i = 0; i < colors; ++i)
    {
        int const c = colorStart + i;
        double const v =
            ((sample(p00, c) * k00 + sample(p01, c) * k01) + sample(p10, c) * k10) + sample(p11, c) * k11;
        out.values[c] = FromDouble<TPixel>(v);
    }
}

template <typename T, typename TCoord>
T Interpolate(SingleChannelImage<T> const& image, Vector2<TCoord> const& position)
{
    static_assert(std::is_integral<T>::value, "single-channel interpolation truncates to an integer sample");
    IntRect const& r = image.area;
    double const px = static_cast<double>(position.x);
    double const py = static_cast<double>(position.y);
    // Beyond this test at least one pixel position of the cell may lie inside; those that do not
    // are read as outsideValue, which gives the image a soft border.
    if (!CellNearRect(px, py, r))
        return image.outsideValue;

    BilinearWeights const w = WeightsAt(px, py);
    auto read = [&](int x, int y) -> T { return Contains(r, x, y) ? *image.SampleAt(x, y) : image.outsideValue; };
    T const s00 = read(w.ix, w.iy);
    T const s01 = read(w.ix, w.iy + 1);
    T const s10 = read(w.ix + 1, w.iy);
    T const s11 = read(w.ix + 1, w.iy + 1);
    // Equal samples are returned as they are. The rounded weights might add up to slightly less
    // than 1, and the truncation below would then turn a flat 200 into 199.
    if (s00 == s01 && s10 == s11 && s00 == s10)
        return s00;

    double const v = ((static_cast<double>(s01) * w.w01 + static_cast<double>(s00) * w.w00) +
                      static_cast<double>(s10) * w.w10) +
                     static_cast<double>(s11) * w.w11;
    // The fraction is dropped: 100 and 201 in equal parts give 150.5 and return 150.
    return static_cast<T>(v);
}

// Positions are instantiated in double only, and results in the image's own sample type. Other
// combinations need a line here, since the template bodies are not in the header.
template void InterpolatePremultiplied<unsigned char, unsigned char, double>(Image<unsigned char> const&,
                                                                             Vector2<double> const&,
                                                                             Pixel<unsigned char>&);
template void InterpolatePremultiplied<unsigned short, unsigned short, double>(Image<unsigned short> const&,
                                                                               Vector2<double> const&,
                                                                               Pixel<unsigned short>&);
template void InterpolatePremultiplied<float, float, double>(Image<float> const&, Vector2<double> const&,
                                                             Pixel<float>&);

template void Interpolate<unsigned char, unsigned char, double>(Image<unsigned char> const&, Vector2<double> const&,
                                                                Pixel<unsigned char>&);
template void Interpolate<unsigned short, unsigned short, double>(Image<unsigned short> const&,
                                                                  Vector2<double> const&, Pixel<unsigned short>&);
template void Interpolate<float, float, double>(Image<float> const&, Vector2<double> const&, Pixel<float>&);

template unsigned char Interpolate<unsigned char, double>(SingleChannelImage<unsigned char> const&,
                                                          Vector2<double> const&);
template unsigned short Interpolate<unsigned short, double>(SingleChannelImage<unsigned short> const&,
                                                            Vector2<double> const&);

}  // namespace BFInterpolate
