// The main window's view of an export run.
#include "ExportProgress.h"
#include "Exporter.h"
#include "FilePathString.h"
#include "ImageMediaItem.h"
#include "Notification.h"
#include "NotificationManager.h"
#include "ProgressNotification.h"
#include "WaitFor.h"
#include "WindowConfiguration.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The fixture wires a real window, its configuration, the notification manager and the progress
// object together, so the tests can read the bar and the status text from the notice itself.
class ExportProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        windows.setPrimaryWindow(&window);
        window.show();
        // The choice is stored when a progress object goes; an earlier test's
        // timed run must not time this one.
        progress.timeExportsAction()->setChecked(false);
    }
    // The condition never holds, so the wait runs to its limit of 20 and gives queued updates time
    // to reach the notice.
    void settle() { waitFor([] { return false; }, 20); }
    // Returns -1 when there is no notice, which can't be mistaken for a percentage such as 0.
    int bar() const
    {
        return progress.notification() ? progress.notification()->findChild<QProgressBar*>("progressBar")->value()
                                       : -1;
    }
    QString status() const
    {
        return progress.notification() ? progress.notification()->findChild<QLabel*>("statusMessage")->text()
                                       : QString();
    }

    // Members are destroyed in reverse order, so the progress object goes before the manager it
    // points to, and the manager before the window configuration.
    QMainWindow window;
    WindowConfiguration windows;
    NotificationManager manager{&windows};
    ExportProgress progress{&manager};
};

TEST_F(ExportProgressTest, FilesAndTheirRenderingMoveTheBarForwardOnly)
{
    QSignalSpy started(&progress, &ExportProgress::exportStarted);
    progress.setStatus("Exporting 4 files...");
    progress.reset(4);
    EXPECT_EQ(started.count(), 1);
    progress.advance();
    settle();
    // One file of four is done: 1/4 gives 25.
    EXPECT_EQ(bar(), 25);
    // The second file's rendering runs from a quarter to a half.
    progress.UpdateProgress(0.5);
    settle();
    // One file done and half of the next: (1 + 0.5) / 4 is 37.5 percent, shown as 37.
    EXPECT_EQ(bar(), 37);
    progress.UpdateProgress(0.2);
    settle();
    // A rendering value of 0.2 would work out at 30 percent, but the bar keeps the 37 it has
    // reached. The next finished file then takes it to 2/4, which is 50.
    EXPECT_EQ(bar(), 37);
    progress.advance();
    settle();
    EXPECT_EQ(bar(), 50);
}

// A failure longer than the notice's first text (the files, then their
// cause) is shown whole: the notice grows to the label's lines.
TEST_F(ExportProgressTest, ALongFailureIsShownWhole)
{
    progress.reset(5);
    progress.setStatus("Exporting 5 files...");
    settle();
    // Paths and causes are matched by position, five of each. The last cause differs, so the
    // notice has more than one cause to give.
    const QString failure = Exporter::failureNotice(
        { "/out/p1-Lumivane.tif", "/out/p2-Lumivane.tif", "/out/p3-Lumivane.tif", "/out/p4-Lumivane.tif",
          "/out/p5-Lumivane.tif" },
        { "the disk is full", "the disk is full", "the disk is full", "the disk is full", "it could not be rendered" });
    progress.showFailure(failure);
    settle();
    ProgressNotification* shown = progress.notification();
    ASSERT_NE(shown, nullptr);
    auto* label = shown->findChild<QLabel*>("statusMessage");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), failure);
    // Every line of the label lies inside the notice's frame.
    auto* frame = qobject_cast<Notification*>(shown->parentWidget()->parentWidget());
    ASSERT_NE(frame, nullptr);
    // The height comes from heightForWidth, not from the label's present size, so a label squeezed
    // by its frame can't pass by being short. The corner is mapped because the label's own
    // coordinates start at zero.
    const QRect needed(label->mapTo(frame, QPoint(0, 0)), QSize(label->width(), label->heightForWidth(label->width())));
    EXPECT_TRUE(frame->rect().contains(needed)) << needed.bottom() << " below the frame's " << frame->rect().bottom();
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
}

