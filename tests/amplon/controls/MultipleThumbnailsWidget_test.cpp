// The batch's strip: the queue of thumbnails still to come, nearest to the
// current image first; stepping with the keys; clicks with and without
// modifiers; removals; pictures that grow in steps.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>
#include <QTest>

#include "MultipleThumbnailsWidget.h"

using namespace amplon;

namespace {

size_t MappedBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * size_t(sysconf(_SC_PAGESIZE));
}

QImage Picture(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

struct Strip
{
    explicit Strip(int items)
    {
        strip.resize(600, 80);
        for (int i = 0; i < items; ++i)
            strip.addImage(100 + i, QImage(), QStringLiteral("photo %1.jpg").arg(i), QString());
        strip.show();
        strip.setCurrentRowSelecting(0, QItemSelectionModel::ClearAndSelect, false, false);
    }
    void click(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(strip.viewport(), Qt::LeftButton, modifiers, strip.visualItemRect(strip.item(row)).center());
    }
    MultipleThumbnailsWidget strip{nullptr, 50};
};

} // namespace

// Selecting all, none or only the current item says so once a step,
// whatever the count; the selected items are queued once each.
TEST(MultipleThumbnailsWidget, SelectionStepsSayTheyChangedOnceAndQueueTheSelected)
{
    Strip s(5);
    QSignalSpy changed(&s.strip, &QListWidget::itemSelectionChanged);
    s.strip.setCurrentRowSelecting(2, QItemSelectionModel::ClearAndSelect, false, false);
    changed.clear();
    struct Step
    {
        std::function<void()> act;
        QList<int> selected;
        int said;
    } const steps[] = {
        {[&] { s.strip.setAllSelected(true); }, {100, 101, 102, 103, 104}, 1},
        {[&] { s.strip.selectOnlyCurrent(); }, {102}, 2},
        {[&] { s.strip.setAllSelected(false); }, {}, 1},
    };
    for (Step const& step : steps)
    {
        changed.clear();
        step.act();
        QList<int> selected = s.strip.selectedFileIndexes();
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, step.selected);
        EXPECT_EQ(changed.count(), step.said);
    }

    while (s.strip.pendingCount() > 0)
        s.strip.takeNearestPending();
    s.strip.queueImage(103);
    s.strip.item(1)->setSelected(true);
    s.strip.item(3)->setSelected(true);
    QList<int> queued = s.strip.queueSelected();
    std::sort(queued.begin(), queued.end());
    EXPECT_EQ(queued, (QList<int>{101, 103}));
    EXPECT_EQ(s.strip.pendingCount(), 2);
}

TEST(MultipleThumbnailsWidget, PendingThumbnailsComeNearestToTheCurrentFirst)
{
    Strip s(10);
    s.strip.queueAll();
    for (int i = 0; i < 10; ++i)
        if (i != 0 && i != 5 && i != 9)
            s.strip.queueImage(100 + i); // already pending: no second entry
    EXPECT_EQ(s.strip.pendingCount(), 10);
    // Only rows 0, 5 and 9 left pending.
    while (s.strip.pendingCount() > 0)
        s.strip.takeNearestPending();
    for (int row : {0, 5, 9})
        s.strip.queueImage(100 + row);
    s.strip.setCurrentRowSelecting(6, QItemSelectionModel::ClearAndSelect, false, false);
    EXPECT_EQ(s.strip.takeNearestPending(), 105);
    EXPECT_EQ(s.strip.takeNearestPending(), 109);
    EXPECT_EQ(s.strip.takeNearestPending(), 100);
    EXPECT_EQ(s.strip.takeNearestPending(), -1);
}

