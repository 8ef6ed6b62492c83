// The sequence editor: which sequences it offers, the values it shows for
// each and Reset All, which alone changes the generator.
#include "SequenceEditor.h"

#include "PicklistWidget.h"
#include "SequenceGenerator.h"

#include <gtest/gtest.h>

#include "UiGrab.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Its own generator per test, with no numbers left from another.
struct Generator
{
    // The name selects the stored numbers, so each test uses a different one and reverts it before
    // use.
    explicit Generator(const char* name) : generator(QString::fromLatin1(name)) { generator.revert(); }
    SequenceGenerator generator;
};

// Separators have an empty text and are written as "--", so a test can compare the order and the
// grouping in one list.
QStringList entries(const SequenceEditor& editor)
{
    auto* list = editor.findChild<PicklistWidget*>("sequenceIdPicklist");
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << (list->itemText(i).isEmpty() ? QStringLiteral("--") : list->itemText(i));
    return texts;
}

QString number(const SequenceEditor& editor)
{
    return editor.findChild<QLineEdit*>("startingNumberLineEdit")->text();
}

bool resets(const SequenceEditor& editor)
{
    return editor.findChild<QCheckBox*>("autoResetCheckBox")->isChecked();
}

// Looks the entry up by its shown text, so it works whatever position the known sequences give it.
void pick(SequenceEditor& editor, const QString& text)
{
    auto* list = editor.findChild<PicklistWidget*>("sequenceIdPicklist");
    list->editCurrentIndex(list->findText(text));
}

TEST(SequenceEditor, OffersTheDefaultTheKnownSequencesAndANewOne)
{
    Generator none("editor-none");
    // The temporary editor lives until the end of the full expression, long enough for entries()
    // to read it.
    EXPECT_EQ(entries(SequenceEditor(&none.generator, QString())),
              QStringList({"Default", "--", "New Sequence..."}));

    Generator onlyDefault("editor-default");
    // Once the default sequence has a stored number, a second separator appears. No named sequence
    // stands between the two, so they are adjacent.
    onlyDefault.generator.setStartingNumber(QString(), 5);
    EXPECT_EQ(entries(SequenceEditor(&onlyDefault.generator, QString())),
              QStringList({"Default", "--", "--", "New Sequence..."}));

    Generator named("editor-named");
    named.generator.setStartingNumber("trip", 40);
    SequenceEditor editor(&named.generator, "trip");
    // The named sequence sits between the separators that were adjacent above.
    EXPECT_EQ(entries(editor), QStringList({"Default", "--", "trip", "--", "New Sequence..."}));
    EXPECT_EQ(editor.findChild<PicklistWidget*>("sequenceIdPicklist")->currentText(), "trip");
    EXPECT_EQ(number(editor), "40");
    // The id can be typed only for a new sequence, so the field is hidden for a known one.
    EXPECT_TRUE(editor.findChild<QLineEdit*>("sequenceIdLineEdit")->isHidden());
    EXPECT_EQ(editor.sequenceId(), "trip");
    editor.show();
    UiGrab::of(editor);
}

TEST(SequenceEditor, ANewSequenceStartsAtOneAndKeepsItsTypedId)
{
    Generator g("editor-new");
    g.generator.setStartingNumber("trip", 40);
    g.generator.setAutoReset("trip", true);
    // The generator does not know this id, so the editor falls back to a new sequence. The id is
    // not carried over: the field starts out empty.
    SequenceEditor editor(&g.generator, "unknown");
    auto* id = editor.findChild<QLineEdit*>("sequenceIdLineEdit");
    EXPECT_EQ(editor.findChild<PicklistWidget*>("sequenceIdPicklist")->currentText(), "New Sequence...");
    EXPECT_FALSE(id->isHidden());
    EXPECT_EQ(id->text(), "");
    EXPECT_EQ(number(editor), "1");
    EXPECT_FALSE(resets(editor));

    id->setText("wedding");
    // Going to "trip" and back checks two things. The typed "wedding" must survive, and the 40 and
    // the ticked box of "trip" must not stay behind in the new sequence.
    pick(editor, "trip");
    EXPECT_TRUE(id->isHidden());
    EXPECT_EQ(number(editor), "40");
    EXPECT_TRUE(resets(editor));
    pick(editor, "New Sequence...");
    EXPECT_EQ(id->text(), "wedding");
    EXPECT_EQ(number(editor), "1");
    EXPECT_FALSE(resets(editor));
    EXPECT_EQ(editor.sequenceId(), "wedding");

    // The number takes digits only; an empty one reads as 0.
    auto* start = editor.findChild<QLineEdit*>("startingNumberLineEdit");
    start->clear();
    // The minus sign and the letter are dropped key by key, which leaves 7.
    QTest::keyClicks(start, "-7x");
    EXPECT_EQ(start->text(), "7");
    start->clear();
    EXPECT_EQ(editor.startingNumber(), 0);
}

TEST(SequenceEditor, ResetAllSetsEverySequenceThatDoesNotResetEachRunToOne)
{
    Generator g("editor-reset");
    g.generator.setStartingNumber(QString(), 30);
    g.generator.setStartingNumber("trip", 40);
    g.generator.setStartingNumber("kept", 50);
    // This is the one sequence that Reset All has to pass over.
    g.generator.setAutoReset("kept", true);
    {
        SequenceEditor editor(&g.generator, QString());
        EXPECT_EQ(number(editor), "30");
        editor.findChild<QPushButton*>("resetAllButton")->click();
        // The shown number is refreshed at once, from 30 to 1, without choosing the sequence
        // again.
        EXPECT_EQ(number(editor), "1");
        EXPECT_FALSE(resets(editor));
        // Reset All has already changed the generator by now. Cancelling does not undo it, as the
        // numbers read after this block show.
        editor.findChild<QPushButton*>("cancelButton")->click();
        EXPECT_EQ(editor.result(), QDialog::Rejected);
    }
    EXPECT_EQ(g.generator.startingNumber(QString()), 1);
    EXPECT_EQ(g.generator.startingNumber("trip"), 1);
    // Still 50, because this sequence resets itself on each run.
    EXPECT_EQ(g.generator.startingNumber("kept"), 50);

    // A default sequence that resets keeps its number and shows its box.
    g.generator.setStartingNumber(QString(), 9);
    g.generator.setAutoReset(QString(), true);
    SequenceEditor editor(&g.generator, QString());
    // The shown sequence is itself exempt this time, so the click must leave both the 9 and the
    // tick alone.
    editor.findChild<QPushButton*>("resetAllButton")->click();
    EXPECT_EQ(number(editor), "9");
    EXPECT_TRUE(resets(editor));
    EXPECT_EQ(editor.sequenceId(), "");
    EXPECT_TRUE(editor.autoReset());
}

} // namespace
