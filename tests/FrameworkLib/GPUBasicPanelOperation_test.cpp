// The basic panel's pixel pass on the OpenCL device against the processor's
// pixel kernels on the same tables and pixels, and the cases the device
// leaves to the processor.
#include "GPUBasicPanelOperation.h"

#include "BFImageBufferMetaType.h"
#include "BasicDngTables.h"
#include "BasicPanelPassTransfer.h"
#include "BasicPanelGpuArguments.h"
#include "BasicPanelKernels.h"
#include "BasicToneParameters.h"
#include "ColorManager.h"
#include "DummyAbortTester.h"
#include "Dng1dFunction.h"
#include "OpenCLTestDevice.h"
#include "RenderParameters.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <random>

namespace
{

// A smooth test curve that maps 0 to 0 and 1 to 1 and sags slightly in between: at x = 0.5 the
// power value is multiplied by 1 - 0.1 * 0.25 = 0.975. The two tables built from it get different
// powers, so swapping them would change the result.
class Curve : public Dng1dFunction
{
public:
    explicit Curve(double power) : power_(power) {}
    double evaluate(double x) const override { return std::pow(x, power_) * (1.0 - 0.1 * x * (1.0 - x)); }

private:
    double power_;
};

// Supplies synthetic tone and DNG tables that both the device pass and the processor kernels read.
// The tests build a new one per case because some cases modify it.
struct Fixture
{
    BasicToneParameters tone;
    BasicDngTables dng;

    // The forward tone table is allocated with 65536 entries and the loop fills the first kLevels
    // of them, so kLevels must not exceed that size. The second table is left null.
    Fixture() : tone(std::make_shared<std::vector<int>>(65536), nullptr)
    {
        int const n = BasicToneParameters::kLevels;
        for (int i = 0; i < n; ++i)
        {
            // Dividing by n - 1 makes x run from 0 to exactly 1, so the last entry of each curve
            // belongs to full scale.
            double const x = double(i) / (n - 1);
            tone.gainCurveLow[size_t(i)] = float(1.0 + 0.6 * std::sin(3.0 * x) * (1.0 - x));
            tone.gainCurveHigh[size_t(i)] = float(0.9 - 0.3 * x);
            (*tone.forwardToneTable)[size_t(i)] = int(65535.0 * std::sqrt(x));
        }
        // The test images contain samples up to 1.8, so some of them lie above this headroom and
        // take the soft clip to its end.
        tone.softClipHeadroom = 1.6f;
        tone.softClipCurve.resize(65536);
        for (int i = 0; i < 65536; ++i)
            tone.softClipCurve[size_t(i)] = float(1.0 - std::pow(1.0 - i / 65535.0, 2.2));
        tone.saturation = 1.3f;
        dng.exposureRampTable.initialize(Curve(0.8));
        dng.toneTable.initialize(Curve(0.6));
    }
};

// Builds a linear ProPhoto float image of noise, alpha included when present. The seed is fixed,
// so the pixels are the same from run to run with a given standard library.
BFImageBufferPtr floatImage(IntRect const& area, bool alpha, unsigned seed)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, alpha), area, 4);
    image->maxValue = 1;
    image->organization.colorSpace = ColorManager::kLinearProPhotoRGB;
    std::mt19937 random(seed);
    // The range reaches below 0 and above 1 so that the handling of out-of-range samples is
    // compared too.
    std::uniform_real_distribution<float> value(-0.1f, 1.8f);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < image->organization.totalChannels; ++c)
                *TypedSample<float>(*image, x, y, c) = value(random);
    return image;
}

// Returns the largest absolute difference over the area and channels of a, with alpha counted like
// a colour. b must cover that area and have at least as many channels.
float worstDifference(BFImageBuffer const& a, BFImageBuffer const& b)
{
    float worst = 0.0f;
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
            for (int c = 0; c < a.organization.totalChannels; ++c)
                worst = std::max(worst, std::fabs(*TypedSample<float>(a, x, y, c) - *TypedSample<float>(b, x, y, c)));
    return worst;
}

}  // namespace