TEST(MultipleThumbnailsWidget, KeysStepAndStopAtTheEnds)
{
    Strip s(3);
    QSignalSpy changed(&s.strip, &MultipleThumbnailsWidget::CurrentItemChangedSignal);
    s.strip.setFocus();
    QTest::keyClick(&s.strip, Qt::Key_Left);
    EXPECT_EQ(changed.count(), 0);
    QTest::keyClick(&s.strip, Qt::Key_Right);
    QTest::keyClick(&s.strip, Qt::Key_Down);
    QTest::keyClick(&s.strip, Qt::Key_Right); // at the end
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1), (QList<QVariant>{101, 102}));
    EXPECT_EQ(s.strip.selectedFileIndexes(), QList<int>{102});
    QTest::keyClick(&s.strip, Qt::Key_Up);
    EXPECT_EQ(s.strip.currentRow(), 1);
}

TEST(MultipleThumbnailsWidget, ClicksSelectByTheirModifiers)
{
    Strip s(5);
    QSignalSpy changed(&s.strip, &MultipleThumbnailsWidget::CurrentItemChangedSignal);
    s.click(0); // the current one, alone selected: nothing
    EXPECT_EQ(changed.count(), 0);
    s.click(3, Qt::ShiftModifier);
    EXPECT_EQ(s.strip.selectedFileIndexes().size(), 4);
    EXPECT_EQ(s.strip.currentRow(), 0);
    s.click(2, Qt::ControlModifier);
    EXPECT_EQ(s.strip.selectedFileIndexes().size(), 3);
    // Several selected: a click on the current one narrows to it.
    s.click(0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0), (QList<QVariant>{100, 100}));
    EXPECT_EQ(s.strip.selectedFileIndexes(), QList<int>{100});
    s.click(4);
    EXPECT_EQ(changed.at(1), (QList<QVariant>{100, 104}));
}

TEST(MultipleThumbnailsWidget, RemovalsMoveTheCurrentAndTheLastSaysSo)
{
    Strip s(4);
    s.strip.setCurrentRowSelecting(2, QItemSelectionModel::ClearAndSelect, false, false);
    QSignalSpy changed(&s.strip, &MultipleThumbnailsWidget::CurrentItemChangedSignal);
    s.strip.filesRemoved({102, 103});
    EXPECT_EQ(s.strip.count(), 2);
    EXPECT_EQ(s.strip.currentRow(), 1);
    s.strip.filesRemoved({100, 101});
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last(), (QList<QVariant>{0, 0}));
    EXPECT_EQ(s.strip.takeNearestPending(), -1);
}

// Another image leaving (a failed read, a refusal) leaves the current one
// current and says nothing.
TEST(MultipleThumbnailsWidget, RemovingAnotherImageKeepsTheCurrentOne)
{
    Strip s(4);
    s.strip.setCurrentRowSelecting(2, QItemSelectionModel::ClearAndSelect, false, false);
    QSignalSpy changed(&s.strip, &MultipleThumbnailsWidget::CurrentItemChangedSignal);
    for (int gone : {100, 103})
    {
        s.strip.filesRemoved({gone});
        EXPECT_EQ(s.strip.fileIndexAt(s.strip.currentRow()), 102) << gone;
    }
    EXPECT_EQ(changed.count(), 0);
}

