// The file commands: name checks with their messages, sidecars following
// renames, and the file manager's bookkeeping of the workers they start.
#include "DirRenameThreadWorker.h"
#include "ExternalTools.h"
#include "FileBatch.h"
#include "FileBatchController.h"
#include "FolderFileOperations.h"
#include "FileManager.h"
#include "FileOperationMinder.h"
#include "FilePathString.h"
#include "ImageMediaItem.h"
#include "LvMessageBox.h"
#include "MediaFile.h"
#include "OtherUsersLinks.h"
#include "RecordingScannerService.h"
#include "Scanner.h"
#include "SharedSettings.h"
#include "IngestProgressAbortDelegate.h"
#include "IngestRunProgress.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

#include <sys/stat.h>

namespace {

// Gives each test a temporary folder of its own, a manager that accepts all kinds of operation,
// and the controller's messages as "title: text". The list is not emptied between steps, so a test
// that compares it whole has to clear it first or know what it already holds.
class FileCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileBatchController::setMessageHandler([this](const QString& title, const QString& text) {
            messages << title + ": " + text;
        });
    }
    void TearDown() override
    {
        // Workers still running when the test program ends would outlive
        // what they use.
        EXPECT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
        // The handler captures this and is set through a static call, so it would outlive the
        // fixture. Dropping it here keeps a later message from being appended to a destroyed list.
        FileBatchController::setMessageHandler({});
    }
    QString path(const QString& relative) const { return dir.path() + "/" + relative; }

    QTemporaryDir dir;
    QStringList messages;
    // Declared last and so destroyed first, while the folder its operations work in still exists.
    FileManager manager{FileOpAllKinds, nullptr};
};

