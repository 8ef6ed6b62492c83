// The early raw stage's offer of the demosaic to a compute device: every
// refusal and every device failure answers -1, so the stage demosaics on the
// CPU.
#include "AlgorithmSwitchboard.h"
#include "DemosaicOnGPU.h"
#include "DummyAbortTester.h"
#include "EarlyRawRenderPipeline.h"
#include "EarlyRawStage.h"
#include "FakeComputeDevice.h"
#include "GPEngine.h"
#include "RenderParameters.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{

using Pattern = std::vector<std::vector<int>>;

// One channel makes the mosaic input, three the RGB output; bytes is the size of a sample.
BFImageBufferPtr image(int channels, int bytes)
{
    return std::make_shared<BFImageBuffer>(
        PixelOrganization(channels == 1 ? ColorModelSingleChannel : ColorModelRGB, channels, false),
        IntRect(0, 0, 16, 16), bytes);
}

struct Case
{
    char const* what;
    Pattern pattern;
    bool binning;
    // The input is 2 bytes per sample in each case, so 4 here makes the two sides differ.
    int outputBytes;
};

TEST(DemosaicOnGPU, AnswersMinusOneWheneverTheCPUMustDemosaic)
{
    TemporaryHome home;
    // A device that allows both demosaics, whose device demosaic fails.
    auto device = std::make_shared<FakeComputeDevice>(QStringLiteral("Demosaic device"));
    // Registers the device with the engine's single instance, which outlives this test. It has to
    // be disabled again below, both for the last case and for tests that run later in the same
    // process.
    GPEngine::instance()->enableDevice(device);
    Pattern const bayer = {{0, 1}, {1, 2}};
    Pattern const xtrans = {{1, 1, 0, 1, 1, 2}, {1, 1, 2, 1, 1, 0}, {2, 0, 1, 0, 2, 1},
                            {1, 1, 2, 1, 1, 0}, {1, 1, 0, 1, 1, 2}, {0, 2, 1, 2, 0, 1}};
    // The four-row pattern is the Bayer one repeated, so its colours are ordinary and only its
    // shape differs from the first row.
    Case const cases[] = {
        {"Bayer, device demosaic unavailable", bayer, false, 2},
        {"X-Trans, device demosaic unavailable", xtrans, false, 2},
        {"four pattern rows", {{0, 1}, {1, 2}, {0, 1}, {1, 2}}, false, 2},
        {"reduced development", bayer, true, 2},
        {"16-bit source, 32-bit output", bayer, false, 4},
        {"no pattern", {}, false, 2},
    };
    for (Case const& c : cases)
    {
        EarlyRawPipelineSettings settings;
        settings.cfaPattern = c.pattern;
        EarlyRawRenderPipeline pipeline(settings);
        // The stage and the parameters hold plain pointers, so the pipeline and the abort tester
        // must stay alive until the call returns.
        EarlyRawStage stage(&pipeline);
        stage.useBinning = c.binning;
        DummyAbortTester tester;
        RenderParameters parameters;
        parameters.abortTester = &tester;
        parameters.currentInput = image(1, 2);
        parameters.currentOutput = image(3, c.outputBytes);
        EXPECT_EQ(DemosaicOnGPU(stage, parameters), -1) << c.what;
    }
    GPEngine::instance()->disableDevice(device);
    // No device at all.
    EarlyRawPipelineSettings settings;
    // The same inputs as the first row above, so the absence of a device is the only difference.
    settings.cfaPattern = bayer;
    EarlyRawRenderPipeline pipeline(settings);
    EarlyRawStage stage(&pipeline);
    DummyAbortTester tester;
    RenderParameters parameters;
    parameters.abortTester = &tester;
    parameters.currentInput = image(1, 2);
    parameters.currentOutput = image(3, 2);
    EXPECT_EQ(DemosaicOnGPU(stage, parameters), -1);
}

}  // namespace
