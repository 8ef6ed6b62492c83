// The pedestal kernels on the OpenCL device, each against a brute-force loop
// over mirrored neighbourhoods in double precision: the Gaussian passes, the
// shaped gradient mask, the masked bilateral smoothing, the local range and
// its shaper, and the mask decimation.
#include "OpenCLTestDevice.h"
#include "TemporaryHome.h"
#include "Xfer_SHWB_Bilateral_with_Masking.h"
#include "Xfer_SHWB_DecimateMask_Maximum_nxn.h"
#include "Xfer_SHWB_Gradient_Magnitude.h"
#include "Xfer_SHWB_Local_Range_Filter.h"
#include "Xfer_SHWB_Local_Range_Shaper.h"
#include "Xfer_SHWB_Masking_Horizontal.h"
#include "Xfer_SHWB_Masking_Vertical.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
using Sampler = std::function<double(int x, int y, int c)>;

BFImageBufferPtr makeImage(IntRect area, int channels)
{
    return std::make_shared<BFImageBuffer>(
        PixelOrganization(channels == 1 ? ColorModelGray : ColorModelRGB, channels, false), area, 4, false);
}

float& at(BFImageBuffer const& b, int x, int y, int c)
{
    return *TypedSample<float>(b, x, y, c);
}

BFImageBufferPtr randomImage(IntRect area, int channels, unsigned seed, float low, float high)
{
    auto b = makeImage(area, channels);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(low, high);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c)
                at(*b, x, y, c) = u(rng);
    return b;
}

int mirrored(int t, int first, int last)
{
    if (t < first)
        t = 2 * first - t;
    if (t > last)
        t = 2 * last - t;
    return std::min(last, std::max(first, t));
}

// Sample c of the image at (x, y) mirrored into its area.
double mirroredSample(BFImageBuffer const& b, int x, int y, int c)
{
    return at(b, mirrored(x, b.area.left, b.area.right - 1), mirrored(y, b.area.top, b.area.bottom - 1), c);
}

double shaper(double x, double x0, double s, double y0, double scale)
{
    double const z = std::exp(-s * (x - x0));
    return (1.0 - z / (1.0 + z) - y0) / scale;
}

class DeviceImages
{
public:
    explicit DeviceImages(std::shared_ptr<GPDevice> device) : device_(std::move(device)) {}

    GPImagePtr upload(BFImageBufferPtr const& host) { return device_->uploadImage(host, device_->defaultBufferKind()); }

    BFImageBufferPtr download(GPImagePtr const& image, int channels)
    {
        auto host = makeImage(image->area(), channels);
        return device_->copyImage(host, image, IntRect()) ? host : nullptr;
    }

    // One launch of the operation with the record over the images, the output last.
    template <typename Operation, typename Record>
    bool run(Record const& record, std::vector<GPImagePtr> const& images)
    {
        EasyTransfer<Record>::record() = record;
        QList<QVariant> list;
        for (GPImagePtr const& image : images)
            list.append(QVariant::fromValue(image));
        std::shared_ptr<GPDevice> device = device_;
        return Operation().runWithArguments(list, false, {}, device);
    }

private:
    std::shared_ptr<GPDevice> device_;
};

// The largest difference between the device's result and the reference,
// relative to max(1, |reference|).
double worstAgainst(BFImageBuffer const& result, int channels, Sampler const& expected)
{
    double worst = 0;
    for (int y = result.area.top; y < result.area.bottom; ++y)
        for (int x = result.area.left; x < result.area.right; ++x)
            for (int c = 0; c < channels; ++c)
            {
                double const e = expected(x, y, c);
                worst = std::max(worst, std::fabs(at(result, x, y, c) - e) / std::max(1.0, std::fabs(e)));
            }
    return worst;
}
} // namespace

