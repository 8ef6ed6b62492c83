/*
 * Feeds hand-made event batches to a WatcherWorker and checks which signals come out, and when.
 * Folder events, paired file renames and scan requests are signalled while the batch is handled;
 * other file changes stay pending by path until a delayed pass finds them quiet for 1000 ms on the
 * manual clock. That pass also looks at whether the file exists, so the tests create or delete
 * real files around the events. Spies have to be made before the batch is sent, because they
 * record nothing earlier. Change kinds arrive as numbers: 1 modified, 2 removed, 3 created.
 */
#include "FolderStringSet.h"
#include "ManualClock.h"
#include "WatcherWorker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Brackenfold;
namespace Flag = Brackenfold::FileEventFlag;

namespace {

// Feeds the worker batches as the event stream would and runs its delayed
// pass by hand, with a clock that moves only when told.
class WatcherWorkerTest : public ::testing::Test
{
protected:
    // A failed assertion here makes the framework skip the test body, so the tests can use the
    // worker without checking it. The clock has to be in the options before the worker is
    // constructed from them.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        WatcherOptions options;
        options.clock = clock.function();
        worker = std::make_unique<WatcherWorker>(nullptr, options);
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Closing happens in the destructor of QFile, so the content is on disk when this returns. A
    // failed assertion leaves just this helper; the calling test is marked as failed but goes on.
    void touch(const QString& name)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    // One call is one batch. Rename halves that should pair are sent together, while separate
    // calls test merging across batches.
    void send(std::initializer_list<FileEventRecord> records)
    {
        FileEventRecords batch;
        for (const FileEventRecord& record : records)
            batch.append(record);
        worker->handleStreamEvents(batch);
    }

    // Ids count up from 100 without gaps. Tests about renames write their ids by hand instead,
    // because pairing depends on them.
    FileEventRecord event(const QString& name, quint32 flags) { return {path(name), flags, nextId++}; }

    // Invoked by name, which works whatever the access of the slot. The tests expect the signals
    // to have been emitted when this returns.
    void runDelayedPass() { QMetaObject::invokeMethod(worker.get(), "emitDelayedEvent"); }

    // Takes the second argument of each recorded fileChanged signal, in the order of emission.
    static QList<int> kindsOf(const QSignalSpy& spy)
    {
        QList<int> kinds;
        for (const QList<QVariant>& call : spy)
            kinds.append(call.at(1).toInt());
        return kinds;
    }

