// The folder copy, rename and delete workers and the file-list delete, run
// on their own threads over real folders.
#include "BFXmpPathInfo.h"
#include "DeleteListThreadWorker.h"
#include "DirCopyThreadWorker.h"
#include "DirDeleteThreadWorker.h"
#include "DirRenameThreadWorker.h"
#include "FileManager.h"
#include "FilePathString.h"
#include "FileSystemWatcher.h"
#include "OtherUsersLinks.h"
#include "OwnWriteRegistry.h"
#include "SidecarHold.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// What a run reported, gathered on the main thread.
struct Recorder
{
    QStringList statuses;
    QList<double> progress;
    QStringList added, deletedFolders, deletedFiles;
    QList<QStringList> moved;
    int problems = 0;
    int failed = 0;
    int finished = 0;

    // Must run before the operation starts, or its first signals are lost. The lambdas keep a
    // pointer to this Recorder, so it has to outlive the operation's signals.
    void follow(FileOp* op)
    {
        QObject::connect(op, &FileOp::statusChanged, [this](QString s) { statuses << s; });
        QObject::connect(op, &FileOp::progress, [this](double p) { progress << p; });
        QObject::connect(op, &FileOp::folderDeleted, [this](QString p) { deletedFolders << p; });
        QObject::connect(op, &FileOp::problem, [this](BatchCopyErrorInfo) { ++problems; });
        QObject::connect(op, &FileOp::failed, [this] { ++failed; });
        QObject::connect(op, &FileOp::finished, [this] { ++finished; });
        // The rename worker is connected through its own folderMoved and the other workers through
        // FileOp's, so a move is noted in the same list either way. For a rename, added stays
        // empty, as folderAdded is not connected.
        if (auto* rename = qobject_cast<DirRenameThreadWorker*>(op))
            QObject::connect(rename, &DirRenameThreadWorker::folderMoved,
                             [this](QString a, QString b) { moved << QStringList{a, b}; });
        else {
            QObject::connect(op, &FileOp::folderMoved, [this](QString a, QString b) { moved << QStringList{a, b}; });
            QObject::connect(op, &FileOp::folderAdded, [this](QString p) { added << p; });
        }
        if (auto* list = qobject_cast<DeleteListThreadWorker*>(op))
            QObject::connect(list, &DeleteListThreadWorker::deleted, [this](QString p) { deletedFiles << p; });
    }

    // Runs one operation to its end; startDetached takes care of deleting it. Since finished is
    // not set back, a Recorder serves one run only: on a second, the count of 1 from the first
    // would end the wait at once. A failed wait leaves this function but not the test.
    void runDetached(FileOp* op)
    {
        follow(op);
        FileManager::startDetached(op);
        ASSERT_TRUE(waitFor([this] { return finished == 1; }));
        // Delivers what is still queued when the end is heard, so that the lists are complete
        // before the test looks at them.
        QCoreApplication::processEvents();
    }
};

// The scratch folder and all that the test put in it are removed when this goes out of scope.
struct Folders
{
    QTemporaryDir dir;
    QString path(const QString& relative) const { return dir.path() + "/" + relative; }
};

