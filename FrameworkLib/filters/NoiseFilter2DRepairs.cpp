// The pixel repairs as operations of the noise filters: each runs the repair
// class with the filter's repair settings, noise tables and thread limit.
#include "NoiseFilter2D.h"

#include "GPEngine.h"
#include "HotPixelRepair.h"
#include "PixelRepairSettings.h"
#include "ZeroBlackPixelRepair.h"

namespace {

// A repair with the filter's settings, handed to run.
template <typename Repair, typename Run>
bool withRepair(NoiseFilter2D const& filter, Run const& run)
{
    // The repair object lives for one call and takes its settings afresh, so a change to the
    // filter's settings takes effect at the next repair and nothing is carried over between calls.
    Repair repair;
    repair.settings = PixelRepairSettings::from(filter);
    repair.setThreadLimit(filter.threadLimit());
    return run(repair);
}

} // namespace

bool NoiseFilter2D::repair_hot_pixels_cpu(BFImageBufferPtr image)
{
    // withRepair calls the lambda exactly once, which is what allows the captured pointer to be
    // moved out of it. A second call would find it empty. The same holds for the other forms
    // below.
    return withRepair<HotPixelRepair>(*this, [&](HotPixelRepair& r) {
        return r.repair_hot_pixels_cpu(std::move(image));
    });
}

bool NoiseFilter2D::repair_hot_pixels(BFImageBufferPtr input, BFImageBufferPtr output)
{
    return withRepair<HotPixelRepair>(*this, [&](HotPixelRepair& r) {
        return r.repair_hot_pixels(std::move(input), std::move(output));
    });
}

bool NoiseFilter2D::find_hot_pixels_3x3(BFImageBufferPtr input, BFImageBufferPtr map, bool reset)
{
    // reset is passed on unchanged, so one map can be handed to both searches with a different
    // choice for each.
    return withRepair<HotPixelRepair>(*this, [&](HotPixelRepair& r) {
        return r.find_hot_pixels_3x3(std::move(input), std::move(map), reset);
    });
}

bool NoiseFilter2D::find_hot_pixels_5x5(BFImageBufferPtr input, BFImageBufferPtr map, bool reset)
{
    return withRepair<HotPixelRepair>(*this, [&](HotPixelRepair& r) {
        return r.find_hot_pixels_5x5(std::move(input), std::move(map), reset);
    });
}

bool NoiseFilter2D::fix_hot_pixels(BFImageBufferPtr input, BFImageBufferPtr map, BFImageBufferPtr output)
{
    // The map is an input here: it has to be filled by the searches beforehand, as this step runs
    // no search of its own.
    return withRepair<HotPixelRepair>(*this, [&](HotPixelRepair& r) {
        return r.fix_hot_pixels(std::move(input), std::move(map), std::move(output));
    });
}

bool NoiseFilter2D::fix_zero_pixels(BFImageBufferPtr input, BFImageBufferPtr output)
{
    // The host forms of the zero and black pixel repairs use ZeroBlackPixelRepair, while their
    // device forms below go through HotPixelRepair. A change to one class therefore does not reach
    // both forms.
    return withRepair<ZeroBlackPixelRepair>(*this, [&](ZeroBlackPixelRepair& r) {
        return r.fix_zero_pixels(std::move(input), std::move(output));
    });
}

bool NoiseFilter2D::fix_black_pixels(BFImageBufferPtr input, BFImageBufferPtr output)
{
    return withRepair<ZeroBlackPixelRepair>(*this, [&](ZeroBlackPixelRepair& r) {
        return r.fix_black_pixels(std::move(input), std::move(output));
    });
}

bool NoiseFilter2D::repair_hot_pixels_gpu(GPImagePtr image)
{
    // The filter's device is handed over as it stands, even when none has been set; no device is
    // chosen at this level.
    return withRepair<HotPixelRepair>(*this, [&](HotPixelRepair& r) {
        return r.repair_hot_pixels_gpu(device, std::move(image));
    });
}

bool NoiseFilter2D::find_and_fix_hot_pixels_gpu(GPImagePtr source, GPImagePtr destination)
{
    // Without a device the call returns false before a repair object is built, and both images
    // stay untouched.
    return device && withRepair<HotPixelRepair>(*this, [&](HotPixelRepair& r) {
        return r.find_and_fix_hot_pixels_gpu(device, std::move(source), std::move(destination));
    });
}

bool NoiseFilter2D::fix_zero_pixels_gpu(GPImagePtr input, GPImagePtr output)
{
    // The engine's choice is stored in the filter, so later device calls use the same device
    // instead of asking again.
    if (!device)
        device = GPEngine::instance()->nextDevice(5);
    return withRepair<HotPixelRepair>(*this, [&](HotPixelRepair& r) {
        return r.fix_zero_pixels_gpu(device, std::move(input), std::move(output));
    });
}

bool NoiseFilter2D::fix_black_pixels_gpu(GPImagePtr input, GPImagePtr output)
{
    // Same rule as for the zero pixels: a device already set is kept, and one chosen here stays
    // with the filter.
    if (!device)
        device = GPEngine::instance()->nextDevice(5);
    return withRepair<HotPixelRepair>(*this, [&](HotPixelRepair& r) {
        return r.fix_black_pixels_gpu(device, std::move(input), std::move(output));
    });
}
