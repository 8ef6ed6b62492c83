// The read-only text control and the random seed control.
#include "LvPushButton.h"
#include "RandomSeedControl.h"
#include "RecordingWindowServices.h"
#include "TextParameterControl.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

namespace {

using namespace TestParameters;

// The control is bound to the Note key, so only pushes carrying that key may change its text. The
// steps run in order on one control, and each expectation relies on the text left by the step
// before.
TEST(TextParameterControl, ShowsPushedValuesAsPlainReadOnlyText)
{
    registerAll();
    TextParameterControl control(Note);
    auto* edit = control.findChild<QTextEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    // The string must come back character for character; read as rich text, it would lose its tags
    // and show "bold" in bold type.
    control.SetValueWithKey(Note, QStringLiteral("<b>bold</b> <img src=\"x\">"));
    EXPECT_EQ(control.text(), QStringLiteral("<b>bold</b> <img src=\"x\">"));
    control.SetValueWithKey(Amount, QStringLiteral("other"));
    EXPECT_EQ(control.text(), QStringLiteral("<b>bold</b> <img src=\"x\">"));
    control.SetValueWithKey(Note, 42);
    EXPECT_EQ(control.text(), QStringLiteral("42"));
    // An invalid QVariant clears the field instead of leaving the earlier "42" there.
    control.SetValueWithKey(Note, QVariant());
    EXPECT_TRUE(control.text().isEmpty());
    // 5000 characters need far more room than the field may take, so the height read after show()
    // is its upper limit of 80.
    control.SetValueWithKey(Note, QString(5000, QLatin1Char('x')));
    control.show();
    EXPECT_EQ(edit->height(), 80);

    // A reset shows the registered default and reports it.
    QSignalSpy changed(&control, &ParameterControl::ValueChanged);
    // The spy was attached after the pushes, so the single signal counted below comes from the
    // reset alone.
    control.ResetToDefaults();
    EXPECT_EQ(control.text(), QStringLiteral("none"));
    EXPECT_EQ(changed.count(), 1);
}

class RandomSeedControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerAll();
        // The callback captures this fixture and hands out a pointer to its window member, so it
        // must be uninstalled before the fixture is destroyed.
        EditWindowServices::install([this] { return &window; });
    }
    void TearDown() override { EditWindowServices::install({}); }

    // Leaving the field with a text typed into it.
    static void leaveWith(RandomSeedControl& control, const QString& text)
    {
        control.seedField()->setText(text);
        // Sending the event directly runs the focus-out handling before sendEvent returns, without
        // depending on the window system to move the focus.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(control.seedField(), &out);
    }

    RecordingWindowServices window;
};

TEST_F(RandomSeedControlTest, TheButtonDrawsASeedFromOneTo9998EveryTime)
{
    RandomSeedControl control(Offset);
    QSignalSpy changed(&control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&control, &RandomSeedControl::AddUndoStep);
    // Every click must report, even if two draws in a row give the same seed, so 200 presses mean
    // exactly 200 signals and 200 undo steps.
    for (int press = 0; press < 200; ++press)
        control.button()->click();
    ASSERT_EQ(changed.count(), 200);
    EXPECT_EQ(undo.count(), 200);
    for (const QList<QVariant>& call : changed) {
        EXPECT_GE(call.at(1).toInt(), 1);
        EXPECT_LE(call.at(1).toInt(), 9998);
    }
    EXPECT_EQ(control.seedField()->text(), changed.last().at(1).toString());
    // The argument becomes the seed itself. 0 lies outside the drawn range of 1 to 9998, so this
    // result can't be mistaken for a draw.
    control.OnButtonPressed(0);
    EXPECT_EQ(control.seedField()->text(), QStringLiteral("0"));
    EXPECT_EQ(changed.last().at(1), QVariant(0));
}

TEST_F(RandomSeedControlTest, ATypedSeedIsReportedOnlyWhenItDiffersFromTheImages)
{
    RandomSeedControl control(Offset);
    QSignalSpy changed(&control, &ParameterControl::ValueChanged);
    // The typed seed is compared with this stored value, not with the field's previous text: 5
    // against 5 is silent, 77 against 5 is reported.
    window.parameters.setValue(Offset, 5);
    leaveWith(control, QStringLiteral("5"));
    EXPECT_EQ(changed.count(), 0);
    leaveWith(control, QStringLiteral("77"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1), QVariant(77));
    // Emptied: 0, unless the image's seed is 0.
    leaveWith(control, QString());
    EXPECT_EQ(changed.last().at(1), QVariant(0));
    window.parameters.setValue(Offset, 0);
    // The empty field counts as 0 and the image now holds 0, so the count stays at the two earlier
    // reports, 77 and 0.
    leaveWith(control, QString());
    EXPECT_EQ(changed.count(), 2);
    // Pushed values show without a word.
    control.SetValueWithKey(Offset, 1234);
    control.SetValueWithKey(Amount, 99);
    EXPECT_EQ(control.seedField()->text(), QStringLiteral("1234"));
    EXPECT_EQ(control.seed(), 1234);
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
