#include "EarlierRunsForgotten.h"

#include "GpuDetectionOff.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include "BFThread.h"
#include "BFThreadPool.h"
#include "BackgroundComputation.h"
#include "BaseGraphicsApplication.h"
#include "CameraProfileManager.h"
#include "DBManager.h"
#include "LensProfileManager.h"
#include "FakeMainWindow.h"
#include "FileWriteCounter.h"
#include "GPUManager.h"
#include "LumivaneWindow.h"
#include "LvMessageBox.h"
#include "UiGrab.h"
#include "WindowMenus.h"

#include <QMenuBar>
#include "QtTestPrinters.h"
#include "NativeSettings.h"
#include "SharedSettings.h"
#include "SmallDisk.h"
#include "StandaloneHostAdapter.h"
#include "TemporaryHome.h"
#include "UserInterfaceSession.h"
#include "WaitFor.h"

namespace {

struct CriticalMessage
{
    QString title;
    QString text;
};

// A session whose services write to a journal instead of reaching the
// catalog, the scanner and the event loop; the thread pools are the real ones.
class SessionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserInterfaceSession::Services s = UserInterfaceSession::defaultServices();
        const auto realThreadPoolStop = s.stopThreadPools;
        const auto realGroupRelease = s.releaseThreadPoolGroups;
        s.startCatalogDatabase = [this](int options) { journal << QStringLiteral("start catalog %1").arg(options); };
        s.profileFolderChanges = [this]() { return profileChanges; };
        s.startFolderScanner = [this]() { journal << "start folder scanner"; };
        s.stopFolderScanner = [this]() { journal << "stop folder scanner"; };
        s.stopCatalogDatabase = [this]() { journal << "stop catalog"; };
        s.releaseThreadPoolGroups = [this, realGroupRelease]() {
            realGroupRelease();
            journal << "release thread pool groups";
        };
        s.stopThreadPools = [this, realThreadPoolStop]() {
            realThreadPoolStop();
            journal << "stop thread pools";
        };
        s.quitEventLoop = [this]() {
            journal << "quit event loop";
            if (quitRealLoop)
                QCoreApplication::quit();
        };
        s.showCritical = [this](const QString& title, const QString& text) { messages.push_back({title, text}); };
        defaults = s;
        session.setServices(s);
        session.setHostAdapter(&adapter);
    }

    void useWindow(QMainWindow* window)
    {
        UserInterfaceSession::Services s = defaults;
        s.createMainWindow = [window]() { return std::shared_ptr<QMainWindow>(window); };
        session.setServices(s);
    }

    // Runs the application's event loop until the session quits it; a
    // generous bound keeps a broken quit from hanging the run. The
    // application's own exec also clears the quit state afterwards, so later
    // tests can run event loops again.
    int runUntilQuit()
    {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, []() { QCoreApplication::exit(99); });
        guard.start(60000);
        return QCoreApplication::exec();
    }

    // Lets the background work the session started end and hand its
    // results back to this thread, the camera-card check's answer too.
    void settleBackgroundWork()
    {
        BackgroundComputation::threadPool()->waitForDone();
        for (int i = 0; i < 60000 && session.isCheckingForCameraCards(); ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        QCoreApplication::processEvents();
    }

    // The camera-card check runs on a thread of its own that nobody waits
    // for: the test's check tells its end (`ended`), then its answer, if
    // it posts one, is let in.
    void settleCameraCardCheck(QSemaphore& ended)
    {
        ASSERT_TRUE(ended.tryAcquire(1, 60000));
        for (int i = 0; i < 200 && session.isCheckingForCameraCards(); ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        QThread::msleep(5);
        QCoreApplication::processEvents();
    }

    QStringList journal;
    std::vector<CriticalMessage> messages;
    int profileChanges = 0;
    bool quitRealLoop = false;
    UserInterfaceSession::Services defaults;
    StandaloneHostAdapter adapter{1};
    UserInterfaceSession session;
};

// The unchecked profile folders' line names only the managers the run lacks.
TEST(UserInterfaceSessionProfileFolders, TheLineNamesOnlyTheMissingManagers)
{
    const struct
    {
        bool camera;
        bool lens;
        const char* line;
    } cases[] = {
        {false, false, "RunUI: no camera or lens profile manager; profile folders not checked"},
        {true, false, "RunUI: no lens profile manager; profile folders not checked"},
        {false, true, "RunUI: no camera profile manager; profile folders not checked"},
        {true, true, "RunUI: the camera and lens profile folders are compared with the last run"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserInterfaceSession::profileFolderCheckLine(c.camera, c.lens), QString(c.line))
            << c.camera << c.lens;
}

// The catalog's bit 0 comes from the real managers over real profile
// folders: a folder whose files differ from the last run's sets it, the
// camera folder is asked first and the lens folder only after no change.
TEST(UserInterfaceSessionProfileFolders, AChangedProfileFolderSetsTheCatalogsBitZero)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QVariant previousUserFolder = QSettings().value(QStringLiteral("User Folder"));
    QSettings().setValue(QStringLiteral("User Folder"), home.path());
    const QStringList groups = {QStringLiteral("CameraProfileManager-session"),
                                QStringLiteral("LensProfileManager-session")};
    for (const QString& group : groups)
        QSettings().remove(group);

    const QString cameraFolder = CameraProfileManager::userCameraProfileFolder();
    const QString lensFolder = QDir(home.path()).filePath(QStringLiteral("lenses"));
    ASSERT_TRUE(QDir().mkpath(cameraFolder));
    ASSERT_TRUE(QDir().mkpath(lensFolder));
    auto touch = [](const QString& path, int secondsAgo) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo),
                                     QFileDevice::FileModificationTime));
    };
    // One run: fresh managers, as a new start makes them.
    auto run = [&](bool withCameras, bool withLenses) {
        CameraProfileManager cameras(QStringLiteral("session"));
        LensProfileManager lenses(QStringLiteral("session"));
        lenses.setUserFolder(lensFolder);
        return UserInterfaceSession::profileFolderOptions(withCameras ? &cameras : nullptr,
                                                          withLenses ? &lenses : nullptr);
    };

    EXPECT_EQ(run(true, true), 0) << "no profile files, none the last time";
    touch(QDir(cameraFolder).filePath(QStringLiteral("mine.dcp")), 100);
    touch(QDir(lensFolder).filePath(QStringLiteral("mine.xml")), 100);
    EXPECT_EQ(run(true, true), DBManager::InvalidateValidity) << "a new camera profile";
    EXPECT_EQ(run(true, true), DBManager::InvalidateValidity) << "the lens folder was not asked the run before";
    EXPECT_EQ(run(true, true), 0) << "nothing changed since";
    touch(QDir(lensFolder).filePath(QStringLiteral("mine.xml")), 50);
    EXPECT_EQ(run(false, true), DBManager::InvalidateValidity) << "a lens profile touched, no camera manager";
    touch(QDir(cameraFolder).filePath(QStringLiteral("other.txt")), 10);
    EXPECT_EQ(run(true, false), 0) << "a file that is no profile";
    EXPECT_EQ(run(false, false), 0);

    for (const QString& group : groups)
        QSettings().remove(group);
    if (previousUserFolder.isValid())
        QSettings().setValue(QStringLiteral("User Folder"), previousUserFolder);
    else
        QSettings().remove(QStringLiteral("User Folder"));
}