TEST(MultipleThumbnailsWidget, PicturesGrowInStepsAndFitNinetyPercent)
{
    Strip s(2);
    QSignalSpy grown(&s.strip, &MultipleThumbnailsWidget::MaximumItemSizeChanged);
    int const before = s.strip.maximumItemSize();
    s.strip.resize(600, before + 40);
    ASSERT_EQ(grown.count(), 1);
    EXPECT_EQ(s.strip.maximumItemSize(), int(std::floor(s.strip.iconSize().height() * 1.2 + 0.5)));
    s.strip.resize(600, before + 42); // within the step: no rebuild
    EXPECT_EQ(grown.count(), 1);

    // 90 % of the square, centred; a thin image keeps one pixel.
    EXPECT_EQ(MultipleThumbnailsWidget::fitRect(QRect(0, 0, 300, 200), QSize(100, 100), 0.9, 0.9), QRect(0, 0, 90, 60));
    EXPECT_EQ(MultipleThumbnailsWidget::fitRect(QRect(0, 0, 1000, 1), QSize(100, 100), 0.9, 0.9).height(), 1);
    EXPECT_TRUE(MultipleThumbnailsWidget::makeIcon(QImage(), 100).isNull());
    QPixmap const shown = MultipleThumbnailsWidget::makeIcon(Picture(300, 200, Qt::red), 100).pixmap(100, 100);
    QImage const picture = shown.toImage();
    EXPECT_EQ(picture.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_NE(picture.pixelColor(50, 10), QColor(Qt::red)); // outside the 90 x 60 place
}

// Pictures the memory cannot hold (Qt hands back a null image) are flagged,
// made in a child whose address space is capped so that the machine's
// memory is never at stake; given to the strip, they leave the item as it
// was and are told of, once.
// An item's picture lies on the shipped base squares, normal and selected,
// stretched to its size: beside the picture the base shows through.
TEST(MultipleThumbnailsWidget, PicturesLieOnTheShippedBaseSquares)
{
    MultipleThumbnailsWidget::ItemPictures const at301 =
        MultipleThumbnailsWidget::itemPictures(Picture(30, 20, Qt::red), 301);
    struct Case
    {
        QImage const& picture;
        char const* base;
    } const cases[] = {{at301.normal, ":/icons/BatchThumbnailBase_Normal.png"},
                       {at301.selected, ":/icons/BatchThumbnailBase_Selected.png"}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.base);
        QImage const base(QString::fromLatin1(c.base));
        ASSERT_EQ(base.size(), QSize(301, 301));
        for (QPoint at : {QPoint(10, 150), QPoint(150, 8), QPoint(0, 0)})
            EXPECT_EQ(c.picture.pixelColor(at).rgba(), base.pixelColor(at).rgba()) << at.x() << "," << at.y();
    }
    EXPECT_NE(at301.normal.pixelColor(10, 150), at301.selected.pixelColor(10, 150));
}

