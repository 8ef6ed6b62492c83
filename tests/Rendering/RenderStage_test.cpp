/*
 * Checks how a batch of render tasks is run and reduced to one status, what a stage reports about
 * itself, how parameter values are collected and matched, and how a buffer is cut into tiles or
 * strips. The batch tests build tasks that each end in a scripted way, pass them to
 * RenderStage::ProcessTasks and then look at the returned code and at what the tasks recorded. The
 * division tests use tasks with an empty Run, because only their geometry and numbering are read.
 * The tasks point to a RenderParameters on the test's stack, so it is declared before them and
 * outlives them.
 */
#include "FourCharCode.h"
#include "MakeStripTasks.h"
#include "MakeTileTasks.h"
#include "MediaParams.h"
#include "ProgressAbortDelegate.h"
#include "RenderParameters.h"
#include "RenderStage.h"
#include "TestStages.h"
#include "TileRenderStageTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

constexpr int kKeyA = fourCharCode("TsAa");
constexpr int kKeyB = fourCharCode("TsBb");

enum class Outcome { Success, Abort, OutOfMemory, Other };

// Ends its Run in the way chosen at construction. Run touches only the task's own members, so the
// null first argument of the base does no harm here.
class OutcomeTask : public RenderStageTask
{
public:
    OutcomeTask(RenderParameters* p, Outcome outcome_) : RenderStageTask(nullptr, p), outcome(outcome_) {}
    void Run() override
    {
        // Set before the switch, so that a task that throws still counts as having run; the
        // severity test relies on this for its failing tasks.
        ran = true;
        switch (outcome)
        {
        case Outcome::Success:
            return;
        case Outcome::Abort:
            throw RenderAbortException();
        case Outcome::OutOfMemory:
            throw std::bad_alloc();
        case Outcome::Other:
            throw std::runtime_error("failed");
        }
    }
    Outcome outcome;
    std::atomic<bool> ran{false};
};

// Keeps the order of the outcomes, so a test decides where in the batch a failure sits. An empty
// list gives an empty batch, which must count as success.
std::vector<std::shared_ptr<RenderStageTask>> MakeOutcomeTasks(RenderParameters* p, std::vector<Outcome> const& outcomes)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    for (Outcome o : outcomes)
        tasks.push_back(std::make_shared<OutcomeTask>(p, o));
    return tasks;
}

class NoopTileTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    void Run() override {}
};

struct SeverityCase
{
    std::vector<Outcome> outcomes;
    // 0 is success, 1 an abort, -108 a std::bad_alloc and -1 another exception, as the cases with
    // a single outcome show.
    int expected;
};

class ProcessTasksSeverity : public ::testing::TestWithParam<SeverityCase>
{
};

TEST_P(ProcessTasksSeverity, MostSeriousOutcomeWins)
{
    RenderParameters p;
    auto tasks = MakeOutcomeTasks(&p, GetParam().outcomes);
    BFResult const result = RenderStage::ProcessTasks(nullptr, ActiveItemRenderCacheInterface(), tasks);
    EXPECT_EQ(result.code, GetParam().expected);
    for (auto const& task : tasks)  // a failing task does not stop the others
        EXPECT_TRUE(static_cast<OutcomeTask&>(*task).ran);
}

// Severity rises from success over abort and other failure to out of memory, which is not the
// order of the numbers: -1 outranks 1, yet 1 outranks 0. The worst outcome stands first, in the
// middle and last in different cases, so a rule such as "first failure wins" or "last failure
// wins" would fail.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ProcessTasksSeverity,
    ::testing::Values(SeverityCase{{}, 0}, SeverityCase{{Outcome::Success}, 0}, SeverityCase{{Outcome::Abort}, 1},
                      SeverityCase{{Outcome::OutOfMemory}, -108}, SeverityCase{{Outcome::Other}, -1},
                      SeverityCase{{Outcome::Abort, Outcome::Other, Outcome::Success}, -1},
                      SeverityCase{{Outcome::Success, Outcome::Other, Outcome::Abort}, -1},
                      SeverityCase{{Outcome::Success, Outcome::Abort, Outcome::Success}, 1},
                      SeverityCase{{Outcome::Abort, Outcome::Other, Outcome::Success, Outcome::OutOfMemory}, -108},
                      SeverityCase{{Outcome::OutOfMemory, Outcome::Abort, Outcome::Other, Outcome::Success}, -108}));

