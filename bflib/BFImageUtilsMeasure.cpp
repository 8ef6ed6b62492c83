/*
 * Computes averages, bounding areas, a grey copy, brightening and an edge-following blur, mostly
 * on 8-bit images. For an average, the caller clears the output and sizes zeroed sums, Accumulate
 * adds the pixels, and StoreAverage divides by the pixel count or, for colours with alpha, by the
 * alpha total. The area scans run top to bottom and grow a rectangle from the first hit. Brighten
 * and the blur change the image they are given, and the blur also reports progress and can be
 * aborted.
 */
#include "BFImageUtilsMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "BFInterpolate.h"
#include "BFMath.h"

namespace BFImageUtils
{

namespace {

unsigned char RoundToByte(double x)
{
    // Rounds halves up: 127.5 becomes 128, and from 254.5 on the result is 255. Writing the test
    // as !(v > 0.0) rather than v <= 0.0 is what catches NaN, whose cast to a byte would be
    // undefined.
    double const v = x + 0.5;
    if (!(v > 0.0))
        return 0;  // NaN included
    return v >= 255.0 ? 255 : static_cast<unsigned char>(std::floor(v));
}

unsigned char const* PixelOf(Image<unsigned char> const& image, int x, int y)
{
    return image.PixelAt(x, y);
}

// The alpha or plain mean of the summed pixels into output.
template <typename Sum>
void StoreAverage(PixelOrganization const& imageOrg,
                  std::vector<Sum> const& sums,
                  Sum alphaSum,
                  double count,
                  Pixel<unsigned char>& output)
{
    PixelOrganization const& outOrg = output.organization;
    if (imageOrg.hasAlpha) {
        if (outOrg.hasAlpha)
            output.values[outOrg.AlphaIndex()] = RoundToByte(double(alphaSum) / count);
        // Dividing by the alpha total gives transparent pixels no weight: colour 200 at alpha 255
        // beside colour 0 at alpha 0 averages to colour 200 and alpha 128. With a total of 0 the
        // colours stay as the caller's Clear left them.
        if (alphaSum > 0) {
            int const colours = std::min<int>(int(sums.size()), outOrg.colorChannels);
            for (int c = 0; c < colours; ++c)
                output.values[outOrg.ColorStart() + c] = RoundToByte(double(sums[c]) / double(alphaSum));
        }
        return;
    }
    int const channels = std::min<int>(int(sums.size()), outOrg.totalChannels);
    for (int c = 0; c < channels; ++c)
        output.values[c] = RoundToByte(double(sums[c]) / count);
}

// Adds one pixel to the sums: alpha-weighted colours with alpha, every sample
// without.
template <typename Sum>
void Accumulate(PixelOrganization const& org, int64_t channelStep, unsigned char const* pixel, std::vector<Sum>& sums,
                Sum& alphaSum)
{
    if (org.hasAlpha) {
        Sum const a = pixel[org.AlphaIndex() * channelStep];
        alphaSum += a;
        unsigned char const* colour = pixel + org.ColorStart() * channelStep;
        for (size_t c = 0; c < sums.size(); ++c)
            sums[c] += a * Sum(colour[int64_t(c) * channelStep]);
    } else {
        for (size_t c = 0; c < sums.size(); ++c)
            sums[c] += Sum(pixel[int64_t(c) * channelStep]);
    }
}

template <typename T>
bool Counts(T v)
{
    // Negative values and NaN do not count, which matters for the float and double instances.
    return v > T(0);
}

// The length of a gradient whose two differences are both at full scale, for bytes about 360.6.
// Only the two specialisations have a body, which limits AnisotropicBlur to those types.
template <typename T>
float GradientNormaliser();
template <>
float GradientNormaliser<unsigned char>() { return float(255.0 * std::sqrt(2.0)); }
template <>
float GradientNormaliser<unsigned short>() { return float(32768.0 * std::sqrt(2.0)); }

} // namespace

// ---- Averages

void GetAverageColor(Image<unsigned char> const& image, IntRect const& area, Pixel<unsigned char>& output)
{
    output.Clear();
    IntRect const r = area.Intersection(image.area);
    if (r.IsEmpty())
        return;
    PixelOrganization const& org = image.organization;
    std::vector<double> sums(size_t(org.hasAlpha ? org.colorChannels : org.totalChannels), 0.0);
    double alphaSum = 0.0;
    for (int y = r.top; y < r.bottom; ++y) {
        unsigned char const* pixel = PixelOf(image, r.left, y);
        for (int x = r.left; x < r.right; ++x, pixel += image.pixelStep)
            Accumulate(org, image.channelStep, pixel, sums, alphaSum);
    }
    StoreAverage(org, sums, alphaSum, double(r.Area()), output);
}

// Averages area as if the tile were repeated over it. The area is not clipped to the image, and
// the mean is over its pixels: an area 5 wide over a tile 4 wide counts one column twice.
void GetAverageColorTile(Image<unsigned char> const& image,
                         IntRect const& tile,
                         IntRect const& area,
                         Pixel<unsigned char>& output)
{
    output.Clear();
    // The tile must be readable; an empty one has nothing to repeat.
    IntRect const t = tile.Intersection(image.area);
    if (t.IsEmpty() || area.IsEmpty())
        return;
    PixelOrganization const& org = image.organization;
    size_t const channels = size_t(org.hasAlpha ? org.colorChannels
                                                : std::min(org.totalChannels, output.organization.totalChannels));
    // 64-bit sums: 32 bits overflow beyond about 33,000 pixels with alpha.
    std::vector<int64_t> sums(channels, 0);
    int64_t alphaSum = 0;
    int const tileWidth = t.Width(), tileHeight = t.Height();
    for (int y = area.top; y < area.bottom; ++y) {
        // The pattern repeats from the corner of the clipped tile and with its size. In x, a left
        // edge of 10 and a width of 4 send 15 to column 11. The remainder must not be negative, or
        // positions before the tile would read outside it.
        int const ty = t.top + Positive_iMod(y - t.top, tileHeight);
        for (int x = area.left; x < area.right; ++x) {
            int const tx = t.left + Positive_iMod(x - t.left, tileWidth);
            Accumulate(org, image.channelStep, PixelOf(image, tx, ty), sums, alphaSum);
        }
    }
    StoreAverage(org, sums, alphaSum, double(area.Area()), output);
}

// ---- Grey copy

BFImageBufferPtr QuickRGBToGray(Image<unsigned char> const& image)
{
    PixelOrganization const& org = image.organization;
    // Null stands for too few colours as well as for failed allocation, so callers have to test
    // the result; an empty image gives a buffer with an empty area instead.
    if (org.colorChannels < 3)
        return nullptr;
    BFImageBufferPtr grey;
    try {
        grey = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, org.hasAlpha), image.area, 1);
    } catch (std::bad_alloc const&) {
        return nullptr;
    }
    IntRect const& r = image.area;
    if (r.IsEmpty())
        return grey;
    Image<unsigned char> out(*grey);
    int64_t const colourOffset = org.ColorStart() * image.channelStep;
    int64_t const alphaOffset = org.AlphaIndex() * image.channelStep;
    int64_t const outAlphaOffset = out.organization.AlphaIndex() * out.channelStep;
    for (int y = r.top; y < r.bottom; ++y) {
        unsigned char const* from = image.PixelAt(r.left, y);
        unsigned char* to = out.PixelAt(r.left, y);
        for (int x = r.left; x < r.right; ++x, from += image.pixelStep, to += out.pixelStep) {
            unsigned char const* c = from + colourOffset;
            // The first three colours weigh the same: 10, 20 and 32 add up to 62, and 20.67 is
            // stored as 21.
            int const sum = c[0] + c[image.channelStep] + c[2 * image.channelStep];
            to[0] = RoundToByte(sum / 3.0);
            if (org.hasAlpha)
                to[outAlphaOffset] = from[alphaOffset];
        }
    }
    return grey;
}

