// The program's message boxes, input dialog and flat push button, offscreen:
// the default-button rules of the static boxes, flat buttons, boxes whose
// parent goes away while they are open, and the warning with a detail list.
#include "ExtendedMessageBox.h"
#include "LvInputDialog.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the message boxes and the input dialog in two ways: with an answerer, a callback that acts
// in place of the user, or as real modal dialogs driven through answerNextModal. A static box call
// returns only a button, so answerWith first records the icon, texts, buttons and default in a
// SeenBox for the test to check afterwards. Answerers are static and outlast the call they were
// set for, so the fixture clears them after a test, and the tests of the real modal run set none
// beforehand.
struct SeenBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool allFlat = true;
};

class LvMessageBoxTest : public ::testing::Test
{
protected:
    // The answerer set by answerWith holds a pointer to this fixture. Left in place, it would
    // write to a destroyed object when a later test opened a box.
    ~LvMessageBoxTest() override
    {
        LvMessageBox::setAnswerer({});
        LvInputDialog::setAnswerer({});
        ExtendedMessageBox::setAnswerer({});
    }

    // The next boxes are answered with the button (or done(-1) for NoButton).
    void answerWith(QMessageBox::StandardButton answer)
    {
        // The answer is captured by value because the callback runs after answerWith has returned.
        // It stays installed, so one call can serve several boxes in a row.
        LvMessageBox::setAnswerer([this, answer](LvMessageBox& box) {
            // Starts from a fresh record. Otherwise the buttons of successive boxes would pile up,
            // and one button that is not flat would keep allFlat false for good.
            seen = SeenBox();
            seen.icon = box.icon();
            seen.title = box.windowTitle();
            seen.text = box.text();
            for (QAbstractButton* b : box.buttons()) {
                seen.buttons << box.standardButton(b);
                seen.allFlat = seen.allFlat && static_cast<QPushButton*>(b)->isFlat();
            }
            // A box without a default button gives null here, recorded as NoButton.
            seen.defaultButton = box.defaultButton() ? box.standardButton(box.defaultButton()) : QMessageBox::NoButton;
            // NoButton ends the run with -1, which is no button's value. Any other answer must be
            // among the box's buttons, since button() gives null for one that is not.
            if (answer == QMessageBox::NoButton)
                box.done(-1);
            else
                box.button(answer)->click();
        });
    }

    SeenBox seen;
};

using ShowFunction = QMessageBox::StandardButton (*)(QWidget*, const QString&, const QString&,
                                                     QMessageBox::StandardButtons, QMessageBox::StandardButton);

TEST_F(LvMessageBoxTest, TheStaticBoxesChooseTheirDefaultButtonAndReturnTheClickedOne)
{
    using B = QMessageBox;
    // defaultButton is what the caller asks for, expectedDefault what the box must end up with.
    // Several rows click a button other than the default, so a call that returned its default
    // instead of the click would fail.
    const struct {
        ShowFunction show;
        B::Icon icon;
        B::StandardButtons buttons;
        B::StandardButton defaultButton;
        B::StandardButton expectedDefault;
        B::StandardButton click;
    } cases[] = {
        {&LvMessageBox::information, B::Information, B::Ok, B::NoButton, B::Ok, B::Ok},
        {&LvMessageBox::question, B::Question, B::Yes | B::No, B::Yes, B::Yes, B::No},
        {&LvMessageBox::question, B::Question, B::Yes | B::No, B::Yes, B::Yes, B::Yes},
        // With no default named, the first button of the accept role.
        {&LvMessageBox::warning, B::Warning, B::Ok | B::Cancel, B::NoButton, B::Ok, B::Cancel},
        {&LvMessageBox::critical, B::Critical, B::Cancel | B::Ok, B::NoButton, B::Ok, B::Ok},
        // A default that is not among the buttons chooses none.
        {&LvMessageBox::critical, B::Critical, B::Ok | B::Cancel, B::Save, B::NoButton, B::Cancel},
        // The last flag of the walk is still added.
        {&LvMessageBox::question, B::Question, B::Yes | B::RestoreDefaults, B::RestoreDefaults, B::RestoreDefaults,
         B::RestoreDefaults},
    };
    for (const auto& c : cases) {
        answerWith(c.click);
        EXPECT_EQ(c.show(nullptr, "Title", "Some text", c.buttons, c.defaultButton), c.click);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.title, QStringLiteral("Title"));
        EXPECT_EQ(seen.text, QStringLiteral("Some text"));
        EXPECT_EQ(seen.defaultButton, c.expectedDefault) << int(c.buttons);
        EXPECT_TRUE(seen.allFlat);
        // The order of buttons() depends on the layout, so the buttons are joined into flags and
        // compared as a set. Cancel and Ok give the same value whichever comes first.
        B::StandardButtons shown;
        for (B::StandardButton b : seen.buttons)
            shown |= b;
        EXPECT_EQ(shown, c.buttons);
        // The joined flags would hide a button added twice; the count shows it. Only the first row
        // has a single button.
        EXPECT_EQ(seen.buttons.size(), c.buttons == B::Ok ? 1 : 2);
    }
}

