// Colour differences between two images.
#include "ColorSpaceConversion.h"

#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceRows.h"
#include "ImageDebugHelper.h"

#include <algorithm>
#include <cmath>

using namespace ColorSpaceRows;

namespace {

// Measures the colour difference between two images pixel by pixel in CIELAB and returns it as a
// picture with summary figures, or as mean differences over a range of shifts. The CIELAB_DeltaE
// methods choose a formula and a region and pass them to deltaE. That method converts both regions
// with labCopy, applies one of the three formulas to each pixel pair and, on request, hands the
// grey result to Delta_ColorCoding. labCopy stores L*, a* and b* divided by 100, so its readers
// multiply by 100 before calling a formula.
constexpr double kDegrees = 57.29577951308232;
constexpr double kRadians = 0.017453292519943295;

// Returns the hue angle on a 0 to 360 scale, taking b before a as atan2 does. A colour with b = -1
// and a = 0 gives -90 from atan2 and so 270 here. Greys get 0, which deltaE2000 relies on when it
// averages hues.
double hueDegrees(double b, double a)
{
    if (a == 0.0 && b == 0.0)
        return 0.0;
    double h = std::atan2(b, a) * kDegrees;
    if (h < 0.0)
        h += 360.0;
    return h;
}

// A float copy of the region holding CIELAB (L*, a*, b* / 100) of an image of
// encoded ProPhoto samples, its alpha kept. Null when the region reaches
// outside the image, which the sample conversion would take for the whole,
// and for alpha before the colours, which the CIELAB rows would read as one.
std::shared_ptr<BFImageBuffer> labCopy(ColorSpaceConversion& engine, const BFImageBuffer& image, const IntRect& region)
{
    if (!region.EnclosedBy(image.area) || !isInterleaved(image) || image.organization.ColorStart() != 0)
        return nullptr;
    BFImageBufferPtr copy = ImageDebugHelper().convertImage(image, 4, region, 0.0f);
    // Source and destination are the same image, so the copy is converted in place and the
    // caller's image stays unchanged.
    if (!engine.ProPhoto_to_LAB(*copy, *copy, false))
        return nullptr;
    return copy;
}

} // namespace

// Straight-line distance between two L*, a*, b* triples: (50, 3, 4) against (50, 0, 0) gives 5.
// deltaE1994 also uses it to derive its hue term.
double ColorSpaceConversion::deltaE1976(const double* x, const double* y)
{
    const double dl = x[0] - y[0], da = x[1] - y[1], db = x[2] - y[2];
    return std::sqrt(dl * dl + da * da + db * db);
}

// Treats x as the reference, since only its chroma sets the weights, so swapping the arguments can
// change the result. A grey x against a y of equal lightness and chroma 50 gives 50; the other way
// round the divisor is 1 + 0.048 * 50 = 3.4 and the result about 14.7.
double ColorSpaceConversion::deltaE1994(const double* x, const double* y)
{
    const double dl = x[0] - y[0];
    const double e76 = deltaE1976(x, y);
    const double c1 = std::hypot(x[1], x[2]);
    const double c2 = std::hypot(y[1], y[2]);
    const double dc = c1 - c2;
    // The hue difference is what remains of the squared distance after lightness and chroma are
    // taken out. Rounding can make that remainder slightly negative, and the clamp keeps the
    // square root from returning NaN.
    const double dh = std::sqrt(std::max(0.0, e76 * e76 - dl * dl - dc * dc));
    const double sc = 1.0 + 0.048 * c1;
    const double sh = 1.0 + 0.014 * c1;
    const double kl = 2.0;
    const double tl = dl / kl, tc = dc / sc, th = dh / sh;
    return std::sqrt(tl * tl + tc * tc + th * th);
}