TEST(GPUBasicPanelOperation, TheDeviceGivesTheProcessorPass)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    struct
    {
        char const* what;
        bool raw;
        bool alpha;
        // Splits the processor's reference into the stages before and after shadow/highlight.
        // Nothing is done between them here, so the device's single run has to equal the two
        // stages in sequence.
        bool split;
        bool whiteBalance;
        // Decides whether both outputs are tagged as linear ProPhoto; otherwise they keep the
        // default tag.
        bool linearOutput;
    } const cases[] = {
        {"raw base layer", true, false, false, false, false},
        {"rendered layer with transparency", false, true, false, false, false},
        {"rendered layer with the white-balance tone curve, split path", false, false, true, true, true},
        {"raw base layer, split path", true, true, true, false, true},
        {"raw base layer, split path, output not linear", true, false, true, false, false},
    };
    for (auto const& c : cases)
    {
        Fixture f;
        // Set from the case on a fresh fixture, so one case cannot leak its setting into the next.
        f.dng.whiteBalanceMatrixActive = c.whiteBalance;
        BFImageBufferPtr input = floatImage(IntRect(0, 0, 90, 70), c.alpha, 3);
        // The tile starts at (7, 5) and ends short of the input's edges, so input and output
        // offsets differ and a kernel that mixed them up would read the wrong pixels.
        IntRect const tile(7, 5, 80, 61);
        auto onDevice = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, c.alpha), tile, 4);
        auto onProcessor = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, c.alpha), tile, 4);
        // Both outputs get the same tag; differing tags would make the two sides compute different
        // things.
        if (c.linearOutput)
            onDevice->organization.colorSpace = onProcessor->organization.colorSpace = ColorManager::kLinearProPhotoRGB;
        RenderParameters p;
        DummyAbortTester abort;
        p.abortTester = &abort;
        p.currentInput = input;
        p.currentOutput = onDevice;
        std::shared_ptr<GPDevice> chosen = device;
        // A result of 0 means the device did the work. Anything else stops the test here, before
        // an unfilled buffer is compared.
        ASSERT_EQ(GPUBasicPanelOperation::run(p, BasicPanelGpuArguments{}, 0, nullptr, f.dng, f.tone, c.raw, c.split,
                                              chosen),
                  0)
            << c.what;
        // The second stage reads and writes the same buffer, and the raw flag picks the matching
        // kernel pair.
        if (c.split)
        {
            (c.raw ? ApplyBeforeShadowHighlightRaw : ApplyBeforeShadowHighlight)(input.get(), &f.dng, &f.tone,
                                                                                onProcessor.get(), nullptr);
            (c.raw ? ApplyAfterShadowHighlightRaw : ApplyAfterShadowHighlight)(onProcessor.get(), &f.dng, &f.tone,
                                                                              onProcessor.get(), nullptr);
        }
        else
        {
            (c.raw ? ApplyBasicPanelRaw : ApplyBasicPanel)(input.get(), &f.dng, &f.tone, onProcessor.get(), nullptr);
        }
        // Device and processor may round float operations differently, so a small tolerance is
        // used and not bit equality.
        EXPECT_LE(worstDifference(*onDevice, *onProcessor), 1e-5f) << c.what;
    }
}

TEST(GPUBasicPanelOperation, LeavesToTheProcessorWhatTheDeviceDoesNotRun)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    BFImageBufferPtr input = floatImage(IntRect(0, 0, 40, 30), false, 1);
    auto output = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), input->area, 4);
    auto withAlpha = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, true), input->area, 4);
    auto sixteen = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), input->area, 2);
    // Its right edge at x = 50 lies beyond the input, which ends at 40, although the tile starts
    // inside.
    auto outside = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(5, 5, 50, 20), 4);
    struct
    {
        char const* what;
        int kind;
        BFImageBufferPtr output;
        // Alters the fixture when the reason for refusal lies in the tables. It stays empty when
        // the request or the output is the reason.
        std::function<void(Fixture&)> change;
    } const cases[] = {
        {"a thumbnail request", 3, output, {}},
        {"16-bit output", 0, sixteen, {}},
        {"alpha on the output only", 0, withAlpha, {}},
        {"output outside the input", 0, outside, {}},
        {"dehaze", 0, output, [](Fixture& f) { f.dng.dehazeEnabled = true; }},
        {"vibrance", 0, output, [](Fixture& f) { f.tone.vibrance = 0.2f; }},
        {"gain curves of another size", 0, output, [](Fixture& f) { f.tone.gainCurveLow.resize(100); }},
    };
    for (auto const& c : cases)
    {
        Fixture f;
        // Calling an empty std::function throws, so cases without a change are skipped.
        if (c.change)
            c.change(f);
        RenderParameters p;
        DummyAbortTester abort;
        p.abortTester = &abort;
        p.kind = c.kind;
        p.currentInput = input;
        p.currentOutput = c.output;
        std::shared_ptr<GPDevice> chosen = device;
        // The unchanged setup, a raw base layer without the split, is one the device accepts in
        // the test above, so the refusal comes from the case's own change. -1 tells the caller to
        // use the processor.
        EXPECT_EQ(GPUBasicPanelOperation::run(p, BasicPanelGpuArguments{}, 0, nullptr, f.dng, f.tone, true, false,
                                              chosen),
                  -1)
            << c.what;
    }
}

// Host and device compile the pass record separately. If their padding or field order differed,
// the kernel would read shifted values without any error, so the size and offsets seen by the
// device are compared with the host's.
TEST(GPUBasicPanelOperation, DeviceCompilerSeesTheHostRecordLayout)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    // The last argument is the number of integers fetched and has to match the length of the
    // expected list.
    std::vector<int> const seen =
        probeDeviceLayout(device, QStringLiteral(":kernels/BasicPanel.cl"), QStringLiteral("BasicPanelRecordLayout"), 12);
    // The order must follow the one in which the probe kernel writes its values: the size first,
    // then the offsets. A field added to one side has to be added to the other.
    std::vector<int> const expected = {int(sizeof(BasicPanelPass_Struct)),
                                       int(offsetof(BasicPanelPass_Struct, softClip)),
                                       int(offsetof(BasicPanelPass_Struct, headroom)),
                                       int(offsetof(BasicPanelPass_Struct, raw)),
                                       int(offsetof(BasicPanelPass_Struct, linear)),
                                       int(offsetof(BasicPanelPass_Struct, rampActive)),
                                       int(offsetof(BasicPanelPass_Struct, saturationActive)),
                                       int(offsetof(BasicPanelPass_Struct, saturation)),
                                       int(offsetof(BasicPanelPass_Struct, toneCurve16Active)),
                                       int(offsetof(BasicPanelPass_Struct, baselineActive)),
                                       int(offsetof(BasicPanelPass_Struct, inAlpha)),
                                       int(offsetof(BasicPanelPass_Struct, outAlpha))};
    EXPECT_EQ(seen, expected);
}