// The folder tree's new folder is made by the controller, whose box tells
// a refusal.
TEST_F(FileCommands, TheFolderTreesNewFolderIsTheControllersAndItsRefusalIsTold)
{
    QDir().mkpath(path("Trips/Porto"));
    QStringList problem;
    const FolderFileOperations operations = FileBatchController::folderOperations();
    // The refusal is read from messages, as this set of operations tells it through the
    // controller's box. The problem list is passed because the call takes one.
    EXPECT_FALSE(operations.createFolder(path("Trips"), "Porto", problem));
    EXPECT_EQ(messages, QStringList{"New Folder Failed: An item by that name already exists"});
    EXPECT_TRUE(operations.createFolder(path("Trips"), "Lisbon", problem));
    EXPECT_TRUE(QFileInfo(path("Trips/Lisbon")).isDir());
    // Still one message, the earlier refusal: a folder that is made says nothing.
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(FileCommands, RenameChecksTheNewName)
{
    writeFile(path("a.jpg"), "a");
    writeFile(path("B.jpg"), "b");
    writeFile(path("c.jpg"), "c");
    writeFile(path("C.jpg"), "other c");
    // Each row breaks one rule on a source that exists, so the name is what gets refused. " .jpg"
    // does have a space before its extension, but a space alone does not count as a character, and
    // "sub/a.jpg" fails for its slash although no folder "sub" was made.
    const struct
    {
        const char* from;
        const char* to;
        const char* message;
    } refused[] = {
        {"a.jpg", " .jpg", "Rename Failed: File names must contain at least one character"},
        {"a.jpg", ".hidden.jpg", "Rename Failed: File names cannot begin with a period"},
        {"a.jpg", "sub/a.jpg", "Rename Failed: File names cannot contain \"/\""},
        {"a.jpg", "B.jpg", "Rename Failed: A file by that name already exists"},
        // Two files whose names differ in letter case only are two files here.
        {"c.jpg", "C.jpg", "Rename Failed: A file by that name already exists"},
    };
    // The list is cleared for each row, so comparing it whole shows that this row gave exactly one
    // message and that nothing is left over from the row before.
    for (const auto& c : refused) {
        messages.clear();
        EXPECT_FALSE(FileBatchController::renameFile(QFileInfo(path(c.from)), c.to, false)) << c.to;
        EXPECT_EQ(messages, QStringList{c.message}) << c.to;
    }
    // The contents are compared, not just the files' presence: a rename that reported a refusal
    // but had already replaced its target would show here.
    EXPECT_EQ(readFile(path("B.jpg")), "b");
    EXPECT_EQ(readFile(path("C.jpg")), "other c");
    EXPECT_FALSE(FileBatchController::renameFile(QFileInfo(path("missing.jpg")), "x.jpg", false));

    messages.clear();
    // Differs from c.jpg to C.jpg above in that no A.jpg exists yet, so the change of case goes to
    // a free name. The result is read with no wait, since renameFile has done its work when it
    // returns.
    EXPECT_TRUE(FileBatchController::renameFile(QFileInfo(path("a.jpg")), "A.jpg", false));
    EXPECT_EQ(readFile(path("A.jpg")), "a");
    EXPECT_FALSE(QFileInfo::exists(path("a.jpg")));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(FileCommands, SidecarsFollowTheirFile)
{
    // The sidecar's name is the photo's whole name plus .xmp, so a rename to Beach.CR2 has to turn
    // IMG_1.CR2.xmp into Beach.CR2.xmp, with the raw's extension kept in the middle.
    writeFile(path("IMG_1.CR2"), "raw");
    writeFile(path("IMG_1.CR2.xmp"), "edit");
    ASSERT_TRUE(FileBatchController::renameFile(QFileInfo(path("IMG_1.CR2")), "Beach.CR2", false));
    EXPECT_EQ(readFile(path("Beach.CR2.xmp")), "edit");
    EXPECT_FALSE(QFileInfo::exists(path("IMG_1.CR2.xmp")));
    // A name with two dots: the sidecar is matched by the whole name my.photo.jpg, and a search
    // that cut the name at its first dot would miss it.
    writeFile(path("my.photo.jpg"), "jpeg");
    writeFile(path("my.photo.jpg.xmp"), "edit of my photo");
    ASSERT_TRUE(FileBatchController::renameFile(QFileInfo(path("my.photo.jpg")), "new.jpg", false));
    EXPECT_EQ(readFile(path("new.jpg.xmp")), "edit of my photo");

    // Moving to another folder puts the sidecar where this version writes.
    writeFile(path("moved/Beach.CR2"), "raw");
    // The photo is not moved by this call. The test has written it at both places itself, and the
    // call takes the old and the new location only to find the sidecar and carry it over, here
    // from Beach.CR2.xmp to the .lumivanex7 name.
    ASSERT_TRUE(FileBatchController::moveSidecarWith(QFileInfo(path("Beach.CR2")), QFileInfo(path("moved/Beach.CR2")),
                                                     nullptr));
    EXPECT_EQ(readFile(path("moved/Lumivane Software/Lumivane X7/Beach.CR2.lumivanex7")), "edit");
    EXPECT_TRUE(FileBatchController::removeSidecarOf(QFileInfo(path("moved/Beach.CR2")), nullptr));
    EXPECT_FALSE(QFileInfo::exists(path("moved/Lumivane Software/Lumivane X7/Beach.CR2.lumivanex7")));
    // The sidecar went with the call before, so this one finds nothing to remove and must still
    // report success.
    EXPECT_TRUE(FileBatchController::removeSidecarOf(QFileInfo(path("moved/Beach.CR2")), nullptr));
}

// The rating exiftool reads from an XMP file, empty when it has none.
QByteArray ratingIn(const QString& sidecar)
{
    QByteArray out;
    // A run that fails gives the same empty answer as a sidecar without a rating, so an empty
    // result does not show that the file exists.
    if (!ExternalTools::run("exiftool", {"-s3", "-XMP-xmp:Rating", sidecar}, &out))
        return {};
    // With -s3 exiftool prints the bare value without the tag's name, so just the line end has to
    // go: "4\n" becomes "4".
    return out.trimmed();
}

// A renamed JPEG takes nothing of a base-name sidecar: that sidecar is a
// raw's or HEIF file's, never a JPEG's, with or without a raw beside it,
// and the files left behind keep it whole.
TEST_F(FileCommands, ARenamedFileTakesACopyOfTheSidecarItSharesAndTellsTheScannerItIsCarried)
{
    if (!ExternalTools::present("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    // The sibling is the other file that shares the base name IMG, and copied is the rating
    // expected in a sidecar of the renamed JPEG. Both rows expect none, for a TIFF as for a raw.
    const struct
    {
        const char* sibling;
        QByteArray copied;
    } cases[] = {
        {"IMG.tif", ""},
        {"IMG.CR2", ""},
    };
    for (const auto& c : cases) {
        const QString sibling = QLatin1String(c.sibling);
        writeFile(path("IMG.JPG"), "jpeg");
        writeFile(path(sibling), "other");
        // IMG.xmp does not exist at this point, as each row removes it at its end, and exiftool
        // creates an XMP file from the tag alone. -overwrite_original keeps it from leaving a
        // backup file in the folder.
        ASSERT_TRUE(ExternalTools::run("exiftool", {"-q", "-overwrite_original", "-XMP-xmp:Rating=4", path("IMG.xmp")}));
        const QByteArray shared = readFile(path("IMG.xmp"));
        const std::shared_ptr<IScannerService> before = Scanner::installedService();
        auto scanner = std::make_shared<RecordingScannerService>();
        Scanner::installService(scanner);
        const bool renamed = FileBatchController::renameFile(QFileInfo(path("IMG.JPG")), "Beach.JPG", true);
        // Put back before the result is asserted: ASSERT_TRUE returns from the test when it fails,
        // and the recording service would then stay installed for the tests that follow.
        Scanner::installService(before);
        ASSERT_TRUE(renamed) << c.sibling;
        // The other file keeps the base-name sidecar whole.
        EXPECT_EQ(readFile(path("IMG.xmp")), shared) << c.sibling;
        EXPECT_EQ(ratingIn(path("IMG.xmp")), "4") << c.sibling;
        const QString copy = path("Lumivane Software/Lumivane X7/Beach.JPG.lumivanex7");
        EXPECT_EQ(ratingIn(copy), c.copied) << c.sibling;
        const QString from = QDir::cleanPath(path("IMG.JPG"));
        const QString to = QDir::cleanPath(path("Beach.JPG"));
        // Compares the whole list of calls, so it also shows that the scanner was told once, about
        // the JPEG, and heard nothing of the sibling or of IMG.xmp.
        EXPECT_EQ(scanner->calls(), QStringList{"fileMovedByProgram " + from + " " + to}) << c.sibling;
        // Both rows use the same names, so what one leaves behind would change the next: a
        // Beach.JPG still there would make the second rename fail on a taken name.
        for (const QString& name : {QStringLiteral("Beach.JPG"), sibling, QStringLiteral("IMG.xmp")})
            QFile::remove(path(name));
        QFile::remove(copy);
    }
}

TEST_F(FileCommands, FoldersAreCreatedOnlyUnderFreeNames)
{
    // Taken is a plain file, not a folder: an item of either sort blocks the name.
    writeFile(path("Taken"));
    EXPECT_FALSE(FileBatchController::createFolder(dir.path(), "Taken"));
    EXPECT_EQ(messages, QStringList{"New Folder Failed: An item by that name already exists"});
    messages.clear();
    EXPECT_FALSE(FileBatchController::createFolder(dir.path(), "../Out"));
    // For a name that leads out of the folder just the number of messages is checked, so its
    // wording can change without breaking this test.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(FileBatchController::createFolder(dir.path(), "Trip"));
    EXPECT_TRUE(QFileInfo(path("Trip")).isDir());
    // The false return alone would not show a refusal, since renameFolder also returns false when
    // it has handed the rename to a worker. The message checked next is what tells the two apart.
    EXPECT_FALSE(FileBatchController::renameFolder(path("Trip"), "Taken"));
    EXPECT_EQ(messages.last(), "Rename Failed: A folder by that name already exists");
}

// A new folder in a folder reached through another user's link in a shared
// folder (the stand-in 65534, root only), to a private folder, is not made
// there, by the controller or by the folder tree's own operations; the
// refusal names the link.
TEST_F(FileCommands, ANewFolderIsNeverMadeThroughAnotherUsersLinkInASharedFolder)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    ASSERT_TRUE(QDir().mkpath(path("victim/private")));
    ASSERT_TRUE(QDir().mkpath(path("shared")));
    ASSERT_TRUE(OtherUsersLinks::share(path("shared")));
    // Following the link shared/Trip would lead into victim/private, so a folder made through it
    // would turn up as victim/private/Porto. That is the path looked at below, not the one under
    // the link.
    ASSERT_TRUE(OtherUsersLinks::plant(path("shared/Trip"), path("victim/private")));
    // One sentence serves both rows. The controller's arrives as its box title and text joined by
    // ": ", the tree's own as the entries of problem joined the same way, so the two must agree
    // word for word.
    const QString told = "New Folder Failed: Could not create 'Porto': " + path("shared/Trip") +
                         " is a link another user made in a folder others may write in; it is not followed.";
    const struct {
        const char* name;
        FolderFileOperations operations;
        bool inTheBox;
    } cases[] = {
        {"the controller's", FileBatchController::folderOperations(), true},
        {"the folder tree's own", FolderFileOperations::standard(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        QStringList problem;
        EXPECT_FALSE(c.operations.createFolder(path("shared/Trip"), "Porto", problem));
        EXPECT_FALSE(QFileInfo::exists(path("victim/private/Porto")));
        // Picks the place where this set of operations reports. Joining the messages with "|"
        // makes a second, unwanted message show up as a difference.
        const QString shown = c.inTheBox ? messages.join("|") : problem.join(": ");
        EXPECT_EQ(shown.toStdString(), told.toStdString());
    }
}

TEST_F(FileCommands, TheFolderTreesOperationsRunOnTheWorkers)
{
    QDir().mkpath(path("Trip"));
    QDir().mkpath(path("dst"));
    const FolderFileOperations operations = FileBatchController::folderOperations();
    // False although the rename goes ahead: the work is left to a worker and is not done when the
    // call returns, so the outcome is read from the disk.
    EXPECT_FALSE(operations.renameFolder(path("Trip"), "Renamed"));
    // A needed step as well as a check, as the move below takes Renamed as its source and must not
    // be asked for before the folder is there.
    ASSERT_TRUE(waitFor([this] { return QFileInfo(path("Renamed")).isDir(); }));
    EXPECT_FALSE(operations.moveFolder(path("Renamed"), path("dst"), true));
    ASSERT_TRUE(waitFor([this] { return QFileInfo(path("dst/Renamed")).isDir(); }));
    EXPECT_FALSE(QFileInfo::exists(path("Renamed")));
}

TEST_F(FileCommands, CopiesMovesAndDuplicatesRunOnTheWorkers)
{
    writeFile(path("a.jpg"), "a");
    QDir().mkpath(path("copies"));
    QDir().mkpath(path("moved"));
    const MediaFileOperations operations = FileBatchController::mediaFileOperations();
    // With false as the last argument the files are copied and stay where they are. The move
    // further down passes true and takes a.jpg away, which is why it has to come last.
    EXPECT_TRUE(operations.copyFiles({QFileInfo(path("a.jpg"))}, path("copies"), false));
    // Waits for the content and not just for the file, because a target may be seen on the disk
    // before its bytes have been written.
    ASSERT_TRUE(waitFor([this] { return readFile(path("copies/a.jpg")) == "a"; }));
    EXPECT_TRUE(FileBatchController::duplicateFile(QFileInfo(path("a.jpg"))));
    ASSERT_TRUE(waitFor([this] { return readFile(path("a copy.jpg")) == "a"; }));
    // An existing target is kept: the moved file lands beside it.
    writeFile(path("moved/a.jpg"), "older");
    EXPECT_TRUE(FileBatchController::copyFilesToFolder({QFileInfo(path("a.jpg"))}, QDir(path("moved")), true));
    ASSERT_TRUE(waitFor([this] { return readFile(path("moved/a (1).jpg")) == "a"; }));
    EXPECT_EQ(readFile(path("moved/a.jpg")), "older");
    EXPECT_FALSE(QFileInfo::exists(path("a.jpg")));
}

// Duplicate pressed twice before the first copy is written: each keeps a
// copy under its own name; neither takes (and trashes) the other's.
TEST_F(FileCommands, TwoDuplicatesAskedAtOnceEachKeepTheirOwnCopy)
{
    writeFile(path("a.jpg"), "a");
    EXPECT_TRUE(FileBatchController::duplicateFile(QFileInfo(path("a.jpg"))));
    // No wait lies between the two calls, so the second cannot count on finding the first copy on
    // the disk when its name is chosen. It must still end up with "a copy 2.jpg".
    EXPECT_TRUE(FileBatchController::duplicateFile(QFileInfo(path("a.jpg"))));
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
    // The whole folder is listed, so a stray or missing file shows as well. Sorted by name, "a
    // copy 2.jpg" comes before "a copy.jpg" because a space sorts before a period.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name).join(" | ").toStdString(),
              "a copy 2.jpg | a copy.jpg | a.jpg");
    EXPECT_EQ(readFile(path("a copy.jpg")), "a");
    EXPECT_EQ(readFile(path("a copy 2.jpg")), "a");
}

// A copy beside a photograph is no more readable by others than it: a
// private photo's duplicate is private too, an open one's stays open.
TEST_F(FileCommands, ADuplicateIsNoMoreReadableThanItsPhoto)
{
    // Sets a known umask, so that the expected 0644 does not depend on the shell the tests run
    // from: under 077 a newly created file could not get its group and other bits at creation.
    const mode_t before = ::umask(022);
    writeFile(path("private.jpg"), "p");
    writeFile(path("open.jpg"), "o");
    ASSERT_EQ(::chmod(QFile::encodeName(path("private.jpg")).constData(), 0600), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path("open.jpg")).constData(), 0644), 0);
    EXPECT_TRUE(FileBatchController::duplicateFile(QFileInfo(path("private.jpg"))));
    EXPECT_TRUE(FileBatchController::duplicateFile(QFileInfo(path("open.jpg"))));
    // The umask belongs to the whole process and the workers create their files under it, so it is
    // put back after they have ended and not before.
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
    ::umask(before);
    EXPECT_EQ(readFile(path("private copy.jpg")), "p");
    EXPECT_EQ(OtherUsersLinks::modeOf(path("private copy.jpg")), 0600);
    EXPECT_EQ(OtherUsersLinks::modeOf(path("open copy.jpg")), 0644);
}

// Does without the fixture because the first checks need a time when no manager exists. The status
// is then "Inactive", while a manager with nothing to do gives "Idle".
TEST(FileManager, KeepsTheOperationsThatRunAndOnlyAllowedKinds)
{
    EXPECT_EQ(FileManager::kindOf(nullptr), FileOpUnknown);
    // The application object is the parent and owns this one, so it needs no delete here.
    EXPECT_EQ(FileManager::kindOf(new QObject(qApp)), FileOpUnknown);
    EXPECT_EQ(FileManager::activityStatus(), "Inactive");
    EXPECT_TRUE(FileManager::activityDetails().isEmpty());

    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/Trip");
    {
        // This manager takes image writes only, so the folder rename handed to it must be dropped:
        // nothing becomes active and Trip keeps its name. The block ends its life before the next
        // manager is made, which instance() must then return.
        FileManager onlyWriters(FileOpImageIOWrite, nullptr);
        onlyWriters.startFileOp(FileManager::createDirRename(dir.path() + "/Trip", "Refused", false));
        EXPECT_FALSE(FileManager::hasActiveOperations());
    }
    EXPECT_TRUE(QFileInfo(dir.path() + "/Trip").isDir());

    FileManager manager(FileOpAllKinds, nullptr);
    EXPECT_EQ(FileManager::instance(), &manager);
    EXPECT_EQ(FileManager::activityStatus(), "Idle");
    // Both spies are set up before the rename is asked for, as a spy records just what is emitted
    // after it was connected.
    QSignalSpy clear(&manager, &FileManager::clearUndoStack);
    QSignalSpy minded(manager.minder(), &FileOperationMinder::inProgressChanged);
    EXPECT_FALSE(FileBatchController::renameFolder(dir.path() + "/Trip", "Renamed"));
    // Checked without a wait: the undo steps are dropped within the call itself, before the worker
    // is done.
    EXPECT_EQ(clear.count(), 1);
    EXPECT_TRUE(FileManager::hasActiveOperations());
    EXPECT_EQ(FileManager::activityDetails(), QStringList{"Processing 1 file operations."});
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
    EXPECT_TRUE(QFileInfo(dir.path() + "/Renamed").isDir());
    EXPECT_EQ(FileManager::activityStatus(), "Idle");
    // Two changes, one when the operation starts and one when it ends. ASSERT stops the test on
    // another count, so at(0) below is not asked of an empty list; its second argument names the
    // worker.
    ASSERT_EQ(minded.count(), 2);
    EXPECT_EQ(minded.at(0).at(1).toString(), "FODirRenameThreadWorker");
    EXPECT_FALSE(manager.minder()->inProgress());
}

// The folder tree's delete goes through the file manager's folder delete:
// the undo steps are dropped, the minder sees it, and the tree hears the
// outcome.
TEST(FileBatchControllerFolders, TheFolderTreesDeleteRunsTheFolderDeleteOperation)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/Trip/a.jpg", "a");
    FileManager manager(FileOpAllKinds, nullptr);
    QSignalSpy clear(&manager, &FileManager::clearUndoStack);
    QSignalSpy minded(manager.minder(), &FileOperationMinder::inProgressChanged);
    // The callback writes to these locals after the call has returned, so they have to live until
    // the answer comes. A count is kept beside the result so that a second answer would be
    // noticed.
    int answers = 0;
    bool gone = false;
    FileBatchController::folderOperations().moveFolderToTrash(dir.path() + "/Trip", [&](bool moved) {
        ++answers;
        gone = moved;
    });
    EXPECT_EQ(clear.count(), 1);
    // Waits for the answer and not for the folder to vanish, since hearing the outcome is what the
    // tree depends on.
    ASSERT_TRUE(waitFor([&answers] { return answers > 0; }));
    EXPECT_TRUE(gone);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/Trip"));
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
    ASSERT_GE(minded.count(), 1);
    EXPECT_EQ(minded.at(0).at(1).toString(), "FODirDeleteThreadWorker");
    // Looked at last, when no operation is left running, so an answer given twice during the run
    // would have been counted by now.
    EXPECT_EQ(answers, 1);
}

// A batch of the files of one folder copied into another.
class CopyRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each file holds its own name as its content, so a test can tell from the bytes which
        // photo arrived and tell it from an "older" one already there.
        for (const char* name : {"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"})
            writeFile(path(QStringLiteral("card/DCIM/100CANON/") + name), name);
        QDir().mkpath(path("photos"));
        // The batch is given the folder and not its files, so the copy list has to find the three
        // photos in it.
        batch = std::make_shared<FileBatch>(QList<QFileInfo>{QFileInfo(path("card/DCIM/100CANON"))});
        // With this base location the files go to the path set on the next line, so the tests look
        // for them directly in photos.
        batch->destinationSettings.setBaseLocation(DestinationSettings::DestinationOtherLocation);
        batch->destinationSettings.setDestinationPath(path("photos"));
        batch->setIncremental(false);
    }
    void TearDown() override
    {
        EXPECT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
        // The answers set by the tests capture this or locals of a test, so they must be gone
        // before the next test runs.
        FileBatchController::setDialogs({});
    }
    QString path(const QString& relative) const { return dir.path() + "/" + relative; }
    // Answers every conflict with the option, counting the questions.
    void answerConflicts(int option, bool applyToAll)
    {
        // Starts from the dialogs in place and replaces the conflict answer alone, so others set
        // before are kept.
        FileBatchController::Dialogs dialogs = FileBatchController::dialogs();
        // The option and the flag are captured by value, as the answer is asked for long after
        // answerConflicts has returned.
        dialogs.resolveConflict = [this, option, applyToAll](const QFileInfo& incoming, const QFileInfo& existing,
                                                             bool moves) {
            questions << incoming.fileName() + " onto " + existing.fileName() + (moves ? " (move)" : "");
            FileConflictDisposition answer;
            // A text the controller must not pass on: a later check expects the disposition it
            // returns to have an empty one.
            answer.text = "ignored";
            answer.option = option;
            answer.applyToAll = applyToAll;
            return answer;
        };
        FileBatchController::setDialogs(dialogs);
    }

    QTemporaryDir dir;
    std::shared_ptr<FileBatch> batch;
    QStringList questions;
    FileManager manager{FileOpAllKinds, nullptr};
};

