// The constraint chooser's grid, its requests and its swatches' bands.
#include "ConstraintChooserWidget.h"

#include "ClickableColorConstraintWidget.h"
#include "LCHpod.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(ConstraintChooserWidget, FiveToARowThenThePlusAndClicksAskOnly)
{
    ConstraintChooserWidget chooser;
    const struct
    {
        int constraints;
        int row;
        int column;
    } grids[] = { { 1, 0, 1 }, { 4, 0, 4 }, { 5, 1, 0 }, { 7, 1, 2 } };
    for (const auto& g : grids) {
        ColorConstraintSet set;
        for (int i = 1; i < g.constraints; ++i)
            set.addConstraint(std::make_shared<LCHpod>());
        chooser.setColorConstraints(set);
        EXPECT_EQ(chooser.addButtonCell(), qMakePair(g.row, g.column)) << g.constraints;
    }

    chooser.resize(300, 60);
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    QSignalSpy change(&chooser, &ConstraintChooserWidget::changeActiveConstraint);
    QSignalSpy add(&chooser, &ConstraintChooserWidget::addConstraint);
    EXPECT_EQ(chooser.activeKey(), 1);
    QTest::mouseClick(chooser.swatch(1), Qt::LeftButton);
    EXPECT_EQ(change.count(), 0);
    QTest::mouseClick(chooser.swatch(3), Qt::LeftButton);
    ASSERT_EQ(change.count(), 1);
    EXPECT_EQ(change.at(0).at(0).toInt(), 3);
    // The host decides.
    EXPECT_EQ(chooser.activeKey(), 1);
    QTest::mouseClick(chooser.addButton(), Qt::LeftButton);
    EXPECT_EQ(add.count(), 1);

    // Restricted hues and lightness give two bands; none gives plain white.
    LCHpod restricted;
    restricted.hue.setDisplayPoints(20, 30, 50, 60);
    restricted.lum.setDisplayPoints(10, 20, 60, 70);
    chooser.swatch(2)->setColorEdit(ConstraintChooserWidget::editOf(restricted));
    EXPECT_EQ(chooser.swatch(2)->bandCount(), 2);
    EXPECT_EQ(chooser.swatch(1)->bandCount(), 0);
    chooser.grab().save(QStringLiteral("/tmp/masks-constraint-chooser.png"));
}
