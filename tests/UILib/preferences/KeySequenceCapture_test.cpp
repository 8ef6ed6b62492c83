// The shortcut editor: keys pressed become one key chord, the working list
// changes by Add, Reset, moves and removals, and the popover reports whether
// the user accepted.
#include "KeySequenceCapture.h"
#include "KeySequencePopover.h"
#include "LvPushButton.h"
#include "ShortcutEntry.h"
#include "ShortcutManager.h"
#include "SameLook.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The editor works on a list of its own, set through setAction(). The tests read that list from
// the editor and compare it with the action where it matters that nothing got through.
class KeyCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = ShortcutManager::instance();
        // The manager is a shared instance, so whatever an earlier test left in it goes first.
        manager->clear();
        edited = manager->addAction("edited", "Edited Action", QKeySequence(Qt::Key_F5));
        // This action and the next share Ctrl+E on purpose, so that a chord in use by more than
        // one action can be tested.
        other = manager->addAction("other", "Other Action", QKeySequence(Qt::CTRL | Qt::Key_E));
        third = manager->addAction("third", "Third Action", QKeySequence(Qt::CTRL | Qt::Key_E));
        capture = std::make_unique<KeySequenceCapture>(manager);
        // The third argument is the list to start from, the fourth the defaults that Reset goes
        // back to. Here both are F5.
        capture->setAction("edited", "Edited Action", edited->shortcuts(), {QKeySequence(Qt::Key_F5)});
        capture->show();
    }
    void TearDown() override
    {
        // The editor is destroyed first, while the manager still has the actions it was set up
        // with.
        capture.reset();
        manager->clear();
    }

    // The rows in list order, skipping layout items that are no ShortcutEntry, as a spacer has no
    // widget and the cast of null gives null. After a change of the list, callers first send the
    // pending DeferredDelete events, so that replaced rows are gone.
    QList<ShortcutEntry*> entries() const
    {
        QList<ShortcutEntry*> rows;
        QLayout* layout = capture->entryLayout();
        for (int i = 0; i < layout->count(); ++i)
            if (auto* entry = qobject_cast<ShortcutEntry*>(layout->itemAt(i)->widget()))
                rows << entry;
        return rows;
    }

    ShortcutManager* manager = nullptr;
    QAction* edited = nullptr;
    QAction* other = nullptr;
    QAction* third = nullptr;
    std::unique_ptr<KeySequenceCapture> capture;
};

struct KeyCase
{
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;          // the event's text
    QKeySequence expected; // pending; empty when nothing is pending
    bool addEnabled;
};