// Both passes weigh taps -n/2 .. n - n/2 - 1 by exp(-v^2 / 2 sigma^2),
// mirrored at the edges (an even window takes one more tap on the left), and
// divide by the sum; no taps leave the input as it is.
TEST(PedestalKernels, GaussianPassesMirrorAndNormalise)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice enabled(device);
    DeviceImages d(device);
    IntRect const area(2, 3, 15, 12);
    auto in = randomImage(area, 1, 1, 5000.0f, 20000.0f);
    GPImagePtr const input = d.upload(in);
    GPImagePtr const output = d.upload(makeImage(area, 1));
    for (int window : {5, 4, 9, 1, 0})
        for (bool vertical : {false, true})
        {
            SHWB_Gaussian_struct const rec{0.0f, window, 1.3f};
            ASSERT_TRUE(vertical ? d.run<Xfer_SHWB_Masking_Vertical>(rec, {input, output})
                                 : d.run<Xfer_SHWB_Masking_Horizontal>(rec, {input, output}));
            BFImageBufferPtr const result = d.download(output, 1);
            double const worst = worstAgainst(*result, 1, [&](int x, int y, int) {
                if (window < 1)
                    return double(at(*in, x, y, 0));
                double sum = 0, weights = 0;
                for (int v = -(window / 2); v < window - window / 2; ++v)
                {
                    double const k = std::exp(-double(v * v) / (2.0 * 1.3 * 1.3));
                    sum += k * mirroredSample(*in, vertical ? x : x + v, vertical ? y + v : y, 0);
                    weights += k;
                }
                return sum / weights;
            });
            EXPECT_LE(worst, 1e-6) << window << (vertical ? " vertical" : " horizontal");
        }
}

// The 3 x 3 (Sobel window 3) or 5 x 5 (5 and 7) operator over the mirrored
// input, divided by 4 or 18, the magnitude in stops shaped and clamped to
// [0, 1], raised to the input mask only when asked (a NaN mask shows that it
// is not read otherwise); the mask may be the output. A flat input gives the
// shaper's value at 0.
TEST(PedestalKernels, GradientMaskShapesTheSobelMagnitude)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice enabled(device);
    DeviceImages d(device);
    IntRect const area(0, 1, 17, 14);
    auto in = randomImage(area, 1, 2, 14000.0f, 16000.0f);
    auto previous = randomImage(area, 1, 3, 0.0f, 1.0f);
    auto nanMask = makeImage(area, 1);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
            at(*nanMask, x, y, 0) = std::numeric_limits<float>::quiet_NaN();
    GPImagePtr const input = d.upload(in);
    float const x0 = 0.4f, s = 6.0f, y0 = 0.05f, scale = 0.9f;
    int const three[3] = {1, 2, 1};
    int const five[5] = {1, 1, 2, 1, 1};
    for (int sobel : {3, 5, 7})
        for (int useMask : {0, 1})
        {
            SCOPED_TRACE(testing::Message() << "Sobel window " << sobel << ", input mask " << useMask);
            GPImagePtr const mask = d.upload(useMask ? previous : nanMask);
            SHWB_Masking_struct const rec{1000.0f, x0, s, y0, scale, 0, 0.0f, sobel, useMask};
            ASSERT_TRUE(d.run<Xfer_SHWB_Gradient_Magnitude>(rec, {input, mask, mask}));
            BFImageBufferPtr const result = d.download(mask, 1);
            int const s2 = sobel > 3 ? 2 : 1;
            double const norm = sobel > 3 ? 18 : 4;
            double const worst = worstAgainst(*result, 1, [&](int x, int y, int) {
                double gx = 0, gy = 0;
                for (int u = -s2; u <= s2; ++u)
                    for (int v = -s2; v <= s2; ++v)
                    {
                        double const p = mirroredSample(*in, x + v, y + u, 0);
                        gx += (s2 == 2 ? five[u + 2] : three[u + 1]) * v * p;
                        gy += (s2 == 2 ? five[v + 2] : three[v + 1]) * u * p;
                    }
                double m = shaper(std::hypot(gx / norm, gy / norm) / 1000.0, x0, s, y0, scale);
                if (useMask)
                    m = std::max(m, double(at(*previous, x, y, 0)));
                return std::min(1.0, std::max(0.0, m));
            });
            EXPECT_LE(worst, 1e-5);
        }
    auto flat = makeImage(area, 1);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
            at(*flat, x, y, 0) = 15526.07f;
    GPImagePtr const flatInput = d.upload(flat);
    GPImagePtr const out = d.upload(makeImage(area, 1));
    SHWB_Masking_struct const rec{1000.0f, x0, s, y0, scale, 0, 0.0f, 3, 0};
    ASSERT_TRUE(d.run<Xfer_SHWB_Gradient_Magnitude>(rec, {flatInput, out, out}));
    BFImageBufferPtr const flatMask = d.download(out, 1);
    EXPECT_NEAR(at(*flatMask, 8, 7, 0), shaper(0.0, x0, s, y0, scale), 1e-6);
}

