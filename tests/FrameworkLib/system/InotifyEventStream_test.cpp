/*
 * Checks InotifyEventStream from end to end: tests change real files in a temporary tree and
 * compare the records the stream delivers. start() builds the stream around a FakeInotifyInstance
 * which the stream owns, while the fixture keeps a raw pointer to force an overflow or a watch
 * limit. Batches are appended to records as they arrive, and waitFor() runs the event loop until a
 * wanted record is there. Files that must not show up as new are made before start() is called.
 * OwnWriteRegistry is one instance shared by the whole process, so it is cleared before and after
 * each test.
 */
#include "FakeInotifyInstance.h"
#include "InotifyEventStream.h"
#include "OwnWriteRegistry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Brackenfold;
namespace Flag = Brackenfold::FileEventFlag;

namespace {

// An upper bound only: a wait ends as soon as its condition holds, so passing tests do not take
// this long.
constexpr int kTimeoutMs = 10000;

// The stream over a real temporary tree; the records it delivers are
// collected, and tests wait until the ones they expect have arrived.
class InotifyEventStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        OwnWriteRegistry::instance().clear();
        // Records are matched by comparing path strings, so the root must have no trailing slash
        // or redundant part before path() adds "/" and a name.
        root = QDir::cleanPath(dir.path());
    }

    void TearDown() override { OwnWriteRegistry::instance().clear(); }

    // An empty list of roots creates the stream without watching anything yet, which lets a test
    // connect further signals before it calls setRoots() itself.
    void start(const QStringList& roots, std::function<void(FakeInotifyInstance&)> setUp = {})
    {
        WatcherOptions options;
        options.renamePairingMs = 20;
        options.makeInotify = [this, setUp] {
            auto instance = std::make_unique<FakeInotifyInstance>();
            // The raw pointer is taken before ownership moves to the stream, and setUp runs before
            // the stream sees the instance, so a watch limit already holds for the first watch.
            fake = instance.get();
            if (setUp)
                setUp(*instance);
            return std::unique_ptr<InotifyInstance>(std::move(instance));
        };
        stream = std::make_unique<InotifyEventStream>(options);
        ASSERT_TRUE(stream->isOpen());
        // Connected before setRoots(), so no batch caused by the roots can be missed.
        QObject::connect(stream.get(), &InotifyEventStream::eventsArrived,
                         [this](const FileEventRecords& batch) { records += batch; });
        stream->setRoots(roots);
    }

    QString path(const QString& name) const { return root + "/" + name; }

    // Creates the file if it is missing and otherwise adds to its end. The file is closed when the
    // function returns, so each call is a complete open, write and close.
    void write(const QString& name, const QByteArray& data = "x")
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write(data);
    }

    // Returns the first record of the path that has at least one of the bits in flag, so
    // ItemCreated | ItemModified accepts either. The pointer leads into records and may dangle
    // once another batch is appended; take it after the waiting is done.
    const FileEventRecord* find(const QString& p, quint32 flag) const
    {
        for (const FileEventRecord& record : records) {
            if (record.path == p && (record.flags & flag))
                return &record;
        }
        return nullptr;
    }

    bool waitFor(const QString& p, quint32 flag)
    {
        return QTest::qWaitFor([&] { return find(p, flag) != nullptr; }, kTimeoutMs);
    }

    QTemporaryDir dir;
    QString root;
    // Owned by stream; null until the factory in start() has run.
    FakeInotifyInstance* fake = nullptr;
    std::unique_ptr<InotifyEventStream> stream;
    FileEventRecords records;
};