// An export while 150 of its 300 files vanish: the notice names the first
// three and the count, gives the cause, and stays on the screen whole.
TEST_F(ExportProgressTest, AFailureOfManyFilesNamesAFewWithTheCountAndFitsTheScreen)
{
    // The window is given a set height because the notice is later required to be lower than it.
    window.resize(1024, 700);
    progress.reset(300);
    progress.setStatus("Exporting 300 files...");
    settle();
    QStringList paths;
    QStringList causes;
    for (int i = 0; i < 150; ++i) {
        // The number is padded to three digits, so the names run from 000 to 149.
        paths << QStringLiteral("/out/vanished-photograph-number-%1-Lumivane.jpg").arg(i, 3, 10, QLatin1Char('0'));
        causes << QStringLiteral("its photograph is gone");
    }
    const QString failure = Exporter::failureNotice(paths, causes);
    // Of 150 files three are named, leaving 147 more; the first one's cause is given, leaving 149
    // others that share it. Folders are dropped from the names.
    EXPECT_EQ(failure,
              "Could not export 150 file(s): vanished-photograph-number-000-Lumivane.jpg, "
              "vanished-photograph-number-001-Lumivane.jpg, vanished-photograph-number-002-Lumivane.jpg and 147 "
              "more\nvanished-photograph-number-000-Lumivane.jpg: its photograph is gone, as for 149 other file(s).");
    progress.showFailure(failure);
    settle();
    ProgressNotification* shown = progress.notification();
    ASSERT_NE(shown, nullptr);
    auto* frame = qobject_cast<Notification*>(shown->parentWidget()->parentWidget());
    ASSERT_NE(frame, nullptr);
    // The screen's available area is in global coordinates, so the frame's corner is mapped to
    // them before the two are compared.
    const QRect onScreen(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    EXPECT_TRUE(window.screen()->availableGeometry().contains(onScreen))
        << onScreen.height() << " high, from " << onScreen.top();
    EXPECT_LT(frame->height(), window.height());
}

TEST_F(ExportProgressTest, TheEndComesOnceAndCancellingTwiceCancelsOnce)
{
    QSignalSpy finished(&progress, &ExportProgress::exportFinished);
    QSignalSpy cancelled(&progress, &ExportProgress::cancelled);
    int handled = 0;
    progress.setCancelHandler([&handled] { ++handled; });
    progress.reset(2);
    progress.setStatus("Exporting 2 files...");
    ProgressNotification* shown = progress.notification();
    shown->cancelClicked();
    // The second click comes through the same notice, which is still there after the first;
    // neither the signal nor the handler may run again.
    shown->cancelClicked();
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(status(), "Cancelled");
    // A value of 1.0 normally ends a run. This one was ended by the cancel, so exportFinished
    // stays at one.
    progress.SetProgressValueMainThread(1.0);
    EXPECT_EQ(finished.count(), 1);
}

// The notice is closed while the files are written: the run began once
// and still ends, so the file commands that wait for it come back.
TEST_F(ExportProgressTest, ARunWhoseNoticeWasClosedBeginsOnceAndEnds)
{
    QSignalSpy started(&progress, &ExportProgress::exportStarted);
    QSignalSpy finished(&progress, &ExportProgress::exportFinished);
    progress.reset(2);
    progress.setStatus("Exporting 2 files...");
    ASSERT_NE(progress.notification(), nullptr);
    // Stands in for the user closing the notice. The progress object must notice the deletion,
    // since the next line expects a null pointer and not a dangling one.
    delete progress.notification();
    ASSERT_EQ(progress.notification(), nullptr);
    progress.advance();
    settle();
    // Advancing without a notice goes on with the same run and does not announce a new start.
    EXPECT_EQ(started.count(), 1);
    progress.SetProgressValueMainThread(1.0);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(progress.isActive());
}

TEST_F(ExportProgressTest, ATimedRunEndsWithItsTimeAndStaysOpen)
{
    // The argument is in milliseconds: 83456 is 1 minute, 23 seconds and 456 thousandths. Seconds
    // are padded to two digits and thousandths to three, so 5007 becomes 0:05.007.
    EXPECT_EQ(ExportProgress::elapsedStatus(83456), "Time elapsed: 1:23.456");
    EXPECT_EQ(ExportProgress::elapsedStatus(5007), "Time elapsed: 0:05.007");
    progress.timeExportsAction()->setChecked(true);
    progress.reset(1);
    progress.setStatus("Exporting 1 file...");
    ProgressNotification* shown = progress.notification();
    progress.SetProgressValueMainThread(1.0);
    // The real duration varies, so just the start is compared: "0:0" fits any time under ten
    // seconds.
    EXPECT_TRUE(status().startsWith("Time elapsed: 0:0")) << status().toStdString();
    EXPECT_FALSE(shown->isRunning());
    auto* frame = qobject_cast<Notification*>(shown->parentWidget()->parentWidget());
    ASSERT_NE(frame, nullptr);
    // With automatic closing off, the measured time stays on the screen after the run has ended.
    EXPECT_FALSE(frame->autoClose());
    EXPECT_TRUE(frame->isVisible());
}

TEST(ExportProgressSettings, TheTimingChoiceOutlivesTheWindow)
{
    {
        // The inner block makes the first object go before the second is built, since the choice
        // is stored on destruction.
        ExportProgress first(nullptr);
        first.timeExportsAction()->setChecked(true);
    }
    ExportProgress second(nullptr);
    EXPECT_TRUE(second.timeExportsAction()->isChecked());
    // Switched off again, and stored so when this object goes, to keep later tests from starting
    // with timing on.
    second.timeExportsAction()->setChecked(false);
}

// A host's write-back of nothing but layered documents: the failed notice
// stays until the user closes it, and only then does the run end (which
// quits the program).
TEST_F(ExportProgressTest, AWriteBackWithNothingToWriteWaitsForItsNoticeToBeClosed)
{
    Exporter exporter;
    exporter.setLaunchModeQuery([] { return int(Exporter::ExternalEditor); });
    exporter.setMainWindowQuery([] { return true; });
    // The shared pointer gets a deleter that does nothing, because the progress object is a member
    // of the fixture and must not be deleted when the exporter lets go of it.
    exporter.setProgressProvider(
        [this] { return std::shared_ptr<ExportRunProgress>(&progress, [](ExportRunProgress*) {}); });
    auto psd = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(16, 12));
    psd->setFolder(QStringLiteral("/photos/"));
    psd->setFileName(QStringLiteral("layers.psd"));
    psd->setFilePath(FilePathString(QStringLiteral("/photos/layers.psd")));
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    // The layered document is the only item, so nothing can be written and the call returns false,
    // with the notice already up.
    EXPECT_FALSE(exporter.exportItems({psd}, true));
    ProgressNotification* shown = progress.notification();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(status(), "Can't export any of those files");
    EXPECT_FALSE(shown->isRunning());
    settle();
    EXPECT_TRUE(shown->isVisible());
    // The notice is no longer running, but FinishedRendering has not been sent: it waits for the
    // button.
    EXPECT_EQ(finished.count(), 0);

    auto* close = shown->findChild<QToolButton*>("cancelButton");
    ASSERT_NE(close, nullptr);
    // The button that cancels a run is the same one that closes a failed notice; just its text
    // differs.
    EXPECT_EQ(close->text(), "Close");
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(finished.count(), 1);
    // Gives the notice time to go, and shows that its going does not send FinishedRendering a
    // second time.
    settle();
    EXPECT_EQ(progress.notification(), nullptr);
    EXPECT_EQ(finished.count(), 1);
}

} // namespace
