// The program's message boxes, input dialog and flat push button, offscreen:
// the default-button rules of the static boxes, flat buttons, boxes whose
// parent goes away while they are open, and the warning with a detail list.
#include "ExtendedMessageBox.h"
#include "LvInputDialog.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "StyleManager.h"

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

// Saves a picture of the widget under the program's style sheet when the
// run asks for pictures.
void saveScreenshot(QWidget& widget, const QString& name)
{
    // Returning here keeps an ordinary run free of the application-wide style sheet set below.
    if (qEnvironmentVariableIsEmpty("TEST_SCREENSHOT_DIR"))
        return;
    // The base folder is empty, so the picture shows the built-in style and no overrides.
    QTemporaryDir base;
    StyleManager style(base.path());
    qApp->setStyleSheet(style.styleSheet());
    widget.show();
    // Lets pending layout and style events run before the widget is grabbed.
    QCoreApplication::processEvents();
    widget.grab().save(qEnvironmentVariable("TEST_SCREENSHOT_DIR") + "/" + name + ".png");
    // The sheet belongs to the whole application, so it is taken off again before the test goes on
    // with its checks.
    qApp->setStyleSheet(QString());
}

// Runs fn on the modal widget once it is up; the real dialog loop runs.
void whenModal(std::function<void(QWidget*)> fn)
{
    // The timer must be set before the blocking call that opens the dialog; it fires from the
    // dialog's own event loop. The function is copied into the lambda because whenModal has
    // returned by then. It receives null if no modal widget is up, and it has to end the dialog,
    // or the blocking call does not return.
    QTimer::singleShot(0, qApp, [fn] { fn(QApplication::activeModalWidget()); });
}

// A copy of what a box showed, taken while it is open, because the static functions hand back just
// the chosen button and the test cannot reach the box afterwards.
struct SeenBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Starts true and is combined with each button's state, so a single button that is not flat
    // turns it false for good.
    bool allFlat = true;
};

class LvMessageBoxTest : public ::testing::Test
{
protected:
    // The answerers are static and outlive a test, while the lambdas capture this fixture or
    // locals of a test body. Clearing them here keeps a later box from calling into destroyed
    // objects and gives the next test the real dialog loop again.
    ~LvMessageBoxTest() override
    {
        LvMessageBox::setAnswerer({});
        LvInputDialog::setAnswerer({});
        ExtendedMessageBox::setAnswerer({});
    }

