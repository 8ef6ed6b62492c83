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
    ProxyStyle style;
    EXPECT_EQ(style.styleHint(QStyle::SH_Slider_AbsoluteSetButtons),
              int(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton));
    EXPECT_EQ(style.styleHint(QStyle::SH_ListViewExpand_SelectMouseType), int(QEvent::MouseButtonRelease));
    EXPECT_EQ(style.styleHint(QStyle::SH_ScrollBar_LeftClickAbsolutePosition),
              style.baseStyle()->styleHint(QStyle::SH_ScrollBar_LeftClickAbsolutePosition));

    // A focus rectangle draws nothing; a frame is the base style's.
    const auto draw = [&style](QStyle::PrimitiveElement element) {
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionFocusRect option;
        option.rect = image.rect().adjusted(2, 2, -2, -2);
        option.palette = QApplication::palette();
        option.state = QStyle::State_Enabled | QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        style.drawPrimitive(element, &option, &painter);
        painter.end();
        return image;
    };
    QImage blank(40, 20, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    EXPECT_EQ(draw(QStyle::PE_FrameFocusRect), blank);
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
    EXPECT_TRUE(detector.isScrolling());
    QTest::qWait(700);
    EXPECT_EQ(down.count(), 0);
    ASSERT_TRUE(UiTestApplication::waitUntil([&down] { return down.count() >= 2; }, 2000));
    detector.onDragMove(view, QPoint(50, 5));
    ASSERT_TRUE(UiTestApplication::waitUntil([&up] { return up.count() >= 1; }, 1000));
    detector.stop();
    EXPECT_FALSE(detector.isScrolling());
}

} // namespace
