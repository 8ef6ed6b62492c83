// The floating palette of drawing tools: its buttons, its tool and the
// clicks that only ask, and the position it comes back to.
#include "DrawingTool.h"
#include "UiGrab.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The one colour of a picture's opaque pixels; invalid when it has none or
// several.
QColor opaqueColour(const QPixmap& pixmap)
{
    // One fixed 8-bit format lets pixels compare exactly with expected colours built from 8-bit
    // components.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // Stays invalid until the first opaque pixel, so it also tells whether one has been seen.
    QColor found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Smoothed edges leave partly transparent pixels; counting them could make a picture
            // of one colour look like several.
            if (pixel.alpha() < 255)
                continue;
            // A second colour gives the same invalid result as no opaque pixel at all, so either
            // way the comparison with a valid expected colour fails.
            if (found.isValid() && pixel != found)
                return QColor();
            found = pixel;
        }
    return found;
}

} // namespace

// A tool's picture is painted at the size asked, in the colour of the mode
// and state asked; the difference brush has no chosen colour.
TEST(DrawingTool, ToolPicturesArePaintedAtTheSizeAndInTheStateAsked)
{
    const QColor resting(0xa7, 0xa7, 0xa7), hovered(0xd8, 0xd8, 0xd8), chosen(0x98, 0xdc, 0xfb),
        disabled(0x64, 0x64, 0x64);
    // Chosen wins over hovered: the brush gives the same colour for Normal and Active once the
    // state is On. The difference brush stays at the resting colour even when On.
    const struct
    {
        int tool;
        QIcon::Mode mode;
        QIcon::State state;
        QColor colour;
    } cases[] = {
        { DrawingTool::BrushTool, QIcon::Normal, QIcon::Off, resting },
        { DrawingTool::BrushTool, QIcon::Active, QIcon::Off, hovered },
        { DrawingTool::BrushTool, QIcon::Normal, QIcon::On, chosen },
        { DrawingTool::BrushTool, QIcon::Active, QIcon::On, chosen },
        { DrawingTool::BrushTool, QIcon::Disabled, QIcon::Off, disabled },
        { DrawingTool::DifferenceTool, QIcon::Normal, QIcon::On, resting },
        { DrawingTool::LassoTool, QIcon::Active, QIcon::Off, hovered },
    };
    for (const auto& c : cases) {
        // Packs the case into one number for a failure message: tool times 100, mode times 10,
        // then state. Active is 2 and Off is 1 in Qt, so a hovered, unchosen case ends in 21.
        SCOPED_TRACE(c.tool * 100 + int(c.mode) * 10 + int(c.state));
        const QPixmap picture = DrawingTool::toolIcon(c.tool).pixmap(QSize(48, 48), c.mode, c.state);
        EXPECT_EQ(picture.size(), QSize(48, 48));
        EXPECT_EQ(opaqueColour(picture), c.colour);
    }
    const QIcon brush = DrawingTool::toolIcon(DrawingTool::BrushTool);
    // QIcon may hand back a pixmap smaller than the size asked, so an exact match at an odd size
    // shows the picture is not limited to a few stored sizes.
    EXPECT_EQ(brush.pixmap(QSize(33, 33)).size(), QSize(33, 33));
    // Selected has no row in the table: it must give some picture, but its colour is left open.
    EXPECT_FALSE(brush.pixmap(QSize(20, 20), QIcon::Selected).isNull());
    EXPECT_TRUE(DrawingTool::toolIcon(99).isNull());
}

