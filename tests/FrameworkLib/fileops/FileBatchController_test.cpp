// The file commands: name checks with their messages, sidecars following
// renames, and the file manager's bookkeeping of the workers they start.
#include "DirRenameThreadWorker.h"
#include "FileBatchController.h"
#include "FileManager.h"
#include "FileOperationMinder.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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
        FileBatchController::setMessageHandler({});
    }
    QString path(const QString& relative) const { return dir.path() + "/" + relative; }

    QTemporaryDir dir;
    QStringList messages;
    FileManager manager{FileOpAllKinds, nullptr};
};

TEST_F(FileCommands, RenameChecksTheNewName)
{
    writeFile(path("a.jpg"), "a");
    writeFile(path("B.jpg"), "b");
    writeFile(path("c.jpg"), "c");
    writeFile(path("C.jpg"), "other c");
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
    for (const auto& c : refused) {
        messages.clear();
        EXPECT_FALSE(FileBatchController::renameFile(QFileInfo(path(c.from)), c.to, false)) << c.to;
        EXPECT_EQ(messages, QStringList{c.message}) << c.to;
    }
    EXPECT_EQ(readFile(path("B.jpg")), "b");
    EXPECT_EQ(readFile(path("C.jpg")), "other c");
    EXPECT_FALSE(FileBatchController::renameFile(QFileInfo(path("missing.jpg")), "x.jpg", false));

    messages.clear();
    EXPECT_TRUE(FileBatchController::renameFile(QFileInfo(path("a.jpg")), "A.jpg", false));
    EXPECT_EQ(readFile(path("A.jpg")), "a");
    EXPECT_FALSE(QFileInfo::exists(path("a.jpg")));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(FileCommands, SidecarsFollowTheirFile)
{
    writeFile(path("IMG_1.CR2"), "raw");
    writeFile(path("IMG_1.CR2.xmp"), "edit");
    ASSERT_TRUE(FileBatchController::renameFile(QFileInfo(path("IMG_1.CR2")), "Beach.CR2", false));
    EXPECT_EQ(readFile(path("Beach.CR2.xmp")), "edit");
    EXPECT_FALSE(QFileInfo::exists(path("IMG_1.CR2.xmp")));
    writeFile(path("my.photo.jpg"), "jpeg");
    writeFile(path("my.photo.jpg.xmp"), "edit of my photo");
    ASSERT_TRUE(FileBatchController::renameFile(QFileInfo(path("my.photo.jpg")), "new.jpg", false));
    EXPECT_EQ(readFile(path("new.jpg.xmp")), "edit of my photo");

    // Moving to another folder puts the sidecar where this version writes.
    writeFile(path("moved/Beach.CR2"), "raw");
    ASSERT_TRUE(FileBatchController::moveSidecarWith(QFileInfo(path("Beach.CR2")), QFileInfo(path("moved/Beach.CR2")),
                                                     nullptr));
    EXPECT_EQ(readFile(path("moved/Lumivane Software/Lumivane X7/Beach.CR2.lumivanex7")), "edit");
    EXPECT_TRUE(FileBatchController::removeSidecarOf(QFileInfo(path("moved/Beach.CR2")), nullptr));
    EXPECT_FALSE(QFileInfo::exists(path("moved/Lumivane Software/Lumivane X7/Beach.CR2.lumivanex7")));
    EXPECT_TRUE(FileBatchController::removeSidecarOf(QFileInfo(path("moved/Beach.CR2")), nullptr));
}

TEST_F(FileCommands, FoldersAreCreatedOnlyUnderFreeNames)
{
    writeFile(path("Taken"));
    EXPECT_FALSE(FileBatchController::createFolder(dir.path(), "Taken"));
    EXPECT_EQ(messages, QStringList{"New Folder Failed: An item by that name already exists"});
    messages.clear();
    EXPECT_FALSE(FileBatchController::createFolder(dir.path(), "../Out"));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(FileBatchController::createFolder(dir.path(), "Trip"));
    EXPECT_TRUE(QFileInfo(path("Trip")).isDir());
    EXPECT_FALSE(FileBatchController::renameFolder(path("Trip"), "Taken"));
    EXPECT_EQ(messages.last(), "Rename Failed: A folder by that name already exists");
}

TEST_F(FileCommands, TheFolderTreesOperationsRunOnTheWorkers)
{
    QDir().mkpath(path("Trip"));
    QDir().mkpath(path("dst"));
    const FolderFileOperations operations = FileBatchController::folderOperations();
    EXPECT_FALSE(operations.renameFolder(path("Trip"), "Renamed"));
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
    EXPECT_TRUE(operations.copyFiles({QFileInfo(path("a.jpg"))}, path("copies"), false));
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

TEST(FileManager, KeepsTheOperationsThatRunAndOnlyAllowedKinds)
{
    EXPECT_EQ(FileManager::kindOf(nullptr), FileOpUnknown);
    EXPECT_EQ(FileManager::kindOf(new QObject(qApp)), FileOpUnknown);
    EXPECT_EQ(FileManager::activityStatus(), "Inactive");
    EXPECT_TRUE(FileManager::activityDetails().isEmpty());

    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/Trip");
    {
        FileManager onlyWriters(FileOpImageIOWrite, nullptr);
        onlyWriters.startFileOp(FileManager::createDirRename(dir.path() + "/Trip", "Refused", false));
        EXPECT_FALSE(FileManager::hasActiveOperations());
    }
    EXPECT_TRUE(QFileInfo(dir.path() + "/Trip").isDir());

    FileManager manager(FileOpAllKinds, nullptr);
    EXPECT_EQ(FileManager::instance(), &manager);
    EXPECT_EQ(FileManager::activityStatus(), "Idle");
    QSignalSpy clear(&manager, &FileManager::clearUndoStack);
    QSignalSpy minded(manager.minder(), &FileOperationMinder::inProgressChanged);
    EXPECT_FALSE(FileBatchController::renameFolder(dir.path() + "/Trip", "Renamed"));
    EXPECT_EQ(clear.count(), 1);
    EXPECT_TRUE(FileManager::hasActiveOperations());
    EXPECT_EQ(FileManager::activityDetails(), QStringList{"Processing 1 file operations."});
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
    EXPECT_TRUE(QFileInfo(dir.path() + "/Renamed").isDir());
    EXPECT_EQ(FileManager::activityStatus(), "Idle");
    ASSERT_EQ(minded.count(), 2);
    EXPECT_EQ(minded.at(0).at(1).toString(), "FODirRenameThreadWorker");
    EXPECT_FALSE(manager.minder()->inProgress());
}

} // namespace