TEST(MultipleThumbnailsWidget, PicturesThatFindNoMemoryLeaveTheItemAndSaySo)
{
    EXPECT_EXIT(
        {
            rlimit cap{};
            cap.rlim_cur = cap.rlim_max = MappedBytes() + (256u << 20);
            if (setrlimit(RLIMIT_AS, &cap) != 0)
                _exit(3);
            // Two 20000-pixel squares of 1.6 GB each.
            MultipleThumbnailsWidget::ItemPictures const huge =
                MultipleThumbnailsWidget::itemPictures(Picture(30, 20, Qt::red), 20000);
            _exit(huge.outOfMemory && MultipleThumbnailsWidget::iconOf(huge).isNull() ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(MultipleThumbnailsWidget::itemPictures(Picture(30, 20, Qt::red), 60).outOfMemory);

    Strip s(2);
    QSignalSpy outOfMemory(&s.strip, &MultipleThumbnailsWidget::RanOutOfMemory);
    QImage const before = s.strip.item(1)->icon().pixmap(40, 40).toImage();
    MultipleThumbnailsWidget::ItemPictures none;
    none.outOfMemory = true;
    s.strip.updateImage(101, Picture(30, 20, Qt::red), none);
    EXPECT_EQ(outOfMemory.count(), 1);
    EXPECT_EQ(s.strip.item(1)->icon().pixmap(40, 40).toImage(), before);
    s.strip.updateImage(101, Picture(30, 20, Qt::red));
    EXPECT_EQ(outOfMemory.count(), 1);
    EXPECT_NE(s.strip.item(1)->icon().pixmap(40, 40).toImage(), before);
}

// Drags and flicks on the test's own clock: the strip follows the pointer,
// a third as far past its ends; a flick coasts on by its last speed and
// bounces at an end; pulled past an end and let go, it springs back.
TEST(MultipleThumbnailsWidget, FlicksCoastOnAndSpringBackAtTheEnds)
{
    Strip s(40);
    MultipleThumbnailsWidget& strip = s.strip;
    qint64 now = 0;
    strip.setDragClock([&now] { return now; });
    QApplication::processEvents();
    ASSERT_EQ(strip.lowerScrollLimit(), 0);
    ASSERT_GT(strip.upperScrollLimit(), 1000);
    QScrollBar* bar = strip.horizontalScrollBar();
    EXPECT_FALSE(bar->isVisible());
    QWidget* surface = strip.viewport();
    int const y = surface->height() / 2;
    auto drag = [&](QVector<QPair<int, qint64>> const& moves, qint64 releaseAt) {
        now = moves.first().second;
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(moves.first().first, y));
        for (int i = 1; i < moves.size(); ++i)
        {
            now = moves.at(i).second;
            QMouseEvent move(QEvent::MouseMove, QPointF(moves.at(i).first, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(surface, &move);
        }
        now = releaseAt;
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(moves.last().first, y));
    };
    auto settle = [&] {
        QPropertyAnimation* animation = strip.scrollAnimation();
        animation->setCurrentTime(animation->duration());
        return bar->value();
    };

    struct Case
    {
        char const* what;
        int startValue;
        QVector<QPair<int, qint64>> moves;
        qint64 releaseAt;
        int end;
        int duration;
        QEasingCurve::Type easing;
    } const cases[] = {
        // 100 px to the left, then a pause: no coasting.
        {"slow drag", 0, {{300, 0}, {250, 10}, {200, 200}}, 400, 100, 500, QEasingCurve::OutCubic},
        // 80 px in the last 70 ms: 500 x 1.143 x 0.25 = 143 px further.
        {"flick", 0, {{300, 0}, {280, 10}, {200, 80}}, 90, 243, 500, QEasingCurve::OutCubic},
        // 300 px past the start shows 100; let go, back in 250 ms.
        {"pulled past the start", 0, {{100, 0}, {400, 10}}, 500, 0, 250, QEasingCurve::OutBack},
        // A fast flick towards the end stops there with a bounce.
        {"flick past the end", -1, {{400, 0}, {390, 10}, {250, 60}}, 70, -1, 500, QEasingCurve::OutBack},
    };
    for (Case const& c : cases)
    {
        int const start = c.startValue < 0 ? strip.upperScrollLimit() - 200 : c.startValue;
        bar->setValue(start);
        drag(c.moves, c.releaseAt);
        QPropertyAnimation* animation = strip.scrollAnimation();
        EXPECT_EQ(animation->duration(), c.duration) << c.what;
        EXPECT_EQ(animation->easingCurve().type(), c.easing) << c.what;
        int const end = c.end < 0 ? strip.upperScrollLimit() : c.end;
        EXPECT_EQ(animation->endValue().toInt(), end) << c.what;
        EXPECT_EQ(settle(), end) << c.what;
    }
    // While pulled, the strip shows a third of the way past the start.
    bar->setValue(0);
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(100, y));
    QMouseEvent move(QEvent::MouseMove, QPointF(400, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &move);
    EXPECT_EQ(bar->value(), -100);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(400, y));
    EXPECT_EQ(settle(), 0);
}

// The wheel moves the strip along and stops at its ends.
TEST(MultipleThumbnailsWidget, TheWheelScrollsAlongAndStopsAtTheEnds)
{
    Strip s(40);
    MultipleThumbnailsWidget& strip = s.strip;
    QApplication::processEvents();
    QScrollBar* bar = strip.horizontalScrollBar();
    QPoint const at = strip.viewport()->rect().center();
    auto wheel = [&](int delta, int times) {
        for (int i = 0; i < times; ++i)
        {
            QWheelEvent event(at, strip.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(strip.viewport(), &event);
        }
    };
    bar->setValue(0);
    wheel(120, 3); // towards the start, already there
    EXPECT_EQ(bar->value(), 0);
    wheel(-120, 1);
    EXPECT_GT(bar->value(), 0);
    wheel(-120, 400);
    EXPECT_EQ(bar->value(), strip.upperScrollLimit());
    wheel(120, 400);
    EXPECT_EQ(bar->value(), 0);
}

// The window clears the strip for a new run while thumbnails still wait,
// and fills it again: what waited before is gone, nothing of it is taken.
TEST(MultipleThumbnailsWidget, AClearedStripForgetsWhatWaitedInIt)
{
    Strip s(3);
    ASSERT_EQ(s.strip.pendingCount(), 3);
    s.strip.clear();
    EXPECT_EQ(s.strip.takeNearestPending(), -1);
    s.strip.addImage(7, QImage(), QStringLiteral("seven"), QString());
    EXPECT_EQ(s.strip.takeNearestPending(), 7);
    EXPECT_EQ(s.strip.takeNearestPending(), -1);
}

// A new current item well inside the strip stays where it is; within 50 px
// of an edge it comes to the middle over 500 ms, easing out, stopping at
// the strip's ends. Read on the animation's own time.
TEST(MultipleThumbnailsWidget, ANewCurrentItemNearAnEdgeIsCentredOverHalfASecond)
{
    Strip s(40);
    MultipleThumbnailsWidget& strip = s.strip;
    QApplication::processEvents();
    QScrollBar* bar = strip.horizontalScrollBar();
    QPropertyAnimation* animation = strip.scrollAnimation();
    strip.setFocus();
    auto offCentre = [&] {
        return strip.visualItemRect(strip.currentItem()).center().x() - strip.viewport()->width() / 2;
    };
    auto step = [&](Qt::Key key) {
        int const before = bar->value();
        QTest::keyClick(&strip, key);
        EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
        animation->pause();
        EXPECT_EQ(animation->startValue().toInt(), before);
        EXPECT_EQ(animation->duration(), 500);
        EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::OutCubic);
        // Half the time, seven eighths of the way: 1 - (1 - 0.5)^3.
        int const end = animation->endValue().toInt();
        animation->setCurrentTime(250);
        EXPECT_NEAR(bar->value(), before + 0.875 * (end - before), 1.0);
        animation->setCurrentTime(500);
        EXPECT_EQ(bar->value(), end);
        EXPECT_LE(std::abs(offCentre()), 1) << "row " << strip.currentRow();
    };
    // Seven items and 60 px: the eighth runs past the right edge.
    int const edge = strip.iconSize().width();
    strip.resize(7 * edge + 60, strip.height());
    QApplication::processEvents();
    ASSERT_EQ(strip.iconSize().width(), edge);
    ASSERT_LT(strip.viewport()->width(), 8 * edge);

    // Row 1, and row 6 with 59 px to the right edge, stay put.
    QTest::keyClick(&strip, Qt::Key_Right);
    strip.setCurrentRowAnimated(6, QItemSelectionModel::ClearAndSelect, false, true, false);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(bar->value(), 0);
    // Row 7 runs past the right edge; then row 6 past the left one.
    step(Qt::Key_Right);
    EXPECT_GT(bar->value(), 0);
    bar->setValue(strip.visualItemRect(strip.item(7)).left() + bar->value() - 30);
    step(Qt::Key_Left);
    EXPECT_EQ(strip.currentRow(), 6);

    // At the far end the last item cannot come to the middle.
    bar->setValue(strip.upperScrollLimit());
    strip.setCurrentRowAnimated(38, QItemSelectionModel::ClearAndSelect, false, false, false);
    QTest::keyClick(&strip, Qt::Key_Right);
    EXPECT_EQ(strip.currentRow(), 39);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(bar->value(), strip.upperScrollLimit());

    // Without selection flags (as after a resize) it is only brought into
    // view, at the edge it came from.
    bar->setValue(0);
    strip.setCurrentRowAnimated(20, QItemSelectionModel::NoUpdate, false, true, false);
    ASSERT_EQ(animation->state(), QAbstractAnimation::Running);
    animation->setCurrentTime(500);
    EXPECT_NEAR(strip.visualItemRect(strip.currentItem()).right(), strip.viewport()->width() - 1, 1);

    // A hidden strip jumps.
    strip.hide();
    strip.setCurrentRowSelecting(30, QItemSelectionModel::ClearAndSelect, false, false);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
    EXPECT_LE(std::abs(offCentre()), 1);
}

// The window's strip is one row whose icons and grid cells are the strip's
// height less two, square; its pictures start at least as large as the
// strip is high when it is made.
TEST(MultipleThumbnailsWidget, AStripOfHeightHHasSquaresOfHMinusTwo)
{
    MultipleThumbnailsWidget fresh(nullptr, 10);
    ASSERT_GT(fresh.height(), 20);
    EXPECT_EQ(fresh.maximumItemSize(), fresh.height()) << "the widget's height, not twice the minimum";

    Strip s(3);
    for (int h : {100, 61})
    {
        s.strip.resize(600, h);
        EXPECT_EQ(s.strip.iconSize(), QSize(h - 2, h - 2)) << h;
        EXPECT_EQ(s.strip.gridSize(), QSize(h - 2, h - 2)) << h;
    }
    EXPECT_EQ(s.strip.heightForWidth(600), -1) << "no aspect ratio";
}

// Laid out again by its own sizes, not the list's resize: a narrower strip
// of many items can be scrolled further.
TEST(MultipleThumbnailsWidget, ANarrowerStripScrollsFurther)
{
    Strip s(20);
    QApplication::processEvents();
    int const wide = s.strip.upperScrollLimit();
    s.strip.resize(400, s.strip.height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.strip.upperScrollLimit() == wide + 200; }, 5000))
        << wide << " " << s.strip.upperScrollLimit();
}

