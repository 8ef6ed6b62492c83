/*
 * Demosaics the current input into the current output on a compute device, choosing the algorithm
 * by the size of the colour pattern. It returns 0 when the device code succeeded and -1 when the
 * input does not suit, no device is available or the run fails; an abort leaves as an exception.
 */
#include "DemosaicOnGPU.h"

#include "AHDXTransFastFloat_GPU.h"
#include "AbortTester.h"
#include "EarlyRawRenderPipeline.h"
#include "EarlyRawStage.h"
#include "GPEngine.h"
#include "LSLCDFastFloat_GPU.h"
#include "RenderParameters.h"

namespace
{

constexpr int kBayerAlgorithm = 0;
constexpr int kXTransAlgorithm = 1;

}  // namespace

int DemosaicOnGPU(EarlyRawStage& stage, RenderParameters& parameters)
{
    parameters.abortTester->ThrowIfAbortRequested();
    auto const* raw = static_cast<EarlyRawRenderPipeline const*>(stage.pipeline);
    if (!raw)
        return -1;
    std::vector<std::vector<int>> const& pattern = raw->cfaPattern;
    BFImageBufferPtr const& source = parameters.currentInput;
    BFImageBufferPtr const& output = parameters.currentOutput;
    // Source and output must have the same sample size, and a binning stage is turned down.
    if (pattern.empty() || !source || !output || source->bytesPerSample != output->bytesPerSample || stage.useBinning)
        return -1;
    bool done = false;
    // Six pattern rows select X-Trans and two select Bayer; any other count leaves done false and
    // gives -1.
    if (pattern.size() == 6)
    {
        std::shared_ptr<GPDevice> device = GPEngine::instance()->nextDevice(kXTransAlgorithm);
        if (!device)
            return -1;
        done = AHDXTransFastFloat_GPU(source, output, pattern, *parameters.abortTester, device, false);
    }
    else if (pattern.size() == 2)
    {
        std::shared_ptr<GPDevice> device = GPEngine::instance()->nextDevice(kBayerAlgorithm);
        if (!device)
            return -1;
        done = LSLCDFastFloat_GPU(source, output, pattern, *parameters.abortTester, device, false);
    }
    return done ? 0 : -1;
}