const QStringList kShutdownOrder = {"stop folder scanner", "stop catalog", "release thread pool groups",
                                    "stop thread pools", "quit event loop"};

TEST_F(SessionFixture, TheEditingWindowOpensTakesTheFilesAndTheQuitGoesInOrder)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath("photo.jpg");
    QFile(photo).open(QIODevice::WriteOnly);
    session.setFilesToOpen({photo});
    session.setUseCatalogDatabase(true);
    session.setWholeEditFilter(UserInterfaceSession::WholeEditFilter::NotBuilt);
    quitRealLoop = true;
    UserInterfaceSession::Services s = defaults;
    s.createMainWindow = UserInterfaceSession::defaultServices().createMainWindow;
    session.setServices(s);

    QSignalSpy accepted(&session, &UserInterfaceSession::filterDialogAccepted);
    QSignalSpy canceled(&session, &UserInterfaceSession::filterDialogCanceled);
    // A close of the window, not OK: the run counts as cancelled.
    QObject::connect(&session, &UserInterfaceSession::filterDialogCanceled, &session,
                     &UserInterfaceSession::onQuitApp);

    QPointer<LumivaneWindow> shown;
    QTimer::singleShot(0, &session, &UserInterfaceSession::RunUI);
    QTimer::singleShot(0, &session, [&]() {
        shown = qobject_cast<LumivaneWindow*>(session.mainWindow());
        if (shown) {
            EXPECT_TRUE(shown->isVisible());
            shown->close();
        }
    });
    EXPECT_EQ(runUntilQuit(), 0);

    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->windowTitle(), "Lumivane X7");
    EXPECT_EQ(WindowMenus::menuTitles(shown->menuBar()), QStringList({"File", "Edit", "Window", "Help"}));
    EXPECT_TRUE(session.isUserInterfaceRunning());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(canceled.count(), 1);
    EXPECT_EQ(journal, QStringList({"start catalog 0", "start folder scanner"}) + kShutdownOrder);
    // The window takes the file over for its import.
    EXPECT_TRUE(session.filesToOpen().isEmpty());

    session.releaseMainWindow();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(session.isUserInterfaceRunning());
}