TEST_F(LvMessageBoxTest, ABoxThatEndsWithoutAnAnswerOrLosesItsParentReturnsCancel)
{
    answerWith(QMessageBox::NoButton); // the dialog's run returns -1
    // Cancel comes back although the box offers only Ok, so a caller can get a value that it did
    // not list among the buttons.
    for (ShowFunction show : {&LvMessageBox::information, &LvMessageBox::warning, &LvMessageBox::critical})
        EXPECT_EQ(show(nullptr, "T", "x", QMessageBox::Ok, QMessageBox::NoButton), QMessageBox::Cancel);
    EXPECT_EQ(LvMessageBox::question(nullptr, "T", "x"), QMessageBox::Cancel);

    // The window behind the box is closed and destroyed while the box is open.
    QPointer<QWidget> window = new QWidget;
    // Replaces the answerer set above. The box is a child of the window, so deleting the window
    // destroys the box too, and the callback must not touch it afterwards. The call that opened it
    // has to notice this and return Cancel instead of reading a result from the box.
    LvMessageBox::setAnswerer([&window](LvMessageBox& box) {
        EXPECT_EQ(box.parentWidget(), window.data());
        delete window;
    });
    EXPECT_EQ(LvMessageBox::question(window, "T", "x"), QMessageBox::Cancel);
    EXPECT_TRUE(window.isNull());
}

TEST_F(LvMessageBoxTest, TheRealBoxIsModalWithFlatButtonsAndAnswersTheClick)
{
    QWidget window;
    window.show();
    bool seenModal = false;
    // No answerer is set in this test, so the box runs its real modal loop. The callback must be
    // in place before question() is called, which returns only once the box has been answered.
    UiTestApplication::answerNextModal<LvMessageBox>([&seenModal](LvMessageBox* box) {
        seenModal = box->isVisible() && box->isModal();
        for (QAbstractButton* b : box->buttons())
            EXPECT_TRUE(static_cast<QPushButton*>(b)->isFlat());
        // The style sheet draws the default button in the action colour and
        // the other one in the plain button colour, without a bevel.
        const UiGrab grab = UiGrab::of(*box, QStringLiteral("question"));
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        QAbstractButton* no = box->button(QMessageBox::No);
        // Four pixels in from the left edge at half height, clear of the centred caption: for a
        // height of 20 that is (4, 10) in the button. mapTo turns it into a point of the box,
        // which is what the grab shows.
        const QPoint yesAt = yes->mapTo(box, QPoint(4, yes->height() / 2));
        const QPoint noAt = no->mapTo(box, QPoint(4, no->height() / 2));
        EXPECT_TRUE(UiGrab::near(grab.colorAt(yesAt), QColor(0x01, 0x73, 0xa7), 2)) << grab.path().toStdString();
        EXPECT_TRUE(UiGrab::near(grab.colorAt(noAt), QColor(0x46, 0x46, 0x46), 2)) << grab.path().toStdString();
        EXPECT_EQ(yes->height(), 20);
        EXPECT_GE(no->width(), 65);
        // Comes last, since the click ends the box that the checks above still need.
        no->click();
    });
    EXPECT_EQ(LvMessageBox::question(&window, "Confirm Deletion", "Delete 'Soft': are you sure?"), QMessageBox::No);
    // Also proves that the callback ran; without it the checks inside would be skipped unnoticed.
    EXPECT_TRUE(seenModal);
}