TEST_F(InotifyEventStreamTest, RenamesArePairedWithConsecutiveIds)
{
    ASSERT_TRUE(QDir(root).mkpath("one"));
    ASSERT_TRUE(QDir(root).mkpath("two"));
    write("one/a.jpg");
    start({root});
    ASSERT_TRUE(QFile::rename(path("one/a.jpg"), path("one/b.jpg")));
    ASSERT_TRUE(QFile::rename(path("one/b.jpg"), path("two/b.jpg")));
    // The later rename is the one waited for, so the records of the first must have been delivered
    // as well.
    ASSERT_TRUE(waitFor(path("two/b.jpg"), Flag::ItemRenamed));

    const FileEventRecord* from = find(path("one/a.jpg"), Flag::ItemRenamed);
    const FileEventRecord* to = find(path("one/b.jpg"), Flag::ItemRenamed);
    ASSERT_TRUE(from && to);
    EXPECT_EQ(to->id, from->id + 1);
    EXPECT_TRUE(to->flags & Flag::ItemIsFile);
    const FileEventRecord* across = find(path("two/b.jpg"), Flag::ItemRenamed);
    // one/b.jpg has two records: the new name of the first rename and the old name of the second.
    // find() returns the earlier one, so the other is found by its different id. With ids 1 to 4,
    // to is 2, acrossFrom is 3 and across is 4.
    const FileEventRecord* acrossFrom = nullptr;
    for (const FileEventRecord& record : records) {
        if (record.path == path("one/b.jpg") && record.id != to->id)
            acrossFrom = &record;
    }
    ASSERT_TRUE(acrossFrom);
    EXPECT_EQ(across->id, acrossFrom->id + 1);
}

TEST_F(InotifyEventStreamTest, MovesOutOfAndIntoTheTreeAreLoneHalves)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QDir(root).mkpath("w"));
    write("w/leaving.jpg");
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(outside.filePath("arriving.jpg")).open(QIODevice::WriteOnly);
    start({path("w")});
    ASSERT_TRUE(QFile::rename(path("w/leaving.jpg"), outside.filePath("leaving.jpg")));
    ASSERT_TRUE(QFile::rename(outside.filePath("arriving.jpg"), path("w/arriving.jpg")));
    ASSERT_TRUE(waitFor(path("w/arriving.jpg"), Flag::ItemRenamed));
    const FileEventRecord* left = find(path("w/leaving.jpg"), Flag::ItemRenamed);
    const FileEventRecord* arrived = find(path("w/arriving.jpg"), Flag::ItemRenamed);
    ASSERT_TRUE(left);
    // Not consecutive, so they are never taken for one rename.
    EXPECT_GT(arrived->id, left->id + 1);
}

TEST_F(InotifyEventStreamTest, NewFolderIsWatchedAndItsEntriesReported)
{
    start({root});
    ASSERT_TRUE(QDir(root).mkpath("new/deeper"));
    write("new/x.jpg");
    write("new/deeper/y.jpg");
    // The file may be written before its new folder has a watch, and inotify reports nothing for
    // an unwatched folder. Either flag is accepted, since what matters is that the entry is
    // reported at all.
    ASSERT_TRUE(waitFor(path("new/deeper/y.jpg"), Flag::ItemCreated | Flag::ItemModified));
    ASSERT_TRUE(waitFor(path("new/x.jpg"), Flag::ItemCreated | Flag::ItemModified));
    EXPECT_TRUE(find(path("new"), Flag::ItemCreated));
    EXPECT_TRUE(stream->isWatching(path("new/deeper")));
}

TEST_F(InotifyEventStreamTest, WatchesFollowARenamedFolder)
{
    ASSERT_TRUE(QDir(root).mkpath("d/inner"));
    start({root});
    ASSERT_TRUE(QDir(root).rename("d", "e"));
    ASSERT_TRUE(waitFor(path("e"), Flag::ItemRenamed));
    EXPECT_TRUE(find(path("e"), Flag::ItemRenamed)->flags & Flag::ItemIsDir);
    // inner was not renamed itself, and an inotify watch stays on the folder whatever its path
    // becomes. The new file must therefore be reported under e, which shows that the stream
    // updated the paths of the watches below the renamed folder.
    write("e/inner/z.jpg");
    ASSERT_TRUE(waitFor(path("e/inner/z.jpg"), Flag::ItemCreated));
    EXPECT_TRUE(stream->isWatching(path("e/inner")));
    EXPECT_FALSE(stream->isWatching(path("d/inner")));
}

TEST_F(InotifyEventStreamTest, LostQueueBecomesMustScanOfEachRootAndRewatches)
{
    ASSERT_TRUE(QDir(root).mkpath("r1"));
    ASSERT_TRUE(QDir(root).mkpath("r2"));
    start({path("r1"), path("r2")});
    // Set before the folder is made, so that the event of its creation is among those lost.
    fake->overflowOnNextRead();
    ASSERT_TRUE(QDir(root).mkpath("r1/made-meanwhile"));
    ASSERT_TRUE(waitFor(path("r2"), Flag::MustScanSubDirs));
    EXPECT_TRUE(find(path("r1"), Flag::MustScanSubDirs));
    // The creation is never reported on its own, yet the folder is watched: the stream has to look
    // through the roots again after the loss.
    EXPECT_FALSE(find(path("r1/made-meanwhile"), Flag::ItemCreated));
    EXPECT_TRUE(stream->isWatching(path("r1/made-meanwhile")));
}