// The first quit of a home without settings: the editing window closes and
// goes, each of its parts storing its state for the first time, and each
// settings file is written at most once by the close (the native one twice,
// the window's states first) and once as the window goes, with the window's
// states in it.
TEST_F(SessionFixture, TheFirstQuitOfAFreshHomeWritesEachSettingsFileOnceAtEachStep)
{
    const QString sharedFile = SharedSettings::filePath();
    const QString nativeFile = NativeSettings().fileName();
    QFile::remove(sharedFile);
    QFile::remove(nativeFile);
    // Fresh but for the one key every test home holds: no detection dialog
    // stands in front of the quit.
    GpuDetectionOff::here();
    QSettings().sync();
    quitRealLoop = true;
    UserInterfaceSession::Services s = defaults;
    s.createMainWindow = UserInterfaceSession::defaultServices().createMainWindow;
    session.setServices(s);
    QObject::connect(&session, &UserInterfaceSession::filterDialogCanceled, &session,
                     &UserInterfaceSession::onQuitApp);

    FileWriteCounter shared(sharedFile);
    FileWriteCounter native(nativeFile);
    ASSERT_TRUE(shared.isValid() && native.isValid());
    QTimer::singleShot(0, &session, &UserInterfaceSession::RunUI);
    bool geometryOnDiskForTheTools = false;
    QTimer::singleShot(0, &session, [&]() {
        auto* window = qobject_cast<FilterWindow*>(session.mainWindow());
        ASSERT_NE(window, nullptr);
        QObject::connect(window, &FilterWindow::mainWindowClosed, window, [&] {
            geometryOnDiskForTheTools =
                !QSettings(nativeFile, QSettings::NativeFormat).value("FilterDialog/geometry").toByteArray().isEmpty();
        });
        // Once the start-up is over (its second stage, queued by the first,
        // its checks, which make the GPU manager, and the panels it makes
        // once up): what the start wrote is not the quit's.
        QTimer::singleShot(0, window, [&shared, &native, window]() {
            EXPECT_TRUE(window->isInitialised());
            EXPECT_TRUE(QTest::qWaitFor([window] { return window->findChild<GPUManager*>() != nullptr; }, 10000));
            auto* lumivane = qobject_cast<LumivaneWindow*>(window);
            EXPECT_TRUE(QTest::qWaitFor([lumivane] { return !lumivane || !lumivane->hasPendingPanels(); }, 10000));
            // What the start left pending in Qt's cache of the files.
            QSettings().sync();
            SharedSettings().sync();
            shared.take();
            native.take();
            window->close();
        });
    });
    ASSERT_EQ(runUntilQuit(), 0);
    EXPECT_LE(shared.take(), 1) << "the close";
    // The window's states are written before the waits for the spot finder
    // and the tools, whose and the panels' states follow in a second write.
    EXPECT_EQ(native.take(), 2) << "the close";
    EXPECT_TRUE(geometryOnDiskForTheTools);
    EXPECT_FALSE(QSettings(nativeFile, QSettings::NativeFormat).value("FilterDialog/geometry").toByteArray().isEmpty());
    session.releaseMainWindow();
    EXPECT_LE(shared.take(), 1) << "the window's end";
    EXPECT_LE(native.take(), 1) << "the window's end";

    // The panels' and docks' first states are there.
    SharedSettings stored;
    EXPECT_GE(stored.allKeys().size(), 40) << stored.allKeys().join(' ').toStdString();
}