// What the controller tells the progress before the workers report.
struct RecordingProgress : IngestRunProgress
{
    // Hands out a pointer to a member from a const method, hence the cast. The pointer is good
    // only as long as this object, so the tests declare the progress before the controller that
    // uses it.
    IngestProgressAbortDelegate* abortDelegate() const override { return const_cast<IngestProgressAbortDelegate*>(&delegate); }
    void setDestination(const QFileInfo& destination) override { this->destination = destination.absoluteFilePath(); }
    void showStatus(const QString& status) override { statuses << status; }

    IngestProgressAbortDelegate delegate;
    QString destination;
    QStringList statuses;
};

TEST_F(CopyRun, AnEmptyBatchIsRefused)
{
    try {
        FileBatchController controller(nullptr);
        // Reached only if the constructor accepts a null batch; the refusal is an exception, so no
        // controller comes to exist.
        FAIL() << "constructed without a batch";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "bad model passed to ingest controller");
    }
}

TEST_F(CopyRun, AnAnswerForAllConflictsHoldsForOneRunOnly)
{
    writeFile(path("photos/IMG_1.JPG"), "older one");
    writeFile(path("photos/IMG_2.JPG"), "older two");
    answerConflicts(FileConflictDisposition::Skip, true);
    {
        FileBatchController controller(batch);
        // The controller is passed in to settle conflicts. IMG_1 and IMG_2 exist in photos and are
        // skipped, so of the three files one job is left, IMG_3.
        const FileCopyList jobs = batch->buildCopyList(&controller);
        ASSERT_EQ(jobs.size(), 1);
        EXPECT_EQ(jobs.first().targetPath, path("photos/IMG_3.JPG"));
        // The second conflict took the stored answer; the text is always empty.
        EXPECT_EQ(questions.size(), 1);
        EXPECT_TRUE(controller.dispositionForConflict(QFileInfo(), QFileInfo()).text.isEmpty());
    }
    // The stored answer lives in the controller, so a new one has to ask again. Its first conflict
    // brings the questions from 1 to 2, and the second is settled by the answer just given.
    FileBatchController next(batch);
    batch->buildCopyList(&next);
    EXPECT_EQ(questions.size(), 2);

    // One answer without "for all" is asked for each conflict; a move says so.
    questions.clear();
    answerConflicts(FileConflictDisposition::KeepBoth, false);
    // Deleting the originals makes the run a move, which the conflict question is told; the answer
    // notes it as "(move)".
    batch->deleteOriginals = true;
    FileBatchController asking(batch);
    const FileCopyList both = batch->buildCopyList(&asking);
    EXPECT_EQ(questions, QStringList({"IMG_1.JPG onto IMG_1.JPG (move)", "IMG_2.JPG onto IMG_2.JPG (move)"}));
    ASSERT_EQ(both.size(), 3);
    // Keeping both gives the incoming file the next free name, so no job is dropped and all three
    // are in the list.
    EXPECT_EQ(both.at(0).targetPath, path("photos/IMG_1 (1).JPG"));
}