TEST_F(LvMessageBoxTest, ButtonsAddedBeforeTheRunAreFlatAndLaterOnesAreLeftAlone)
{
    LvMessageBox box(QMessageBox::Information, "Restart", "Restart to use the new language?");
    QPushButton* now = box.addButton("Restart Now", QMessageBox::AcceptRole);
    QPushButton* later = box.addButton("Restart Later", QMessageBox::RejectRole);
    box.setDefaultButton(now);
    // Adding a button does not flatten it. This fixes the starting state, so that the flat buttons
    // seen during the run must be the work of exec().
    ASSERT_FALSE(now->isFlat());
    QPushButton* added = nullptr;
    // Called from within exec(), when the buttons present have already been flattened. The one
    // added here comes too late for that and keeps its bevel.
    LvMessageBox::setAnswerer([&](LvMessageBox& b) {
        EXPECT_TRUE(now->isFlat());
        EXPECT_TRUE(later->isFlat());
        added = b.addButton("Ask Again", QMessageBox::ActionRole);
        later->click();
    });
    box.exec();
    EXPECT_EQ(box.clickedButton(), later);
    // Null here would mean that the answerer did not run, and the next line would read through it.
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(added->isFlat());
}

TEST_F(LvMessageBoxTest, APushButtonIsFlatAndPressedAnywhereInItsRectangle)
{
    QWidget window;
    LvPushButton plain(&window);
    LvPushButton text("OK", &window);
    LvPushButton icon(QIcon(), "Apply", &window);
    for (LvPushButton* b : {&plain, &text, &icon})
        EXPECT_TRUE(b->isFlat());
    EXPECT_EQ(icon.text(), QStringLiteral("Apply"));

    text.setGeometry(10, 10, 80, 20);
    window.show();
    QSignalSpy clicked(&text, &QPushButton::clicked);
    // Positions are in the button's own coordinates. It is 80 by 20, so 79 and 19 are the last
    // ones inside, and the five clicks must give five signals.
    for (const QPoint& p : {QPoint(0, 0), QPoint(79, 0), QPoint(0, 19), QPoint(79, 19), QPoint(40, 10)})
        QTest::mouseClick(&text, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(clicked.count(), 5);
}

TEST_F(LvMessageBoxTest, TheInputDialogFlattensItsButtonsAndGivesTheTypedValue)
{
    QWidget parent;
    parent.setGeometry(100, 100, 600, 400);
    parent.show();
    LvInputDialog dialog(&parent, Qt::Window | Qt::FramelessWindowHint);
    // Qt::Window is 0x1 and the frameless hint 0x800, together 0x801. The mask leaves out other
    // flags that the dialog may carry.
    EXPECT_EQ(int(dialog.windowFlags() & (Qt::Window | Qt::FramelessWindowHint)), 0x801);
    dialog.setLabelText("Collection name:");
    dialog.setTextValue("Untitled");
    // Runs while exec() below is waiting. A distance of 2 allows one pixel in each direction, as
    // centres are rounded to whole pixels.
    UiTestApplication::answerNextModal<LvInputDialog>([&parent](LvInputDialog* shown) {
        // Frameless, so placed by itself: over the middle of its parent.
        EXPECT_LE((shown->frameGeometry().center() - parent.frameGeometry().center()).manhattanLength(), 2);
        const auto buttons = shown->findChildren<QPushButton*>();
        EXPECT_EQ(buttons.size(), 2);
        for (QPushButton* b : buttons)
            EXPECT_TRUE(b->isFlat());
        EXPECT_EQ(shown->textValue(), QStringLiteral("Untitled"));
        UiGrab::of(*shown, QStringLiteral("input-dialog"));
        // Differs from the starting "Untitled", so the value read after exec() must come from this
        // edit.
        shown->setTextValue("Holidays");
        shown->accept();
    });
    EXPECT_EQ(dialog.exec(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.textValue(), QStringLiteral("Holidays"));

    // Answered in place of the user; a dialog destroyed meanwhile gives -1.
    LvInputDialog::setAnswerer([](LvInputDialog& d) { d.reject(); });
    EXPECT_EQ(dialog.exec(), int(QDialog::Rejected));
    // On the heap because the answerer deletes it in the middle of its own exec(), which may then
    // use nothing of the dialog. The result -1 differs from both Rejected, 0, and Accepted, 1.
    auto* doomed = new LvInputDialog(nullptr, Qt::Window | Qt::FramelessWindowHint);
    LvInputDialog::setAnswerer([](LvInputDialog& d) { delete &d; });
    EXPECT_EQ(doomed->exec(), -1);
}

TEST_F(LvMessageBoxTest, TheExtendedWarningShowsItsDetailAsPlainTextUntilClosed)
{
    // Holds markup and a line break on purpose: read as rich text, the tags would vanish and
    // toPlainText() would no longer equal the input.
    const QString detail = QStringLiteral("<b>a.jpg</b>\n<img src=\"x\">b.raf");
    ExtendedMessageBox box("Error Reading Files", "Some files could not be read:", detail);
    EXPECT_EQ(box.objectName(), QStringLiteral("ExtendedMessageBox"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Error Reading Files"));
    EXPECT_EQ(box.size(), QSize(400, 140));
    auto* holder = box.findChild<QWidget*>("holder");
    auto* icon = box.findChild<QLabel*>("iconLabel");
    auto* text = box.findChild<QLabel*>("textLabel");
    auto* edit = box.findChild<QTextEdit*>("detailTextEdit");
    auto* ok = box.findChild<LvPushButton*>("okButton");
    // Stops the test here if a named child is absent, since the lines below use these pointers.
    ASSERT_TRUE(holder && icon && text && edit && ok);
    EXPECT_EQ(holder->property("ExtendedMessageBox"), QVariant(true));
    EXPECT_EQ(icon->pixmap(Qt::ReturnByValue).size(), QSize(64, 64));
    EXPECT_EQ(text->text(), QStringLiteral("Some files could not be read:"));
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->toPlainText(), detail); // the file names, not markup
    EXPECT_TRUE(ok->isDefault() && ok->isFlat());
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    UiGrab::of(box, QStringLiteral("extended-message-box"));
    box.hide();

    // "OK" and the window's close button both end the modal run.
    for (bool viaOk : {true, false}) {
        // Fresh for each round, so the round with the close button cannot pass on what the "OK"
        // round saw.
        bool seen = false;
        UiTestApplication::answerNextModal<ExtendedMessageBox>([&seen, viaOk](ExtendedMessageBox* shown) {
            auto* shownEdit = shown->findChild<QTextEdit*>("detailTextEdit");
            // This box is given an empty detail, and its text field must be shown all the same.
            seen = shownEdit->isVisible() && shownEdit->toPlainText().isEmpty();
            if (viaOk)
                shown->findChild<LvPushButton*>("okButton")->click();
            else
                shown->close();
        });
        // Returns once the callback has closed the box, so the captured flag is still alive when
        // it is written and is ready to be checked.
        ExtendedMessageBox::warning("Error Reading Files", "Some files could not be read:", QString());
        EXPECT_TRUE(seen);
    }
}

} // namespace