TEST_F(SessionFixture, RejectedWindowGivesCancelled)
{
    session.setWholeEditFilter(UserInterfaceSession::WholeEditFilter::Available);
    UserInterfaceSession::Services s = defaults;
    s.createMainWindow = UserInterfaceSession::defaultServices().createMainWindow;
    session.setServices(s);
    QSignalSpy accepted(&session, &UserInterfaceSession::filterDialogAccepted);
    QSignalSpy canceled(&session, &UserInterfaceSession::filterDialogCanceled);

    session.RunUI();
    auto* window = qobject_cast<LumivaneWindow*>(session.mainWindow());
    ASSERT_NE(window, nullptr);
    window->reject();
    ASSERT_TRUE(canceled.wait(10000));
    EXPECT_EQ(canceled.count(), 1);
    EXPECT_EQ(accepted.count(), 0);
    // Not using the catalog: nothing was started.
    EXPECT_TRUE(journal.isEmpty());
}

TEST_F(SessionFixture, ClosingIsReportedOnceTheWindowIsHidden)
{
    auto* window = new FakeMainWindow;
    useWindow(window);
    QSignalSpy accepted(&session, &UserInterfaceSession::filterDialogAccepted);
    session.RunUI();
    ASSERT_TRUE(window->isVisible());

    // Still visible (a closing animation, say): no result yet, however often
    // the events run.
    emit window->mainWindowClosed();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(accepted.count(), 0);

    window->hide();
    ASSERT_TRUE(accepted.wait(10000));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(accepted.count(), 1);
}

TEST_F(SessionFixture, SecondRunShowsTheSameWindow)
{
    int made = 0;
    UserInterfaceSession::Services s = defaults;
    s.createMainWindow = [&made]() {
        ++made;
        return std::shared_ptr<QMainWindow>(new FakeMainWindow);
    };
    session.setServices(s);
    session.RunUI();
    QMainWindow* first = session.mainWindow();
    first->hide();
    session.RunUI();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(session.mainWindow(), first);
    EXPECT_TRUE(first->isVisible());
}

TEST_F(SessionFixture, FailedWholeEditFilterOpensNoWindow)
{
    session.setWholeEditFilter(UserInterfaceSession::WholeEditFilter::Failed);
    QSignalSpy failed(&session, &UserInterfaceSession::filterDialogFailed);
    session.RunUI();
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(session.mainWindow(), nullptr);
    EXPECT_FALSE(session.isUserInterfaceRunning());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Error");
    EXPECT_EQ(messages[0].text, "General error processing image.  Reinstalling the product may fix the problem. (2)");
    EXPECT_TRUE(journal.isEmpty());
}

// The program's own boxes carry the start's failures: the dialog answerer
// that tests and the plug-in host set sees them.
TEST_F(SessionFixture, StartFailuresAreToldThroughTheProgramsMessageBox)
{
    struct Case
    {
        bool filterFailed;
        const char* text;
    } cases[] = {{true, "General error processing image.  Reinstalling the product may fix the problem. (2)"},
                 {false, "The operation failed."}};
    for (const Case& c : cases) {
        QStringList told;
        const LvMessageBox::Answerer previous = LvMessageBox::setAnswerer([&](LvMessageBox& box) {
            told << QString::number(int(box.icon())) + " " + box.windowTitle() + ": " + box.text();
            box.done(QMessageBox::Ok);
        });
        UserInterfaceSession attempt;
        UserInterfaceSession::Services s = defaults;
        s.showCritical = UserInterfaceSession::defaultServices().showCritical;
        s.createMainWindow = [] { return std::shared_ptr<QMainWindow>(); };
        attempt.setServices(s);
        attempt.setHostAdapter(&adapter);
        if (c.filterFailed)
            attempt.setWholeEditFilter(UserInterfaceSession::WholeEditFilter::Failed);
        attempt.RunUI();
        LvMessageBox::setAnswerer(previous);
        EXPECT_EQ(told, QStringList{QString::number(int(QMessageBox::Critical)) + " Error: " + c.text});
    }
}