// Each channel's bilateral smoothing over the window (circular or square,
// one or two passes), blended with the input by the mask read clamped: a
// mask of 1 gives the input, 0 the smoothed value; a zero threshold keeps
// the input's value.
TEST(PedestalKernels, MaskedBilateralBlendsTheSmoothingByTheMask)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice enabled(device);
    DeviceImages d(device);
    IntRect const area(1, 0, 14, 11);
    struct Case
    {
        int channels, window, circular, iterations;
        float threshold;
    };
    // Window 9 is wider than the spatial table the kernel fills.
    for (Case const& c :
         {Case{1, 5, 0, 1, 300.0f}, Case{3, 7, 1, 2, 500.0f}, Case{1, 4, 1, 1, 0.0f}, Case{1, 9, 1, 1, 400.0f}})
    {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, window " << c.window);
        auto in = randomImage(area, c.channels, 4, 14000.0f, 15000.0f);
        auto maskHost = randomImage(area, 1, 5, 0.0f, 1.0f);
        GPImagePtr const input = d.upload(in);
        GPImagePtr const mask = d.upload(maskHost);
        GPImagePtr const output = d.upload(makeImage(area, c.channels));
        SHWB_BilateralSI_struct const rec{0.0f, 1.0f, c.threshold, c.threshold * 0.8f, c.threshold * 1.2f,
                                          c.window, c.circular, 1.5f, c.iterations, 8.0f};
        ASSERT_TRUE(d.run<Xfer_SHWB_Bilateral_with_Masking>(rec, {input, mask, output}));
        BFImageBufferPtr const result = d.download(output, c.channels);
        double const thresholds[3] = {c.threshold, c.threshold * 0.8, c.threshold * 1.2};
        double const half = (c.window - 1) / 2.0;
        double const limit = c.circular ? half * half : 1000.0;
        double const worst = worstAgainst(*result, c.channels, [&](int x, int y, int ch) {
            double const gamma = 2.0 * thresholds[ch] * thresholds[ch];
            double const p0 = at(*in, x, y, ch);
            double po = p0;
            for (int i = 0; i < c.iterations && gamma > 0; ++i)
            {
                double vs = 0, ws = 0;
                for (int u = -(c.window / 2); u < c.window - c.window / 2; ++u)
                    for (int v = -(c.window / 2); v < c.window - c.window / 2; ++v)
                    {
                        double const r2 = u * u + v * v;
                        double const p = mirroredSample(*in, x + v, y + u, ch);
                        double const a = (p - po) * (p - po) / gamma;
                        double const w = (r2 > limit || a > 8.0) ? 0.0 : std::exp(-r2 / (2 * 1.5 * 1.5)) * std::exp(-a);
                        vs += w * p;
                        ws += w;
                    }
                po = vs / ws;
            }
            double const m = at(*maskHost, x, y, 0);
            return p0 * m + (1 - m) * po;
        });
        EXPECT_LE(worst, 2e-6);
    }
}

