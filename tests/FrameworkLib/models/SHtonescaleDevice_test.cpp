// The tone kernels on the OpenCL device, each against the processor's
// formula worked out here in double precision, and the whole device tone
// step against the processor's render of the same tile.
#include "AutoAnalysis.h"
#include "BFImageBuffer.h"
#include "ColorTable.h"
#include "ColorTableMetaType.h"
#include "FunctionTable.h"
#include "LaplacianPedestalFilter.h"
#include "MediaParams.h"
#include "OpenCLTestDevice.h"
#include "SHWB_apply_TSC_with_pedestal.h"
#include "SHWB_apply_TSC_without.h"
#include "SHtonescale.h"
#include "TemporaryHome.h"
#include "Xfer_SHWB_stage_1ab.h"
#include "Xfer_SHWB_stage_ASR.h"
#include "Xfer_SHWB_stage_ATA.h"
#include "Xfer_SHWB_stage_post.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cmath>
#include <random>
#include <vector>

namespace
{
BFImageBufferPtr floatImage(IntRect area, int channels)
{
    PixelOrganization org(channels == 1 ? ColorModelGray : ColorModelRGB, channels, false);
    if (channels == 3)
        org.SetColorSpace(1103);
    auto image = std::make_shared<BFImageBuffer>(org, area, 4, false);
    image->maxValue = 1;
    return image;
}

float* px(BFImageBuffer const& b, int x, int y)
{
    return TypedSample<float>(b, x, y, 0);
}

// A device image of its own: the device may keep working in the memory of
// the host buffer it was made from.
GPImagePtr upload(std::shared_ptr<GPDevice> const& device, BFImageBuffer const& host)
{
    auto copy = floatImage(host.area, host.organization.totalChannels);
    copy->CopyFrom(host.area, host);
    return device->uploadImage(copy, device->defaultBufferKind());
}

BFImageBufferPtr download(std::shared_ptr<GPDevice> const& device, GPImagePtr const& image, int channels)
{
    auto host = floatImage(image->area(), channels);
    return device->copyImage(host, image, IntRect()) ? host : nullptr;
}

// The RLSE code of linear light: 1000 per stop, 18000 at 1.0, 0 for nothing.
double code(double v)
{
    return v > 0 ? std::min(32767.0, std::max(0.0, 1000.0 * std::log2(v) + 18000.0)) : 0.0;
}

double linear(double cv)
{
    return std::min(27881.11359, std::max(3.81469658e-6, std::exp2((cv - 18000.0) / 1000.0)));
}

// Linear interpolation in a table of n entries over [lo, hi], held at both ends.
double lookup(std::vector<float> const& t, double lo, double hi, double v)
{
    double const f = (v - lo) / (hi - lo) * double(t.size() - 1);
    if (!(f > 0))
        return t.front();
    if (f >= double(t.size() - 1))
        return t.back();
    size_t const q = size_t(f);
    return t[q] + (f - double(q)) * (t[q + 1] - t[q]);
}

QVariant tableArgument(std::vector<float>& values, float lo, float hi)
{
    auto table = std::make_shared<ColorTable>(4, 1, int(values.size()), values.data(), 1);
    table->setMinimums(lo, lo, lo);
    table->setMaximums(hi, hi, hi);
    table->computeIncrement();
    return QVariant::fromValue(ColorTablePtr(table));
}

template <typename Operation>
bool run(std::shared_ptr<GPDevice> device, QList<QVariant> const& arguments, float floor = 0.0f)
{
    SHWB_algorithm_struct& r = EasyTransfer<SHWB_algorithm_struct>::record();
    r = SHWB_algorithm_struct{};
    r.CvPerStop = 1000.0f;
    r.lasLimit = 2.0f;
    r.luminanceFloor = floor;
    return Operation().runWithArguments(arguments, false, {}, device);
}

QVariant arg(GPImagePtr const& image)
{
    return QVariant::fromValue(image);
}
} // namespace