// A window that is not made, or whose making throws something that is no
// standard exception, fails the start with the box and quits.
TEST_F(SessionFixture, WindowThatCannotBeMadeFailsAndQuits)
{
    const std::function<std::shared_ptr<QMainWindow>()> makers[] = {
        [] { return std::shared_ptr<QMainWindow>(); },
        []() -> std::shared_ptr<QMainWindow> { throw 42; },
    };
    for (const auto& maker : makers) {
        UserInterfaceSession attempt;
        messages.clear();
        journal.clear();
        attempt.setUseCatalogDatabase(true);
        profileChanges = 1;
        UserInterfaceSession::Services s = defaults;
        s.createMainWindow = maker;
        attempt.setServices(s);
        attempt.setHostAdapter(&adapter);
        QSignalSpy failed(&attempt, &UserInterfaceSession::filterDialogFailed);
        attempt.RunUI();
        EXPECT_EQ(failed.count(), 1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "The operation failed.");
        EXPECT_EQ(journal, QStringList{"start catalog 1"} + kShutdownOrder);
    }
}

TEST_F(SessionFixture, QuitAwaitsTheWindowsWorkBeforeStoppingServices)
{
    auto* window = new FakeMainWindow(3);
    window->journal = &journal;
    useWindow(window);
    session.setUseCatalogDatabase(true);
    session.setFilesToOpen({"/tmp/a.jpg", "/tmp/b.jpg"});

    session.RunUI();
    EXPECT_EQ(window->initCalls, 1);
    settleBackgroundWork();
    EXPECT_EQ(window->imported, (QStringList{"/tmp/a.jpg", "/tmp/b.jpg"}));
    EXPECT_TRUE(session.filesToOpen().isEmpty());

    journal.clear();
    session.onQuitApp();
    EXPECT_EQ(window->cancelCalls, 1);
    EXPECT_EQ(window->processingChecks, 4);
    EXPECT_EQ(journal, QStringList{"cancel window work"} + kShutdownOrder);
}

TEST_F(SessionFixture, QuitWaitIsBounded)
{
    auto* window = new FakeMainWindow(1000000);
    useWindow(window);
    session.RunUI();
    session.setQuitWaitLimit(0);
    session.onQuitApp();
    EXPECT_EQ(window->processingChecks, 1);
    EXPECT_EQ(journal, (QStringList{"stop folder scanner", "release thread pool groups", "stop thread pools",
                                    "quit event loop"}));
}

namespace {
class IdleWorker : public BFThread
{
public:
    void process() override {}
};
} // namespace

// The quit empties the real pool's groups: a group abort afterwards reaches
// none of the workers that were in it.
TEST_F(SessionFixture, QuitReleasesTheThreadPoolsGroups)
{
    IdleWorker worker;
    BFThreadPool::instance()->addThread(QStringLiteral("session-test-worker"), &worker,
                                        QStringLiteral("session-test-group"));
    BFThreadPool::instance()->requestAbort(QStringLiteral("session-test-group"), true);
    ASSERT_TRUE(worker.isAbortRequested()) << "the group reaches its worker before the quit";
    worker.clearAbort();

    session.onQuitApp();
    worker.clearAbort();
    BFThreadPool::instance()->requestAbort(QStringLiteral("session-test-group"), true);
    EXPECT_FALSE(worker.isAbortRequested());
    BFThreadPool::instance()->removeThread(&worker);
}

TEST_F(SessionFixture, SecondQuitOnlyEndsTheLoopAgain)
{
    session.setUseCatalogDatabase(true);
    session.onQuitApp();
    session.onQuitApp();
    EXPECT_EQ(journal, kShutdownOrder + QStringList{"quit event loop"});
}