double ColorSpaceConversion::deltaE2000(const double* x, const double* y)
{
    // 25 to the seventh power, used both in the a* adjustment and in the rotation term.
    constexpr double k25to7 = 6103515625.0;
    const double c1 = std::hypot(x[1], x[2]);
    const double c2 = std::hypot(y[1], y[2]);
    const double cm = (c1 + c2) / 2.0;
    const double cm7 = std::pow(cm, 7.0);
    // g is near 0.5 for greyish pairs and falls towards 0 as the mean chroma rises. It therefore
    // stretches a* mainly for weak colours, and the chroma and hue values below are computed from
    // the stretched a*.
    const double g = 0.5 * (1.0 - std::sqrt(cm7 / (cm7 + k25to7)));
    const double a1 = (1.0 + g) * x[1];
    const double a2 = (1.0 + g) * y[1];
    const double cp1 = std::hypot(a1, x[2]);
    const double cp2 = std::hypot(a2, y[2]);
    const double h1 = hueDegrees(x[2], a1);
    const double h2 = hueDegrees(y[2], a2);

    const double dl = y[0] - x[0];
    const double dc = cp2 - cp1;
    const double product = cp1 * cp2;
    double dh = 0.0;
    // Takes the shorter way round the hue circle: from 350 to 20 degrees the raw difference of
    // -330 becomes 30. If either colour has no chroma its hue means nothing, and the difference
    // stays 0.
    if (product != 0.0) {
        dh = h2 - h1;
        if (dh > 180.0)
            dh -= 360.0;
        else if (dh < -180.0)
            dh += 360.0;
    }
    // Turns the hue angle into a distance by scaling it with the geometric mean of the two
    // chromas. It keeps the sign of dh, which matters in the rotation term at the end.
    const double dH = 2.0 * std::sqrt(product) * std::sin(dh / 2.0 * kRadians);

    const double lm = (x[0] + y[0]) / 2.0;
    const double cpm = (cp1 + cp2) / 2.0;
    // When one colour is grey its hue is 0, so the plain sum is the hue of the other colour and
    // must not be halved.
    double hm = h1 + h2;
    if (product != 0.0) {
        // The mean has to lie on the shorter arc too. For 350 and 20 the difference exceeds 180
        // and the sum is 370, so the mean is (370 - 360) / 2 = 5 rather than 185.
        if (std::fabs(h1 - h2) <= 180.0)
            hm = (h1 + h2) / 2.0;
        else if (h1 + h2 < 360.0)
            hm = (h1 + h2 + 360.0) / 2.0;
        else
            hm = (h1 + h2 - 360.0) / 2.0;
    }
    const double t = 1.0 - 0.17 * std::cos((hm - 30.0) * kRadians) + 0.24 * std::cos(2.0 * hm * kRadians)
                     + 0.32 * std::cos((3.0 * hm + 6.0) * kRadians) - 0.20 * std::cos((4.0 * hm - 63.0) * kRadians);
    const double l50 = (lm - 50.0) * (lm - 50.0);
    // Lightness differences count fully at a mean L* of 50 and less towards both ends; at 100 the
    // divisor is about 1.75.
    const double sl = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double sc = 1.0 + 0.045 * cpm;
    const double sh = 1.0 + 0.015 * cpm * t;
    const double cpm7 = std::pow(cpm, 7.0);
    const double e = (hm - 275.0) / 25.0;
    // Links chroma and hue differences for strong colours around hue 275. The exponential is 1
    // there and fades quickly to either side, so elsewhere the term is close to 0.
    const double rt = -2.0 * std::sqrt(cpm7 / (cpm7 + k25to7)) * std::sin(60.0 * std::exp(-e * e) * kRadians);
    const double tl = dl / sl, tc = dc / sc, th = dH / sh;
    return std::sqrt(tl * tl + tc * tc + th * th + rt * tc * th);
}