// ---- Bounding areas

IntRect OpaqueArea(Image<unsigned char> const& image)
{
    IntRect const& r = image.area;
    if (r.IsEmpty())
        return IntRect();
    if (!image.organization.hasAlpha)
        return r;
    int64_t const alphaOffset = image.organization.AlphaIndex() * image.channelStep;
    IntRect bounds;
    bool found = false;
    for (int y = r.top; y < r.bottom; ++y) {
        unsigned char const* pixel = image.PixelAt(r.left, y);
        for (int x = r.left; x < r.right; ++x, pixel += image.pixelStep) {
            // Any alpha above 0 counts, not just 255.
            if (pixel[alphaOffset] == 0)
                continue;
            if (!found) {
                // Right and bottom lie one past the last hit: hits at (3, 2) and (7, 5) give 3, 2,
                // 8, 6. Rows are visited downwards, so the first hit fixes the top and the bottom
                // can be set without a max. With no hit the default rectangle is returned.
                bounds = IntRect(x, y, x + 1, y + 1);
                found = true;
            } else {
                bounds.left = std::min(bounds.left, x);
                bounds.right = std::max(bounds.right, x + 1);
                bounds.bottom = y + 1;
            }
        }
    }
    return bounds;
}

template <typename T>
IntRect NonzeroArea(SingleChannelImage<T> const& image)
{
    IntRect const& r = image.area;
    IntRect bounds;
    if (r.IsEmpty())
        return bounds;
    bool found = false;
    for (int y = r.top; y < r.bottom; ++y) {
        T const* sample = image.SampleAt(r.left, y);
        for (int x = r.left; x < r.right; ++x, sample += image.pixelStep) {
            if (!Counts(*sample))
                continue;
            if (!found) {
                // Grows as in OpaqueArea and depends on the same top-to-bottom order.
                bounds = IntRect(x, y, x + 1, y + 1);
                found = true;
            } else {
                bounds.left = std::min(bounds.left, x);
                bounds.right = std::max(bounds.right, x + 1);
                bounds.bottom = y + 1;
            }
        }
    }
    return bounds;
}