TEST_F(SessionFixture, FilesAreImportedOnlyInAStandaloneLaunch)
{
    StandaloneHostAdapter external(2);
    session.setHostAdapter(&external);
    auto* window = new FakeMainWindow;
    useWindow(window);
    session.setFilesToOpen({"/tmp/a.jpg"});
    session.RunUI();
    settleBackgroundWork();
    EXPECT_TRUE(window->imported.isEmpty());
    EXPECT_EQ(session.filesToOpen(), QStringList{"/tmp/a.jpg"});
}

// The camera-card check lists volumes, which a slow card or a hung network
// mount can hold up: it runs off the interface thread, RunUI returns while
// it is held, and what it keeps still reaches the window once it is done.
TEST_F(SessionFixture, TheCameraCardCheckRunsOffTheInterfaceThreadAndItsResultReachesTheWindow)
{
    auto* window = new FakeMainWindow;
    useWindow(window);
    QSemaphore held;
    QThread* checkedOn = nullptr;
    UserInterfaceSession::Services s = session.services();
    QSemaphore ended;
    s.cameraCardFlags = [&held, &checkedOn, &ended](const std::vector<std::vector<std::string>>& roots,
                                                    const std::atomic<bool>&) {
        checkedOn = QThread::currentThread();
        held.tryAcquire(1, 60000); // bounded: a check run on this thread must not hang the test
        ended.release();
        EXPECT_EQ(roots.size(), 3u);
        // The card's file is left out, as the real check leaves it.
        return std::vector<bool>{false, true, false};
    };
    session.setServices(s);
    session.setFilesToOpen({"/tmp/a.jpg", "/media/anna/CARD/DCIM/b.jpg", "/tmp/c.jpg"});

    session.RunUI();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->imported.isEmpty());
    EXPECT_TRUE(session.isCheckingForCameraCards());
    held.release();
    settleCameraCardCheck(ended);
    EXPECT_FALSE(session.isCheckingForCameraCards());
    EXPECT_NE(checkedOn, nullptr);
    EXPECT_NE(checkedOn, QThread::currentThread());
    EXPECT_EQ(window->imported, (QStringList{"/tmp/a.jpg", "/tmp/c.jpg"}));
    EXPECT_TRUE(session.filesToOpen().isEmpty());
}

// A quit while the check is held drops its result: nothing is imported
// into the window that closes.
TEST_F(SessionFixture, AQuitDuringTheCameraCardCheckImportsNothing)
{
    auto* window = new FakeMainWindow;
    useWindow(window);
    QSemaphore held;
    UserInterfaceSession::Services s = session.services();
    QSemaphore ended;
    s.cameraCardFlags = [&held, &ended](const std::vector<std::vector<std::string>>& roots,
                                        const std::atomic<bool>&) {
        held.tryAcquire(1, 60000); // bounded: a check run on this thread must not hang the test
        ended.release();
        return std::vector<bool>(roots.size(), false);
    };
    session.setServices(s);
    session.setFilesToOpen({"/tmp/a.jpg"});

    session.RunUI();
    session.onQuitApp();
    held.release();
    settleCameraCardCheck(ended);
    EXPECT_TRUE(window->imported.isEmpty());
}

// A check held up by a dead mount is no work of the window's to wait for at
// its close (it takes no thread of the shared pool). The close's start does
// not drop it: its answer goes to the window, which holds it until the close
// ends or is taken back. A window let go gets nothing.
TEST_F(SessionFixture, TheWindowsCloseLeavesTheCameraCardChecksFilesToTheWindow)
{
    for (const bool released : {false, true}) {
        SCOPED_TRACE(released ? "the window let go" : "the window's close begun");
        auto* window = new FakeMainWindow;
        QPointer<FakeMainWindow> alive(window);
        useWindow(window);
        QSemaphore held;
        QSemaphore ended;
        UserInterfaceSession::Services s = session.services();
        s.cameraCardFlags = [&held, &ended](const std::vector<std::vector<std::string>>& roots,
                                            const std::atomic<bool>&) {
            held.tryAcquire(1, 60000); // bounded: a check run on this thread must not hang the test
            ended.release();
            return std::vector<bool>(roots.size(), false);
        };
        session.setServices(s);
        session.setFilesToOpen({"/tmp/a.jpg"});

        session.RunUI();
        ASSERT_TRUE(session.isCheckingForCameraCards());
        EXPECT_EQ(BackgroundComputation::threadPool()->activeThreadCount(), 0);
        if (released)
            session.releaseMainWindow();
        else
            emit window->closeStarted();
        EXPECT_EQ(session.isCheckingForCameraCards(), !released);
        held.release();
        settleCameraCardCheck(ended);
        if (released) {
            EXPECT_TRUE(alive.isNull());
        } else {
            ASSERT_FALSE(alive.isNull());
            EXPECT_EQ(window->imported, QStringList{"/tmp/a.jpg"});
            session.releaseMainWindow();
        }
    }
}