TEST_F(CopyRun, DecliningTheDeletionCopiesAndKeepsTheCardsFiles)
{
    batch->deleteOriginals = true;
    QStringList asked;
    // Stands in for the user: notes the question and presses No. The answerer is shared by all
    // boxes and this one refers to a local list, so the former one is kept and put back below.
    const LvMessageBox::Answerer before = LvMessageBox::setAnswerer([&asked](LvMessageBox& box) {
        asked << box.text();
        box.button(QMessageBox::No)->click();
    });
    RecordingProgress progress;
    FileBatchController controller(batch, nullptr, &progress);
    // Starts as the opposite of what is expected, so the check shows that copyFromCard did write
    // it.
    bool stopped = true;
    // Saying No turns down the deletion and not the copy: the call still returns true and the
    // files are copied.
    EXPECT_TRUE(controller.copyFromCard(&stopped, nullptr));
    EXPECT_FALSE(stopped);
    LvMessageBox::setAnswerer(before);
    // The question names how many files and from where.
    EXPECT_EQ(asked, QStringList{"3 files in " + QDir::toNativeSeparators(path("card/DCIM/100CANON")) +
                                 " will be deleted after copying. Are you sure?"});
    EXPECT_EQ(progress.destination, path("photos"));
    EXPECT_EQ(progress.statuses, QStringList{"Copying 3 files..."});
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
    EXPECT_EQ(readFile(path("photos/IMG_3.JPG")), "IMG_3.JPG");
    EXPECT_TRUE(QFileInfo::exists(path("card/DCIM/100CANON/IMG_1.JPG")));
    EXPECT_TRUE(QFileInfo::exists(path("card/DCIM/100CANON/IMG_3.JPG")));
}

