// The pre-cache speculator's plan over a fake thumbnail view: order and
// bounds, wrapping, the last revealed thumbnail, pausing, passes, the
// disabled speculator and the countdowns (injected through the timer, one
// rule in real time).
#include "ImageMediaItem.h"
#include "MediaItem.h"
#include "MainWidget.h"
#include "PreCacheSpeculator.h"
#include "SpeculationView.h"
#include "ThumbnailModel.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The role under which make() stores each media item in its row.
constexpr int kMediaItemRole = 257;

// A list of thumbnails in view order; the visible ones are a block of it.
class FakeView : public SpeculationView
{
public:
    // Plain pointers; the fixture's thumbnails vector owns the objects. The position in this list
    // is the view order.
    QList<ThumbnailModel*> all;
    QList<ThumbnailModel*> visible;

    QList<ThumbnailModel*> selectedThumbnails() const override
    {
        QList<ThumbnailModel*> out;
        for (ThumbnailModel* t : all)
            if (t->isSelected())
                out << t;
        return out;
    }
    QList<ThumbnailModel*> revealedThumbnails() const override { return visible; }
    QList<ThumbnailModel*> sortByViewOrder(const QList<ThumbnailModel*>& thumbnails) const override
    {
        QList<ThumbnailModel*> out = thumbnails;
        // A thumbnail that is not in the list has index -1 and sorts to the front.
        std::sort(out.begin(), out.end(), [this](ThumbnailModel* a, ThumbnailModel* b) { return all.indexOf(a) < all.indexOf(b); });
        return out;
    }
    QList<ThumbnailModel*> thumbnailsFrom(ThumbnailModel* last, int count) const override
    {
        QList<ThumbnailModel*> out;
        // Starts after last and wraps round; i < all.size() stops before last comes up again. With
        // 12 thumbnails, last at 4 and a count of 10 this gives 5 to 11, then 0, 1, 2. An unknown
        // last has start -1, so the run begins at 0.
        const int start = all.indexOf(last);
        for (int i = 1; i <= count && i < all.size(); ++i)
            out << all.at((start + i) % all.size());
        return out;
    }
};

class SpeculatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MediaItem::registerMetaType();
        // setEnabled writes this key, so a value left by an earlier test would decide whether the
        // speculator starts enabled.
        QSettings().remove(QStringLiteral("Debug/speculationEnabled"));
        speculator = std::make_unique<PreCacheSpeculator>(nullptr, nullptr, nullptr);
        // Stands in for the preview's geometry: a 400 x 300 item gets a full and desired area of
        // 40 x 30.
        speculator->setAreaProvider([](const ImageMediaItem& item, IntRect& full, IntRect& desired) {
            full = IntRect(0, 0, item.pixelWidth() / 10, item.pixelHeight() / 10);
            desired = full;
            return true;
        });
        // Records each hand-over, empty lists included, so the size of handed counts plans and its
        // last entry is what the cache holds now.
        speculator->setHandOver([this](const QList<PreCacheEntry>& plan) { handed << plan; });
    }

    // n thumbnails; the visible block is [first, first + count).
    void make(int n, int first, int count)
    {
        for (int i = 0; i < n; ++i) {
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(400, 300));
            items << item;
            auto* row = new QStandardItem;
            row->setData(QVariant::fromValue(MediaItemPtr(item)), kMediaItemRole);
            model.appendRow(row);
            // The row must be in the model before its index is taken. The vector holds pointers,
            // so the addresses given to the view stay good as it grows.
            thumbnails.emplace_back(std::make_unique<ThumbnailModel>(QPersistentModelIndex(model.index(i, 0))));
            view.all << thumbnails.back().get();
        }
        view.visible = view.all.mid(first, count);
    }
    void makeCurrent(int position)
    {
        thumbnails.at(position)->setCurrent(true);
        thumbnails.at(position)->setSelected(true);
    }
    void plan()
    {
        // Getting ready starts a countdown. It is stopped and the plan made directly, so a test
        // gets exactly one plan, at once, and no second one later while events run.
        speculator->attachGridView(&view);
        speculator->onReadyForSpeculation();
        speculator->adjustTimer()->stop();
        speculator->adjustQueue();
    }
    // The plan as positions in the view.
    QList<int> positions() const
    {
        QList<int> out;
        // Matches by item pointer and keeps the queue's order, which is what the tests compare.
        for (const PreCacheEntry& entry : speculator->queue())
            for (int i = 0; i < items.size(); ++i)
                if (items.at(i) == entry.item)
                    out << i;
        return out;
    }

    QStandardItemModel model;
    QList<std::shared_ptr<ImageMediaItem>> items;
    std::vector<std::unique_ptr<ThumbnailModel>> thumbnails;
    FakeView view;
    QList<QList<PreCacheEntry>> handed;
    // Declared last and so destroyed first, while the view, the thumbnails and the handed list
    // that its callback writes to still exist.
    std::unique_ptr<PreCacheSpeculator> speculator;
};

} // namespace

