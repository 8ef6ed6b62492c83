// Copying the user's content to a new user folder on real temporary
// folders: what is planned, what is asked, what a stop or a failure leaves,
// and a new folder that is the old one.
#include "UserFolderCopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The fatal assertion leaves only this helper, not the calling test, so after a failed open the
// test goes on with an incomplete tree. The parent folders are made first because QFile does not
// create them.
void write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// The marker text keeps a file that cannot be opened apart from an empty one.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Each test gets its own old folder, with files to copy mixed with content the plan leaves out.
// The new folder is not created here: a test that needs existing targets writes them itself, and
// the other files then count as new.
class UserFolderCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        oldProduct = root.filePath("old/Lumivane Software/Lumivane X7");
        newProduct = root.filePath("new/Lumivane Software/Lumivane X7");
        write(oldProduct + "/Fav.dat", "old favourites");
        write(oldProduct + "/manifest.xml", "old manifest");
        write(oldProduct + "/b.txt", "b");
        write(oldProduct + "/A.txt", "a");
        write(oldProduct + "/.hidden", "hidden");
        write(oldProduct + "/presets/Look.r1o", "look");
        // A db folder below another folder: it is missing from the expected plan too, so the rule
        // is not limited to the top level.
        write(oldProduct + "/presets/db/nested.txt", "nested db");
        write(oldProduct + "/db/catalog.sqlite", "catalog");
        write(oldProduct + "/Cache/render.bin", "cache");
        write(oldProduct + "/reports/crash.txt", "report");
    }

    QTemporaryDir root;
    QString oldProduct;
    QString newProduct;
};

TEST_F(UserFolderCopyTest, ThePlanLeavesOutHiddenFilesAndTheMachinesOwnFolders)
{
    QStringList folders;
    QList<QFileInfo> files;
    // The two lists point to different sides: folders receives paths to make below the new folder,
    // files receives entries of the old one.
    collectUserFolderContents(oldProduct, newProduct, folders, files);
    QStringList names;
    for (const QFileInfo& file : files)
        names << QDir(oldProduct).relativeFilePath(file.absoluteFilePath());
    // The order ignores case (A.txt, b.txt, Fav.dat) and puts a folder's own files before those of
    // its subfolders. The later tests rely on it to know what was copied before a question.
    EXPECT_EQ(names, (QStringList{"A.txt", "b.txt", "Fav.dat", "manifest.xml", "presets/Look.r1o"}));
    EXPECT_EQ(folders, (QStringList{newProduct, newProduct + "/presets"}));

    // No question callback is needed, since no target exists yet.
    const UserFolderCopy::Result result = UserFolderCopy(oldProduct, newProduct).run({});
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.copied, 5);
    EXPECT_EQ(read(newProduct + "/presets/Look.r1o"), "look");
    EXPECT_FALSE(QFileInfo::exists(newProduct + "/db"));
    EXPECT_FALSE(QFileInfo::exists(newProduct + "/Cache"));
    EXPECT_FALSE(QFileInfo::exists(newProduct + "/.hidden"));
    // The old content stays.
    EXPECT_EQ(read(oldProduct + "/A.txt"), "a");
}

TEST_F(UserFolderCopyTest, FavouritesAreAlwaysAskedAboutAndTheManifestNever)
{
    // presets/Look.r1o gets no counterpart, so it is copied without a question.
    for (const char* name : {"Fav.dat", "manifest.xml", "A.txt", "b.txt"})
        write(newProduct + "/" + name, "new");
    QStringList asked;
    const UserFolderCopy::Result result = UserFolderCopy(oldProduct, newProduct).run([&](const QString& name, bool fav) {
        asked << name + (fav ? " (favourites)" : "");
        // A.txt is asked about and answered with Replace All, which covers b.txt. Fav.dat is still
        // asked about and skipped, and manifest.xml is replaced without a question.
        if (name == "A.txt")
            return UserFolderCopy::ReplaceAll;
        return UserFolderCopy::Skip;
    });
    // After Replace All only the favourites are asked about.
    EXPECT_EQ(asked, (QStringList{"A.txt", "Fav.dat (favourites)"}));
    EXPECT_EQ(read(newProduct + "/A.txt"), "a");
    EXPECT_EQ(read(newProduct + "/b.txt"), "b");
    EXPECT_EQ(read(newProduct + "/Fav.dat"), "new");
    EXPECT_EQ(read(newProduct + "/manifest.xml"), "old manifest");
    // Only Fav.dat counts as skipped, and a skip chosen by the user still leaves the run a
    // success.
    EXPECT_EQ(result.skipped, 1);
    EXPECT_TRUE(result.succeeded());
}