std::shared_ptr<BFImageBuffer> ColorSpaceConversion::deltaE(const BFImageBuffer& a, const BFImageBuffer& b, int formula,
                                                            int* unused1, int* unused2, float* mean, float t1, float t2,
                                                            float t3, float scale, float* above1, float* above2,
                                                            float* above3, bool colorCode)
{
    // Without an offset the two images must cover the same rectangle, not merely have the same
    // size.
    if (!(a.area == b.area))
        return nullptr;
    return deltaE(a, b, 0, 0, a.area, formula, unused1, unused2, mean, t1, t2, t3, scale, above1, above2, above3,
                  colorCode);
}

// The region is given in A's coordinates, and pixel (x, y) of A is compared with (x + dx, y + dy)
// of B. On a null return none of the output values has been written. Each output pointer may be
// null.
std::shared_ptr<BFImageBuffer> ColorSpaceConversion::deltaE(const BFImageBuffer& a, const BFImageBuffer& b, int dx,
                                                            int dy, const IntRect& region, int formula, int* unused1,
                                                            int* unused2, float* mean, float t1, float t2, float t3,
                                                            float scale, float* above1, float* above2, float* above3,
                                                            bool colorCode)
{
    // Rejecting an empty region here also keeps the pixel count, the divisor of the mean and the
    // fractions, above zero.
    if (region.IsEmpty() || a.organization.colorChannels < 3 || b.organization.colorChannels < 3)
        return nullptr;
    // Only the region is converted, and labCopy returns null if it reaches outside the image, so a
    // shift that leaves B ends in a null result below.
    const auto labA = labCopy(*this, a, region);
    IntRect moved = region;
    moved.Offset(Vector2<int>(dx, dy));
    auto labB = labCopy(*this, b, moved);
    if (!labA || !labB)
        return nullptr;
    // B's copy is read at A's coordinates.
    labB->area = region;

    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(ColorManager::kSRGB);
    auto picture = std::make_shared<BFImageBuffer>(org, region, 1);

    double sum = 0.0;
    long long count1 = 0, count2 = 0, count3 = 0;
    const int width = region.Width();
    // Each thread writes its own rows of the picture, and the reduction merges the sum and the
    // three counters at the end.
    const int threads = threadsForArea(region, 8, kMinimumParallelPixels);
#pragma omp parallel for num_threads(threads) schedule(static) reduction(+ : sum, count1, count2, count3)
    for (int y = region.top; y < region.bottom; ++y) {
        const float* pa = pixelAt<float>(*labA, region.left, y);
        const float* pb = pixelAt<float>(*labB, region.left, y);
        uint8_t* out = pixelAt<uint8_t>(*picture, region.left, y);
        for (int k = 0; k < width; ++k) {
            const double x[3] = {100.0 * pa[k * labA->pixelStep], 100.0 * pa[k * labA->pixelStep + 1],
                                 100.0 * pa[k * labA->pixelStep + 2]};
            const double z[3] = {100.0 * pb[k * labB->pixelStep], 100.0 * pb[k * labB->pixelStep + 1],
                                 100.0 * pb[k * labB->pixelStep + 2]};
            // Any formula number other than 2000 or 1994 selects the 1976 distance.
            const double e = formula == 2000 ? deltaE2000(x, z) : formula == 1994 ? deltaE1994(x, z) : deltaE1976(x, z);
            sum += e;
            // The comparison is strict, so a difference equal to a threshold is not counted.
            count1 += e > t1;
            count2 += e > t2;
            count3 += e > t3;
            // The grey level is the scaled difference, cut to an integer and limited to a byte.
            // With a scale of 10, a difference of 2.55 becomes 25 and one of 30 becomes 255.
            const double grey = std::min(255.0, std::max(0.0, std::trunc(double(scale) * e)));
            for (int c = 0; c < 3; ++c)
                out[k * picture->pixelStep + c] = uint8_t(grey);
        }
    }
    const double pixels = double(width) * double(region.Height());
    if (unused1)
        *unused1 = 0;
    if (unused2)
        *unused2 = 0;
    if (mean)
        *mean = float(sum / pixels);
    // These outputs are fractions of the region's pixels between 0 and 1, not counts or
    // percentages.
    if (above1)
        *above1 = float(double(count1) / pixels);
    if (above2)
        *above2 = float(double(count2) / pixels);
    if (above3)
        *above3 = float(double(count3) / pixels);
    // Runs last because it recovers each difference from the finished grey level, and needs the
    // same scale to do so.
    if (colorCode)
        Delta_ColorCoding(picture, scale);
    return picture;
}

