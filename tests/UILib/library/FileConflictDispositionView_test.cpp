// The conflict question: the answer of each button, the form for a file
// that meets itself, and a question that only a button ends.
#include "FileConflictDispositionView.h"
#include "StyleManager.h"
#include "WhenModal.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "UiGrab.h"

namespace {

// What the question showed while it was open, together with the answer it gave, so tests can check
// both after the view is gone.
struct Asked
{
    FileConflictDisposition answer;
    QString info;
    // Filled in the fixed order stop, keep both, replace, skip, which the expected lists must
    // follow.
    QStringList visibleButtons;
};

// Runs the question and ends it with the button, ticking "for all" first.
Asked ask(const QFileInfo& incoming, const QFileInfo& existing, bool sameFileForm, const char* button, bool all,
          const QString& screenshot = QString())
{
    Asked asked;
    // The handler has to be set up before askDisposition(), which blocks until a button ends the
    // question. It writes to asked by reference, and asked is still alive during that call.
    whenModal<FileConflictDispositionView>([&](FileConflictDispositionView* view) {
        asked.info = view->findChild<QLabel*>("infoLabel")->text();
        for (const char* name : {"stopButton", "keepBothButton", "replaceButton", "skipButton"}) {
            // isHidden() picks out buttons the form has hidden itself, without depending on
            // whether the window is on screen yet.
            if (!view->findChild<QPushButton*>(name)->isHidden())
                asked.visibleButtons << name;
        }
        view->findChild<QCheckBox*>("applyToAllCheckBox")->setChecked(all);
        if (!screenshot.isEmpty())
            UiGrab::of(*view, screenshot);
        // The click ends the question, so the texts, the check box and the screenshot all have to
        // be dealt with before it.
        view->findChild<QPushButton*>(button)->click();
    });
    FileConflictDispositionView view(incoming, existing, sameFileForm);
    asked.answer = view.askDisposition();
    return asked;
}

TEST(FileConflictDispositionView, EachButtonGivesItsAnswer)
{
    const QFileInfo incoming("/card/DCIM/IMG_1.JPG");
    const QFileInfo existing("/photos/Trip/IMG_1.JPG");
    struct Case
    {
        const char* button;
        bool all;
        int option;
    };
    // The answers are numbered 1 keep both, 2 replace, 3 skip and 4 stop. The "for all" tick
    // differs between the rows, so the flag is seen to pass through both ways.
    for (const Case& c : {Case{"skipButton", true, 3}, Case{"stopButton", false, 4}, Case{"keepBothButton", true, 1},
                          Case{"replaceButton", false, 2}}) {
        // Only the row with option 1 names a screenshot; the others pass an empty name, which
        // ask() takes as none.
        const Asked asked = ask(incoming, existing, false, c.button, c.all,
                                c.option == 1 ? QStringLiteral("file-conflict.png") : QString());
        EXPECT_EQ(asked.answer.option, c.option) << c.button;
        EXPECT_EQ(asked.answer.applyToAll, c.all) << c.button;
        EXPECT_TRUE(asked.answer.text.isEmpty());
        // The existing file by name only; both paths are in the fields.
        EXPECT_EQ(asked.info, "There is already a file named IMG_1.JPG. What do you want to do?");
    }
}

TEST(FileConflictDispositionView, AFileMeetingItselfIsOfferedStopAndSkipOnly)
{
    const QFileInfo file("/photos/IMG_1.JPG");
    const Asked moving = ask(file, file, true, "skipButton", false, QStringLiteral("file-conflict-same.png"));
    EXPECT_EQ(moving.info, "The incoming and existing files are the same. What do you want to do?");
    EXPECT_EQ(moving.visibleButtons, QStringList({"stopButton", "skipButton"}));
    EXPECT_EQ(moving.answer.option, 3);

    // Without the form the full question is asked, even for one file.
    const Asked copying = ask(file, file, false, "replaceButton", false);
    EXPECT_EQ(copying.visibleButtons.size(), 4);
    EXPECT_EQ(copying.answer.option, 2);
}

TEST(FileConflictDispositionView, OnlyAButtonEndsTheQuestion)
{
    // Starts as false, so the test also fails if the handler never runs.
    bool stillOpen = false;
    QString incomingField;
    QString title;
    whenModal<FileConflictDispositionView>([&](FileConflictDispositionView* view) {
        title = view->windowTitle();
        incomingField = view->findChild<QLineEdit*>("incomingFile")->text();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent() delivers at once, so the effect of the key is already complete when
        // isVisible() is read below.
        QApplication::sendEvent(view, &escape);
        // By default both Escape and close() would end a QDialog; this view has to withstand both.
        view->close();
        stillOpen = view->isVisible();
        // Return answers with the default button, Keep Both.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // This must come last, because askDisposition() returns only when a button has answered.
        QApplication::sendEvent(view, &enter);
    });
    FileConflictDispositionView view(QFileInfo("/card/a.jpg"), QFileInfo("/photos/a.jpg"), true);
    const FileConflictDisposition answer = view.askDisposition();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(title, "Resolve File Conflict");
    EXPECT_EQ(incomingField, "/card/a.jpg");
    EXPECT_EQ(answer.option, 1);
    EXPECT_FALSE(view.windowFlags() & Qt::WindowCloseButtonHint);
}

} // namespace