// The question counts the files and names their folder, or the first of
// the folders the user chose and how many more.
TEST_F(CopyRun, TheDeletionQuestionNamesTheCountAndTheFolders)
{
    writeFile(path("card/DCIM/101CANON/IMG_9.JPG"), "nine");
    const QString first = QDir::toNativeSeparators(path("card/DCIM/100CANON"));
    // In the first two rows no folders were chosen, so the folders come from the files themselves.
    // In the third the files are counted from the sources, 3 + 1 = 4, but the folders from the
    // three chosen paths: the first is named and 2 are left over.
    const struct {
        QList<QFileInfo> sources;
        QStringList chosen;
        QString question;
    } cases[] = {
        {{QFileInfo(path("card/DCIM/100CANON/IMG_1.JPG"))}, {}, "1 file in " + first},
        {{QFileInfo(path("card/DCIM/100CANON/IMG_1.JPG")), QFileInfo(path("card/DCIM/101CANON/IMG_9.JPG"))},
         {},
         "2 files in " + first + " and 1 other folder"},
        {{QFileInfo(path("card/DCIM/100CANON")), QFileInfo(path("card/DCIM/101CANON"))},
         {path("card/DCIM/100CANON"), path("card/DCIM/101CANON"), path("card/DCIM")},
         "4 files in " + first + " and 2 other folders"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question.toStdString());
        auto run = std::make_shared<FileBatch>(c.sources);
        run->destinationSettings = batch->destinationSettings;
        run->setIncremental(false);
        run->deleteOriginals = true;
        run->devicePaths = c.chosen;
        QStringList asked;
        const LvMessageBox::Answerer before = LvMessageBox::setAnswerer([&asked](LvMessageBox& box) {
            asked << box.text();
            // No: nothing is deleted, and a second run of the case copies
            // beside the first.
            box.button(QMessageBox::No)->click();
        });
        FileBatchController controller(run);
        controller.copyFromCard(nullptr, nullptr);
        LvMessageBox::setAnswerer(before);
        EXPECT_EQ(asked, QStringList{c.question + " will be deleted after copying. Are you sure?"});
        // The rows copy into the same folder, so each has to be finished before the next one
        // starts.
        ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
    }
}