// ---- Brighten

void Brighten(Image<unsigned char>& image, double factor)
{
    IntRect const& r = image.area;
    if (r.IsEmpty())
        return;
    PixelOrganization const& org = image.organization;
    int64_t const colourOffset = org.ColorStart() * image.channelStep;
    for (int y = r.top; y < r.bottom; ++y) {
        unsigned char* pixel = image.PixelAt(r.left, y) + colourOffset;
        for (int x = r.left; x < r.right; ++x, pixel += image.pixelStep) {
            for (int c = 0; c < org.colorChannels; ++c) {
                unsigned char& v = pixel[c * image.channelStep];
                // The product has to stay the first argument: std::min then passes a NaN on to the
                // test below, while in the other order it would return 255. Results truncate, so
                // 101 * 1.25 becomes 126.
                double const scaled = std::min(double(v) * factor, 255.0);
                // A negative factor (or NaN) darkens to 0 instead of wrapping.
                v = scaled > 0.0 ? static_cast<unsigned char>(scaled) : 0;
            }
        }
    }
}

// ---- Edge-following blur

template <typename T>
void AnisotropicBlur(SingleChannelImage<T>& image, double threshold, AbortTester& abortTester, ProgressRange& progress)
{
    IntRect const& r = image.area;
    if (r.IsEmpty())
        return;
    float const normaliser = GradientNormaliser<T>();
    auto at = [&image](int x, int y) -> T& { return *image.SampleAt(x, y); };
    double const total = double(r.Area());
    double done = 0.0;
    // The blur works in place: when a pixel is reached, those above it and to its left may already
    // hold new values, so the result depends on this scan order.
    for (int y = r.top; y < r.bottom; ++y) {
        // Checked once per row; a throw leaves the rows above already blurred.
        abortTester.ThrowIfAbortRequested();
        bool const innerRow = y > r.top && y < r.bottom - 1;
        for (int x = r.left; x < r.right; ++x) {
            bool const inner = innerRow && x > r.left && x < r.right - 1;
            // Border pixels keep a magnitude of 0, so a positive threshold skips them. A threshold
            // of 0 or less lets all pixels through, and (1, 0) then stands where no gradient
            // direction is known.
            double nx = 1.0, ny = 0.0;
            float magnitude = 0.0f;
            int64_t gx = 0, gy = 0;
            if (inner) {
                gx = int64_t(at(x + 1, y)) - int64_t(at(x - 1, y));
                gy = int64_t(at(x, y + 1)) - int64_t(at(x, y - 1));
                // Scaled to 0 to 1: a purely horizontal difference of 255 reaches 255 / 360.6 =
                // 0.71. The cap is for 16-bit samples above 32768.
                magnitude = std::min(std::sqrt(float(gx * gx + gy * gy)) / normaliser, 1.0f);
            }
            if (double(magnitude) < threshold)
                continue;
            if (inner) {
                double const length = std::sqrt(double(gx * gx + gy * gy));
                if (length >= 1e-10) {
                    nx = double(gx) / length;
                    ny = double(gy) / length;
                }
            }
            // Along the edge: perpendicular to the gradient.
            double const v1 = BFInterpolate::Interpolate<T, double>(image, Vector2<double>(x + ny, y - nx));
            double const v2 = BFInterpolate::Interpolate<T, double>(image, Vector2<double>(x - ny, y + nx));
            at(x, y) = static_cast<T>((double(at(x, y)) + v1 + v2) / 3.0);
        }
        done += r.Width();
        progress.UpdateProgress(done / total);
    }
}

// ---- Instances

template IntRect NonzeroArea<unsigned char>(SingleChannelImage<unsigned char> const&);
template IntRect NonzeroArea<unsigned short>(SingleChannelImage<unsigned short> const&);
template IntRect NonzeroArea<float>(SingleChannelImage<float> const&);
template IntRect NonzeroArea<double>(SingleChannelImage<double> const&);

template void AnisotropicBlur<unsigned char>(SingleChannelImage<unsigned char>&, double, AbortTester&, ProgressRange&);
template void AnisotropicBlur<unsigned short>(SingleChannelImage<unsigned short>&, double, AbortTester&, ProgressRange&);

} // namespace BFImageUtils