// The range over the disc inside the window (radius 0: only the centre, so
// 0), and the mask raised to the shaped range in place.
TEST(PedestalKernels, LocalRangeAndItsShaper)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice enabled(device);
    DeviceImages d(device);
    IntRect const area(0, 0, 16, 13);
    auto in = randomImage(area, 1, 6, 14000.0f, 16000.0f);
    GPImagePtr const input = d.upload(in);
    GPImagePtr const range = d.upload(makeImage(area, 1));
    for (float radius : {2.5f, 1.0f, 0.0f})
    {
        SHWB_LocalRangeFilter_struct const rec{7, radius};
        ASSERT_TRUE(d.run<Xfer_SHWB_Local_Range_Filter>(rec, {input, range}));
        BFImageBufferPtr const result = d.download(range, 1);
        double const worst = worstAgainst(*result, 1, [&](int x, int y, int) {
            double high = 0, low = 1e30;
            for (int u = -3; u <= 3; ++u)
                for (int v = -3; v <= 3; ++v)
                    if (u * u + v * v <= radius * radius)
                    {
                        high = std::max(high, mirroredSample(*in, x + v, y + u, 0));
                        low = std::min(low, mirroredSample(*in, x + v, y + u, 0));
                    }
            return high - low;
        });
        EXPECT_LE(worst, 1e-6) << radius;
    }
    SHWB_LocalRangeFilter_struct const disc{5, 2.0f};
    ASSERT_TRUE(d.run<Xfer_SHWB_Local_Range_Filter>(disc, {input, range}));
    BFImageBufferPtr const ranges = d.download(range, 1);
    auto maskHost = randomImage(area, 1, 7, 0.0f, 1.0f);
    GPImagePtr const mask = d.upload(maskHost);
    SHWB_LocalRangeShaper_struct const rec{1000.0f, 0.8f, 5.0f, 0.0f, 1.0f};
    ASSERT_TRUE(d.run<Xfer_SHWB_Local_Range_Shaper>(rec, {range, mask, mask}));
    BFImageBufferPtr const folded = d.download(mask, 1);
    double const worst = worstAgainst(*folded, 1, [&](int x, int y, int) {
        return std::max(double(at(*maskHost, x, y, 0)), shaper(at(*ranges, x, y, 0) / 1000.0, 0.8, 5.0, 0.0, 1.0));
    });
    EXPECT_LE(worst, 1e-6);
}

// The coarser mask takes the largest of 0 and the mirrored window around
// twice its offsets: window 1 picks (2x, 2y) and turns negatives into 0.
TEST(PedestalKernels, MaskDecimationTakesTheWindowsMaximum)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice enabled(device);
    DeviceImages d(device);
    for (int window : {1, 3, 4, 5})
    {
        IntRect const fine(3, 2, 14, 11);
        IntRect const coarse(0, 0, 6, 5);
        auto in = randomImage(fine, 1, 8u + unsigned(window), -0.3f, 1.0f);
        GPImagePtr const input = d.upload(in);
        GPImagePtr const output = d.upload(makeImage(coarse, 1));
        ASSERT_TRUE(d.run<Xfer_SHWB_DecimateMask_Maximum_nxn>(SHWB_Decimate_Mask_struct{window}, {input, output}));
        BFImageBufferPtr const result = d.download(output, 1);
        int const e = window / 2;
        double const worst = worstAgainst(*result, 1, [&](int x, int y, int) {
            double m = 0;
            for (int r = -e; r <= e; ++r)
                for (int q = -e; q <= e; ++q)
                    m = std::max(m, mirroredSample(*in, fine.left + 2 * x + q, fine.top + 2 * y + r, 0));
            return m;
        });
        EXPECT_EQ(worst, 0.0) << window;
    }
}