// Linear light to RLSE luminance signal, chroma and limited channel maximum,
// with a luminance floor and a 2-stop limit; and the way back keeps
// highlights above 1.0.
TEST(ToneKernels, CodingLuminanceSignalAndTheWayBack)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice enabled(device);
    IntRect const area(3, 2, 11, 4);
    auto in = floatImage(area, 3);
    float const samples[][3] = {{0.18f, 0.18f, 0.18f}, {1.0f, 1.0f, 1.0f}, {4.0f, 2.0f, 1.0f}, {0.0f, -1.0f, 1e-7f},
                                {0.5f, 0.01f, 0.02f}, {0.001f, 0.001f, 0.001f}, {1e5f, 1.0f, 1.0f}, {0.3f, 0.6f, 0.9f}};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            std::copy(samples[x - area.left], samples[x - area.left] + 3, px(*in, x, y));
    GPImagePtr const work = upload(device, *in);
    GPImagePtr const lum = upload(device, *floatImage(area, 1));
    float const floor = 8000.0f;
    ASSERT_TRUE(run<Xfer_SHWB_stage_1ab>(device, {arg(work), arg(lum)}, floor));
    auto const lcc = download(device, work, 3);
    auto const l = download(device, lum, 1);
    for (int x = area.left; x < area.right; ++x)
    {
        float const* s = samples[x - area.left];
        double const R = code(s[0]), G = code(s[1]), B = code(s[2]);
        double X = std::max({0.0, R, G, B});
        double L = 0.3 * R + 0.5 * G + 0.2 * B;
        double dL = X - L;
        if (L < floor)
        {
            dL = std::max(0.0, X - floor);
            X = std::max(X, double(floor));
            L = floor;
        }
        double const limited = std::min(dL, 2000.0);
        double const lumExpected = dL > 2000.0 ? L + 2000.0 : X;
        for (int y = area.top; y < area.bottom; ++y)
        {
            SCOPED_TRACE(x);
            EXPECT_NEAR(px(*lcc, x, y)[0], limited, 0.05);
            EXPECT_NEAR(px(*lcc, x, y)[1], -0.1875 * R - 0.3125 * G + 0.5 * B, 0.05);
            EXPECT_NEAR(px(*lcc, x, y)[2], 0.5 * R - 0.3571429 * G - 0.1428571 * B, 0.05);
            EXPECT_NEAR(*px(*l, x, y), lumExpected, 0.05);
        }
    }

    // The way back: (L, C1, C2) of known codes give their linear light.
    float const codes[][3] = {{18000, 18000, 18000}, {20000, 19000, 18000}, {15526.07f, 15526.07f, 15526.07f},
                              {32767, 32767, 32767}, {0, 0, 0}, {17000, 16000, 21000}, {14000, 15000, 16000},
                              {18000, 17000, 18000}};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            float const* c = codes[x - area.left];
            float* p = px(*in, x, y);
            p[0] = 0.3f * c[0] + 0.5f * c[1] + 0.2f * c[2];
            p[1] = -0.1875f * c[0] - 0.3125f * c[1] + 0.5f * c[2];
            p[2] = 0.5f * c[0] - 0.3571429f * c[1] - 0.1428571f * c[2];
        }
    GPImagePtr const back = upload(device, *in);
    ASSERT_TRUE(run<Xfer_SHWB_stage_post>(device, {arg(back), arg(back)}));
    auto const out = download(device, back, 3);
    for (int x = area.left; x < area.right; ++x)
        for (int c = 0; c < 3; ++c)
        {
            double const e = linear(codes[x - area.left][c]);
            EXPECT_NEAR(px(*out, x, area.top)[c], e, 2e-3 * e) << x << " " << c;
        }
    EXPECT_NEAR(px(*out, area.left + 1, area.top)[0], 4.0, 0.01); // not clipped to 1
}