// A vertical strip with captions and going round at the ends: rows that
// wrap and scroll up and down, the names under the pictures, next from the
// last item to the first and previous from the first to the last; its
// height follows its width by the aspect ratio.
TEST(MultipleThumbnailsWidget, AVerticalStripWrapsShowsNamesAndGoesRound)
{
    MultipleThumbnailsWidget strip(nullptr, 50, MultipleThumbnailsWidget::Vertical, 1, true, 0.5f, 2.0f);
    strip.resize(120, 400);
    for (int i = 0; i < 6; ++i)
        strip.addImage(100 + i, QImage(), QStringLiteral("photo %1.jpg").arg(i), QString());
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    strip.setCurrentRowSelecting(0, QItemSelectionModel::ClearAndSelect, false, false);
    int const text = 2 * QFontMetrics(strip.item(0)->font()).lineSpacing();
    strip.resize(130, 400);
    EXPECT_EQ(strip.iconSize(), QSize(130, 130));
    EXPECT_EQ(strip.gridSize(), QSize(int(std::floor(1.5 * (130 + text) + 0.5)), 130 + text));
    EXPECT_EQ(strip.item(2)->text(), QStringLiteral("photo 2.jpg"));
    EXPECT_EQ(strip.heightForWidth(300), 600);
    EXPECT_TRUE(strip.hasHeightForWidth());
    QApplication::processEvents();
    EXPECT_GT(strip.visualItemRect(strip.item(1)).top(), strip.visualItemRect(strip.item(0)).bottom())
        << "one item a row at this width";

    QSignalSpy changed(&strip, &MultipleThumbnailsWidget::CurrentItemChangedSignal);
    strip.setFocus();
    QTest::keyClick(&strip, Qt::Key_Up);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0), (QList<QVariant>{100, 105}));
    strip.GotoNextImage();
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1), (QList<QVariant>{105, 100}));
    // Scrolled along its own direction, up and down.
    strip.setCurrentRowAnimated(5, QItemSelectionModel::ClearAndSelect, false, false, false);
    EXPECT_GT(strip.verticalScrollBar()->value(), 0);
}

// A horizontal strip's height follows its width by the aspect ratio.
TEST(MultipleThumbnailsWidget, AnAspectRatioGivesTheHeightForAWidth)
{
    MultipleThumbnailsWidget strip(nullptr, 50, MultipleThumbnailsWidget::Horizontal, 0, false, 0.0f, 4.0f);
    EXPECT_EQ(strip.heightForWidth(602), 151);
}