TEST_F(InotifyEventStreamTest, WatchLimitIsReportedClearlyOnce)
{
    for (const char* folder : {"a", "b", "c", "d"})
        ASSERT_TRUE(QDir(root).mkpath(folder));
    QString message;
    int errors = 0;
    // Started without roots so that watchError is connected before the first watch is added. The
    // tree needs five watches, the root and four folders, but only two are allowed.
    start({}, [](FakeInotifyInstance& f) { f.setWatchLimit(2); });
    QObject::connect(stream.get(), &InotifyEventStream::watchError, [&](const QString& m) {
        message = m;
        ++errors;
    });
    stream->setRoots({root});
    // Checked without running the event loop, so setRoots() must emit the error before it returns,
    // and just once although three folders stay unwatched.
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(stream->watchCount(), 2);
    EXPECT_TRUE(message.contains("fs.inotify.max_user_watches")) << message.toStdString();
    EXPECT_TRUE(message.contains("limit")) << message.toStdString();
    EXPECT_EQ(stream->errorString(), message);

    // Freed watches are used again by the next watch-list change.
    fake->setWatchLimit(-1);
    // The list is the same as before, and setting it again must still try the folders that had no
    // watch.
    stream->setRoots({root});
    EXPECT_EQ(stream->watchCount(), 5);
}

TEST_F(InotifyEventStreamTest, OwnWritesAreMarked)
{
    write("mine.tmp");
    start({root});
    // Registered before the writes, so the stream can recognise them when their events come in.
    OwnWriteRegistry::instance().add(path("mine.xmp"));
    OwnWriteRegistry::instance().add(path("also-mine.jpg"));
    ASSERT_TRUE(QFile::rename(path("mine.tmp"), path("mine.xmp")));
    write("also-mine.jpg");
    write("theirs.jpg");
    ASSERT_TRUE(waitFor(path("theirs.jpg"), Flag::ItemCreated));
    ASSERT_TRUE(find(path("mine.tmp"), Flag::ItemRenamed));
    // mine.tmp was never registered; it is marked because it is the other half of a rename whose
    // new name is registered.
    EXPECT_TRUE(find(path("mine.tmp"), Flag::ItemRenamed)->flags & Flag::OwnEvent);
    EXPECT_TRUE(find(path("mine.xmp"), Flag::ItemRenamed)->flags & Flag::OwnEvent);
    EXPECT_TRUE(find(path("also-mine.jpg"), Flag::ItemCreated)->flags & Flag::OwnEvent);
    EXPECT_FALSE(find(path("theirs.jpg"), Flag::ItemCreated)->flags & Flag::OwnEvent);
}

TEST_F(InotifyEventStreamTest, ChangesOfOnePathInABatchAreOneRecord)
{
    start({root});
    write("new.jpg", "first");
    // No events are processed between the two writes, so both are still waiting when the stream
    // next reads and can be merged into one record.
    write("new.jpg", "second");
    ASSERT_TRUE(waitFor(path("new.jpg"), Flag::ItemCreated));
    int count = 0;
    for (const FileEventRecord& record : records)
        count += record.path == path("new.jpg") ? 1 : 0;
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(find(path("new.jpg"), Flag::ItemCreated)->flags & Flag::ItemModified);
}

TEST_F(InotifyEventStreamTest, DroppedRootReleasesItsWatches)
{
    ASSERT_TRUE(QDir(root).mkpath("keep/sub"));
    ASSERT_TRUE(QDir(root).mkpath("drop/sub"));
    start({path("keep"), path("drop")});
    // Each root counts with its subfolder, so two roots take four watches and dropping one leaves
    // two.
    EXPECT_EQ(stream->watchCount(), 4);
    stream->setRoots({path("keep")});
    EXPECT_EQ(stream->watchCount(), 2);
    EXPECT_FALSE(stream->isWatching(path("drop/sub")));
}

} // namespace
