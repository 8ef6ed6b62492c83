// The histogram's clipping toggle and the folding section.
#include "ClippingButton.h"
#include "CollapsableSection.h"
#include "LvPushButton.h"
#include "UiGrab.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

namespace {

TEST(ClippingButton, TheTriangleIsOpaqueInItsColourInsideTheFrame)
{
    ClippingButton button;
    EXPECT_EQ(button.size(), QSize(24, 24));
    // Alpha 0 is drawn opaque all the same.
    const QImage icon = ClippingButton::iconPixmap(qRgba(200, 30, 10, 0)).toImage();
    // The corner is the black outer line, (3, 3) the lighter grey of the frame and (9, 9) the dark
    // grey inside it. The pixmap is larger than the 24-pixel button, since (20, 28) lies within
    // it.
    EXPECT_EQ(icon.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(icon.pixelColor(20, 28), QColor(200, 30, 10));
    EXPECT_EQ(icon.pixelColor(9, 9), QColor("#646464"));
    EXPECT_EQ(icon.pixelColor(3, 3), QColor("#a7a7a7"));
    // The cache key changes when an icon is replaced. An equal key therefore shows that setting 0
    // on a fresh button keeps the icon, and a different one that a new colour redraws it.
    const qint64 before = button.icon().cacheKey();
    button.setColor(0);
    EXPECT_EQ(button.icon().cacheKey(), before);
    button.setColor(qRgb(255, 0, 0));
    EXPECT_NE(button.icon().cacheKey(), before);
}

TEST(CollapsableSection, StartsFoldedAndUnfoldsInAQuarterSecond)
{
    CollapsableSection section;
    section.setName(QStringLiteral("Output"));
    section.setSummary(QStringLiteral("JPEG, 90 %"));
    auto* content = new QLabel(QStringLiteral("settings"));
    content->setMinimumHeight(80);
    // Attached before setWidget, so that the offset's first change is counted too.
    QSignalSpy offsets(&section, &CollapsableSection::collapseOffsetChanged);
    // The second argument asks for a folded start. The last test passes false and gets an unfolded
    // section.
    section.setWidget(content, true);
    section.resize(300, 200);
    section.show();
    QCoreApplication::processEvents();
    const int height = 80 + 24; // the content and the holder's 12 px margins
    EXPECT_TRUE(section.isCollapsed());
    // The offset is the height that is folded away. Folded, it is the full 104 and the spotter has
    // height 0. Unfolded, it is 0 and the spotter has the 104.
    EXPECT_EQ(section.collapseOffset(), height);
    EXPECT_EQ(section.spotter()->height(), 0);
    EXPECT_TRUE(section.holder()->isHidden());
    EXPECT_FALSE(section.summaryLabel()->isHidden());
    // A single change: the folded start is set in one step and not animated.
    ASSERT_EQ(offsets.count(), 1);

    section.nameButton()->click();
    // The summary disappears at the click itself, before the animation has run.
    EXPECT_TRUE(section.summaryLabel()->isHidden());
    // Longer than the 250 ms of the animation, so the end state can be checked.
    QTest::qWait(400);
    EXPECT_EQ(section.animation()->duration(), 250);
    EXPECT_FALSE(section.isCollapsed());
    EXPECT_EQ(section.collapseOffset(), 0);
    EXPECT_EQ(section.spotter()->height(), height);
    // More than the first change and a single jump to 0, so there were steps in between.
    EXPECT_GT(offsets.count(), 3);
}

} // namespace

namespace {

// The unfolded section's content stands in a frame of the divider colour.
TEST(CollapsableSection, TheContentIsFramedInTheDividerColour)
{
    CollapsableSection section;
    section.setName(QStringLiteral("Output"));
    auto* content = new QLabel(QStringLiteral("settings"));
    content->setMinimumHeight(80);
    section.setWidget(content, false);
    section.resize(300, 200);
    section.show();
    // The section has to be on screen before its picture is worth comparing, and the wait after it
    // leaves time for any unfolding to end.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&section));
    QTest::qWait(400);
    ASSERT_FALSE(section.isCollapsed());
    const QImage picture = UiGrab::of(section, QStringLiteral("framed")).image();
    // The holder's rectangle in the section's coordinates, since the grabbed picture shows the
    // whole section.
    const QRect frame(section.holder()->mapTo(&section, QPoint(0, 0)), section.holder()->size());
    const qreal ratio = picture.devicePixelRatio();
    // Widget coordinates times the ratio give image pixels: at a ratio of 2, x 10 is pixel 20. The
    // middle of the edge stays clear of the corners.
    const QPoint middleOfLeftEdge = QPoint(frame.left(), frame.center().y()) * ratio;
    EXPECT_EQ(picture.pixelColor(middleOfLeftEdge), QColor(QStringLiteral("#464646")));
}

} // namespace
