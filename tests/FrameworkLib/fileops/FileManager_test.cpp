// The file manager hands a card copy's card to the disk-arrival helper.
#include "DiskArrivalHelper.h"
#include "FileManager.h"
#include "FileOp.h"
#include "VolumePaths.h"
#include "WaitFor.h"

#include <QPointer>
#include <QSignalSpy>

#include <atomic>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class EjectingOp : public FileOp
{
public:
    explicit EjectingOp(bool mayEject)
        : FileOp("FOTestEject", new QThread, nullptr)
        , mayEject_(mayEject)
    {
    }
    bool mayEjectDevices() const override { return mayEject_; }

protected:
    void execute() override { emit ejectPossibleDevices({"/media/test/CARD/DCIM/IMG_1.JPG"}); }

private:
    bool mayEject_;
};

TEST(FileManagerEject, OnlyOperationsThatMayEjectHandTheirCardsOver)
{
    VolumePaths::setPrefixes({"/media/test/"});
    QStringList ejected;
    DiskArrivalHelper helper([] { return QFileInfoList{QFileInfo("/")}; },
                             [&ejected](const QString& root, QString& name) {
                                 ejected << root;
                                 name = "Reader";
                                 return true;
                             },
                             [](const QString&) { return true; });
    helper.setDelays(0, 100);
    ASSERT_TRUE(waitFor([&helper] { return helper.isArmed(); }));
    QSignalSpy finished(&helper, &DiskArrivalHelper::EjectFinished);
    {
        // The test operation is of no known kind.
        FileManager manager(FileOpAllKinds | FileOpUnknown, nullptr);
        manager.setDiskArrivalHelper(&helper);
        manager.startFileOp(new EjectingOp(false));
        manager.startFileOp(new EjectingOp(true));
        ASSERT_TRUE(waitFor([&finished] { return finished.count() == 1; }));
        EXPECT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
        waitFor([] { return false; }, 200);
    }
    EXPECT_EQ(finished.count(), 1);
    VolumePaths::setPrefixes({});
}

// Works until it is cancelled, at most 20 s.
class PatientOp : public FileOp
{
public:
    PatientOp(std::atomic<bool>& running, std::atomic<bool>& sawCancel)
        : FileOp("FOTestPatient", new QThread, nullptr)
        , running_(running)
        , sawCancel_(sawCancel)
    {
    }

protected:
    void execute() override
    {
        running_ = true;
        sawCancel_ = !sleepUnlessCanceled(20000);
    }

private:
    std::atomic<bool>& running_;
    std::atomic<bool>& sawCancel_;
};

TEST(FileManagerEnd, AManagerEndingWhileAnOperationRunsCancelsAndJoinsIt)
{
    std::atomic<bool> running{false};
    std::atomic<bool> sawCancel{false};
    {
        FileManager manager(FileOpAllKinds | FileOpUnknown, nullptr);
        manager.startFileOp(new PatientOp(running, sawCancel));
        ASSERT_TRUE(waitFor([&running] { return running.load(); }));
        // Ending the manager returns once the operation's thread has ended,
        // though the operation's own end cannot reach this thread meanwhile.
    }
    EXPECT_TRUE(sawCancel);
}

} // namespace

#include "IdleScannerService.h"
#include "Scanner.h"

#include <QMutex>

namespace {

// Records the bookmark removals the scanner is asked for.
class BookmarkRecorder : public IdleScannerService
{
public:
    void bookmarkRemoved(const QString& folder, const QStringList& otherFolders) override
    {
        QMutexLocker lock(&mutex);
        calls << folder + " except " + otherFolders.join(',');
    }

    QStringList recorded()
    {
        QMutexLocker lock(&mutex);
        return calls;
    }

    QMutex mutex;
    QStringList calls;
};

TEST(FileManagerBookmarks, RemovedBookmarksAreReconciledUnlessOneLiesInAKeptFolder)
{
    auto recorder = std::make_shared<BookmarkRecorder>();
    Scanner::installService(recorder);
    {
        FileManager manager(FileOpAllKinds, nullptr);
        // Inside a kept folder: nothing is removed at all.
        manager.removeBookmarks({"/photos/trips", "/photos/kept/2026"}, {"/photos/kept"});
        EXPECT_FALSE(FileManager::hasActiveOperations());
        // Names that differ only in case are other folders; a kept folder's
        // name as a prefix of a longer name is another folder too.
        manager.removeBookmarks({"/photos/Kept/a", "/photos/keptsake"}, {"/photos/kept"});
        ASSERT_TRUE(waitFor([&recorder] { return recorder->recorded().size() == 2; }));
        EXPECT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
    }
    EXPECT_EQ(recorder->recorded(),
              (QStringList{"/photos/Kept/a except /photos/kept", "/photos/keptsake except /photos/kept"}));
    Scanner::installService(nullptr);
}

} // namespace