// Returns the mean 1976 difference for each shift of B by up to radius pixels in both directions,
// row by row with dx varying fastest. The result has (2 * radius + 1) squared entries with the
// unshifted mean in the middle, or none if the input is unsuitable.
std::vector<double> ColorSpaceConversion::meanDeltaE1976OverShifts(const BFImageBuffer& a, const BFImageBuffer& b,
                                                                   const IntRect& region, int radius)
{
    IntRect reach = region;
    reach.left -= radius;
    reach.top -= radius;
    reach.right += radius;
    reach.bottom += radius;
    // B must cover the region widened by the radius on all sides, so that the largest shift still
    // reads inside it.
    if (region.IsEmpty() || radius < 0 || !region.EnclosedBy(a.area) || !reach.EnclosedBy(b.area) ||
        a.organization.colorChannels < 3 || b.organization.colorChannels < 3)
        return {};
    const auto labA = labCopy(*this, a, region);
    // Converted once for the widest reach and shared by all shifts. Unlike in deltaE the copy
    // keeps B's own coordinates, so the shift is added when its pixels are read.
    const auto labB = labCopy(*this, b, reach);
    if (!labA || !labB)
        return {};
    const int side = 2 * radius + 1;
    std::vector<double> means(size_t(side) * size_t(side), 0.0);
    const int width = region.Width();
    const double pixels = double(width) * double(region.Height());
#pragma omp parallel for schedule(static)
    for (int shift = 0; shift < side * side; ++shift) {
        // With radius 2 a row has 5 shifts, so index 13 is dx = 1, dy = 0 and index 12 is no shift
        // at all. Each iteration writes only its own entry, so the threads need no reduction.
        const int dx = shift % side - radius;
        const int dy = shift / side - radius;
        double sum = 0.0;
        for (int y = region.top; y < region.bottom; ++y) {
            const float* pa = pixelAt<float>(*labA, region.left, y);
            const float* pb = pixelAt<float>(*labB, region.left + dx, y + dy);
            for (int k = 0; k < width; ++k) {
                const double x[3] = {100.0 * pa[k * labA->pixelStep], 100.0 * pa[k * labA->pixelStep + 1],
                                     100.0 * pa[k * labA->pixelStep + 2]};
                const double z[3] = {100.0 * pb[k * labB->pixelStep], 100.0 * pb[k * labB->pixelStep + 1],
                                     100.0 * pb[k * labB->pixelStep + 2]};
                sum += deltaE1976(x, z);
            }
        }
        means[size_t(shift)] = sum / pixels;
    }
    return means;
}

// An empty area means the largest usable overlap, while a given area is used exactly or refused
// with null. The outputs and thresholds arrive in a different order from that of deltaE and are
// rearranged in the final call.
std::shared_ptr<BFImageBuffer> ColorSpaceConversion::CIELAB_DeltaE_1976(const BFImageBuffer& a, const BFImageBuffer& b,
                                                                        int dx, int dy, const IntRect& area, int* u1,
                                                                        float t1, float t2, float t3, float s, int* u2,
                                                                        float* mean, float* f1, float* f2, float* f3,
                                                                        bool colorCode)
{
    IntRect region;
    if (area.IsEmpty()) {
        // Every pixel of A's area whose partner lies in B's area.
        IntRect reach = b.area;
        // Moving B's area back by the offset gives the A coordinates whose partners exist. If both
        // images span 0..100 and dx is 10, the reach is -10..90 and the columns compared are
        // 0..90.
        reach.Offset(Vector2<int>(-dx, -dy));
        region = a.area.Intersection(b.area).Intersection(reach);
    } else {
        IntRect moved = area;
        moved.Offset(Vector2<int>(dx, dy));
        if (!area.EnclosedBy(a.area) || !area.EnclosedBy(b.area) || !moved.EnclosedBy(b.area))
            return nullptr;
        region = area;
    }
    if (region.IsEmpty())
        return nullptr;
    return deltaE(a, b, dx, dy, region, 1976, u1, u2, mean, t1, t2, t3, s, f1, f2, f3, colorCode);
}