// Deleting from a system folder, or another user's files, is refused with
// the reason before anything is copied; the card copy's dialog comes back.
TEST_F(CopyRun, DeletingTheSystemsOrAnotherUsersFilesIsRefusedWithTheReason)
{
    // Giving a file to another user takes rights the test may not have. Without them the third row
    // keeps an empty reason and the loop passes over it, while the two system folders are still
    // tried.
    const bool other = OtherUsersLinks::canPlayAnotherUser();
    if (other)
        ASSERT_TRUE(OtherUsersLinks::giveAway(path("card/DCIM/100CANON/IMG_2.JPG")));
    const struct {
        QList<QFileInfo> sources;
        QString reason;
    } cases[] = {
        {{QFileInfo("/etc")}, "/etc is the system folder /etc"},
        {{QFileInfo("/proc/self/net/raw")}, "the system folder /proc"},
        {{QFileInfo(path("card/DCIM/100CANON"))},
         other ? QDir::toNativeSeparators(path("card/DCIM/100CANON/IMG_2.JPG")) + " belongs to another user (nobody)"
               : QString()},
    };
    for (const auto& c : cases) {
        if (c.reason.isEmpty())
            continue;
        SCOPED_TRACE(c.reason.toStdString());
        auto run = std::make_shared<FileBatch>(c.sources);
        run->destinationSettings = batch->destinationSettings;
        run->setIncremental(false);
        run->deleteOriginals = true;
        QStringList told;
        const LvMessageBox::Answerer before = LvMessageBox::setAnswerer([&told](LvMessageBox& box) {
            told << box.text();
            // Were a question asked, No keeps every file where it is.
            if (QAbstractButton* no = box.button(QMessageBox::No))
                no->click();
            else
                box.button(QMessageBox::Ok)->click();
        });
        RecordingProgress progress;
        FileBatchController controller(run, nullptr, &progress);
        bool stopped = true;
        EXPECT_FALSE(controller.copyFromCard(&stopped, nullptr));
        LvMessageBox::setAnswerer(before);
        EXPECT_TRUE(stopped) << "the dialog comes back";
        // One box and no more: the refusal is told, and no question about deleting comes before or
        // after it.
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().contains(c.reason)) << told.first().toStdString();
        EXPECT_TRUE(told.first().startsWith("The files will not be deleted after copying.")) << told.first().toStdString();
        // The refusal must come before any work, so without a wait there is no operation, no
        // status text and no file in photos.
        EXPECT_FALSE(FileManager::hasActiveOperations());
        EXPECT_TRUE(progress.statuses.isEmpty());
        EXPECT_TRUE(QDir(path("photos")).entryList(QDir::Files).isEmpty());
    }
    EXPECT_EQ(readFile(path("card/DCIM/100CANON/IMG_2.JPG")), "IMG_2.JPG");
}

