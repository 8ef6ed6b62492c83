// The file manager hands a card copy's card to the disk-arrival helper.
#include "DiskArrivalHelper.h"
#include "FileManager.h"
#include "FileOp.h"
#include "VolumePaths.h"
#include "WaitFor.h"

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
