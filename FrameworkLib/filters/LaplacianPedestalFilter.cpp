/*
 * Runs the pedestal filter on the pyramid's levels and, when masks cascade, hands each level's
 * mask to the next coarser one. For a level, filter() binds the images, supplies the mask reduced
 * from the finer level, runs the pedestal filter and reduces the resulting mask for the level that
 * follows. On the host that mask travels in decimatedMask, on the device in deviceAuxiliaryLevels.
 * The levels must therefore be filtered in order from 0 upwards, as the pyramid's decomposition
 * does.
 */
#include "LaplacianPedestalFilter.h"

#include <QDebug>

#include <algorithm>

namespace
{
constexpr int kMinimumParallelPixels = 25000;
// The pixels of a level that make one thread's share worth its start.
constexpr int kPixelsPerThread = 131072;
}

// Both filters get the same modes, because the pedestal filter is given the pyramid's levels with
// the channel ranges selected on the pyramid.
void LaplacianPedestalFilter::setChannelModesAllowed(bool everyToSame, bool oneToOne, bool threeToOne,
                                                     bool oneToThree)
{
    LaplacianPyramid::setChannelModesAllowed(everyToSame, oneToOne, threeToOne, oneToThree);
    pedestalFilter.setChannelModesAllowed(everyToSame, oneToOne, threeToOne, oneToThree);
}

bool LaplacianPedestalFilter::initialize()
{
    // The flag is set before the base initialisation, which allocates the levels; filter() later
    // looks for its device masks in deviceAuxiliaryLevels.
    useDeviceAuxiliaryLevels = true;
    if (!LaplacianPyramid::initialize())
        return false;
    pedestalFilter.deviceMode = runsOnDevice();
    if (pedestalFilter.deviceMode)
        pedestalFilter.precompileKernels();
    // The pyramid's settings are copied before setup(), so that setup() already works with them.
    pedestalFilter.usesHostImages = false;
    copySettingsTo(pedestalFilter);
    return pedestalFilter.setup();
}

// Gives the pedestal filter the images of the current level. A device level without an auxiliary
// image gets a null mask; a host level must be float on both sides, or the binding fails.
bool LaplacianPedestalFilter::bindLevel()
{
    int const level = currentLevel;
    if (runsOnDevice())
    {
        GPImagePtr const mask =
            size_t(level) < deviceAuxiliaryLevels.size() ? deviceAuxiliaryLevels[size_t(level)] : nullptr;
        return pedestalFilter.setGPUImages(device, deviceFilterSource, deviceFilterDestination, mask);
    }
    // A level that the pyramid continues on the processor is filtered there.
    pedestalFilter.deviceMode = false;
    if (!filterSource || !filterDestination || filterSource->bytesPerSample != 4 ||
        filterDestination->bytesPerSample != 4)
        return false;
    return pedestalFilter.setImages(filterSource, filterDestination, IntRect());
}

bool LaplacianPedestalFilter::filter()
{
    int const level = currentLevel;
    if (cascadeMasks && !pedestalFilter.produceCascadeMask)
    {
        // Otherwise a cascade mask left from an earlier run would be passed on.
        qWarning() << "Laplacian pedestal filter: cascading masks needs the pedestal filter's cascade mask";
        return false;
    }
    // Binding comes first because the mask code below relies on what it sets: deviceMode chooses
    // the branch and inImg supplies the area that a host mask has to match.
    if (!bindLevel() ||
        !pedestalFilter.selectChannelRanges(firstInChannel, lastInChannel, firstOutChannel, lastOutChannel))
        return false;
    pedestalFilter.setThreadLimit(threadsForLevel());
    pedestalFilter.useInputMask = false;
    // Level 0 has no finer level to take a mask from, so it runs with useInputMask off.
    if (level > 0 && cascadeMasks)
    {
        pedestalFilter.useInputMask = true;
        if (pedestalFilter.deviceMode)
        {
            if (size_t(level) < deviceAuxiliaryLevels.size())
                pedestalFilter.gpuMskImg = deviceAuxiliaryLevels[size_t(level)];
        }
        else if (decimatedMask && decimatedMask->area == pedestalFilter.inImg->area)
        {
            // cascadeMask carries the finer level's mask into the run, and after the run the same
            // member is read as the mask to reduce. A mask whose area does not match is not handed
            // over.
            pedestalFilter.cascadeMask = decimatedMask;
        }
    }
    if (!pedestalFilter.run())
        return false;
    return !cascadeMasks || decimateMask(pedestalFilter.cascadeMask);
}