TEST_F(CopyRun, ConfirmedDeletionRemovesOnlyTheCopiedFilesFromTheCard)
{
    writeFile(path("photos/IMG_2.JPG"), "older two");
    batch->deleteOriginals = true;
    // Answers the one conflict, IMG_2, with Skip. That file is never copied, so deleting it from
    // the card would lose it.
    answerConflicts(FileConflictDisposition::Skip, false);
    const LvMessageBox::Answerer before =
        LvMessageBox::setAnswerer([](LvMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
    FileBatchController controller(batch);
    // The stopped flag may be null when the caller does not need it.
    EXPECT_TRUE(controller.copyFromCard(nullptr, nullptr));
    LvMessageBox::setAnswerer(before);
    // The originals go as part of the running operations, so the card is looked at only after
    // these have ended.
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
    EXPECT_EQ(readFile(path("photos/IMG_1.JPG")), "IMG_1.JPG");
    EXPECT_FALSE(QFileInfo::exists(path("card/DCIM/100CANON/IMG_1.JPG")));
    // The skipped file stays on the card, and the older copy stays too.
    EXPECT_EQ(readFile(path("card/DCIM/100CANON/IMG_2.JPG")), "IMG_2.JPG");
    EXPECT_EQ(readFile(path("photos/IMG_2.JPG")), "older two");
}

TEST_F(CopyRun, ACopyWithNothingLeftStartsNoWorkerAndEndsTheProgress)
{
    // Each name is taken in photos, so skipping the conflicts leaves no file to copy.
    for (const char* name : {"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"})
        writeFile(path(QStringLiteral("photos/") + name), "older");
    struct Case
    {
        int option;
        bool stopped;
    };
    // Both answers leave nothing to do, but they differ in what the caller learns: after Skip the
    // run is simply over, after Stop it counts as stopped.
    for (const Case& c : {Case{FileConflictDisposition::Skip, false}, Case{FileConflictDisposition::Stop, true}}) {
        questions.clear();
        answerConflicts(c.option, false);
        RecordingProgress progress;
        QSignalSpy updates(&progress.delegate, &IngestProgressAbortDelegate::updateRequested);
        FileBatchController controller(batch, nullptr, &progress);
        bool stopped = !c.stopped;
        EXPECT_FALSE(controller.copyFromCard(&stopped, nullptr));
        EXPECT_EQ(stopped, c.stopped);
        EXPECT_FALSE(FileManager::hasActiveOperations());
        // With no worker to report, the controller has to finish the progress itself: one update
        // to 1.0, the full amount, and the abort flag set.
        ASSERT_EQ(updates.count(), 1);
        EXPECT_EQ(updates.at(0).at(0).toDouble(), 1.0);
        EXPECT_TRUE(progress.delegate.AbortRequested());
        EXPECT_TRUE(progress.statuses.isEmpty());
        // Stop ends the questions at the first conflict.
        EXPECT_EQ(questions.size(), c.option == FileConflictDisposition::Stop ? 1 : 3);
    }
    EXPECT_EQ(readFile(path("photos/IMG_1.JPG")), "older");
}

TEST_F(CopyRun, NamingThatAsksForAnswersNeedsItsPrompt)
{
    batch->shouldRename = true;
    batch->useNamingSettings = true;
    // The true makes this a text the user has to fill in for the run, so the naming is not
    // complete until someone has been asked.
    batch->fileNamingSettings.appendComponent(FileNamingSettings::customTextComponent("Trip", true));
    RecordingProgress progress;
    {
        // No one to ask: nothing is copied.
        FileBatchController controller(batch, nullptr, &progress);
        EXPECT_FALSE(controller.copyFromCard(nullptr, nullptr));
    }
    QString sample;
    FileBatchController::Dialogs dialogs;
    // Notes the file offered as a sample and whether a rename is meant, then returns false, as a
    // user does who cancels the prompt.
    dialogs.promptNaming = [&sample](const ImageMediaItem& item, bool rename, FileNamingSettings*,
                                     DestinationSettings*, QWidget*) {
        sample = item.fileName() + (rename ? " renamed" : "");
        return false;
    };
    FileBatchController::setDialogs(dialogs);
    FileBatchController controller(batch, nullptr, &progress);
    EXPECT_FALSE(controller.copyFromCard(nullptr, nullptr));
    // The sample is a file of the first source folder.
    EXPECT_TRUE(sample.startsWith("IMG_")) << sample.toStdString();
    EXPECT_TRUE(sample.endsWith(".JPG renamed")) << sample.toStdString();
    EXPECT_TRUE(progress.statuses.isEmpty());
    // Unlike a copy with nothing left, a cancelled prompt does not end the progress: the abort
    // flag stays unset and no status was shown.
    EXPECT_FALSE(progress.delegate.AbortRequested());
    EXPECT_TRUE(QDir(path("photos")).isEmpty());
}

} // namespace

namespace {

// Builds an item for a path without reading the file, which need not exist: the last check of the
// test below uses it for a c.jpg that is never written. Each call makes a new id, so two items of
// one path are not the same item.
std::shared_ptr<ImageMediaItem> itemOf(const QString& file)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(40, 30));
    item->setFolder(QFileInfo(file).absolutePath());
    item->setFileName(QFileInfo(file).fileName());
    item->setMediaFile(MediaFile(FilePathString(file)));
    return item;
}