    // The next boxes are answered with the button (or done(-1) for NoButton).
    void answerWith(QMessageBox::StandardButton answer)
    {
        LvMessageBox::setAnswerer([this, answer](LvMessageBox& box) {
            // One answerer may serve several boxes in a row, so the record starts afresh each time
            // and the button list does not grow.
            seen = SeenBox();
            seen.icon = box.icon();
            seen.title = box.windowTitle();
            seen.text = box.text();
            for (QAbstractButton* b : box.buttons()) {
                seen.buttons << box.standardButton(b);
                // The cast relies on the box's buttons being push buttons; buttons() returns the
                // abstract base, which has no isFlat.
                seen.allFlat = seen.allFlat && static_cast<QPushButton*>(b)->isFlat();
            }
            // A box may have no default button, and that is recorded as NoButton.
            seen.defaultButton = box.defaultButton() ? box.standardButton(box.defaultButton()) : QMessageBox::NoButton;
            // A result of -1 matches no button. Otherwise the answer goes through a real click, so
            // the box records the clicked button as it would for a user; the answer must therefore
            // be one of the box's buttons.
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
    // The default passed in and the default expected are separate columns, since the box may pick
    // one itself or end up with none.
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
        // Installed before the box is shown, because the static function runs the answerer and
        // returns in one call.
        answerWith(c.click);
        EXPECT_EQ(c.show(nullptr, "Title", "Some text", c.buttons, c.defaultButton), c.click);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.title, QStringLiteral("Title"));
        EXPECT_EQ(seen.text, QStringLiteral("Some text"));
        EXPECT_EQ(seen.defaultButton, c.expectedDefault) << int(c.buttons);
        EXPECT_TRUE(seen.allFlat);
        B::StandardButtons shown;
        // The buttons are gathered into a flag set, as their order in the box depends on the
        // platform's button layout.
        for (B::StandardButton b : seen.buttons)
            shown |= b;
        EXPECT_EQ(shown, c.buttons);
        // Catches a button added twice, which the flag set above would hide. The rows hold either
        // Ok alone or two flags.
        EXPECT_EQ(seen.buttons.size(), c.buttons == B::Ok ? 1 : 2);
    }
}

TEST_F(LvMessageBoxTest, ABoxThatEndsWithoutAnAnswerOrLosesItsParentReturnsCancel)
{
    answerWith(QMessageBox::NoButton); // the dialog's run returns -1
    // These boxes offer Ok alone and still return Cancel, so callers must be ready for a button
    // that was not on the box.
    for (ShowFunction show : {&LvMessageBox::information, &LvMessageBox::warning, &LvMessageBox::critical})
        EXPECT_EQ(show(nullptr, "T", "x", QMessageBox::Ok, QMessageBox::NoButton), QMessageBox::Cancel);
    // Called without buttons or a default, which also covers the function's default arguments.
    EXPECT_EQ(LvMessageBox::question(nullptr, "T", "x"), QMessageBox::Cancel);

    // The window behind the box is closed and destroyed while the box is open.
    QPointer<QWidget> window = new QWidget;
    // The box is a child of the window and is destroyed with it, so its reference must not be used
    // after the delete.
    LvMessageBox::setAnswerer([&window](LvMessageBox& box) {
        EXPECT_EQ(box.parentWidget(), window.data());
        delete window;
    });
    EXPECT_EQ(LvMessageBox::question(window, "T", "x"), QMessageBox::Cancel);
    // The tracked pointer became null, which proves that the window was destroyed during the run.
    EXPECT_TRUE(window.isNull());
}

TEST_F(LvMessageBoxTest, TheRealBoxIsModalWithFlatButtonsAndAnswersTheClick)
{
    QWidget window;
    window.show();
    // Written inside the dialog loop and read after it, since the box is no longer open by then.
    bool seenModal = false;
    whenModal([&seenModal](QWidget* modal) {
        auto* box = qobject_cast<LvMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        seenModal = box->isVisible() && box->isModal();
        for (QAbstractButton* b : box->buttons())
            EXPECT_TRUE(static_cast<QPushButton*>(b)->isFlat());
        saveScreenshot(*box, "message-box-question");
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(LvMessageBox::question(&window, "Confirm Deletion", "Delete 'Soft': are you sure?"), QMessageBox::No);
    EXPECT_TRUE(seenModal);
}

TEST_F(LvMessageBoxTest, ButtonsAddedBeforeTheRunAreFlatAndLaterOnesAreLeftAlone)
{
    LvMessageBox box(QMessageBox::Information, "Restart", "Restart to use the new language?");
    QPushButton* now = box.addButton("Restart Now", QMessageBox::AcceptRole);
    QPushButton* later = box.addButton("Restart Later", QMessageBox::RejectRole);
    box.setDefaultButton(now);
    // Adding a button does not flatten it. That happens when exec starts, before the answerer is
    // called, as the checks inside the lambda show.
    ASSERT_FALSE(now->isFlat());
    QPushButton* added = nullptr;
    LvMessageBox::setAnswerer([&](LvMessageBox& b) {
        EXPECT_TRUE(now->isFlat());
        EXPECT_TRUE(later->isFlat());
        // Added in the middle of the run, after the flattening, so this button keeps its ordinary
        // look.
        added = b.addButton("Ask Again", QMessageBox::ActionRole);
        later->click();
    });
    box.exec();
    EXPECT_EQ(box.clickedButton(), later);
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(added->isFlat());
}

TEST_F(LvMessageBoxTest, APushButtonIsFlatAndPressedAnywhereInItsRectangle)
{
    // The window is declared before the buttons, so the buttons are destroyed first and detach
    // from it. In the other order the window would try to delete children that live on the stack.
    QWidget window;
    LvPushButton plain(&window);
    LvPushButton text("OK", &window);
    LvPushButton icon(QIcon(), "Apply", &window);
    for (LvPushButton* b : {&plain, &text, &icon})
        EXPECT_TRUE(b->isFlat());
    EXPECT_EQ(icon.text(), QStringLiteral("Apply"));

    // At 80 by 20 pixels the last point inside is (79, 19), which is why the clicks below use 79
    // and 19 for the far corners.
    text.setGeometry(10, 10, 80, 20);
    window.show();
    QSignalSpy clicked(&text, &QPushButton::clicked);
    for (const QPoint& p : {QPoint(0, 0), QPoint(79, 0), QPoint(0, 19), QPoint(79, 19), QPoint(40, 10)})
        QTest::mouseClick(&text, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(clicked.count(), 5);
}

TEST_F(LvMessageBoxTest, TheInputDialogFlattensItsButtonsAndGivesTheTypedValue)
{
    LvInputDialog dialog(nullptr, Qt::Window | Qt::FramelessWindowHint);
    // Qt::Window is 0x1 and FramelessWindowHint is 0x800, together 0x801; the mask drops other
    // flags Qt may add.
    EXPECT_EQ(int(dialog.windowFlags() & (Qt::Window | Qt::FramelessWindowHint)), 0x801);
    dialog.setLabelText("Collection name:");
    dialog.setTextValue("Untitled");
    whenModal([](QWidget* modal) {
        auto* shown = qobject_cast<LvInputDialog*>(modal);
        ASSERT_NE(shown, nullptr);
        const auto buttons = shown->findChildren<QPushButton*>();
        EXPECT_EQ(buttons.size(), 2);
        for (QPushButton* b : buttons)
            EXPECT_TRUE(b->isFlat());
        // The value set before the run is what the open dialog starts with, and the one set next
        // must outlive the accept.
        EXPECT_EQ(shown->textValue(), QStringLiteral("Untitled"));
        saveScreenshot(*shown, "input-dialog");
        shown->setTextValue("Holidays");
        shown->accept();
    });
    EXPECT_EQ(dialog.exec(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.textValue(), QStringLiteral("Holidays"));

    // Answered in place of the user; a dialog destroyed meanwhile gives -1.
    LvInputDialog::setAnswerer([](LvInputDialog& d) { d.reject(); });
    EXPECT_EQ(dialog.exec(), int(QDialog::Rejected));
    // Made on the heap because the answerer deletes it. Its exec has to return without touching
    // the destroyed object, and the test must not delete it again.
    auto* doomed = new LvInputDialog(nullptr, Qt::Window | Qt::FramelessWindowHint);
    LvInputDialog::setAnswerer([](LvInputDialog& d) { delete &d; });
    EXPECT_EQ(doomed->exec(), -1);
}

TEST_F(LvMessageBoxTest, TheExtendedWarningShowsItsDetailAsPlainTextUntilClosed)
{
    // The detail looks like markup on purpose: read as rich text, the tags would vanish from the
    // plain text compared below.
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
    // Stops the test before a missing child is dereferenced. The children are found by object
    // name, so renaming one breaks this lookup.
    ASSERT_TRUE(holder && icon && text && edit && ok);
    EXPECT_EQ(holder->property("ExtendedMessageBox"), QVariant(true));
    EXPECT_EQ(icon->pixmap(Qt::ReturnByValue).size(), QSize(64, 64));
    EXPECT_EQ(text->text(), QStringLiteral("Some files could not be read:"));
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->toPlainText(), detail); // the file names, not markup
    EXPECT_TRUE(ok->isDefault() && ok->isFlat());
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    saveScreenshot(box, "extended-message-box");
    // The screenshot helper may have shown this box, so it is hidden before the modal boxes below
    // open.
    box.hide();

    // "OK" and the window's close button both end the modal run.
    for (bool viaOk : {true, false}) {
        bool seen = false;
        whenModal([&seen, viaOk](QWidget* modal) {
            auto* shown = qobject_cast<ExtendedMessageBox*>(modal);
            ASSERT_NE(shown, nullptr);
            auto* shownEdit = shown->findChild<QTextEdit*>("detailTextEdit");
            // The detail field is visible even when the detail is empty.
            seen = shownEdit->isVisible() && shownEdit->toPlainText().isEmpty();
            if (viaOk)
                shown->findChild<LvPushButton*>("okButton")->click();
            else
                shown->close();
        });
        // Blocks until the queued function has closed the box, hence the order of the two calls.
        ExtendedMessageBox::warning("Error Reading Files", "Some files could not be read:", QString());
        EXPECT_TRUE(seen);
    }
}

} // namespace

// Widgets need the GUI application, made before any test runs.
int main(int argc, char** argv)
{
    // Test discovery runs the program without the tests' environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so the environment variable has to be set
    // before it. A value that is already set is kept.
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