// The four table kernels over a table of exactly 7200 entries, with lookups
// below, inside and beyond its range: ASR scales the chroma, ATA turns the
// luminance into amplified texture, and the two curves.
TEST(ToneKernels, TableKernelsReadTheWholeTable)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice enabled(device);
    IntRect const area(0, 0, 37, 29);
    float const lo = 5000.0f, hi = 24000.0f;
    std::vector<float> table(7200);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = float(0.5 + std::sin(double(i) * 0.01) * 0.3 + double(i) / 7199.0);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(2000.0f, 27000.0f), c(-800.0f, 800.0f);
    auto lcc = floatImage(area, 3);
    auto lum = floatImage(area, 1);
    auto ped = floatImage(area, 1);
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
        {
            float* p = px(*lcc, x, y);
            p[0] = std::fabs(c(rng));
            p[1] = c(rng);
            p[2] = c(rng);
            *px(*lum, x, y) = u(rng);
            *px(*ped, x, y) = (x == 0) ? lo + float(y) * (hi - lo) / 7199.0f : u(rng); // entries exactly
        }
    QVariant const t = tableArgument(table, lo, hi);
    auto T = [&](double v) { return lookup(table, lo, hi, v); };
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        GPImagePtr const w = upload(device, *lcc);
        GPImagePtr const l = upload(device, *lum);
        GPImagePtr const p = upload(device, *ped);
        bool ok = false;
        if (k == 0)
            ok = run<Xfer_SHWB_stage_ASR>(device, {arg(w), t, arg(p)});
        else if (k == 1)
            ok = run<Xfer_SHWB_stage_ATA>(device, {arg(p), t, arg(l)});
        else if (k == 2)
            ok = run<SHWB_apply_TSC_without>(device, {arg(w), t, arg(l)});
        else
            ok = run<SHWB_apply_TSC_with_pedestal>(device, {arg(w), t, arg(l), arg(p)});
        ASSERT_TRUE(ok);
        auto const rw = download(device, w, 3);
        auto const rl = download(device, l, 1);
        double worst = 0;
        for (int y = 0; y < area.bottom; ++y)
            for (int x = 0; x < area.right; ++x)
            {
                float const* s = px(*lcc, x, y);
                double const X = *px(*lum, x, y), P = *px(*ped, x, y);
                double e[3] = {s[0], s[1], s[2]};
                double eLum = X;
                if (k == 0)
                    e[1] *= T(P), e[2] *= T(P);
                else if (k == 1)
                    eLum = (X - P) * T(P);
                else if (k == 2)
                    e[0] = std::min(double(hi), std::max(double(lo), T(X) - s[0]));
                else
                    e[0] = T(P) - s[0] + X;
                for (int ch = 0; ch < 3; ++ch)
                    worst = std::max(worst, std::fabs(px(*rw, x, y)[ch] - e[ch]) / std::max(1.0, std::fabs(e[ch])));
                worst = std::max(worst, std::fabs(*px(*rl, x, y) - eLum) / std::max(1.0, std::fabs(eLum)));
            }
        EXPECT_LT(worst, 1e-4);
    }
}

namespace
{
int key(char const* text)
{
    return int(unsigned(text[0]) << 24 | unsigned(text[1]) << 16 | unsigned(text[2]) << 8 | unsigned(text[3]));
}

std::unique_ptr<AutoAnalysis> allFiveMoved()
{
    MediaParams edit;
    edit.setValue(key("20bl"), -40.0);
    edit.setValue(key("20sh"), 70.0);
    edit.setValue(key("20hi"), -60.0);
    edit.setValue(key("20wh"), 30.0);
    edit.setValue(key("DynC"), 50.0);
    auto analysis = std::make_unique<AutoAnalysis>();
    analysis->load_Sliders(edit);
    return analysis;
}

// Grey and coloured ramps from deep shadow to 2 stops over 1.0, with a bright
// disc for the pedestal to find edges at.
BFImageBufferPtr scene(IntRect area)
{
    auto image = floatImage(area, 3);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            double const t = double(x - area.left) / (area.Width() - 1);
            double v = std::exp2(-12.0 + 14.0 * t);
            double const dx = x - area.left - area.Width() * 0.6, dy = y - area.top - area.Height() * 0.5;
            if (dx * dx + dy * dy < 100)
                v *= 8;
            int const band = ((y - area.top) / 4) % 3;
            float* p = px(*image, x, y);
            p[0] = float(v);
            p[1] = float(band == 1 ? 0.4 * v : v);
            p[2] = float(band == 2 ? 0.3 * v : band == 1 ? 0.8 * v : v);
        }
    return image;
}

