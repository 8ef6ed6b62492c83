// The boolean control in both forms, and the row of tool buttons.
#include "CheckboxControl.h"
#include "RecordingWindowServices.h"
#include "ToolButtonControl.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

using namespace TestParameters;

TEST(CheckboxControl, PushesAreShownSilentlyAndClicksReportTheStateThenTheUndoStep)
{
    CheckboxControl labelled(Basis, QStringLiteral("Preserve Brightness"), QStringLiteral("tip"));
    CheckboxControl icon(Basis, QIcon(), QSize(18, 18), QStringLiteral("tip"));
    EXPECT_EQ(icon.toolButton()->objectName(), QStringLiteral("ToolButtonCheckbox"));
    EXPECT_EQ(labelled.GetParameterKeys(), QVector<int>{ Basis });
    for (CheckboxControl* control : { &labelled, &icon }) {
        QSignalSpy changed(control, &ParameterControl::ValueChanged);
        QSignalSpy undo(control, &CheckboxControl::AddUndoStep);
        // A push under a key that is not the control's own must leave it unchecked.
        control->SetValueWithKey(Amount, true);
        EXPECT_FALSE(control->IsChecked());
        control->SetValueWithKey(Basis, true);
        EXPECT_TRUE(control->IsChecked());
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(undo.count(), 0);

        // The form with an icon has no check box and returns null for it, so its tool button is
        // clicked instead. The cast gives both branches of the conditional the same type.
        QWidget* button = control->checkBox() ? static_cast<QWidget*>(control->checkBox()) : control->toolButton();
        control->show();
        // The click goes near the left edge at half height, where the check box has its indicator.
        // A check box stretched beyond its label does not react in the empty space to the right,
        // so its centre could miss.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, button->height() / 2));
        // The push above left the control checked, so one click turns it off and the report
        // carries false.
        EXPECT_FALSE(control->IsChecked());
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(1), QVariant(false));
        ASSERT_EQ(undo.count(), 1);
    }
}

TEST(CheckboxControl, TheTipReadsDisableWhileOnInSwitchingMode)
{
    CheckboxControl toggle(Basis, QIcon(), QSize(18, 18), QStringLiteral("Enable Basic processing"));
    toggle.SetEnableDisableToolTip(true);
    EXPECT_EQ(toggle.toolTip(), QStringLiteral("Enable Basic processing"));
    toggle.SetValueWithKey(Basis, true);
    EXPECT_EQ(toggle.toolTip(), QStringLiteral("Disable Basic processing"));
    toggle.SetEnableDisableToolTip(false);
    // The control is still checked here, so it is the mode that brings the given tip back, not the
    // state.
    EXPECT_EQ(toggle.toolTip(), QStringLiteral("Enable Basic processing"));
}

TEST(ToolButtonControl, SelectingAnUncheckedValueClicksItAndAPushIsSilent)
{
    constexpr int colour = fourCharCode("e4cf");
    constexpr int mono = fourCharCode("e4bw");
    ToolButtonControl control(Amount);
    control.addButton(colour, QStringLiteral("Color"), QString(), QStringLiteral("colorButton"));
    // The doubled ampersand is Qt's way to show one in a button text; a single one would mark a
    // shortcut key.
    control.addButton(mono, QStringLiteral("Black && White"), QString(), QStringLiteral("bwButton"));
    QSignalSpy changed(&control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&control, &ToolButtonControl::AddUndoStep);
    // 0 stands for no button checked, so it cannot serve as the value of a button.
    EXPECT_EQ(control.currentValue(), 0);
    control.SetValueWithKey(Amount, colour);
    EXPECT_EQ(control.currentValue(), colour);
    EXPECT_EQ(changed.count(), 0);
    control.selectValue(colour);
    // The value is already checked, so selecting it clicks nothing. Only the selection of the
    // other value below reports and adds an undo step.
    EXPECT_EQ(changed.count(), 0);
    control.selectValue(mono);
    EXPECT_EQ(control.currentValue(), mono);
    // The buttons exclude each other: checking one releases the other.
    EXPECT_FALSE(control.button(colour)->isChecked());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toInt(), mono);
    EXPECT_EQ(undo.count(), 1);
}

} // namespace