    // Members are destroyed in reverse order, so the worker goes before the clock it was given and
    // the folder its paths lie in.
    QTemporaryDir dir;
    ManualClock clock;
    std::unique_ptr<WatcherWorker> worker;
    quint64 nextId = 100;
};

TEST_F(WatcherWorkerTest, RepeatedModificationsGiveOneReportOnceQuiet)
{
    touch("a.jpg");
    QSignalSpy changed(worker.get(), &WatcherWorker::fileChanged);
    // Every event starts the quiet time anew. The events fall at 0, 200 and 400 ms and the loop
    // ends at 600, so the 799 ms below lead to 1399: past 1000 ms since the first event, but 999
    // since the last.
    for (int i = 0; i < 3; ++i) {
        send({event("a.jpg", Flag::ItemModified | Flag::ItemIsFile)});
        clock.advance(200);
    }
    EXPECT_TRUE(worker->isDelayTimerActive());

    clock.advance(799); // 999 ms after the last event
    runDelayedPass();
    EXPECT_EQ(changed.count(), 0);

    // The limit is inclusive: exactly 1000 ms of quiet is enough. With nothing left pending, the
    // delay timer stops as well.
    clock.advance(1);
    runDelayedPass();
    ASSERT_EQ(changed.count(), 1);
    const FilePathString file = changed.at(0).at(0).value<FilePathString>();
    EXPECT_EQ(file.folder(), toFolderPath(dir.path()));
    EXPECT_EQ(file.fileName(), "a.jpg");
    EXPECT_EQ(changed.at(0).at(1).toInt(), 1);
    EXPECT_FALSE(worker->isDelayTimerActive());
}

struct MergeCase {
    // Becomes part of the test's name, so it may hold letters and digits but no blanks.
    const char* name;
    // One batch is sent per entry; flags joined in one entry arrive in a single event.
    std::vector<quint32> flags;
    // The file is created before the first event is sent.
    bool existsDuring;
    // When false, the file is deleted before the delayed pass. True does not create it, so it
    // needs existsDuring as well.
    bool existsAtEnd;
    // The kinds expected from the pass; empty when the events cancel each other out.
    QList<int> kinds;
};

class WatcherWorkerMergeTest : public WatcherWorkerTest, public ::testing::WithParamInterface<MergeCase>
{
};

TEST_P(WatcherWorkerMergeTest, MergesEventsOfOneFile)
{
    const MergeCase& c = GetParam();
    QSignalSpy changed(worker.get(), &WatcherWorker::fileChanged);
    if (c.existsDuring)
        touch("b.jpg");
    for (quint32 flags : c.flags)
        send({event("b.jpg", flags | Flag::ItemIsFile)});
    if (!c.existsAtEnd)
        QFile::remove(path("b.jpg"));
    clock.advance(1000);
    runDelayedPass();
    EXPECT_EQ(kindsOf(changed), c.kinds);
    EXPECT_TRUE(worker->pendingPaths().isEmpty());
}

// A file created and then removed in separate events gives no report, as its creation was never
// announced. The same two flags in one event on a missing file give a removal, 2. A creation
// followed by a modification stays a creation, 3, and so does a removal followed by a creation.
INSTANTIATE_TEST_SUITE_P(
    Cases, WatcherWorkerMergeTest,
    ::testing::Values(MergeCase{"CreatedThenModified", {Flag::ItemCreated, Flag::ItemModified}, true, true, {3}},
                      MergeCase{"CreatedThenRemoved", {Flag::ItemCreated, Flag::ItemRemoved}, true, false, {}},
                      MergeCase{"CreatedAndRemovedInOneEventOfMissingFile",
                                {Flag::ItemCreated | Flag::ItemRemoved}, false, false, {2}},
                      MergeCase{"ModifiedThenRemoved", {Flag::ItemModified, Flag::ItemRemoved}, true, false, {2}},
                      MergeCase{"RemovedIsReportedThoughMissing", {Flag::ItemRemoved}, false, false, {2}},
                      MergeCase{"RemovedThenCreated", {Flag::ItemRemoved, Flag::ItemCreated}, true, true, {3}}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST_F(WatcherWorkerTest, RenamePairIsReportedAtOnceAndSwallowsItsHalves)
{
    touch("new.jpg");
    QSignalSpy renamed(worker.get(), &WatcherWorker::fileRenamed);
    QSignalSpy changed(worker.get(), &WatcherWorker::fileChanged);
    // Ids 7 and 8 follow each other, and "old.jpg" is missing while "new.jpg" exists, which makes
    // them a pair. The creation with id 9 concerns the new name and must not be reported again.
    send({{path("old.jpg"), Flag::ItemRenamed | Flag::ItemIsFile, 7},
          {path("new.jpg"), Flag::ItemRenamed | Flag::ItemIsFile, 8},
          {path("new.jpg"), Flag::ItemCreated | Flag::ItemIsFile, 9}});
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(0).value<FilePathString>().fileName(), "old.jpg");
    EXPECT_EQ(renamed.at(0).at(1).value<FilePathString>().fileName(), "new.jpg");
    // Well beyond the quiet time, so that anything still pending would be reported by this pass.
    clock.advance(5000);
    runDelayedPass();
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(WatcherWorkerTest, UnpairedRenameHalvesBecomeCreationOrRemoval)
{
    touch("arrived.jpg");
    QSignalSpy renamed(worker.get(), &WatcherWorker::fileRenamed);
    QSignalSpy changed(worker.get(), &WatcherWorker::fileChanged);
    // The gap between ids 20 and 22 keeps the halves from pairing. Each is then judged by its
    // file: "left.jpg" is missing and becomes a removal, "arrived.jpg" exists and becomes a
    // creation. The reports follow the order of the events, not of the names.
    send({{path("left.jpg"), Flag::ItemRenamed | Flag::ItemIsFile, 20},
          {path("arrived.jpg"), Flag::ItemRenamed | Flag::ItemIsFile, 22}});
    EXPECT_EQ(renamed.count(), 0);
    clock.advance(1000);
    runDelayedPass();
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).value<FilePathString>().fileName(), "left.jpg");
    EXPECT_EQ(changed.at(0).at(1).toInt(), 2);
    EXPECT_EQ(changed.at(1).at(0).value<FilePathString>().fileName(), "arrived.jpg");
    EXPECT_EQ(changed.at(1).at(1).toInt(), 3);
}

TEST_F(WatcherWorkerTest, FolderRenameAndRemovalAreReportedAtOnce)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("after"));
    QSignalSpy renamed(worker.get(), &WatcherWorker::directoryRenamed);
    QSignalSpy changed(worker.get(), &WatcherWorker::directoryChanged);
    // The clock is not moved and no pass is run, so these signals can come just from handling the
    // batch. As after a real rename, "after" exists and "before" does not.
    send({{path("before"), Flag::ItemRenamed | Flag::ItemIsDir, 30},
          {path("after"), Flag::ItemRenamed | Flag::ItemIsDir, 31},
          {path("gone"), Flag::ItemRemoved | Flag::ItemIsDir, 32}});
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(0).toString(), path("before"));
    EXPECT_EQ(renamed.at(0).at(1).toString(), path("after"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), path("gone"));
    EXPECT_EQ(changed.at(0).at(1).toInt(), 2);
    EXPECT_TRUE(worker->pendingPaths().isEmpty());
}