int LaplacianPedestalFilter::threadsForLevel() const
{
    int const level = currentLevel;
    IntRect const area = size_t(level) < levelAreas.size() ? levelAreas[size_t(level)] : IntRect();
    int const limit = threadLimit() > 0 ? threadLimit() : processorCount();
    // The division rounds down and the result is held between 1 and the limit: 1000 x 750 pixels
    // give 750000 / 131072 = 5 shares, while 500 x 375 give 1 and stay on one thread.
    long long const shares = (long long)area.Width() * area.Height() / kPixelsPerThread;
    return int(std::max(1LL, std::min<long long>(limit, shares)));
}

bool LaplacianPedestalFilter::decimateMask(BFImageBufferPtr const& cascade)
{
    // The coarsest level has no successor, so there is nothing to reduce and this counts as
    // success.
    if (currentLevel + 1 >= levelCount)
        return true;
    if (runsOnDevice())
        return decimateMaskOnDevice(currentLevel);
    return allocate_decimated_mask() && decimateMask_maximum_nxn(cascade);
}

bool LaplacianPedestalFilter::allocate_decimated_mask()
{
    // Dropping the old mask first means that a failure leaves none behind. The new one is a
    // separate buffer, so the reduction never writes into the mask it reads, even if the pedestal
    // filter still holds the previous one.
    decimatedMask.reset();
    int const next = currentLevel + 1;
    if (next >= levelCount || size_t(next) >= levelAreas.size())
        return false;
    try
    {
        decimatedMask = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false),
                                                        levelAreas[size_t(next)], 4);
    }
    catch (std::exception const&)
    {
        return false;
    }
    decimatedMask->maxValue = 1;
    return true;
}

template <typename Reduce>
bool LaplacianPedestalFilter::decimateWith(BFImageBufferPtr const& cascade, int reach, Reduce const& reduce)
{
    if (!cascade || !decimatedMask || cascade->bytesPerSample != 4)
        return false;
    BFImageBuffer const& s = *cascade;
    BFImageBuffer& d = *decimatedMask;
    IntRect const a = s.area;
    auto mirrored = [&](int u, int v) {
        return *TypedSample<float>(s, mirrorCoordinate(u, a.left, a.right - 1),
                                   mirrorCoordinate(v, a.top, a.bottom - 1), 0);
    };
    auto direct = [&](int u, int v) { return *TypedSample<float>(s, u, v, 0); };
    IntRect const out = d.area;
    int const threads = std::min(threadsForArea(out, 0, kMinimumParallelPixels), threadsForLevel());
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = out.top; y < out.bottom; ++y)
    {
        // Output pixel y sits on mask row top + 2y. A mask 5 rows high has a reduced height of 3
        // with centres at 0, 2 and 4; with reach 1 the last one would read row 5, which is
        // mirrored back inside.
        int const cy = a.top + 2 * y;
        bool const innerRow = cy - reach >= a.top && cy + reach < a.bottom;
        for (int x = out.left; x < out.right; ++x)
        {
            int const cx = a.left + 2 * x;
            // Windows inside the mask need no mirroring.
            bool const inside = innerRow && cx - reach >= a.left && cx + reach < a.right;
            float const v = inside ? reduce(cx, cy, direct) : reduce(cx, cy, mirrored);
            *TypedSample<float>(d, x, y, 0) = std::max(0.0f, v);
        }
    }
    return true;
}

bool LaplacianPedestalFilter::decimateMask_maximum_nxn(BFImageBufferPtr const& cascade)
{
    // The half width rounds down, so the window is odd in effect: 3 reads 3 x 3 samples, and 4
    // reads 5 x 5.
    int const e = decimationWindow / 2;
    return decimateWith(cascade, e, [e](int cx, int cy, auto const& at) {
        float best = 0.0f;
        for (int dy = -e; dy <= e; ++dy)
            for (int dx = -e; dx <= e; ++dx)
                best = std::max(best, at(cx + dx, cy + dy));
        return best;
    });
}

bool LaplacianPedestalFilter::decimateMask_linear_3x1(BFImageBufferPtr const& cascade)
{
    // At least one sample is averaged, which keeps the division valid. Exactly n samples are
    // taken: offsets -1 to 1 for 3, and -2 to 1 for 4.
    int const n = std::max(decimationWindow, 1);
    int const first = -(n / 2);
    return decimateWith(cascade, n / 2, [n, first](int cx, int cy, auto const& at) {
        int const directions[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
        float best = 0.0f;
        for (auto const& dir : directions)
        {
            float sum = 0.0f;
            for (int k = first; k < first + n; ++k)
                sum += at(cx + k * dir[0], cy + k * dir[1]);
            // The strongest direction wins: a vertical line of ones in a zero mask has a column
            // mean of 1 but a row mean of 1/3 for three samples, so the result is 1.
            best = std::max(best, sum / float(n));
        }
        return best;
    });
}
