// The constraint chooser's grid, its requests and its swatches' bands.
#include "ConstraintChooserWidget.h"

#include "ClickableColorConstraintWidget.h"
#include "LCHpod.h"
#include "UiGrab.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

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
    chooser.grab().save(UiGrab::keptPath(QStringLiteral("masks-constraint-chooser")));
}

TEST(ConstraintChooserWidget, TheColourEditorsCellsMoveLeftAndRightAndCarryTheHostsActions)
{
    ConstraintChooserWidget chooser;
    // An empty list still shows its one edit, which cannot go.
    chooser.setColorEdits(ColorEditList());
    ASSERT_NE(chooser.swatch(1), nullptr);
    EXPECT_EQ(chooser.swatch(2), nullptr);
    const auto texts = [](QMenu* menu) {
        QStringList list;
        for (QAction* action : menu->actions())
            list << (action->isSeparator() ? QStringLiteral("--")
                                           : action->text() + (action->isEnabled() ? "" : " (off)"));
        return list;
    };
    std::unique_ptr<QMenu> menu(chooser.buildMenu(1));
    EXPECT_EQ(texts(menu.get()), (QStringList{ "Reset", "Remove (off)" }));

    ColorEditList edits;
    for (int i = 0; i < 3; ++i)
        edits.append(ColorEdit());
    chooser.setReorderEnabled(true);
    QAction match(QStringLiteral("Match"), nullptr);
    chooser.setAdditionalActions({ &match });
    chooser.setColorEdits(edits);
    ASSERT_NE(chooser.swatch(3), nullptr);
    QSignalSpy preparing(&chooser, &ConstraintChooserWidget::additionalActionsAboutToShow);
    QSignalSpy left(&chooser, &ConstraintChooserWidget::moveConstraintUp);
    QSignalSpy right(&chooser, &ConstraintChooserWidget::moveConstraintDown);
    const struct
    {
        int key;
        QStringList texts;
    } cells[] = {
        { 1, { "Move Left (off)", "Move Right", "--", "Match", "--", "Reset", "Remove" } },
        { 2, { "Move Left", "Move Right", "--", "Match", "--", "Reset", "Remove" } },
        { 3, { "Move Left", "Move Right (off)", "--", "Match", "--", "Reset", "Remove" } },
    };
    for (const auto& cell : cells) {
        menu.reset(chooser.buildMenu(cell.key));
        EXPECT_EQ(texts(menu.get()), cell.texts) << cell.key;
        // The host set its actions up for this cell first.
        EXPECT_EQ(preparing.last().at(0).toInt(), cell.key);
    }
    menu.reset(chooser.buildMenu(2));
    menu->actions().at(0)->trigger();
    menu->actions().at(1)->trigger();
    ASSERT_EQ(left.count(), 1);
    ASSERT_EQ(right.count(), 1);
    EXPECT_EQ(left.first().at(0).toInt(), 2);
    EXPECT_EQ(right.first().at(0).toInt(), 2);
    menu.reset();
    // The host's action outlives the menus.
    EXPECT_EQ(match.text(), QStringLiteral("Match"));
}

// A band whose two range sets differ is split into the first set on the left
// and the second on the right, three columns of the frame colour between
// them; equal sets fill the band whole. Band tops are rounded.
TEST(ConstraintChooserWidget, ABandOfTwoDifferentSetsIsSplitWithAGap)
{
    LCHpod hue;
    hue.hue.setDisplayPoints(20, 30, 50, 60);
    LCHpod lum;
    lum.lum.setDisplayPoints(10, 20, 60, 70);
    const struct
    {
        const char* what;
        ColorEdit edit;
        bool split;
    } cases[] = {
        { "reversed hue", ColorEdit(hue, hue, true, false, false, 0), true },
        { "other lightness", ColorEdit(lum, LCHpod(), false, false, false, 0), true },
        { "same sets", ColorEdit(lum, lum, false, false, false, 0), false },
    };
    for (const auto& c : cases) {
        ClickableColorConstraintWidget swatch;
        swatch.setMargin(3);
        swatch.resize(41, 24);
        swatch.setColorEdit(c.edit);
        ASSERT_EQ(swatch.bandCount(), 1) << c.what;
        const UiGrab shot = UiGrab::of(swatch, QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('-')));
        // Inner width 35: half 17; the gap is columns 19 to 21 (f + half - 1 .. f + half + 1).
        const QColor middle = shot.colorAtLogical(QPoint(20, 12));
        if (c.split) {
            EXPECT_TRUE(shot.isUniform(QRect(19, 3, 3, 18), middle)) << c.what;
            EXPECT_FALSE(UiGrab::near(middle, shot.colorAtLogical(QPoint(18, 12)), 0)) << c.what;
            EXPECT_FALSE(UiGrab::near(middle, shot.colorAtLogical(QPoint(22, 12)), 0)) << c.what;
            EXPECT_EQ(middle.red(), middle.green()) << c.what;  // a grey
        } else {
            // One gradient runs across the whole band.
            EXPECT_FALSE(shot.isUniform(QRect(19, 3, 3, 18), middle)) << c.what;
        }
    }
}
