#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <atomic>
#include <memory>
#include <vector>

#include "BFResult.h"
#include "Image.h"
#include "IntRect.h"
#include "ScaleTileData.h"

namespace amplon {

// Successively halved 8-bit copies of a source image (and of a mask), built
// one level at a time in the background on half the cores, so that scaled
// reads start from the nearest level at least as large as they need. Level 0
// is the source itself. Lives on one thread (the main one): the level runs
// report back through a future watcher. A level's run shares the levels it
// reads and writes, so a reset or the destructor only cancels it: nothing
// here waits for a run, and a dropped run's late report moves nothing on.
class ImagePyramid : public QObject
{
    Q_OBJECT

public:
    ImagePyramid();
    ~ImagePyramid() override;

    // Starts a build (the caller empties the pyramid first); 0 when started
    // or, for one level, done; -108 out of memory, -1 any other failure, the
    // pyramid then empty.
    BFResult buildPyramid(std::shared_ptr<Image<unsigned char>> source,
                          std::shared_ptr<Image<unsigned char>> mask = nullptr);
    // Cancels a running level (its tiles not yet begun are skipped; it ends
    // by itself) and empties the pyramid, without waiting.
    void reset();
    // A level is being scaled in the background.
    bool running() const { return future.isRunning(); }

    // The level to scale from for a read whose whole-image size is area (in
    // level-0 coordinates): the smallest ready level whose shorter side is
    // still at least the area's; level 0 for areas not inside level 0. Null
    // while nothing is ready.
    std::shared_ptr<Image<unsigned char>> levelFor(IntRect const& area) const;
    std::shared_ptr<Image<unsigned char>> maskLevelFor(IntRect const& area) const;

    // The ready levels, level 0 first, for a reader on any thread:
    // published as each level's run ends, and those levels are never
    // written again, so the reader may keep and scale from them while the
    // pyramid goes on. Null while the pyramid is empty.
    using LevelList = std::vector<std::shared_ptr<Image<unsigned char>>>;
    std::shared_ptr<LevelList const> readyLevelsOnAnyThread() const { return std::atomic_load(&published); }
    // levelFor over such a list (all of it ready).
    static std::shared_ptr<Image<unsigned char>> LevelAmong(LevelList const& ready, IntRect const& area);

    // Levels for a source whose shorter side is s: max(floor(log2 s), 5) - 4,
    // the logarithm in single precision.
    static int LevelCount(int shorterSide);

    // Levels below it are complete; after a build, the level count.
    int readyLevels = 0;

signals:
    void PyramidCompleted();

public slots:
    void advancePyramid();

private:
    void advanceLevel();
    void stopRun();
    // Publishes the levels below readyLevels.
    void publishReadyLevels();
    int IndexFor(IntRect const& area) const;
    static int IndexAmong(IntRect const& base, int ready, IntRect const& area);

    std::vector<std::shared_ptr<Image<unsigned char>>> levels;
    std::vector<std::shared_ptr<Image<unsigned char>>> maskLevels;
    std::vector<std::shared_ptr<ImageResize::ScaleTileData<unsigned char>>> tiles;
    std::vector<std::shared_ptr<ImageResize::ScaleTileData<unsigned char>>> maskTiles;
    QFuture<BFResult> future;
    QFutureWatcher<BFResult> watcher;
    bool hasMask = false;
    std::shared_ptr<LevelList const> published;
};

} // namespace amplon