std::shared_ptr<BFImageBuffer> ColorSpaceConversion::CIELAB_DeltaE_1976(const BFImageBuffer& a, const BFImageBuffer& b,
                                                                        int* u1, int* u2, float* mean, float t1, float t2,
                                                                        float t3, float s, float* f1, float* f2, float* f3,
                                                                        bool colorCode)
{
    return deltaE(a, b, 1976, u1, u2, mean, t1, t2, t3, s, f1, f2, f3, colorCode);
}

// A is the reference image here, because deltaE1994 takes its weights from the first colour.
std::shared_ptr<BFImageBuffer> ColorSpaceConversion::CIELAB_DeltaE_1994(const BFImageBuffer& a, const BFImageBuffer& b,
                                                                        int* u1, int* u2, float* mean, float t1, float t2,
                                                                        float t3, float s, float* f1, float* f2, float* f3,
                                                                        bool colorCode)
{
    return deltaE(a, b, 1994, u1, u2, mean, t1, t2, t3, s, f1, f2, f3, colorCode);
}

// Swapping A and B leaves these differences unchanged apart from rounding, because deltaE2000 uses
// means of both colours for its weights.
std::shared_ptr<BFImageBuffer> ColorSpaceConversion::CIELAB_DeltaE_2000(const BFImageBuffer& a, const BFImageBuffer& b,
                                                                        int* u1, int* u2, float* mean, float t1, float t2,
                                                                        float t3, float s, float* f1, float* f2, float* f3,
                                                                        bool colorCode)
{
    return deltaE(a, b, 2000, u1, u2, mean, t1, t2, t3, s, f1, f2, f3, colorCode);
}

// Recolours a grey difference picture in place by clearing channels, so the remaining ones keep
// the grey level as brightness. A zero scale is refused because the level is divided by it.
void ColorSpaceConversion::Delta_ColorCoding(const std::shared_ptr<BFImageBuffer>& picture, float scale)
{
    if (!picture || picture->bytesPerSample != 1 || picture->organization.colorChannels < 3 || !(scale != 0.0f))
        return;
    const IntRect area = picture->area;
#pragma omp parallel for schedule(static)
    for (int y = area.top; y < area.bottom; ++y) {
        uint8_t* p = pixelAt<uint8_t>(*picture, area.left, y);
        for (int k = 0; k < area.Width(); ++k) {
            uint8_t* px = p + k * picture->pixelStep;
            // Recovers the difference from the first channel, before any channel is cleared, with
            // the precision of the stored byte. As the byte ends at 255, a scale of 25.5 or more
            // yields at most 10 and blue can no longer occur.
            const float d = float(px[0]) / scale;
            // Differences up to 1 stay grey.
            if (d <= 1.0f)
                continue;
            if (d <= 2.0f) {
                px[0] = px[2] = 0; // green
            } else if (d <= 3.0f) {
                px[2] = 0; // yellow
            } else if (d <= 4.0f) {
                px[1] = px[2] = 0; // red
            } else if (d <= 10.0f) {
                px[1] = 0; // magenta
            } else {
                px[0] = px[1] = 0; // blue
            }
        }
    }
}