TEST(DirCopyThreadWorker, CopiesEverythingAndNeverReplacesAFile)
{
    Folders f;
    writeFile(f.path("src/Trip/a.jpg"), "a");
    writeFile(f.path("src/Trip/.hidden"), "h");
    writeFile(f.path("src/Trip/day2/b.jpg"), "b");
    QDir().mkpath(f.path("src/Trip/empty"));
    writeFile(f.path("outside/elsewhere.jpg"), "far");
    // The link leads out of the copied folder. It has to arrive as a link; followed, it would
    // bring the files of outside into the copy.
    ASSERT_TRUE(QFile::link(f.path("outside"), f.path("src/Trip/link")));
    // The destination already holds one of the files, with other content.
    writeFile(f.path("dst/Trip/day2/b.jpg"), "mine");

    Recorder run;
    // The worker takes the source folder and the folder to put it in, so src/Trip lands at
    // dst/Trip. The third argument chooses between a copy (false) and a move (true).
    run.runDetached(new DirCopyThreadWorker(f.path("src/Trip"), f.path("dst"), false, nullptr));
    EXPECT_EQ(readFile(f.path("dst/Trip/a.jpg")), "a");
    EXPECT_EQ(readFile(f.path("dst/Trip/.hidden")), "h");
    EXPECT_TRUE(QFileInfo(f.path("dst/Trip/empty")).isDir());
    EXPECT_TRUE(QFileInfo(f.path("dst/Trip/link")).isSymLink());
    EXPECT_EQ(readFile(f.path("dst/Trip/day2/b.jpg")), "mine");
    // The one file already in the way gives one problem, and the run as a whole ends with failed,
    // though everything else was copied.
    EXPECT_EQ(run.problems, 1);
    EXPECT_EQ(run.failed, 1);
    EXPECT_EQ(run.statuses.last(), "Some of your files couldn't be copied");
    EXPECT_TRUE(run.added.contains(f.path("dst/Trip/empty")));
    EXPECT_EQ(readFile(f.path("src/Trip/a.jpg")), "a");
}