TEST_F(SpeculatorTest, ThePlanTakesTheCurrentTheTenAfterTheFiveBeforeAndOneBeyondTheView)
{
    // 40 thumbnails, 30 visible from 0; the current one at visible position 12.
    make(40, 0, 30);
    makeCurrent(12);
    plan();
    // The current 12, then 13 to 22, then 11 down to 7 with the nearest first, then 30, the first
    // one past the visible 0 to 29.
    EXPECT_EQ(positions(), (QList<int>{12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 11, 10, 9, 8, 7, 30}));
    ASSERT_EQ(handed.size(), 1);
    EXPECT_TRUE(speculator->queue().first().secondFlag) << "planned from the selection";
    EXPECT_FALSE(speculator->queue().at(1).secondFlag);
    EXPECT_TRUE(speculator->queue().first().allowThumbnail);
    EXPECT_TRUE(speculator->isRendering());
}

TEST_F(SpeculatorTest, AShortVisibleRunWrapsForwardOnly)
{
    make(12, 0, 5);
    makeCurrent(2);
    plan();
    // Past 4 the run wraps within the visible block to 0 and 1, in forward order where a backward
    // run would give 1, 0. Then 5 to 11 follow beyond the view, and no position comes twice.
    EXPECT_EQ(positions(), (QList<int>{2, 3, 4, 0, 1, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_LE(speculator->queue().size(), 18);
}

TEST_F(SpeculatorTest, WithoutACurrentThumbnailTheLastRevealedLeadsUntilAllWereHidden)
{
    make(20, 0, 6);
    speculator->attachGridView(&view);
    speculator->onReadyForSpeculation();
    speculator->adjustQueue();
    ASSERT_FALSE(positions().isEmpty());
    EXPECT_EQ(positions().first(), 0) << "nothing revealed since the start";
    speculator->onThumbnailRevealChanged(thumbnails.at(4).get(), true);
    speculator->adjustQueue();
    EXPECT_EQ(positions().first(), 4) << "the last revealed one";
    // Hiding all six makes the speculator forget the last revealed one. Of those revealed next, 2
    // comes first in view order.
    for (int i = 0; i < 6; ++i)
        speculator->onThumbnailRevealChanged(thumbnails.at(i).get(), false);
    for (int i : {3, 4, 5, 2})
        speculator->onThumbnailRevealChanged(thumbnails.at(i).get(), true);
    speculator->adjustQueue();
    EXPECT_EQ(positions().first(), 2) << "all were hidden once: the first visible";
    speculator->onThumbnailRevealChanged(thumbnails.at(4).get(), true);
    speculator->adjustQueue();
    EXPECT_EQ(positions().first(), 4);
    // A destroyed thumbnail leaves quietly.
    const int before = handed.size();
    // The fake view keeps its pointer to the destroyed thumbnail, so no plan may be made after
    // this step.
    thumbnails.at(5).reset();
    EXPECT_EQ(handed.size(), before);
}

TEST_F(SpeculatorTest, PausesNestAndTheLastResumeWaitsLong)
{
    make(10, 0, 10);
    makeCurrent(0);
    plan();
    QSignalSpy rendering(speculator.get(), &PreCacheSpeculator::renderingChanged);
    speculator->setPaused(true);
    EXPECT_TRUE(speculator->queue().isEmpty());
    EXPECT_TRUE(handed.last().isEmpty()) << "the cache drops the list";
    ASSERT_EQ(rendering.count(), 1);
    EXPECT_FALSE(rendering.last().at(0).toBool());
    // Two pauses and one resume leave one pause standing.
    speculator->setPaused(true);
    speculator->setPaused(false);
    EXPECT_TRUE(speculator->isPaused());
    const int handedBefore = handed.size();
    speculator->adjustQueue();
    EXPECT_EQ(handed.size(), handedBefore) << "only remembered";
    speculator->setPaused(false);
    EXPECT_FALSE(speculator->isPaused());
    EXPECT_TRUE(speculator->adjustTimer()->isActive());
    EXPECT_EQ(speculator->adjustTimer()->interval(), PreCacheSpeculator::kLongDelay);
    // If the nesting could fall below zero, the next single pause would have no effect.
    speculator->setPaused(false);
    EXPECT_FALSE(speculator->isPaused()) << "a resume without a pause changes nothing";
}

TEST_F(SpeculatorTest, TwoPassesThenTheEndAndNoSecondPassWhilePaused)
{
    make(6, 0, 6);
    makeCurrent(1);
    plan();
    QSignalSpy rendering(speculator.get(), &PreCacheSpeculator::renderingChanged);
    QSignalSpy detailed(speculator.get(), &PreCacheSpeculator::detailedRenderingCompleteForItem);
    speculator->onPreCacheJobDone();
    // The end of the first pass hands the plan over again, now without thumbnails. Rendering goes
    // on between the passes, so renderingChanged stays silent until the second one ends.
    ASSERT_EQ(handed.size(), 2);
    for (const PreCacheEntry& entry : handed.last())
        EXPECT_FALSE(entry.allowThumbnail);
    EXPECT_EQ(rendering.count(), 0);
    speculator->onPreCacheJobDone();
    ASSERT_EQ(rendering.count(), 1);
    EXPECT_FALSE(rendering.last().at(0).toBool());
    // The same item is reported twice; only the report with false raises the signal.
    speculator->onPreCacheJobDoneForItem(items.at(1)->id(), true);
    EXPECT_EQ(detailed.count(), 0);
    speculator->onPreCacheJobDoneForItem(items.at(1)->id(), false);
    EXPECT_EQ(detailed.count(), 1);

    // Both passes are over, so a new plan is needed before there is a first pass to interrupt.
    // Pausing itself hands over an empty list, which is why the count is taken after it.
    speculator->adjustQueue();
    speculator->setPaused(true);
    const int handedBefore = handed.size();
    speculator->onPreCacheJobDone();
    EXPECT_EQ(handed.size(), handedBefore) << "no second pass while paused";
}

TEST_F(SpeculatorTest, ADisabledSpeculatorHandsNothingOverAndAnEmptyPlanEmptiesTheCache)
{
    make(6, 0, 6);
    makeCurrent(1);
    speculator->setEnabled(false);
    EXPECT_FALSE(QSettings().value(QStringLiteral("Debug/speculationEnabled")).toBool());
    QSignalSpy rendering(speculator.get(), &PreCacheSpeculator::renderingChanged);
    plan();
    EXPECT_TRUE(handed.isEmpty());
    // Though nothing is handed over, rendering is reported as started and then ended, so listeners
    // are not left waiting.
    ASSERT_GE(rendering.count(), 2);
    EXPECT_FALSE(rendering.last().at(0).toBool());

    speculator->setEnabled(true);
    speculator->adjustQueue();
    ASSERT_EQ(handed.size(), 1);
    // Nothing selected or visible any more: the cache's list goes too.
    thumbnails.at(1)->setSelected(false);
    thumbnails.at(1)->setCurrent(false);
    // The fake view still returns its visible list; the empty plan comes from the lost selection
    // and these hide reports.
    for (int i = 0; i < 6; ++i)
        speculator->onThumbnailRevealChanged(thumbnails.at(i).get(), false);
    speculator->adjustQueue();
    ASSERT_EQ(handed.size(), 2);
    EXPECT_TRUE(handed.last().isEmpty());
    EXPECT_FALSE(speculator->isRendering());
}

TEST_F(SpeculatorTest, ALongDelayIsForOnePlanOnly)
{
    make(4, 0, 4);
    speculator->batchAdjustQueue();
    EXPECT_EQ(speculator->adjustTimer()->interval(), PreCacheSpeculator::kShortDelay);
    speculator->longDelayAdjustQueue();
    EXPECT_EQ(speculator->adjustTimer()->interval(), PreCacheSpeculator::kLongDelay);
    // The long countdown runs out; the next one is short again.
    speculator->adjustTimer()->stop();
    // Raises the timeout by hand and at once, instead of waiting for the long delay.
    QMetaObject::invokeMethod(speculator->adjustTimer(), "timeout", Qt::DirectConnection);
    speculator->batchAdjustQueue();
    EXPECT_EQ(speculator->adjustTimer()->interval(), PreCacheSpeculator::kShortDelay);
    // A batch does not prolong a running countdown; a delay does.
    speculator->adjustTimer()->start(300);
    QTest::qWait(120);
    speculator->batchAdjustQueue();
    EXPECT_LT(speculator->adjustTimer()->remainingTime(), 250);
}

TEST_F(SpeculatorTest, TheShortCountdownPlansInRealTime)
{
    make(4, 0, 4);
    makeCurrent(0);
    speculator->attachGridView(&view);
    speculator->onReadyForSpeculation();
    // Started after the countdown, so it can read slightly less than the full delay; the lower
    // limit leaves room for that.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handed.isEmpty(); }, 3000));
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST_F(SpeculatorTest, EntriesTakeThePreviewsFirstGeometry)
{
    make(3, 0, 3);
    makeCurrent(0);
    // A 3:2 picture larger than the limits. The width decides, 2048 / 6000 = 0.341 against 1440 /
    // 4000 = 0.36, so about 2048 x 1365 is the most that fits.
    items[1]->setImageSize(QSize(6000, 4000));
    MainWidget area;
    speculator->setPreviewArea(&area);
    plan();
    ASSERT_EQ(positions(), (QList<int>{0, 1, 2}));
    // A preview not on screen asks for the pre-cache size, never more.
    const IntRect large = speculator->queue().at(1).fullImageScaled;
    EXPECT_LE(large.right - large.left, 2048);
    EXPECT_LE(large.bottom - large.top, 1440);
    // The sides are whole pixels, so the proportion is only nearly 1.5.
    EXPECT_NEAR(double(large.right - large.left) / (large.bottom - large.top), 1.5, 0.01);
    EXPECT_FALSE(speculator->queue().at(0).desiredArea.IsEmpty());
}