TEST_F(UserFolderCopyTest, StopEndsTheCopyAndSaysSo)
{
    // Only b.txt has a target, so A.txt is copied before the one question and Fav.dat, which sorts
    // after it, is never reached.
    write(newProduct + "/b.txt", "new b");
    const UserFolderCopy::Result result =
        UserFolderCopy(oldProduct, newProduct).run([](const QString&, bool) { return UserFolderCopy::Stop; });
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(read(newProduct + "/A.txt"), "a");
    EXPECT_EQ(read(newProduct + "/b.txt"), "new b");
    EXPECT_FALSE(QFileInfo::exists(newProduct + "/Fav.dat"));
}

TEST_F(UserFolderCopyTest, ANewFolderThatIsTheOldOneIsNeverTouched)
{
    // The new user folder is a link to the old one: replacing "a target"
    // would destroy the source.
    QDir().mkpath(root.filePath("linked"));
    // The link sits one level above the compared folder, so the two paths differ as text and only
    // resolving them shows that they are the same folder.
    ASSERT_EQ(::symlink(QFile::encodeName(root.filePath("old/Lumivane Software")).constData(),
                        QFile::encodeName(root.filePath("linked/Lumivane Software")).constData()),
              0);
    const QString linked = root.filePath("linked/Lumivane Software/Lumivane X7");
    ASSERT_TRUE(UserFolderCopy::sameFile(linked, oldProduct));
    int questions = 0;
    const UserFolderCopy::Result result = UserFolderCopy(oldProduct, linked).run([&](const QString&, bool) {
        ++questions;
        return UserFolderCopy::ReplaceAll;
    });
    EXPECT_TRUE(result.sameFolder);
    // Every file would find itself as an existing target, so a single question would mean that
    // copying had begun.
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(read(oldProduct + "/Fav.dat"), "old favourites");
    EXPECT_EQ(read(oldProduct + "/A.txt"), "a");
}

TEST_F(UserFolderCopyTest, AFileThatCannotBeCopiedIsReportedAndTheTargetKept)
{
    write(newProduct + "/b.txt", "new b");
    // Its temporary name is taken by a folder: the copy cannot be written.
    QDir().mkpath(newProduct + "/b.txt.copying/inside");
    const UserFolderCopy::Result result =
        UserFolderCopy(oldProduct, newProduct).run([](const QString&, bool) { return UserFolderCopy::Replace; });
    // The run answers Replace, so b.txt fails at writing the temporary file, before its target is
    // touched. Only that name is listed, and A.txt still arrives.
    EXPECT_EQ(result.failed, QStringList{"b.txt"});
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(read(newProduct + "/b.txt"), "new b");
    EXPECT_EQ(read(newProduct + "/A.txt"), "a");
    EXPECT_EQ(read(oldProduct + "/b.txt"), "b");
}

TEST_F(UserFolderCopyTest, AFolderThatCannotBeMadeCopiesNothing)
{
    // A plain file in the middle of the path makes creating the folders fail whatever rights the
    // test runs with.
    write(root.filePath("blocked"), "a file where the folder should go");
    const QString blocked = root.filePath("blocked/Lumivane Software/Lumivane X7");
    const UserFolderCopy::Result result = UserFolderCopy(oldProduct, blocked).run({});
    EXPECT_TRUE(result.foldersFailed);
    EXPECT_EQ(result.copied, 0);
}

} // namespace
