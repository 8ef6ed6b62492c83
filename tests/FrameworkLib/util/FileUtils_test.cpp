/*
 * Checks the file helpers on real files and links in temporary folders, and the version string
 * through Qt's application object. The tests that read times back first build files with
 * writeFile, give them known times through setTimes, call the helper and look at the result
 * through statOf. Times go through the system calls directly, so nanoseconds can be set and
 * compared. Each QTemporaryDir deletes its folder at the end of its test, so no test depends on
 * another.
 */
#include "FileUtils.h"
#include "StartupUtils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Makes the parent folders first, so a test can name a nested path at once. A failed ASSERT here
// leaves only this helper; the calling test goes on.
void writeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

struct stat statOf(const QString& path)
{
    // Zeroed because EXPECT_EQ does not return: after a failed stat the caller gets zeros, not
    // stray memory.
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// utimensat takes the access time first and the modification time second; swapping them would
// quietly turn the date checks around.
void setTimes(const QString& path, time_t accessed, long accessedNs, time_t modified, long modifiedNs)
{
    struct timespec times[2];
    times[0].tv_sec = accessed;
    times[0].tv_nsec = accessedNs;
    times[1].tv_sec = modified;
    times[1].tv_nsec = modifiedNs;
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

TEST(CountFiles, FilesFoldersAndHiddenEntries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + "/count";
    QDir().mkpath(root + "/empty");
    writeFile(root + "/full/a.jpg");
    writeFile(root + "/full/b.jpg");
    writeFile(root + "/full/sub/.hidden");

    EXPECT_EQ(countFiles(root + "/full/a.jpg"), 1);
    EXPECT_EQ(countFiles(root + "/empty"), 0);
    // a.jpg, b.jpg and sub/.hidden make 3: hidden files count, the folder "sub" itself does not.
    EXPECT_EQ(countFiles(root + "/full"), 3);
    EXPECT_EQ(countFiles(root), 3);
}

TEST(CountFiles, FollowsLinksButEndsOnCycles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + "/tree";
    writeFile(root + "/a/one.jpg");
    writeFile(dir.path() + "/other/two.jpg");
    writeFile(dir.path() + "/other/three.jpg");
    // A link to a folder elsewhere is followed; a link back up is not re-entered.
    ASSERT_TRUE(QFile::link(dir.path() + "/other", root + "/a/toOther"));
    ASSERT_TRUE(QFile::link(root, root + "/a/backToRoot"));
    ASSERT_TRUE(QFile::link(root + "/a", root + "/a/self"));
    // A dangling link counts as an entry.
    ASSERT_TRUE(QFile::link(dir.path() + "/nowhere", root + "/dangling"));

    // one.jpg, two.jpg and three.jpg plus the dangling link make 4; the two links back up add
    // nothing.
    EXPECT_EQ(countFiles(root), 4);
}

TEST(NonLocalVolume, MissingPathAndLocalFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A path that does not exist is reported as non-local.
    EXPECT_TRUE(isNonLocalVolume(dir.path() + "/does/not/exist"));
    EXPECT_FALSE(isNonLocalVolume(dir.path()));
    EXPECT_FALSE(isOnRemovableVolume(dir.path()));
}

TEST(CopyFileDates, CopiesAccessAndModificationTimes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.path() + "/source.jpg";
    const QString target = dir.path() + "/target.jpg";
    writeFile(source);
    writeFile(target);
    // All four numbers differ, so swapped times or a lost nanosecond part would show.
    setTimes(source, 1500000000, 123456789, 1400000000, 987654321);
    setTimes(target, 1600000000, 0, 1600000000, 0);

    copyFileDates(source, target);
    const struct stat st = statOf(target);
    EXPECT_EQ(st.st_atim.tv_sec, 1500000000);
    EXPECT_EQ(st.st_atim.tv_nsec, 123456789);
    EXPECT_EQ(st.st_mtim.tv_sec, 1400000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
}

TEST(CopyFileDates, MissingSourceChangesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.path() + "/target.jpg";
    writeFile(target);
    setTimes(target, 1600000000, 5, 1600000001, 6);
    copyFileDates(dir.path() + "/missing.jpg", target);
    const struct stat st = statOf(target);
    EXPECT_EQ(st.st_atim.tv_sec, 1600000000);
    EXPECT_EQ(st.st_mtim.tv_sec, 1600000001);
    EXPECT_EQ(st.st_mtim.tv_nsec, 6);
}

TEST(SetCreationDate, LeavesAccessAndModificationTimes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.path() + "/file.jpg";
    writeFile(file);
    setTimes(file, 1600000000, 0, 1600000100, 0);
    // This date lies in 2001, far from both times set above, so writing it to either would show.
    setCreationDate(file, QDateTime::fromSecsSinceEpoch(1000000000));
    setCreationDate(dir.path() + "/missing.jpg", QDateTime::fromSecsSinceEpoch(1000000000));
    const struct stat st = statOf(file);
    EXPECT_EQ(st.st_atim.tv_sec, 1600000000);
    EXPECT_EQ(st.st_mtim.tv_sec, 1600000100);
}

TEST(BundleShortVersionString, ApplicationVersion)
{
    // The version belongs to the whole process, so it is put back for later tests.
    const QString previous = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(bundleShortVersionString(), QString());
    QCoreApplication::setApplicationVersion(QStringLiteral("7.0.1"));
    EXPECT_EQ(bundleShortVersionString(), QStringLiteral("7.0.1"));
    QCoreApplication::setApplicationVersion(previous);
}

} // namespace