// When the check's thread cannot be started, the files still open, none
// taken for a camera card's.
TEST_F(SessionFixture, TheFilesOpenWhenTheCameraCardCheckCannotStart)
{
    for (const bool outOfMemory : {false, true}) {
        SCOPED_TRACE(outOfMemory ? "bad_alloc" : "system_error");
        auto* window = new FakeMainWindow;
        useWindow(window);
        UserInterfaceSession::Services s = session.services();
        s.startDetachedThread = [outOfMemory](std::function<void()>) {
            if (outOfMemory)
                throw std::bad_alloc();
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        };
        session.setServices(s);
        session.setFilesToOpen({"/tmp/a.jpg", "/tmp/b.jpg"});

        session.RunUI();
        EXPECT_TRUE(messages.empty());
        EXPECT_FALSE(session.isCheckingForCameraCards());
        EXPECT_EQ(window->imported, (QStringList{"/tmp/a.jpg", "/tmp/b.jpg"}));
        EXPECT_TRUE(session.filesToOpen().isEmpty());
        session.releaseMainWindow();
    }
}

// The real check stops between files once cancelled, and finds the card's
// folder with plain directory calls.
TEST(UserInterfaceSession, CameraCardFlagsStopWhenCancelled)
{
    QTemporaryDir card;
    QDir(card.path()).mkdir("Dcim");
    QTemporaryDir plain;
    const std::vector<std::vector<std::string>> roots{{QFile::encodeName(plain.path()).toStdString()},
                                                      {QFile::encodeName(card.path()).toStdString()},
                                                      {}};
    std::atomic<bool> cancelled{false};
    EXPECT_EQ(UserInterfaceSession::cameraCardFlagsOf(roots, cancelled), (std::vector<bool>{false, true, false}));
    cancelled = true;
    EXPECT_TRUE(UserInterfaceSession::cameraCardFlagsOf(roots, cancelled).empty());
}

TEST(UserInterfaceSession, RemovableVolumeRoots)
{
    struct Case
    {
        const char* path;
        QStringList roots;
    } cases[] = {{"/media/anna/CARD/DCIM/100/IMG_1.JPG", {"/media/anna", "/media/anna/CARD"}},
                 // A card mounted straight under /media.
                 {"/media/CARD/DCIM/IMG_1.JPG", {"/media/CARD", "/media/CARD/DCIM"}},
                 {"/media/CARD/x.jpg", {"/media/CARD", "/media/CARD/x.jpg"}},
                 {"/media/anna", {"/media/anna"}},
                 {"/run/media/anna/CARD/x.jpg", {"/run/media/anna/CARD"}},
                 {"/mnt/usb/photos/x.jpg", {"/mnt/usb"}},
                 {"/media", {}},
                 {"/home/anna/Pictures/x.jpg", {}},
                 {"/tmp/x.jpg", {}},
                 {"relative/x.jpg", {}}};
    for (const Case& c : cases)
        EXPECT_EQ(UserInterfaceSession::removableVolumeRoots(c.path), c.roots) << c.path;
}

TEST(UserInterfaceSession, DcimFolderInAnyCase)
{
    QTemporaryDir withCard;
    QDir(withCard.path()).mkdir("dCiM");
    QTemporaryDir without;
    QDir(without.path()).mkdir("DCIM2");
    QFile(without.filePath("DCIM")).open(QIODevice::WriteOnly); // a file, not a folder
    EXPECT_TRUE(UserInterfaceSession::holdsDcimFolder(withCard.path()));
    EXPECT_FALSE(UserInterfaceSession::holdsDcimFolder(without.path()));
    // Files off removable volumes are always kept.
    EXPECT_EQ(UserInterfaceSession::withoutCameraCardFiles({withCard.filePath("dCiM/x.jpg")}),
              QStringList{withCard.filePath("dCiM/x.jpg")});
}