// The largest difference of two linear images in stops.
double worstStops(BFImageBuffer const& a, BFImageBuffer const& b)
{
    double worst = 0;
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::fabs(std::log2(std::max(1e-6, double(px(a, x, y)[c]))) -
                                                  std::log2(std::max(1e-6, double(px(b, x, y)[c])))));
    return worst;
}
} // namespace

// All five sliders moved: the device renders the processor's picture, with
// and without the pedestal; a device that fails hands the tile to the
// processor, which then gives exactly its own picture.
TEST(SHtonescaleDevice, DeviceStepGivesTheProcessorsPicture)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice enabled(device);
    IntRect const area(4, 6, 4 + 160, 6 + 96);
    for (int c = 0; c < 3; ++c)
    {
        bool const pedestal = c != 1;
        bool const failing = c == 2;
        SCOPED_TRACE(c);
        auto cpu = allFiveMoved();
        auto gpu = allFiveMoved();
        cpu->toneScale().turnOffPedestal = gpu->toneScale().turnOffPedestal = !pedestal;
        if (failing) // tables longer than a work group can stage
            cpu->toneScale().tableLength = gpu->toneScale().tableLength = SHWB_TableLengthMax + 1;
        auto const expected = scene(area);
        ASSERT_TRUE(cpu->render_ToneStep(expected, area, nullptr, nullptr, true, 1.0f));
        auto const original = scene(area);
        GPImagePtr const image = upload(device, *original);
        ASSERT_TRUE(gpu->render_ToneStep(nullptr, area, device, image, true, 1.0f));
        auto const result = download(device, image, 3);
        double const worst = worstStops(*result, *expected);
        if (failing)
            EXPECT_EQ(worst, 0.0);
        else
            EXPECT_LT(worst, pedestal ? 0.05 : 0.002);
        EXPECT_GT(worstStops(*result, *original), 0.3); // the sliders did move it
        std::printf("case %d: worst %.5f stops\n", c, worst);
    }
}

// With an upload allowed and no device image, a new tone scale renders on the
// processor: the tile goes to a device only once an earlier render of the
// same tone scale used the pedestal, and the picture comes back the
// processor's.
TEST(SHtonescaleDevice, AnUploadFollowsOnlyARunWithThePedestal)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice enabled(device);
    IntRect const area(0, 0, 160, 96);
    auto uploading = allFiveMoved();
    auto processor = allFiveMoved();
    auto const first = scene(area);
    auto const firstOnProcessor = scene(area);
    ASSERT_TRUE(uploading->render_ToneStep(first, area, nullptr, nullptr, true, 1.0f));
    ASSERT_TRUE(processor->render_ToneStep(firstOnProcessor, area, nullptr, nullptr, false, 1.0f));
    EXPECT_EQ(worstStops(*first, *firstOnProcessor), 0.0);
    ASSERT_TRUE(uploading->toneScale().usePedestal);

    auto const second = scene(area);
    auto const secondOnProcessor = scene(area);
    ASSERT_TRUE(uploading->render_ToneStep(second, area, nullptr, nullptr, true, 1.0f));
    ASSERT_TRUE(processor->render_ToneStep(secondOnProcessor, area, nullptr, nullptr, false, 1.0f));
    double const worst = worstStops(*second, *secondOnProcessor);
    EXPECT_GT(worst, 0.0);  // the device's arithmetic, not the processor's
    EXPECT_LT(worst, 0.05);
    EXPECT_EQ(second->organization.colorSpace, 1103);
}

