/*
 * Builds halved copies of an image one level per background run. buildPyramid allocates every
 * level up front and calls advanceLevel, which starts the run for the next level; the watcher's
 * finished signal comes back through advancePyramid to advanceLevel until readyLevels reaches the
 * level count. Each step publishes a new list of the finished levels for other threads, while
 * levelFor and maskLevelFor read the members directly and belong to the pyramid's own thread.
 */
#include "ImagePyramid.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <new>

#include "BFDebugUtil.h"
#include "MakeScaleTiles.h"
#include "RectDivision.h"
#include "TileScaleRun.h"

namespace amplon {

namespace {

constexpr float kLn2 = 0.6931472f;

float Log2(int side)
{
    return std::log(float(side)) / kLn2;
}

int ShorterSide(IntRect const& r)
{
    return std::min(r.Width(), r.Height());
}

} // namespace

ImagePyramid::ImagePyramid()
{
    reset();
    connect(&watcher, &QFutureWatcher<BFResult>::finished, this, &ImagePyramid::advancePyramid);
}

ImagePyramid::~ImagePyramid()
{
    stopRun();
}

int ImagePyramid::LevelCount(int shorterSide)
{
    if (shorterSide < 1)
        return 1;
    // A shorter side of 1000 gives floor(9.97) = 9 and so 5 levels, with sides 1000, 500, 250, 125
    // and 63; a side of 40 gives 5 and so the source alone.
    int const L = int(std::floor(Log2(shorterSide)));
    return std::max(L, 5) - 4;
}

BFResult ImagePyramid::buildPyramid(std::shared_ptr<Image<unsigned char>> source,
                                    std::shared_ptr<Image<unsigned char>> mask)
{
    if (!source)
        return BFResult(BFResult::kFailure);
    // The old run's report would be taken for this build's.
    stopRun();
    try
    {
        hasMask = bool(mask);
        int const n = LevelCount(ShorterSide(source->area));
        levels.resize(size_t(n));
        if (hasMask)
            maskLevels.resize(size_t(n));
        levels[0] = source;
        if (hasMask)
        {
            // The mask is copied onto a zeroed plane of the source's area, so pixels it does not
            // cover count as 0 and mask levels match image levels in size.
            maskLevels[0] = std::make_shared<Image<unsigned char>>(PixelOrganization::SingleChannel(), source->area);
            maskLevels[0]->Fill(0, source->area);
            maskLevels[0]->CopyFrom(*mask, mask->area);
        }
        IntRect r = source->area;
        for (int i = 1; i < n; ++i)
        {
            r = DividedRoundingUp(r, 2);
            levels[size_t(i)] = std::make_shared<Image<unsigned char>>(source->organization, r);
            if (hasMask)
                maskLevels[size_t(i)] =
                    std::make_shared<Image<unsigned char>>(PixelOrganization::SingleChannel(), r);
        }
        // A finished run of an earlier build must not be read as this one's.
        future = QFuture<BFResult>();
        readyLevels = 0;
        // Counts level 0 as ready at once, since it is the source and needs no run.
        advanceLevel();
        return BFResult(BFResult::kSuccess);
    }
    catch (std::bad_alloc const&)
    {
        reset();
        return BFResult(BFResult::kOutOfMemory);
    }
    catch (...)
    {
        reset();
        return BFResult(BFResult::kFailure);
    }
}

void ImagePyramid::advancePyramid()
{
    // The watcher may still report a run it watched before (a dropped one,
    // or one that ended before it was watched): only the end of the run in
    // hand moves on. Moving on replaces that run, but at the end of a build
    // or after a reset, which the level count and the empty list absorb.
    if (!future.isFinished())
        return;
    advanceLevel();
}

void ImagePyramid::advanceLevel()
{
    if (levels.empty())
        return;
    // Counts the level whose run has just ended, so k is also the index of the next level to
    // scale.
    int const k = ++readyLevels;
    int const t = std::max(1, QThread::idealThreadCount() / 2);
    // There is no result on a build's first call, as the future was replaced by an empty one.
    if (future.resultCount() > 0)
    {
        future.waitForFinished();
        BFResult const previous = future.result();
        if (!previous.Succeeded())
        {
            BF_WriteToConsole("Amplon: a pyramid level failed (" + std::to_string(previous.code) + ")");
            // Each level is scaled from the one before, so one failure drops the whole pyramid.
            reset();
            return;
        }
    }
    int const n = int(levels.size());
    if (n == 0)
        return;
    if (k > n)
    {
        // Undoes the increment when a late report arrives after the last level.
        readyLevels = n;
        return;
    }
    publishReadyLevels();
    if (k < n && !future.isRunning())
    {
        size_t const i = size_t(k);
        tiles = ImageResize::MakeScaleTiles<unsigned char>(levels[i], levels[i - 1], levels[i - 1]->area,
                                                            levels[i]->area, 1, t);
        if (hasMask)
        {
            maskTiles = ImageResize::MakeScaleTiles<unsigned char>(maskLevels[i], maskLevels[i - 1],
                                                                    maskLevels[i - 1]->area, maskLevels[i]->area, 1, t);
            // Image and mask tiles share one run, so a level counts as ready only when both are
            // done.
            tiles.insert(tiles.end(), maskTiles.begin(), maskTiles.end());
        }
        future = ImageResize::TileScaleRun<unsigned char>::Start(tiles);
        // A run that is already over is followed up here directly, without the watcher; the
        // recursion is no deeper than the level count.
        if (future.isFinished())
        {
            advanceLevel();
            return;
        }
        watcher.setFuture(future);
        return;
    }
    if (k < n)
        return;
    emit PyramidCompleted();
    tiles.clear();
    maskTiles.clear();
}

void ImagePyramid::stopRun()
{
    // The tiles share ownership of their images, so the handle can be dropped while tiles already
    // begun run on.
    future.cancel();
    future = QFuture<BFResult>();
}

void ImagePyramid::publishReadyLevels()
{
    size_t const ready = std::min(levels.size(), size_t(std::max(0, readyLevels)));
    // A fresh list each time, so a reader holding an earlier one never sees it change.
    auto list = std::make_shared<LevelList>(levels.begin(), levels.begin() + ptrdiff_t(ready));
    std::atomic_store(&published, std::shared_ptr<LevelList const>(std::move(list)));
}

void ImagePyramid::reset()
{
    stopRun();
    std::atomic_store(&published, std::shared_ptr<LevelList const>());
    readyLevels = 0;
    levels.clear();
    maskLevels.clear();
    tiles.clear();
    maskTiles.clear();
    hasMask = false;
}

int ImagePyramid::IndexFor(IntRect const& area) const
{
    return levels.empty() ? 0 : IndexAmong(levels[0]->area, readyLevels, area);
}

int ImagePyramid::IndexAmong(IntRect const& base, int ready, IntRect const& area)
{
    if (ready < 1 || !area.EnclosedBy(base))
        return 0;
    double const x0 = Log2(ShorterSide(base));
    // An empty area counts as side 1, which leads to the coarsest ready level.
    double const xa = area.IsEmpty() ? 0.0 : Log2(ShorterSide(area));
    // For a base side of 1000 and an area side of 200, floor(9.97 - 7.64) = 2 picks the level of
    // side 250; with only two levels ready, the result is 1.
    double const d = std::floor(x0 - xa);
    if (d < 0.0)
        return 0;
    if (d < ready)
        return int(d);
    return ready - 1;
}

std::shared_ptr<Image<unsigned char>> ImagePyramid::levelFor(IntRect const& area) const
{
    if (levels.empty())
        return nullptr;
    return levels[size_t(std::min(IndexFor(area), int(levels.size()) - 1))];
}

std::shared_ptr<Image<unsigned char>> ImagePyramid::LevelAmong(LevelList const& ready, IntRect const& area)
{
    if (ready.empty())
        return nullptr;
    return ready[size_t(IndexAmong(ready.front()->area, int(ready.size()), area))];
}

// The index comes from the image levels, whose areas the mask levels share.
std::shared_ptr<Image<unsigned char>> ImagePyramid::maskLevelFor(IntRect const& area) const
{
    if (maskLevels.empty())
        return nullptr;
    return maskLevels[size_t(std::min(IndexFor(area), int(maskLevels.size()) - 1))];
}

} // namespace amplon