TEST_F(WatcherWorkerTest, OwnEventsAndIgnoredPathsAreDropped)
{
    touch("own.jpg");
    touch("lumivane.log");
    touch("Lumivane.log");
    // The "./" shows that the path is normalised before it is compared: events name the file
    // without it.
    worker->ignorePath(path("./lumivane.log"));
    send({event("own.jpg", Flag::ItemCreated | Flag::ItemIsFile | Flag::OwnEvent),
          event("lumivane.log", Flag::ItemModified | Flag::ItemIsFile),
          event("Lumivane.log", Flag::ItemModified | Flag::ItemIsFile)});
    // Only the exact ignored path is dropped; another letter case names
    // another file here.
    EXPECT_EQ(worker->pendingPaths(), QStringList{path("Lumivane.log")});
}

TEST_F(WatcherWorkerTest, MustScanEventGivesAmbiguousChangeAndMetadataChangesNothing)
{
    QSignalSpy ambiguous(worker.get(), &WatcherWorker::ambiguousChange);
    // The bit 0x400 beside ItemIsFile is not enough to make "a.jpg" pending.
    send({{dir.path(), Flag::MustScanSubDirs | Flag::ItemIsDir, 40},
          {path("a.jpg"), Flag::ItemIsFile | 0x400, 41}});
    ASSERT_EQ(ambiguous.count(), 1);
    EXPECT_EQ(ambiguous.at(0).at(0).toString(), dir.path());
    EXPECT_TRUE(worker->pendingPaths().isEmpty());
}

TEST_F(WatcherWorkerTest, ChangeOfAMissingFileWaitsForTheFile)
{
    QSignalSpy changed(worker.get(), &WatcherWorker::fileChanged);
    // Unlike an ItemRemoved event, a modification of a missing file is not turned into a removal.
    send({event("vanished.jpg", Flag::ItemModified | Flag::ItemIsFile)});
    // Kept, with the pass still running, however long the file stays away.
    for (int ms : {1000, 61000, 600000}) {
        clock.advance(ms);
        runDelayedPass();
        EXPECT_EQ(worker->pendingPaths(), QStringList{path("vanished.jpg")}) << ms;
        EXPECT_TRUE(worker->isDelayTimerActive()) << ms;
    }
    EXPECT_EQ(changed.count(), 0);

    // Once it is back it is reported as modified.
    touch("vanished.jpg");
    // The clock need not move again: the quiet time ran out long ago, and just the missing file
    // held the report back.
    runDelayedPass();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toInt(), 1);
    EXPECT_TRUE(worker->pendingPaths().isEmpty());
    EXPECT_FALSE(worker->isDelayTimerActive());
}

TEST_F(WatcherWorkerTest, SidecarRenamedIntoTheSidecarFolderIsAChange)
{
    const QString sidecars = "Lumivane Software/Lumivane X7";
    ASSERT_TRUE(QDir(dir.path()).mkpath(sidecars));
    touch(sidecars + "/photo.lumivanex7");
    QSignalSpy renamed(worker.get(), &WatcherWorker::fileRenamed);
    QSignalSpy changed(worker.get(), &WatcherWorker::fileChanged);
    // Ids 50 and 51 would make a pair elsewhere. In this folder the rename counts as new content
    // for the target, which is reported as modified, 1, and not as created; the ".tmp" name is not
    // reported at all.
    send({{path(sidecars + "/photo.tmp"), Flag::ItemRenamed | Flag::ItemIsFile, 50},
          {path(sidecars + "/photo.lumivanex7"), Flag::ItemRenamed | Flag::ItemIsFile, 51}});
    EXPECT_EQ(renamed.count(), 0);
    clock.advance(1000);
    runDelayedPass();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<FilePathString>().fileName(), "photo.lumivanex7");
    EXPECT_EQ(changed.at(0).at(1).toInt(), 1);
}

TEST_F(WatcherWorkerTest, EmptyWatchListRunsNoStream)
{
    worker->setWatchedFolders(FolderStringSet());
    EXPECT_FALSE(worker->isStreaming());
    EXPECT_TRUE(worker->details().contains("Current watches: 0"));
}

TEST_F(WatcherWorkerTest, DetailLines)
{
    worker->ignorePath("/home/u/lumivane.log");
    // The second argument makes the watch persistent, so this one folder counts in both watch
    // lines below.
    worker->addWatch(dir.path(), true);
    send({event("a.jpg", Flag::ItemCreated | Flag::ItemIsFile)});
    const QStringList lines = worker->details();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith("Quiet time: "));
    EXPECT_EQ(lines[1], "Pending events: 1");
    EXPECT_EQ(lines[2], "Current watches: 1");
    EXPECT_EQ(lines[3], "Persistent watches: 1");
    EXPECT_EQ(lines[4], "Ignored files: 1 [/home/u/lumivane.log]");
    worker->stopStream();
    EXPECT_FALSE(worker->isStreaming());
    // Stopping the stream does not forget the persistent watches.
    EXPECT_EQ(worker->persistent().size(), 1);
}

} // namespace
