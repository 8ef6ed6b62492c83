// The proxy style's three changes, and what it leaves to the base style.
#include "AutoScrollDetector.h"
#include "ProxyStyle.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionFocusRect>
#include <QTest>

namespace {

TEST(ProxyStyle, NoFocusRectanglesSlidersJumpAndTreesExpandOnRelease)
{
    // The hints are asked of a style object made here, not of the one installed in the
    // application, so the results depend on this class and its base style alone.
    ProxyStyle style;
    EXPECT_EQ(style.styleHint(QStyle::SH_Slider_AbsoluteSetButtons),
              int(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton));
    EXPECT_EQ(style.styleHint(QStyle::SH_ListViewExpand_SelectMouseType), int(QEvent::MouseButtonRelease));
    // This hint must pass through untouched. It is compared with the base style's own answer
    // rather than a fixed value, because that answer can differ between platforms.
    EXPECT_EQ(style.styleHint(QStyle::SH_ScrollBar_LeftClickAbsolutePosition),
              style.baseStyle()->styleHint(QStyle::SH_ScrollBar_LeftClickAbsolutePosition));

    // A focus rectangle draws nothing; a frame is the base style's.
    const auto draw = [&style](QStyle::PrimitiveElement element) {
        // Each call paints on a fresh transparent image of the same size and format as blank, so a
        // single touched pixel is enough to make the two unequal.
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionFocusRect option;
        option.rect = image.rect().adjusted(2, 2, -2, -2);
        option.palette = QApplication::palette();
        // Some styles draw a focus rectangle only when State_KeyboardFocusChange is set. Without
        // that flag a blank result could come from the base style and would prove nothing about
        // the proxy.
        option.state = QStyle::State_Enabled | QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        style.drawPrimitive(element, &option, &painter);
        painter.end();
        return image;
    };
    QImage blank(40, 20, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    EXPECT_EQ(draw(QStyle::PE_FrameFocusRect), blank);
    // The counterpart to the check above: it proves that the helper and its option do produce
    // pixels, so the blank focus rectangle is not just a drawing that never took place.
    EXPECT_NE(draw(QStyle::PE_Frame), blank);
}

TEST(AutoScrollDetector, ScrollsAfterTheWaitNearAnEdgeOnly)
{
    AutoScrollDetector detector;
    QSignalSpy up(&detector, &AutoScrollDetector::scrollUp);
    QSignalSpy down(&detector, &AutoScrollDetector::scrollDown);
    const QRect view(0, 0, 200, 400);
    detector.onDragMove(view, QPoint(50, 200));
    EXPECT_FALSE(detector.isScrolling());
    detector.onDragMove(view, QPoint(50, 390));
    // The state turns true as soon as the pointer enters a zone, while the wait is still running.
    // It does not mean that a step has been sent.
    EXPECT_TRUE(detector.isScrolling());
    QTest::qWait(700);
    EXPECT_EQ(down.count(), 0);
    // Two signals, not one, show that the steps repeat without a further drag move.
    ASSERT_TRUE(UiTestApplication::waitUntil([&down] { return down.count() >= 2; }, 2000));
    // The pointer jumps from the bottom zone to the top one without a stop between. A fresh start
    // must stay quiet for 1100 ms in a later test, so a step within 1000 ms here means that a
    // change of direction does not begin the whole wait again.
    detector.onDragMove(view, QPoint(50, 5));
    ASSERT_TRUE(UiTestApplication::waitUntil([&up] { return up.count() >= 1; }, 1000));
    detector.stop();
    EXPECT_FALSE(detector.isScrolling());
}

TEST(AutoScrollDetector, TheEdgeZonesAreTwentyPixelsDeepBothEndsIncluded)
{
    // A visible area 300 high: rows 0..299.
    const QRect area(0, 0, 200, 300);
    struct Case
    {
        int y;
        bool scrolls;
        AutoScrollDetector::Direction direction;
    };
    // Both limits are tested with their neighbours. The top zone ends at 20, so 21 is out; the
    // bottom zone starts at 299 - 20 = 279, so 278 is out.
    const Case cases[] = {
        {0, true, AutoScrollDetector::Up},      {20, true, AutoScrollDetector::Up},
        {21, false, AutoScrollDetector::Down},  {150, false, AutoScrollDetector::Down},
        {278, false, AutoScrollDetector::Down}, {279, true, AutoScrollDetector::Down},
        {299, true, AutoScrollDetector::Down},
    };
    for (const Case& c : cases) {
        // A new detector for each row keeps the scrolling state of one row out of the next.
        AutoScrollDetector detector;
        detector.onDragMove(area, QPoint(50, c.y));
        EXPECT_EQ(detector.isScrolling(), c.scrolls) << "y " << c.y;
        // The direction is compared only while scrolling; in the other rows the Down is a filler
        // that nothing reads.
        if (c.scrolls) {
            EXPECT_EQ(detector.direction(), c.direction) << "y " << c.y;
        }
    }
}

TEST(AutoScrollDetector, TheFirstStepComesAQuarterSecondAfterTheWaitAndLeavingEarlyGivesNone)
{
    const QRect area(0, 0, 200, 300);
    AutoScrollDetector detector;
    QSignalSpy up(&detector, &AutoScrollDetector::scrollUp);
    detector.onDragMove(area, QPoint(50, 10));
    detector.onDragMove(area, QPoint(50, 15));
    // Timers only ever fire late, so nothing may have come at 1100 ms.
    QTest::qWait(1100);
    EXPECT_EQ(up.count(), 0);
    // With the quiet 1100 ms before it, this limit puts the first step between about 1.1 and 2.1
    // seconds after entering the zone.
    ASSERT_TRUE(UiTestApplication::waitUntil([&up] { return up.count() >= 1; }, 1000));
    detector.stopScrolling();

    AutoScrollDetector early;
    QSignalSpy down(&early, &AutoScrollDetector::scrollDown);
    early.onDragMove(area, QPoint(50, 290));
    QTest::qWait(600);
    early.onDragMove(area, QPoint(50, 150));
    // The total of 1600 ms goes past the 1100 ms in which the first detector had to stay quiet, so
    // a step still pending from the zone has time to show up.
    QTest::qWait(1000);
    EXPECT_EQ(down.count(), 0);
    EXPECT_FALSE(early.isScrolling());
}

} // namespace