TEST(DrawingTool, ElevenToolsAskOnClickAndTheToolIsSetByItsOwner)
{
    // The setting outlives a test run and adds the difference brush's button, so it has to go
    // before the palette is built or the count of 11 would depend on what was stored.
    QSettings().remove(QStringLiteral("Debug/ShowDifferenceBrush"));
    DrawingTool palette(nullptr);
    ASSERT_EQ(palette.tools().size(), 11);
    EXPECT_EQ(palette.tools().last(), int(DrawingTool::LassoTool));
    EXPECT_EQ(DrawingTool::toolText(DrawingTool::HalfPlanarTool), QStringLiteral("Half Planar"));
    EXPECT_TRUE(DrawingTool::toolText(12).isEmpty());
    // Each tool shows its picture; the brush, the tool at start, chosen.
    for (int t : palette.tools()) {
        EXPECT_FALSE(palette.toolButton(t)->icon().isNull()) << t;
        EXPECT_EQ(palette.toolButton(t)->isChecked(), t == DrawingTool::BrushTool) << t;
    }
    palette.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));

    QList<int> clicked;
    QList<QPair<int, int>> changed;
    QObject::connect(&palette, &DrawingTool::toolClicked, [&](DrawingTool::DrawingToolType t) { clicked << t; });
    QObject::connect(&palette, &DrawingTool::drawingToolChanged,
                     [&](DrawingTool::DrawingToolType now, DrawingTool::DrawingToolType before) {
                         changed << qMakePair(int(now), int(before));
                     });
    QTest::mouseClick(palette.toolButton(DrawingTool::EraserTool), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0), int(DrawingTool::EraserTool));
    // The click only reports the wish; the palette stays on the brush until setTool is called.
    EXPECT_EQ(changed.count(), 0);
    // A right click on Radial shows nothing and clicks nothing.
    QTest::mouseClick(palette.toolButton(DrawingTool::RadialTool), Qt::RightButton);
    EXPECT_EQ(clicked.count(), 1);

    // Still the current tool after the eraser click, so setting it reports nothing. Had the click
    // switched tools, this call would report a change.
    palette.setTool(DrawingTool::BrushTool);
    EXPECT_EQ(changed.count(), 0);
    palette.setTool(DrawingTool::EraserTool);
    ASSERT_EQ(changed.count(), 1);
    // The new tool comes first, the one it replaces second.
    EXPECT_EQ(changed.at(0), qMakePair(int(DrawingTool::EraserTool), int(DrawingTool::BrushTool)));
    EXPECT_TRUE(palette.toolButton(DrawingTool::EraserTool)->isChecked());
    palette.grab().save(UiGrab::keptPath(QStringLiteral("masks-drawing-tool")));

    // The collapse button hides it, said once.
    QSignalSpy closed(&palette, &FloatingTool::closed);
    auto* collapse = palette.findChild<QToolButton*>(QStringLiteral("collapseButton"));
    ASSERT_NE(collapse, nullptr);
    QTest::mouseClick(collapse, Qt::LeftButton);
    EXPECT_FALSE(palette.isVisible());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(QSettings().contains(QStringLiteral("DrawingTool/geometry")));
}

TEST(DrawingTool, TheShowMaskButtonFollowsTheBrushsAction)
{
    DrawingTool palette(nullptr);
    QAction showMask(QStringLiteral("Show Mask"));
    // Without this, setChecked and the click below would leave the action unchecked.
    showMask.setCheckable(true);
    int triggered = 0;
    QObject::connect(&showMask, &QAction::triggered, [&] { ++triggered; });
    palette.setShowMaskAction(&showMask, {}, QSize(20, 20));
    // setChecked emits toggled but not triggered, so the counter is still 0 when the button is
    // clicked.
    showMask.setChecked(true);
    EXPECT_TRUE(palette.showMaskButton()->defaultAction()->isChecked());
    palette.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
    QTest::mouseClick(palette.showMaskButton(), Qt::LeftButton);
    // Exactly one trigger: a button linked twice would count 2 and flip the action back to
    // checked.
    EXPECT_EQ(triggered, 1);
    EXPECT_FALSE(showMask.isChecked());
}

// The window's grip and collapse button show their pictures; the collapse
// button hides the window like its owner would.
TEST(DrawingTool, TheGripAndTheCollapseButtonShowTheirPicturesAndCollapseHides)
{
    DrawingTool palette(nullptr);
    auto* grip = palette.findChild<QLabel*>(QStringLiteral("grip"));
    auto* collapse = palette.findChild<QToolButton*>(QStringLiteral("collapseButton"));
    // Both are found by object name and dereferenced below, so a renamed child has to stop the
    // test here.
    ASSERT_TRUE(grip && collapse);
    // A label without a picture returns a null pixmap by value, so there is no pointer to check
    // first.
    EXPECT_FALSE(grip->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(grip->text().isEmpty());
    EXPECT_TRUE(collapse->text().isEmpty());
    EXPECT_FALSE(collapse->icon().pixmap(QSize(20, 20)).isNull());
    EXPECT_EQ(collapse->iconSize(), QSize(20, 20));
    // The 20 pixel icon in a 28 pixel button leaves 4 pixels on each side.
    EXPECT_EQ(collapse->size(), QSize(28, 28));
    // Equal minimum and maximum sizes hold the button at 28 x 28 whatever the layout does.
    EXPECT_EQ(palette.showMaskButton()->minimumSize(), QSize(28, 28));
    EXPECT_EQ(palette.showMaskButton()->maximumSize(), QSize(28, 28));
    QSignalSpy closed(&palette, &FloatingTool::closed);
    palette.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
    // Taken once the window is exposed and before the collapse click hides it.
    const UiGrab shot = UiGrab::of(palette);
    // The grip is drawn: its area is not the panel's plain background.
    const QRect gripArea = grip->geometry().translated(grip->parentWidget()->mapTo(&palette, QPoint()));
    // The area is in the palette's coordinates, like the grab. Its top left pixel serves as the
    // background, so one differing pixel is enough to show a drawn grip.
    EXPECT_FALSE(shot.isUniform(gripArea, shot.colorAtLogical(gripArea.topLeft())));
    QTest::mouseClick(collapse, Qt::LeftButton);
    EXPECT_FALSE(palette.isVisible());
    EXPECT_EQ(closed.count(), 1);
}