TEST(ProcessTasks, PendingAbortThrowsBeforeAnyTaskRuns)
{
    // A batch of one must obey the same rule as a batch of three: the abort is looked at before
    // the first task starts.
    for (size_t count : {size_t(1), size_t(3)})
    {
        auto delegate = std::make_shared<ProgressAbortDelegate>();
        delegate->SetAbortRequested(true);
        RenderParameters p;
        p.abortTester = delegate.get();
        auto tasks = MakeOutcomeTasks(&p, std::vector<Outcome>(count, Outcome::Success));
        // An abort that is already pending leaves ProcessTasks as an exception, whereas one thrown
        // inside a task comes back as code 1.
        EXPECT_THROW(RenderStage::ProcessTasks(nullptr, ActiveItemRenderCacheInterface(), tasks),
                     RenderAbortException);
        for (auto const& task : tasks)
            EXPECT_FALSE(static_cast<OutcomeTask&>(*task).ran);
    }
}

TEST(ProcessTasks, EveryTaskGetsTheSameSink)
{
    RenderParameters p;
    auto tasks = MakeOutcomeTasks(&p, {Outcome::Success, Outcome::Success, Outcome::Success});
    std::shared_ptr<ProgressUpdateSink> sink = std::make_shared<ProgressAbortDelegate>();
    RenderStage::ProcessTasks(sink, ActiveItemRenderCacheInterface(), tasks);
    // Compares pointers, so the tasks must share this very sink and not hold copies of it.
    for (auto const& task : tasks)
        EXPECT_EQ(task->GetProgressSink(), sink);
}

TEST(RenderStage, CacheNameIsNameAndLayer)
{
    TestPipeline pipeline(nullptr);
    OffsetStage blur3(&pipeline, "Blur", 0, 3, false);
    OffsetStage blur10(&pipeline, "Blur", 0, 10, false);
    OffsetStage base(&pipeline, "GenerateBaseLayer", 0, 0, false);
    // The layer follows the name as a plain decimal number without separator or padding, and layer
    // 0 is written out too.
    EXPECT_EQ(blur3.cacheName(), "Blur3");
    EXPECT_EQ(blur10.cacheName(), "Blur10");
    EXPECT_EQ(base.cacheName(), "GenerateBaseLayer0");
}

TEST(RenderStage, BaseAreaAndCost)
{
    TestPipeline pipeline(nullptr);
    OffsetStage stage(&pipeline, "Offset", 0, 0, false);
    RenderParameters p;
    Vector2<int> size(640, 480);
    IntRect input;
    // The qualified call bypasses an override in the derived class, so this tests the base
    // behaviour: the output area becomes the input area and the image size stays as it was.
    stage.RenderStage::RequiredInputArea(IntRect(10, 20, 30, 40), IntRect(), p, size, input);
    EXPECT_EQ(input, IntRect(10, 20, 30, 40));
    EXPECT_EQ(size, Vector2<int>(640, 480));
    EXPECT_DOUBLE_EQ(stage.RelativeCost(p), 1.0);
}

TEST(ParameterValuesMatch, ComparesValuesInKeyOrder)
{
    MediaParams params;
    params.setValue(0, kKeyA, 5);
    params.setValue(0, kKeyB, QString("x"));
    QList<int> const keys{kKeyA, kKeyB};

    // Starts with a stale entry: two keys must leave exactly two values, so collecting replaces
    // the list and does not append to it.
    QList<QVariant> collected{QVariant(99)};
    CollectParameterValues(&params, 0, keys, collected);
    ASSERT_EQ(collected.size(), 2);
    EXPECT_EQ(collected.at(0), QVariant(5));

    EXPECT_TRUE(ParameterValuesMatch(&params, 0, keys, collected));
    // Values beyond the last key are ignored, but a missing one is a mismatch: for two keys, three
    // values match and one does not. With no keys there is nothing to compare, so even a non-empty
    // list matches.
    EXPECT_TRUE(ParameterValuesMatch(&params, 0, keys, collected + QList<QVariant>{QVariant(1)}));
    EXPECT_FALSE(ParameterValuesMatch(&params, 0, keys, {QVariant(5)}));
    EXPECT_FALSE(ParameterValuesMatch(&params, 0, keys, {QVariant(6), QVariant(QString("x"))}));
    EXPECT_TRUE(ParameterValuesMatch(&params, 0, {}, {}));
    EXPECT_TRUE(ParameterValuesMatch(&params, 0, {}, {QVariant(3)}));
}