TEST_F(KeyCapture, KeysPressedBecomeOneChord)
{
    // Shift is dropped when it went into the character: Shift+1 arrives as "!" and is the key "!"
    // alone. It stays with a letter and with a key that has no text, such as F1. The AltGr
    // modifier is never part of the result. A modifier alone and an unknown key leave nothing
    // pending, so Add stays disabled.
    const KeyCase cases[] = {
        {"Shift+1 is the exclamation mark", Qt::Key_Exclam, Qt::ShiftModifier, "!", QKeySequence(Qt::Key_Exclam), true},
        {"Shift+A keeps Shift", Qt::Key_A, Qt::ShiftModifier, "A", QKeySequence(Qt::SHIFT | Qt::Key_A), true},
        {"Shift+F1 has no text and keeps Shift", Qt::Key_F1, Qt::ShiftModifier, "", QKeySequence(Qt::SHIFT | Qt::Key_F1),
         true},
        {"Ctrl+Return is captured", Qt::Key_Return, Qt::ControlModifier, "", QKeySequence(Qt::CTRL | Qt::Key_Return),
         true},
        {"Ctrl+Escape is captured", Qt::Key_Escape, Qt::ControlModifier, "", QKeySequence(Qt::CTRL | Qt::Key_Escape),
         true},
        {"Ctrl+Shift alone: nothing pending", Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier, "",
         QKeySequence(), false},
        {"AltGr alone: a modifier press", Qt::Key_AltGr, Qt::GroupSwitchModifier, "", QKeySequence(), false},
        {"AltGr+Q giving @ is the @ key", Qt::Key_At, Qt::GroupSwitchModifier, "@", QKeySequence(Qt::Key_At), true},
        {"a dead key is a plain key", Qt::Key_Dead_Acute, Qt::NoModifier, "", QKeySequence(Qt::Key_Dead_Acute), true},
        {"a dead key with Alt", Qt::Key_Dead_Grave, Qt::AltModifier, "", QKeySequence(Qt::ALT | Qt::Key_Dead_Grave),
         true},
        {"keypad keys keep the keypad", Qt::Key_5, Qt::KeypadModifier, "5", QKeySequence(Qt::KeypadModifier | Qt::Key_5),
         true},
        {"an unknown key with Alt is ignored", Qt::Key_unknown, Qt::AltModifier, "", QKeySequence(), false},
    };
    for (const KeyCase& c : cases) {
        // Each row starts from the default list again, independent of the rows before it.
        capture->onResetClicked();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
        // Sent directly to the editor, so that key, modifiers and text are exactly those of the
        // table and no keyboard layout has a say.
        QApplication::sendEvent(capture.get(), &press);
        EXPECT_EQ(capture->pendingSequence(), c.expected) << c.name;
        EXPECT_EQ(capture->addButton()->isEnabled(), c.addEnabled) << c.name;
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(capture->shortcutLabel()->text(), c.expected.toString(QKeySequence::NativeText)) << c.name;
        }
    }
    // The label shows the modifiers held while nothing else is. (A press of
    // Shift carries the state before it, as X11 delivers it.)
    QKeyEvent modifiers(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier);
    QApplication::sendEvent(capture.get(), &modifiers);
    EXPECT_EQ(capture->shortcutLabel()->text(),
              QKeySequence(Qt::CTRL | Qt::SHIFT).toString(QKeySequence::NativeText));
}