// A quit while the catalog waits for room on its full disk ends the wait:
// the catalog's stop ends the manager whether or not the catalog opened, so
// room made afterwards opens nothing while the program quits. On a small
// disk of the test's own (SmallDisk; root only).
TEST(UserInterfaceSession, AQuitWhileTheCatalogWaitsForRoomEndsTheWait)
{
    if (SmallDisk::folder().isEmpty()) {
        // Room for a catalog once the disk is emptied.
        const SmallDisk::Rerun rerun =
            SmallDisk::rerun("UserInterfaceSession.AQuitWhileTheCatalogWaitsForRoomEndsTheWait", 4096);
        if (!rerun.skipped.isEmpty())
            GTEST_SKIP() << rerun.skipped.toStdString();
        EXPECT_EQ(rerun.status, 0) << rerun.output.toStdString();
        return;
    }
    TemporaryHome::enter(SmallDisk::folder());
    // The program's data folder is there, as after any earlier start.
    const QString catalog = QDir(DBManager::catalogFolder()).filePath("lumivane.db");
    ASSERT_TRUE(QDir().mkpath(DBManager::catalogFolder()));
    SmallDisk::fill(SmallDisk::folder());
    const UserInterfaceSession::Services services = UserInterfaceSession::defaultServices();
    services.startCatalogDatabase(0);
    ASSERT_TRUE(DBManager::openFailed());

    services.stopCatalogDatabase();
    ASSERT_TRUE(QFile::remove(QDir(SmallDisk::folder()).filePath("fill")));
    // Well past the watch's next look at the disk, which comes within a second.
    waitFor([] { return DBManager::isOpen(); }, 3000);
    EXPECT_FALSE(DBManager::isOpen());
    EXPECT_FALSE(DBManager::openFailed()) << "the manager outlived the catalog's stop";
    EXPECT_FALSE(QFileInfo::exists(catalog));
}

TEST(LumivaneWindowLook, ScreenshotOfTheAssembledWindow)
{
    // An empty catalog, whatever windows ran before in this program.
    forgetStoredBookmarks();
    LumivaneWindow window(nullptr, nullptr);
    window.Init();
    window.resize(960, 600);
    window.show();
    QCoreApplication::processEvents();
    const QPixmap shot = window.grab();
    ASSERT_FALSE(shot.isNull());
    // The whole window as it shows: on the offscreen screen of 800x600 its
    // frame comes onto the screen, 4 pixels off the height asked for.
    EXPECT_EQ(shot.size(), window.size() * shot.devicePixelRatio());
    EXPECT_EQ(window.width(), 960);
    // Kept for a look in the test's build folder, not in the temporary one.
    EXPECT_TRUE(shot.save(UiGrab::keptPath(QStringLiteral("appui-assembled-window"))));
    // The menu titles are drawn along the top and the main buttons at the
    // foot of the right dock, while the middle of an empty catalog shows
    // the get-started page.
    const QImage image = shot.toImage();
    const qreal ratio = shot.devicePixelRatio();
    auto varies = [&image, ratio](const QRect& logical) {
        const QRect r(logical.topLeft() * ratio, logical.size() * ratio);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.pixel(x, y) != image.pixel(r.left(), r.top()))
                    return true;
        return false;
    };
    const QRect bar = window.menuBar()->geometry();
    EXPECT_TRUE(varies(QRect(0, bar.top(), 200, bar.height())));
    QWidget* reset = window.findChild<QWidget*>("resetButton");
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(varies(QRect(reset->mapTo(&window, QPoint(0, 0)), reset->size())));
    // The left dock holds the preset browser: the probe stays inside the
    // central pages.
    QWidget* pages = window.findChild<QWidget*>("centralPages");
    ASSERT_NE(pages, nullptr);
    const QRect centre(pages->mapTo(&window, QPoint(0, 0)), pages->size());
    EXPECT_EQ(window.centralPage(), int(FilterWindow::GetStartedPage));
    EXPECT_TRUE(varies(centre.adjusted(20, 20, -20, -20)));
}

} // namespace
