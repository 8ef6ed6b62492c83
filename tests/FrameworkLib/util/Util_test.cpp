/*
 * Exercises small file system and text helpers against real folders made in temporary directories,
 * which vanish when their owner goes out of scope. The tests share no state; inside a test the
 * files are laid out first and the helpers are asked afterwards.
 */
#include "StorageVolume.h"
#include "Util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

TEST(AlphaKey32ToString, BytesMostSignificantFirst)
{
    EXPECT_EQ(Util::alphaKey32ToString(('q' << 24) | ('w' << 16) | ('e' << 8) | 'r'), QStringLiteral("qwer"));
    EXPECT_EQ(Util::alphaKey32ToString(0x45587661u), QStringLiteral("EXva"));
    EXPECT_EQ(Util::alphaKey32ToString(0x00414243u), QString());
    // The text ends at the first zero byte, so the 0x43 after it is dropped; a zero in the top
    // byte, as above, leaves nothing.
    EXPECT_EQ(Util::alphaKey32ToString(0x41420043u), QStringLiteral("AB"));
    EXPECT_EQ(Util::alphaKey32ToString(0xE9414243u), QStringLiteral("\u00E9ABC"));
}

TEST(IsDirectoryWritable, WritableMissingAndFile)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    EXPECT_TRUE(isDirectoryWritable(QDir(tmp.path())));
    EXPECT_TRUE(isDirectoryWritable(QFileInfo(tmp.path())));
    EXPECT_FALSE(isDirectoryWritable(QDir(tmp.filePath("missing"))));

    QFile file(tmp.filePath("file.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(isDirectoryWritable(QFileInfo(file.fileName())));
    // The probe leaves nothing behind.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"file.txt"});
}

TEST(IsDirectoryWritable, FolderThatRefusesFiles)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not bind the super-user";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString locked = tmp.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(locked));
    // Reading and entering stay allowed, so the missing write permission alone accounts for the
    // refusal.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(isDirectoryWritable(QDir(locked)));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(StorageVolume, DefaultAndMounted)
{
    const StorageVolume empty;
    EXPECT_FALSE(empty.info.isValid());
    EXPECT_TRUE(empty.rootPath.isEmpty());
    EXPECT_TRUE(empty.displayName.isEmpty());

    const QList<StorageVolume> volumes = mountedStorageVolumes();
    const QList<QStorageInfo> infos = QStorageInfo::mountedVolumes();
    // The sizes must agree before the loop, which uses one index for both lists and so also
    // expects the same order.
    ASSERT_EQ(volumes.size(), infos.size());
    for (int i = 0; i < volumes.size(); ++i)
        EXPECT_EQ(volumes[i].rootPath, infos[i].rootPath().normalized(QString::NormalizationForm_C));
}

} // namespace

TEST(FileTreeHelpers, CountsFilesWithoutFollowingLinks)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir().mkpath(root + "/empty");
    QDir().mkpath(root + "/tree/sub");
    for (const char* name : {"/tree/a.jpg", "/tree/.hidden", "/tree/sub/b.jpg", "/outside.jpg"}) {
        QFile file(root + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each file holds its own name, which makes the contents of a.jpg and b.jpg differ for the
        // comparison further down.
        file.write(name);
    }
    ASSERT_TRUE(QFile::link(root + "/tree", root + "/tree/sub/loop"));
    EXPECT_EQ(Util::countFilesRecursively(root + "/empty"), 0);
    EXPECT_EQ(Util::countFilesRecursively(root + "/outside.jpg"), 1);
    // Three files, the hidden one included, and the link make 4. Descending into the link would
    // lead back to the folder above it.
    EXPECT_EQ(Util::countFilesRecursively(root + "/tree"), 4);
    // The second path need not exist: the answer is that of the volume it would be created on.
    EXPECT_TRUE(Util::sameVolume(root + "/tree/a.jpg", root + "/not/yet/there.jpg"));
    // On Linux /proc is a mount of its own.
    EXPECT_FALSE(Util::sameVolume(root + "/tree/a.jpg", "/proc/self"));

    QFile::copy(root + "/tree/a.jpg", root + "/copy.jpg");
    EXPECT_TRUE(Util::sameFileContent(root + "/tree/a.jpg", root + "/copy.jpg"));
    EXPECT_FALSE(Util::sameFileContent(root + "/tree/a.jpg", root + "/tree/sub/b.jpg"));
    EXPECT_FALSE(Util::sameFileContent(root + "/tree/a.jpg", root + "/missing.jpg"));
}