TEST_F(KeyCapture, RealKeyClicksAndAutoRepeat)
{
    capture->setFocus();
    QTest::keyClick(capture.get(), Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(capture->pendingSequence(), QKeySequence(Qt::SHIFT | Qt::Key_A));
    // This overload takes a character and turns it into the key, so it stands for the Shift+1 row
    // of the table, this time through QTest.
    QTest::keyClick(capture.get(), '!', Qt::ShiftModifier);
    EXPECT_EQ(capture->pendingSequence(), QKeySequence(Qt::Key_Exclam));
    // A held key repeats: the pending chord stays.
    QTest::keyPress(capture.get(), Qt::Key_B, Qt::NoModifier, -1);
    // The last argument marks the event as an auto-repeat. It uses C instead of the held B, so a
    // repeat taken by mistake would change the pending chord and be seen.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c", true);
    QApplication::sendEvent(capture.get(), &repeat);
    EXPECT_EQ(capture->pendingSequence(), QKeySequence(Qt::Key_B));
    // An application shortcut's key comes to the editor instead.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_E, Qt::ControlModifier);
    // Ignored first, so that only the editor can have accepted it. An accepted ShortcutOverride
    // makes Qt deliver the key as a normal press instead of triggering the shortcut.
    override.ignore();
    QApplication::sendEvent(capture.get(), &override);
    EXPECT_TRUE(override.isAccepted());
}

TEST_F(KeyCapture, ReturnAcceptsWithThePendingChordAndEscapeRejects)
{
    QSignalSpy accepted(capture.get(), &KeySequenceCapture::accepted);
    QSignalSpy rejected(capture.get(), &KeySequenceCapture::rejected);
    QTest::keyClick(capture.get(), Qt::Key_G, Qt::ControlModifier);
    // Plain Return accepts, whereas Return with Ctrl is captured as a chord. The pending Ctrl+G is
    // added first and goes to the front of the list, before F5.
    QTest::keyClick(capture.get(), Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(capture->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_G), QKeySequence(Qt::Key_F5)}));
    // The Enter of the keypad carries the keypad modifier and must accept all the same.
    QTest::keyClick(capture.get(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(accepted.count(), 2);
    QTest::keyClick(capture.get(), Qt::Key_Escape);
    // The editor only reports and does not close itself, which is why one instance can be accepted
    // and rejected several times here.
    EXPECT_EQ(rejected.count(), 1);
    QTest::mouseClick(capture->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(rejected.count(), 2);
    // OK adds what is pending first.
    QTest::keyClick(capture.get(), Qt::Key_F9);
    QTest::mouseClick(capture->okButton(), Qt::LeftButton);
    EXPECT_EQ(accepted.count(), 3);
    EXPECT_EQ(capture->shortcuts().first(), QKeySequence(Qt::Key_F9));
}

TEST_F(KeyCapture, TheListChangesByAddResetMovesAndRemovals)
{
    QTest::keyClick(capture.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_FALSE(capture->warningHolder()->isHidden());
    // While a chord is pending the warning names just the first action using it. The row added
    // from it lists both in its tool tip.
    EXPECT_EQ(capture->warningLabel()->text(), "Already in use by Other Action");
    QTest::mouseClick(capture->addButton(), Qt::LeftButton);
    EXPECT_FALSE(capture->addButton()->isEnabled());
    EXPECT_TRUE(capture->warningHolder()->isHidden());
    ASSERT_EQ(capture->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_E), QKeySequence(Qt::Key_F5)}));
    // Rows that were replaced are deleted later, through the event loop, which does not run here.
    // Sending these events by hand leaves only the current rows for entries().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<ShortcutEntry*> rows = entries();
    ASSERT_EQ(rows.size(), 2);
    // The first row cannot go up and the last cannot go down. With two rows each has exactly one
    // of the two buttons enabled.
    EXPECT_FALSE(rows[0]->moveUpButton()->isEnabled());
    EXPECT_TRUE(rows[0]->moveDownButton()->isEnabled());
    EXPECT_TRUE(rows[1]->moveUpButton()->isEnabled());
    EXPECT_FALSE(rows[1]->moveDownButton()->isEnabled());
    EXPECT_EQ(rows[0]->warningLabel()->toolTip(), "In use by Other Action, Third Action");
    // F5 belongs to the action being edited, so it is not a conflict.
    EXPECT_TRUE(rows[1]->warningLabel()->isHidden());
    UiGrab::of(*capture, "two rows, one in use");

    // Adding a listed chord moves it to the front instead of doubling it.
    QTest::keyClick(capture.get(), Qt::Key_F5);
    EXPECT_TRUE(capture->warningHolder()->isHidden());
    QTest::mouseClick(capture->addButton(), Qt::LeftButton);
    EXPECT_EQ(capture->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_E)}));

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseClick(entries()[1]->moveUpButton(), Qt::LeftButton);
    EXPECT_EQ(capture->shortcuts().first(), QKeySequence(Qt::CTRL | Qt::Key_E));
    // Requests outside the list change nothing (the buttons are disabled).
    const QList<QKeySequence> before = capture->shortcuts();
    // With two rows these are the first row up, the last row down, and a removal just past either
    // end. The slots have to check the range themselves and not rely on the disabled buttons.
    capture->onUpClicked(0);
    capture->onDownClicked(1);
    capture->onRemoveClicked(2);
    capture->onRemoveClicked(-1);
    EXPECT_EQ(capture->shortcuts(), before);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Ctrl+E was moved to the front above, so removing row 0 leaves F5.
    QTest::mouseClick(entries()[0]->removeButton(), Qt::LeftButton);
    EXPECT_EQ(capture->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_F5)});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(entries().size(), 1);
    // A single row is first and last at once, so both moves are disabled.
    EXPECT_FALSE(entries()[0]->moveUpButton()->isEnabled());
    EXPECT_FALSE(entries()[0]->moveDownButton()->isEnabled());

    // The last row may be removed as well: an empty list is a valid result, and Reset then brings
    // back the defaults.
    QTest::mouseClick(entries()[0]->removeButton(), Qt::LeftButton);
    EXPECT_TRUE(capture->shortcuts().isEmpty());
    QTest::mouseClick(capture->resetButton(), Qt::LeftButton);
    EXPECT_EQ(capture->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_F5)});
    // Nothing reached the action.
    EXPECT_EQ(edited->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_F5)});
}

