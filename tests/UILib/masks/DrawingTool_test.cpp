// The floating palette of drawing tools: its buttons, its tool and the
// clicks that only ask, and the position it comes back to.
#include "DrawingTool.h"
#include "UiGrab.h"

#include <QAction>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(DrawingTool, ElevenToolsAskOnClickAndTheToolIsSetByItsOwner)
{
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
    EXPECT_EQ(changed.count(), 0);
    // A right click on Radial shows nothing and clicks nothing.
    QTest::mouseClick(palette.toolButton(DrawingTool::RadialTool), Qt::RightButton);
    EXPECT_EQ(clicked.count(), 1);

    palette.setTool(DrawingTool::BrushTool);
    EXPECT_EQ(changed.count(), 0);
    palette.setTool(DrawingTool::EraserTool);
    ASSERT_EQ(changed.count(), 1);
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
    showMask.setCheckable(true);
    int triggered = 0;
    QObject::connect(&showMask, &QAction::triggered, [&] { ++triggered; });
    palette.setShowMaskAction(&showMask, {}, QSize(20, 20));
    showMask.setChecked(true);
    EXPECT_TRUE(palette.showMaskButton()->defaultAction()->isChecked());
    palette.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
    QTest::mouseClick(palette.showMaskButton(), Qt::LeftButton);
    EXPECT_EQ(triggered, 1);
    EXPECT_FALSE(showMask.isChecked());
}