TEST(MakeTileTasks, SkipsEmptyTilesAndNumbersWithoutGaps)
{
    TestPipeline pipeline(nullptr);
    OffsetStage stage(&pipeline, "Offset", 0, 0, false);
    RenderParameters p;

    BFImageBuffer empty(PixelOrganization(), IntRect(), 4, false);
    EXPECT_TRUE(MakeTileTasks<NoopTileTask>(4, &p, &empty, &stage).empty());

    // A thin strip: most of the nine cells are empty.
    BFImageBuffer target(PixelOrganization(), IntRect(0, 0, 2, 40), 4, false);
    auto const tasks = MakeTileTasks<NoopTileTask>(9, &p, &target, &stage);
    ASSERT_FALSE(tasks.empty());
    int64_t covered = 0;
    for (size_t i = 0; i < tasks.size(); ++i)
    {
        auto const& task = static_cast<TileRenderStageTask const&>(*tasks[i]);
        EXPECT_EQ(task.tileIndex, int(i));
        // tileCount stays at the nine tiles asked for although empty ones are dropped, so it can
        // exceed the number of tasks; tileIndex counts only the tiles that were kept.
        EXPECT_EQ(task.tileCount, 9);
        EXPECT_FALSE(task.tile->area.IsEmpty());
        EXPECT_EQ(task.stage, &stage);
        EXPECT_EQ(task.renderParameters, &p);
        covered += task.tile->area.Area();
    }
    // 2 * 40 pixels: the areas of the kept tiles add up to that of the whole target.
    EXPECT_EQ(covered, 80);
}

TEST(MakeStripTasks, OneTaskPerFullWidthStripFromTheTop)
{
    TestPipeline pipeline(nullptr);
    OffsetStage stage(&pipeline, "Offset", 0, 0, false);
    RenderParameters p;

    BFImageBuffer empty(PixelOrganization(), IntRect(), 4, false);
    EXPECT_TRUE(MakeStripTasks<NoopTileTask>(4, &p, &empty, &stage).empty());
    EXPECT_TRUE(MakeStripTasks<NoopTileTask>(4, &p, nullptr, &stage).empty());

    struct Case
    {
        int taskCount;
        size_t strips;
    };
    IntRect const area(3, 5, 13, 12);  // 7 rows
    BFImageBuffer target(PixelOrganization(), area, 4, false);
    // The number of strips is the task count held between 1 and the number of rows: 20 tasks give
    // 7 strips of one row each, and 0 still gives one strip.
    for (Case const c : {Case{1, 1}, Case{3, 3}, Case{7, 7}, Case{20, 7}, Case{0, 1}})
    {
        auto const tasks = MakeStripTasks<NoopTileTask>(c.taskCount, &p, &target, &stage);
        ASSERT_EQ(tasks.size(), c.strips) << c.taskCount;
        // Walks down the target: each strip must begin where the one before ended and the last
        // must end at the area's bottom, so no row is left out or given out twice.
        int top = area.top;
        for (size_t i = 0; i < tasks.size(); ++i)
        {
            auto const& task = static_cast<TileRenderStageTask const&>(*tasks[i]);
            EXPECT_EQ(task.tileIndex, int(i));
            // Unlike with tiles, the count is the number of strips really made, 7 and not 20 in
            // the fourth case.
            EXPECT_EQ(task.tileCount, int(c.strips));
            EXPECT_EQ(task.stage, &stage);
            EXPECT_EQ(task.renderParameters, &p);
            EXPECT_EQ(task.tile->area.left, area.left);
            EXPECT_EQ(task.tile->area.right, area.right);
            EXPECT_EQ(task.tile->area.top, top) << c.taskCount << " strip " << i;
            top = task.tile->area.bottom;
        }
        EXPECT_EQ(top, area.bottom) << c.taskCount;
    }
}

}  // namespace