// A folder copied into a folder everyone may write in (sticky, as /tmp is),
// where another user (the stand-in 65534, root only) put a link under the
// folder's name, to a private folder: nothing is copied into it.
TEST(DirCopyThreadWorker, AnotherUsersLinkUnderTheFoldersNameInASharedFolderIsNotCopiedInto)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    Folders f;
    writeFile(f.path("src/Trip/a.jpg"), "a");
    ASSERT_TRUE(QDir().mkpath(f.path("victim/private")));
    ASSERT_TRUE(QDir().mkpath(f.path("shared")));
    ASSERT_TRUE(OtherUsersLinks::share(f.path("shared")));
    // A copy of src/Trip into shared would land at shared/Trip, which is exactly the name this
    // link occupies.
    ASSERT_TRUE(OtherUsersLinks::plant(f.path("shared/Trip"), f.path("victim/private")));

    Recorder run;
    run.runDetached(new DirCopyThreadWorker(f.path("src/Trip"), f.path("shared"), false, nullptr));
    EXPECT_TRUE(QDir(f.path("victim/private")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(run.failed, 1);
    EXPECT_EQ(run.problems, 1);
    EXPECT_EQ(readFile(f.path("src/Trip/a.jpg")), "a");
}

// A folder copied or moved into a folder reached through another user's
// link in a shared folder (the stand-in 65534, root only), to a private
// folder: nothing lands there, whether the folder is new there or already
// there (a move then goes file by file), and the source keeps everything.
// The window's text names the link.
TEST(DirCopyThreadWorker, AnotherUsersLinkAsTheDestinationInASharedFolderTakesNothing)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    // The third case puts a Holiday folder at the far end of the link. A move cannot then be a
    // single rename, so the file by file way is tested for the same refusal.
    const struct {
        const char* name;
        bool move;
        bool alreadyThere;
        const char* status;
    } cases[] = {
        {"a copy", false, false, "Cannot copy the folder into %1: %2"},
        {"a move", true, false, "Cannot move the folder into %1: %2"},
        {"a move onto a folder already there", true, true, "Cannot move the folder into %1: %2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folders f;
        writeFile(f.path("src/Holiday/a.jpg"), "a");
        ASSERT_TRUE(QDir().mkpath(f.path("victim/private")));
        if (c.alreadyThere) {
            ASSERT_TRUE(QDir().mkpath(f.path("victim/private/Holiday")));
        }
        ASSERT_TRUE(QDir().mkpath(f.path("shared")));
        ASSERT_TRUE(OtherUsersLinks::share(f.path("shared")));
        ASSERT_TRUE(OtherUsersLinks::plant(f.path("shared/Trip"), f.path("victim/private")));

        Recorder run;
        run.runDetached(new DirCopyThreadWorker(f.path("src/Holiday"), f.path("shared/Trip"), c.move, nullptr));
        const QStringList left = QDir(f.path("victim/private")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Where Holiday was made beforehand it must be the only entry, otherwise there must be
        // none.
        EXPECT_EQ(left, c.alreadyThere ? QStringList{"Holiday"} : QStringList());
        // Holiday must not have gained anything. Where it was never made this holds as well,
        // because QDir finds no entries in a folder that does not exist.
        EXPECT_TRUE(QDir(f.path("victim/private/Holiday")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        EXPECT_EQ(run.failed, 1);
        EXPECT_TRUE(run.moved.isEmpty());
        ASSERT_FALSE(run.statuses.isEmpty());
        // For the copy the text reads "Cannot copy the folder into", the destination, a colon, and
        // then the sentence that starts with the link's path. Both places are filled in one arg
        // call, so a percent sign in a path is not taken for a placeholder. Comparing std::string
        // makes a mismatch readable in the test's output.
        EXPECT_EQ(run.statuses.last().toStdString(),
                  QString(c.status)
                      .arg(f.path("shared/Trip"), f.path("shared/Trip") +
                                                      " is a link another user made in a folder others may write "
                                                      "in; it is not followed")
                      .toStdString());
        EXPECT_EQ(readFile(f.path("src/Holiday/a.jpg")), "a");
    }
}

// A folder copied or moved out of a folder reached through another user's
// link in a shared folder (the stand-in 65534, root only), to a private
// folder: nothing of it is read, renamed or removed, whether the move could
// be one rename or goes file by file, and the window's text names the link.
TEST(DirCopyThreadWorker, AnotherUsersLinkOnTheWayToTheSourceInASharedFolderTakesNothing)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    // In these texts %1 is the source folder, shared/Trip/Holiday, while %2 starts with the link
    // above it, shared/Trip.
    const struct {
        const char* name;
        bool move;
        bool alreadyThere;
        const char* status;
    } cases[] = {
        {"a copy", false, false, "Cannot copy the folder %1: %2"},
        {"a move", true, false, "Cannot move the folder %1: %2"},
        {"a move onto a folder already there", true, true, "Cannot move the folder %1: %2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folders f;
        writeFile(f.path("victim/private/Holiday/a.jpg"), "a");
        ASSERT_TRUE(QDir().mkpath(f.path("shared")));
        ASSERT_TRUE(OtherUsersLinks::share(f.path("shared")));
        ASSERT_TRUE(OtherUsersLinks::plant(f.path("shared/Trip"), f.path("victim/private")));
        // With dst/Holiday already there the move has to go file by file; with dst alone it could
        // be one rename.
        ASSERT_TRUE(QDir().mkpath(f.path(c.alreadyThere ? "dst/Holiday" : "dst")));

        Recorder run;
        run.runDetached(new DirCopyThreadWorker(f.path("shared/Trip/Holiday"), f.path("dst"), c.move, nullptr));
        // Read by its real path and not through the link, so the answer does not depend on what
        // became of the link.
        EXPECT_EQ(readFile(f.path("victim/private/Holiday/a.jpg")), "a");
        EXPECT_FALSE(QFileInfo::exists(f.path("dst/Holiday/a.jpg")));
        EXPECT_EQ(run.failed, 1);
        // No folderMoved may be sent for a refused move, or listeners would take the folder to be
        // at its new place.
        EXPECT_TRUE(run.moved.isEmpty());
        ASSERT_FALSE(run.statuses.isEmpty());
        EXPECT_EQ(run.statuses.last().toStdString(),
                  QString(c.status)
                      .arg(f.path("shared/Trip/Holiday"), f.path("shared/Trip") +
                                                              " is a link another user made in a folder others may "
                                                              "write in; it is not followed")
                      .toStdString());
    }
}

// The per-file trash of a move, with removal as its last resort, takes
// nothing through another user's link in a shared folder (the stand-in
// 65534, root only): the file it leads to stays, and the answer says so.
class TrashingOp : public FileOp
{
public:
    // The answer goes into the caller's atomic by reference, as the operation is deleted after its
    // run. The caller's variable has to outlive that run.
    TrashingOp(const QString& path, std::atomic<int>& gone)
        : FileOp("FOTestTrash", new QThread, nullptr)
        , path_(path)
        , gone_(gone)
    {
    }

protected:
    // The second argument, true, allows removal when the trash does not take the file. Without it,
    // the test would not reach that last resort.
    void execute() override { gone_ = trashRetrying(path_, true) ? 1 : 0; }

private:
    QString path_;
    std::atomic<int>& gone_;
};

TEST(FileOp, TheTrashOrRemovalNeverGoesThroughAnotherUsersLinkInASharedFolder)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    Folders f;
    writeFile(f.path("victim/private/a.jpg"), "a");
    ASSERT_TRUE(QDir().mkpath(f.path("shared")));
    ASSERT_TRUE(OtherUsersLinks::share(f.path("shared")));
    ASSERT_TRUE(OtherUsersLinks::plant(f.path("shared/Trip"), f.path("victim/private")));

    // Starts at -1, which is neither answer: a 0 afterwards proves that execute ran and that the
    // file was refused, not merely that nothing happened.
    std::atomic<int> gone{-1};
    Recorder run;
    run.runDetached(new TrashingOp(f.path("shared/Trip/a.jpg"), gone));
    EXPECT_EQ(gone.load(), 0);
    EXPECT_EQ(readFile(f.path("victim/private/a.jpg")), "a");
}

TEST(DirCopyThreadWorker, IntoItselfOrOntoItself)
{
    Folders f;
    writeFile(f.path("Trip/a.jpg"));
    QDir().mkpath(f.path("Trip/inner"));
    Recorder inside;
    // The target would be Trip/inner/Trip, a folder inside the one being copied, so the copy would
    // feed on itself. It is refused before that folder is made.
    inside.runDetached(new DirCopyThreadWorker(f.path("Trip"), f.path("Trip/inner"), false, nullptr));
    EXPECT_EQ(inside.failed, 1);
    EXPECT_FALSE(QFileInfo::exists(f.path("Trip/inner/Trip")));

    Recorder onto;
    // Trip copied into its own parent has itself as the target. That counts as done, with progress
    // 1.0 and no failure.
    onto.runDetached(new DirCopyThreadWorker(f.path("Trip"), f.dir.path(), false, nullptr));
    EXPECT_EQ(onto.failed, 0);
    EXPECT_EQ(onto.progress.last(), 1.0);
}

TEST(DirCopyThreadWorker, MoveIsOneRenameOrVerifiedCopies)
{
    Folders f;
    writeFile(f.path("src/Trip/a.jpg"), "a");
    QDir().mkpath(f.path("dst"));
    Recorder renaming;
    renaming.runDetached(new DirCopyThreadWorker(f.path("src/Trip"), f.path("dst"), true, nullptr));
    ASSERT_EQ(renaming.moved.size(), 1);
    EXPECT_EQ(renaming.moved.first(), (QStringList{f.path("src/Trip"), f.path("dst/Trip")}));
    // A single progress value and a single status are the mark of one rename, which has no steps
    // in between to report.
    EXPECT_EQ(renaming.progress, QList<double>{1.0});
    EXPECT_EQ(renaming.statuses, QStringList{"Moving..."});
    EXPECT_EQ(readFile(f.path("dst/Trip/a.jpg")), "a");

    // The target folder exists, so the move goes file by file: the file that
    // would replace another stays at its source, and so does its folder.
    writeFile(f.path("src/Trip/b.jpg"), "b");
    // The first move took src/Trip away and writeFile has made it anew, while dst/Trip stayed. Of
    // the two files b.jpg is free to go and a.jpg meets the one moved before.
    writeFile(f.path("src/Trip/a.jpg"), "new a");
    Recorder copies;
    copies.runDetached(new DirCopyThreadWorker(f.path("src/Trip"), f.path("dst"), true, nullptr));
    EXPECT_EQ(readFile(f.path("dst/Trip/b.jpg")), "b");
    EXPECT_FALSE(QFileInfo::exists(f.path("src/Trip/b.jpg")));
    EXPECT_EQ(readFile(f.path("dst/Trip/a.jpg")), "a");
    EXPECT_EQ(readFile(f.path("src/Trip/a.jpg")), "new a");
    // The folder may go only once it is empty, and a.jpg is still in it.
    EXPECT_TRUE(QFileInfo(f.path("src/Trip")).isDir());
    EXPECT_EQ(copies.failed, 1);
}

TEST(DirRenameThreadWorker, RenamesButNeverOntoAnExistingFolder)
{
    Folders f;
    writeFile(f.path("Trip/a.jpg"));
    QDir().mkpath(f.path("Taken"));
    Recorder refused;
    // The second argument is a new name within the same parent, not a path: Trip would become
    // Taken, which exists. The refusal has to leave the files of Trip where they were.
    refused.runDetached(new DirRenameThreadWorker(f.path("Trip"), "Taken", false, nullptr));
    EXPECT_EQ(refused.failed, 1);
    EXPECT_EQ(refused.statuses.last(), "Rename failed. That folder may be in use.");
    EXPECT_TRUE(QFileInfo::exists(f.path("Trip/a.jpg")));

    Recorder renamed;
    // Only the case of the name changes. Where a file system ignores case, the new name already
    // leads to the folder itself, and that must not count as taken.
    renamed.runDetached(new DirRenameThreadWorker(f.path("Trip"), "trip", true, nullptr));
    EXPECT_EQ(renamed.statuses, (QStringList{"Cancelling render jobs...", "Renaming..."}));
    ASSERT_EQ(renamed.moved.size(), 1);
    EXPECT_EQ(renamed.moved.first(), (QStringList{f.path("Trip"), f.path("trip")}));
    EXPECT_TRUE(QFileInfo::exists(f.path("trip/a.jpg")));
}

TEST(DirDeleteThreadWorker, TheTrashTakesTheFolderAsAWhole)
{
    Folders f;
    writeFile(f.path("Trip/a.jpg"));
    writeFile(f.path("Trip/day2/b.jpg"));
    writeFile(f.path("outside/keep.jpg"));
    // Deleting Trip must take the link and not what it leads to; outside/keep.jpg is checked for
    // that at the end.
    ASSERT_TRUE(QFile::link(f.path("outside"), f.path("Trip/link")));
    Recorder run;
    run.runDetached(new DirDeleteThreadWorker(f.path("Trip"), true, nullptr));
    EXPECT_FALSE(QFileInfo::exists(f.path("Trip")));
    // The folder is reported once, as a whole, with no separate entry for day2 inside it.
    EXPECT_EQ(run.deletedFolders, QStringList{f.path("Trip")});
    EXPECT_EQ(run.progress, QList<double>{1.0});
    EXPECT_EQ(run.statuses, (QStringList{"Cancelling render jobs...", "Moving to Trash"}));
    EXPECT_TRUE(QFileInfo::exists(f.path("outside/keep.jpg")));
}

// The watcher hears the changes of a folder move and a folder delete as the
// program's own: the scanner is told of them by the workers themselves.
TEST(FolderWorkers, TheirOwnChangesAreKnownToTheWatcher)
{
    Folders f;
    writeFile(f.path("src/Trip/a.jpg"), "a");
    QDir().mkpath(f.path("dst"));
    writeFile(f.path("Gone/day1/c.jpg"), "c");
    const auto watcher = std::make_shared<Brackenfold::FileSystemWatcher>();
    // Taken before either worker runs, so that the changes of both fall after it. The registry is
    // one shared instance, and the time keeps out what was noted earlier.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    {
        FileManager manager(FileOpAllKinds, watcher);
        Recorder moving;
        // The create functions are static and are given no watcher, so the manager built with it
        // has to be alive while they are called and the workers run.
        moving.runDetached(FileManager::createDirCopy(f.path("src/Trip"), f.path("dst"), true));
        ASSERT_EQ(moving.moved.size(), 1);
        Recorder deleting;
        deleting.runDetached(FileManager::createDirDelete(f.path("Gone"), true));
        ASSERT_FALSE(QFileInfo::exists(f.path("Gone")));
    }
    OwnWriteRegistry& own = OwnWriteRegistry::instance();
    // Both ends of the move are asked for, and the deleted folder. Two of the three paths no
    // longer exist by now: absoluteFilePath still works for them, whereas a canonical path would
    // come out empty.
    for (const char* path : {"src/Trip", "dst/Trip", "Gone"})
        EXPECT_TRUE(own.contains(QFileInfo(f.path(path)).absoluteFilePath(), before)) << path;
}

TEST(DeleteListThreadWorker, FilesGoWithTheirSidecarsAndMissingOnesFail)
{
    Folders f;
    for (const char* name : {"A/1.jpg", "B/2.jpg", "A/3.jpg", "A/1.jpg.xmp"})
        writeFile(f.path(name));
    // The sidecar A/1.jpg.xmp is on disk but not in this list, so it can only go along with its
    // photo. The files alternate between folders A and B to show that the order of the list is
    // kept.
    const QFileInfoList files{QFileInfo(f.path("A/1.jpg")), QFileInfo(f.path("B/2.jpg")),
                              QFileInfo(f.path("A/3.jpg"))};
    Recorder run;
    run.runDetached(new DeleteListThreadWorker(files, false, nullptr));
    for (const char* name : {"A/1.jpg", "B/2.jpg", "A/3.jpg", "A/1.jpg.xmp"})
        EXPECT_FALSE(QFileInfo::exists(f.path(name))) << name;
    // Only the files asked for are reported, in the order given. The sidecar that went with 1.jpg
    // gets no entry.
    EXPECT_EQ(run.deletedFiles, (QStringList{f.path("A/1.jpg"), f.path("B/2.jpg"), f.path("A/3.jpg")}));
    EXPECT_EQ(run.progress.last(), 1.0);
    EXPECT_EQ(run.failed, 0);

    writeFile(f.path("A/4.jpg"));
    Recorder missing;
    // The missing file comes first, so the run has to go on after a failure to reach 4.jpg.
    missing.runDetached(
        new DeleteListThreadWorker({QFileInfo(f.path("A/gone.jpg")), QFileInfo(f.path("A/4.jpg"))}, false, nullptr));
    EXPECT_EQ(missing.deletedFiles, QStringList{f.path("A/4.jpg")});
    EXPECT_EQ(missing.failed, 1);
    EXPECT_EQ(missing.statuses.last(), "Some files could not be deleted");

    Recorder empty;
    // An empty list must still end properly, with progress 1.0 and the finished signal that
    // runDetached waits for.
    empty.runDetached(new DeleteListThreadWorker({}, false, nullptr));
    EXPECT_EQ(empty.statuses, QStringList{"Deleting..."});
    EXPECT_EQ(empty.progress, QList<double>{1.0});
}

// A home whose Trash cannot be set up: a file stands where its data folder
// should be. The working folder is a scratch one, where Qt would otherwise
// put what it could not trash.
class HomeWithoutTrash : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(work.isValid());
        // The old home, test mode and working folder are all kept before anything is changed,
        // since they belong to the whole process and later tests rely on them.
        oldHome = qgetenv("HOME");
        hadTestMode = QStandardPaths::isTestModeEnabled();
        previousFolder = QDir::currentPath();
        qputenv("HOME", QFile::encodeName(home.path()));
        QStandardPaths::setTestModeEnabled(true);
        // Has to come after HOME and the test mode are set, because the location follows from
        // both. Asked for earlier, it would be the data folder of the previous home.
        writeFile(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        ASSERT_TRUE(QDir::setCurrent(work.path()));
    }

    void TearDown() override
    {
        // Leaves the scratch folder before the fixture removes it, so the process does not stay in
        // a folder that is gone.
        QDir::setCurrent(previousFolder);
        QStandardPaths::setTestModeEnabled(hadTestMode);
        qputenv("HOME", oldHome);
    }

    QString path(const QString& relative) const { return home.path() + "/" + relative; }

    QTemporaryDir home;
    QTemporaryDir work;
    QByteArray oldHome;
    QString previousFolder;
    bool hadTestMode = false;
};

// Deleting where there is no Trash removes the file and its sidecar.
TEST_F(HomeWithoutTrash, DeletingRemovesTheFileAndItsSidecar)
{
    writeFile(path("photos/1.jpg"));
    writeFile(path("photos/1.jpg.xmp"));
    Recorder run;
    run.runDetached(new DeleteListThreadWorker({QFileInfo(path("photos/1.jpg"))}, false, nullptr));
    EXPECT_FALSE(QFileInfo::exists(path("photos/1.jpg")));
    EXPECT_FALSE(QFileInfo::exists(path("photos/1.jpg.xmp")));
    EXPECT_EQ(run.deletedFiles, QStringList{path("photos/1.jpg")});
    EXPECT_EQ(run.failed, 0);
    // The working folder is still empty, so the files were really removed and not just moved
    // there.
    EXPECT_TRUE(QDir(work.path()).isEmpty());
}

// Stands for the sidecar writer: what the photo's folder held each time
// the delete held or released the photo.
class RecordingHold : public SidecarHold::Holder
{
public:
    // The order of this list is the order in which names appear in an event, so the expected texts
    // have to follow it.
    explicit RecordingHold(QStringList watched)
        : watched_(std::move(watched))
    {
    }
    void holdPath(const FilePathString& mediaPath) override { record("hold " + mediaPath.fileName()); }
    void releasePath(const FilePathString& mediaPath) override { record("release " + mediaPath.fileName()); }

    // Hands out a copy under the lock, as the holds and releases may come from the worker's thread
    // while the test's thread reads.
    QStringList events() const
    {
        QMutexLocker lock(&mutex_);
        return events_;
    }

private:
    // Notes which of the watched files exist at the moment of the call, for example "hold 1.jpg:
    // 1.jpg 1.jpg.xmp". The list of watched files is fixed at construction, so only events_ needs
    // the lock.
    void record(const QString& what)
    {
        QStringList present;
        for (const QString& path : qAsConst(watched_))
            if (QFileInfo::exists(path))
                present << QFileInfo(path).fileName();
        QMutexLocker lock(&mutex_);
        events_ << what + ": " + present.join(' ');
    }

    QStringList watched_;
    mutable QMutex mutex_;
    QStringList events_;
};

TEST(DeleteListThreadWorker, EveryOwnSidecarGoesWhileThePhotoIsHeldFromTheSidecarWriter)
{
    Folders f;
    const FilePathString photo(f.path("A/1.jpg"));
    const QString own = BFXmpPathInfo::xmpPathForVersion(photo, BFXmpPathInfo::XmpCurrentVersion).toString();
    const QString older = BFXmpPathInfo::xmpPathForVersion(photo, BFXmpPathInfo::XmpVersion6).toString();
    // Makes sure that this sidecar lies in the program's own subfolder. Were it the plain
    // A/1.jpg.xmp, the same file would be watched twice and one kind of sidecar left untested.
    ASSERT_TRUE(own.contains("/Lumivane Software/Lumivane X7/1.jpg.")) << own.toStdString();
    // 1.xmp may be the sidecar of another file named 1 and stays.
    for (const QString& path : {photo.toString(), f.path("A/1.jpg.xmp"), own, older, f.path("A/1.xmp")})
        writeFile(path);
    RecordingHold hold({photo.toString(), f.path("A/1.jpg.xmp"), own, older, f.path("A/1.xmp")});
    // The holder is passed as a plain pointer, so hold has to live until it is uninstalled, which
    // happens only after the run has ended.
    SidecarHold::install(&hold);
    Recorder run;
    run.runDetached(new DeleteListThreadWorker({QFileInfo(photo.toString())}, false, nullptr));
    SidecarHold::uninstall(&hold);

    const QString olderName = QFileInfo(older).fileName();
    const QString ownName = QFileInfo(own).fileName();
    // At the hold all five files are present, at the release only 1.xmp, so the photo and its
    // three sidecars all went in between. Exactly two events also mean one hold and one matching
    // release.
    EXPECT_EQ(hold.events(), (QStringList{"hold 1.jpg: 1.jpg 1.jpg.xmp " + ownName + " " + olderName + " 1.xmp",
                                          "release 1.jpg: 1.xmp"}));
    EXPECT_EQ(run.deletedFiles, QStringList{photo.toString()});
    EXPECT_EQ(run.failed, 0);
}

} // namespace