TEST_F(KeyCapture, RowButtonsShowTheProgramsImagesInEachMode)
{
    ShortcutEntry row;
    struct
    {
        QToolButton* button;
        const char* image;
    } cases[] = {{row.moveUpButton(), "move-up"}, {row.moveDownButton(), "move-down"}, {row.removeButton(), "trash-icon"}};
    const std::pair<QIcon::Mode, const char*> modes[] = {
        {QIcon::Normal, "normal"}, {QIcon::Disabled, "disabled"}, {QIcon::Active, "active"}};
    // Three buttons in three modes give nine images to compare.
    for (const auto& c : cases) {
        for (const auto& [mode, suffix] : modes) {
            const QImage expected = QImage(QString(":/res/%1-%2.png").arg(c.image, suffix));
            // A missing image would give an empty size for the pixmap below, so the comparison
            // would say nothing about the button.
            ASSERT_FALSE(expected.isNull()) << c.image << suffix;
            // For a mode without an image of its own QIcon derives one from another mode, so only
            // the comparison with the file shows that the program's image is used.
            EXPECT_TRUE(sameLook(c.button->icon().pixmap(expected.size(), mode).toImage(), expected))
                << c.image << "-" << suffix;
        }
    }
}

TEST_F(KeyCapture, ThePopoverReportsAcceptanceAndTheCaptureFlag)
{
    struct Case
    {
        const char* name;
        std::function<void(KeySequencePopover*)> finish;
        bool accepted;
    };
    // Every way of closing the popover with the outcome it must report. Hiding it from outside
    // counts as a rejection.
    const Case cases[] = {
        {"OK", [](KeySequencePopover* p) { QTest::mouseClick(p->capture()->okButton(), Qt::LeftButton); }, true},
        {"Return", [](KeySequencePopover* p) { QTest::keyClick(p->capture(), Qt::Key_Return); }, true},
        {"Cancel", [](KeySequencePopover* p) { QTest::mouseClick(p->capture()->cancelButton(), Qt::LeftButton); },
         false},
        {"Escape", [](KeySequencePopover* p) { QTest::keyClick(p->capture(), Qt::Key_Escape); }, false},
        {"a click outside", [](KeySequencePopover* p) { p->hide(); }, false},
    };
    for (const Case& c : cases) {
        KeySequencePopover popover(manager, "edited");
        bool flagWhileShown = false;
        // Set up before exec(), which does not return until the popover is closed. All that
        // happens while it is open therefore runs in this function.
        UiTestApplication::answerNextPopup<KeySequencePopover>([&](KeySequencePopover* open) {
            flagWhileShown = manager->isKeyCaptureActive();
            // Each case has a chord pending when it ends. For the accepted ones it must arrive at
            // the front of the list, giving Ctrl+K before F5.
            QTest::keyClick(open->capture(), Qt::Key_K, Qt::ControlModifier);
            if (QByteArray(c.name) == "OK")
                UiGrab::of(*open, "popover with a pending chord");
            c.finish(open);
        });
        popover.exec(QRect(100, 100, 200, 20));
        EXPECT_TRUE(flagWhileShown) << c.name;
        // The flag must be down again after every way out, including the click outside, which goes
        // through neither OK nor Cancel.
        EXPECT_FALSE(manager->isKeyCaptureActive()) << c.name;
        EXPECT_EQ(popover.isAccepted(), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(popover.shortcuts().first(), QKeySequence(Qt::CTRL | Qt::Key_K)) << c.name;
        }
    }
    // An identifier without an action: an empty editor.
    KeySequencePopover nothing(manager, "noSuchAction");
    EXPECT_TRUE(nothing.shortcuts().isEmpty());
    EXPECT_TRUE(nothing.capture()->descriptionLabel()->text().isEmpty());
}

} // namespace