// The working image is taken as RLSE code values up to 32767 while the
// stages run, and the luminance and pedestal images take that format.
TEST(SHtonescaleDevice, DeviceImagesCarryTheLargestCodeValue)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice enabled(device);
    IntRect const area(0, 0, 64, 48);
    GPImagePtr const image = upload(device, *scene(area));
    ASSERT_EQ(image->descriptor().maxChannelValue, 1.0f);
    SHtonescale tone;
    ASSERT_TRUE(tone.setGPUImages(device, image, image, nullptr));
    ASSERT_TRUE(tone.prepare_device_images());
    EXPECT_EQ(image->descriptor().maxChannelValue, 32767.0f);
    ASSERT_TRUE(tone.deviceLuminance);
    EXPECT_EQ(tone.deviceLuminance->descriptor().maxChannelValue, 32767.0f);
    EXPECT_EQ(tone.deviceLuminance->descriptor().channels, 1);
    ASSERT_TRUE(tone.usePedestal);
    ASSERT_TRUE(tone.devicePedestal);
    EXPECT_EQ(tone.devicePedestal->descriptor().maxChannelValue, 32767.0f);
}

namespace
{
// The largest difference of two one-channel images relative to the sample
// (at least 1).
double worstRelative(BFImageBuffer const& a, BFImageBuffer const& b)
{
    double worst = 0;
    for (int y = b.area.top; y < b.area.bottom; ++y)
        for (int x = b.area.left; x < b.area.right; ++x)
        {
            double const e = *px(b, x, y);
            worst = std::max(worst, std::fabs(*px(a, x, y) - e) / std::max(1.0, std::fabs(e)));
        }
    return worst;
}
} // namespace

// On the processor the tone scale computes its pedestal on a device when one
// takes the tone scale (the luminance uploaded, the pedestal read back), and
// here when none does; both pedestals agree, and so do the pictures.
TEST(SHtonescaleDevice, TheProcessorsPedestalIsComputedOnADeviceWhenOneIsThere)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    IntRect const area(0, 0, 160, 96);
    auto here = allFiveMoved();
    auto const hereImage = scene(area);
    ASSERT_EQ(GPEngine::instance()->nextDevice(7), nullptr) << "a device is enabled outside the test";
    ASSERT_TRUE(here->render_ToneStep(hereImage, area, nullptr, nullptr, false, 1.0f));
    ASSERT_TRUE(here->toneScale().usePedestal);
    EXPECT_FALSE(here->toneScale().pedestalPyramid->deviceMode);

    EnabledDevice enabled(device);
    auto there = allFiveMoved();
    auto const thereImage = scene(area);
    ASSERT_TRUE(there->render_ToneStep(thereImage, area, nullptr, nullptr, false, 1.0f));
    SHtonescale& t = there->toneScale();
    EXPECT_FALSE(t.deviceMode);
    EXPECT_TRUE(t.pedestalPyramid->runsOnDevice());
    EXPECT_EQ(t.pedestalPyramid->deviceFallback, 0);
    EXPECT_EQ(t.pedestalPyramid->levelCount, here->toneScale().pedestalPyramid->levelCount);
    double const worst = worstRelative(*t.pedestalImage, *here->toneScale().pedestalImage);
    EXPECT_GT(worst, 0.0); // the device's arithmetic
    EXPECT_LE(worst, 1e-5);
    EXPECT_LT(worstStops(*thereImage, *hereImage), 0.002);
    EXPECT_EQ(thereImage->organization.colorSpace, 1103);
}