TEST_F(CopyRun, RenamingGoesOnlyAsTheRenameDialogSays)
{
    // The naming is kept in the shared settings file of the test's home.
    SharedSettings::updateFilePath();
    writeFile(path("shots/a.jpg"), "a");
    writeFile(path("shots/b.jpg"), "b");
    const MediaList items{itemOf(path("shots/a.jpg")), itemOf(path("shots/b.jpg"))};
    EXPECT_FALSE(FileBatchController::renameItemsWithDialog(MediaList(), nullptr, nullptr));
    // Without its dialog nothing is renamed.
    EXPECT_FALSE(FileBatchController::renameItemsWithDialog(items, nullptr, nullptr));

    // The template puts "_trip" after the original name, so a.jpg becomes a_trip.jpg.
    FileNamingSettings trip;
    trip.appendComponent(FileNamingSettings::originalNameComponent());
    trip.appendComponent(FileNamingSettings::customTextComponent("_trip"));
    bool accept = false;
    int shown = 0;
    FileBatchController::Dialogs dialogs;
    // The dialog edits the batch in place and its return value says whether to go on. It fills in
    // the naming even when it returns false, so the first run shows that a refusal holds although
    // the batch is ready to rename.
    dialogs.bulkRename = [&](FileBatch* batch, FileNamingPresetManager*, DestinationPresetManager*) {
        ++shown;
        EXPECT_EQ(batch->mediaItems.size(), 2);
        EXPECT_TRUE(batch->shouldRename);
        // A rename is run as a copy that deletes its originals, here with the original folder as
        // the destination.
        EXPECT_TRUE(batch->deleteOriginals);
        batch->useNamingSettings = true;
        batch->fileNamingSettings.setJson(trip.toJson());
        batch->destinationSettings.setBaseLocation(DestinationSettings::DestinationOriginalLocation);
        return accept;
    };
    FileBatchController::setDialogs(dialogs);
    EXPECT_FALSE(FileBatchController::renameItemsWithDialog(items, nullptr, nullptr));
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
    // Listed after the wait, when a rename started in spite of the refusal would have been carried
    // out.
    EXPECT_EQ(QDir(path("shots")).entryList(QDir::Files), QStringList({"a.jpg", "b.jpg"}));

    // The dialog captured accept by reference, so changing it here turns the answer to yes without
    // setting the dialogs again.
    accept = true;
    EXPECT_TRUE(FileBatchController::renameItemsWithDialog(items, nullptr, nullptr));
    ASSERT_TRUE(waitFor([this] { return QFileInfo::exists(path("shots/b_trip.jpg")); }));
    // The new name of b.jpg can appear before the operation is over, so the folder is listed only
    // once nothing is running.
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
    EXPECT_EQ(QDir(path("shots")).entryList(QDir::Files), QStringList({"a_trip.jpg", "b_trip.jpg"}));
    EXPECT_EQ(readFile(path("shots/a_trip.jpg")), "a");
    // The next rename starts from the template used.
    std::unique_ptr<FileBatch> next(FileBatch::createRenameBatch(items));
    // A new batch is made from the same items and no naming is set on it, so the template must
    // come from what the accepted rename stored. It gives c_trip.jpg for c.jpg; if it does not,
    // the failure prints the stored naming.
    EXPECT_EQ(next->fileNamingSettings.createName("c.jpg", *itemOf(path("shots/c.jpg"))), "c_trip.jpg")
        << QJsonDocument(next->fileNamingSettings.toJson()).toJson().toStdString();
}

} // namespace