namespace {

// Returns from its work once released.
class HeldOp : public FileOp
{
public:
    explicit HeldOp(std::atomic<bool>& released)
        : FileOp("FOTestHeld", new QThread, nullptr)
        , released_(released)
    {
    }

    std::atomic<bool> returned{false};

protected:
    void execute() override
    {
        while (!released_)
            QThread::msleep(5);
        returned = true;
    }

private:
    std::atomic<bool>& released_;
};

TEST(FileManagerDetached, AnOperationAndItsThreadAreGoneWhenItsEndIsHeardAndOnlyWhileItsListenerLives)
{
    for (const bool listenerStays : {true, false}) {
        SCOPED_TRACE(listenerStays ? "listener stays" : "listener gone");
        std::atomic<bool> released{false};
        auto* op = new HeldOp(released);
        QPointer<FileOp> operation(op);
        QPointer<QThread> thread(op->operationThread());
        auto listener = std::make_unique<QObject>();
        int heard = 0;
        bool goneWhenHeard = false;
        FileManager::startDetached(op, listener.get(), [&] {
            ++heard;
            goneWhenHeard = operation.isNull() && thread.isNull();
        });
        if (!listenerStays)
            listener.reset();
        released = true;
        ASSERT_TRUE(waitFor([&] { return operation.isNull() && thread.isNull(); }));
        waitFor([] { return false; }, 100);
        EXPECT_EQ(heard, listenerStays ? 1 : 0);
        EXPECT_EQ(goneWhenHeard, listenerStays);
    }
}

// What a managed operation's starter hears of its end: once, after the
// operation is gone, also when its kind was not allowed; never once the
// listener is gone.
TEST(FileManagerEnded, AnOperationsEndIsHeardOnceItIsGoneAndOnlyWhileItsListenerLives)
{
    struct Case
    {
        int allowedKinds;
        bool listenerStays;
        int heard;
    };
    const Case cases[] = {
        {FileOpAllKinds | FileOpUnknown, true, 1},
        {FileOpAllKinds | FileOpUnknown, false, 0},
        {FileOpAllKinds, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kinds " << c.allowedKinds << ", listener stays " << c.listenerStays);
        FileManager manager(c.allowedKinds, nullptr);
        std::atomic<bool> released{false};
        auto* op = new HeldOp(released);
        QPointer<FileOp> operation(op);
        auto listener = std::make_unique<QObject>();
        int heard = 0;
        bool goneWhenHeard = false;
        manager.startFileOp(op, listener.get(), [&] {
            ++heard;
            goneWhenHeard = operation.isNull();
        });
        // Never from inside the start itself.
        EXPECT_EQ(heard, 0);
        if (!c.listenerStays)
            listener.reset();
        released = true;
        ASSERT_TRUE(waitFor([&] { return operation.isNull() && !FileManager::hasActiveOperations(); }));
        waitFor([] { return false; }, 100);
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(goneWhenHeard, c.heard == 1);
    }
}

TEST(FileManagerDetached, EndingTheDetachedOperationsJoinsAndDeletesThoseWhoseEndWasNotDeliveredYet)
{
    std::atomic<bool> released{true};
    auto* op = new HeldOp(released);
    QPointer<FileOp> operation(op);
    QPointer<QThread> thread(op->operationThread());
    QObject listener;
    bool heard = false;
    FileManager::startDetached(op, &listener, [&heard] { heard = true; });
    // Its work returns, but this thread delivers nothing meanwhile: the
    // operation's end and its thread's quit wait here, as at a program's end.
    while (!op->returned)
        QThread::msleep(5);
    FileManager::endDetachedOperations();
    EXPECT_TRUE(operation.isNull());
    EXPECT_TRUE(thread.isNull());
    waitFor([] { return false; }, 100);
    EXPECT_FALSE(heard);
}

} // namespace
