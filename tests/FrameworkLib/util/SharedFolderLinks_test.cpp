#include "SharedFolderLinks.h"

#include "FileAccessOverride.h"
#include "OtherUsersLinks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct stat statusOf(mode_t type, mode_t mode, uid_t owner)
{
    struct stat status {};
    status.st_mode = type | mode;
    status.st_uid = owner;
    return status;
}

// The folder's path as its descriptor leads to it.
QString pathOf(int fd)
{
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// The kernel's protected-symlinks rule, for every folder others may write
// in: there a link is followed only when its owner is the folder's or the
// user's own.
TEST(SharedFolderLinks, ALinkInAFolderOthersMayWriteIsFollowedOnlyWhenItsOwnerIsTheFoldersOrTheUsers)
{
    const uid_t me = ::geteuid();
    const uid_t folderOwner = me + 1000;
    const uid_t third = me + 2000;
    struct Case
    {
        const char* name;
        mode_t folderMode;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"sticky, everyone writes, a third user's link", 01777, third, false},
        {"everyone writes, a third user's link", 0777, third, false},
        {"the group writes, a third user's link", 0775, third, false},
        {"only others write, a third user's link", 0757, third, false},
        {"sticky, everyone writes, the folder owner's link", 01777, folderOwner, true},
        {"sticky, everyone writes, the user's own link", 01777, me, true},
        {"only its owner writes, a third user's link", 0755, third, true},
        {"nobody writes, a third user's link", 0555, third, true},
    };
    for (const Case& c : cases) {
        const struct stat folder = statusOf(S_IFDIR, c.folderMode, folderOwner);
        const struct stat link = statusOf(S_IFLNK, 0777, c.linkOwner);
        EXPECT_EQ(SharedFolderLinks::mayFollow(folder, link), c.followed) << c.name;
        // What is no link is never the rule's affair.
        EXPECT_TRUE(SharedFolderLinks::mayFollow(folder, statusOf(S_IFREG, 0644, c.linkOwner))) << c.name;
    }
}

class SharedFolderLinksOnDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        victim = dir.filePath("victim");
        shared = dir.filePath("shared");
        ASSERT_TRUE(QDir().mkpath(victim + "/private"));
        ASSERT_TRUE(QDir().mkpath(shared));
        ASSERT_TRUE(OtherUsersLinks::share(shared));
    }

    QTemporaryDir dir;
    QString victim;
    QString shared;
};

TEST_F(SharedFolderLinksOnDisk, AnotherUsersLinkOnTheWayToAFolderIsNotTakenAndIsNamed)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    const QString planted = shared + "/IMG_0001";
    ASSERT_TRUE(OtherUsersLinks::plant(planted, victim + "/private"));

    QString refused;
    errno = 0;
    EXPECT_EQ(SharedFolderLinks::openFolder(planted, false, &refused), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(refused, planted);
    // Deeper down, and when asked to make what is missing: nothing is made
    // in the folder the link leads to.
    EXPECT_EQ(SharedFolderLinks::openFolder(planted + "/made/below", true, &refused), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(refused, planted);
    EXPECT_FALSE(QFileInfo::exists(victim + "/private/made"));
    EXPECT_EQ(SharedFolderLinks::refusedLinkOn(planted + "/made"), planted);
    EXPECT_FALSE(SharedFolderLinks::mayFollow(planted));
    EXPECT_TRUE(SharedFolderLinks::refusal(planted).startsWith(planted + " is a link another user made"));
}

TEST_F(SharedFolderLinksOnDisk, TheUsersOwnLinksAndLinksInFoldersOnlyItsOwnerWritesAreTaken)
{
    // The user's own link in the shared folder, relative and with "..".
    const QString own = shared + "/mine";
    ASSERT_EQ(::symlink("../victim/private", QFile::encodeName(own).constData()), 0);
    int fd = SharedFolderLinks::openFolder(own, false);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(pathOf(fd), QFileInfo(victim + "/private").canonicalFilePath());
    ::close(fd);
    EXPECT_TRUE(SharedFolderLinks::mayFollow(own));
    // Made through it where asked, as mkpath would.
    fd = SharedFolderLinks::openFolder(own + "/new/deeper", true);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
    EXPECT_TRUE(QFileInfo(victim + "/private/new/deeper").isDir());

    if (!OtherUsersLinks::canPlayAnotherUser())
        return;
    // Another user's link in a folder only its owner may write in: that
    // owner let it be there.
    const QString closed = dir.filePath("closed");
    ASSERT_TRUE(QDir().mkpath(closed));
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0755), 0);
    ASSERT_TRUE(OtherUsersLinks::plant(closed + "/theirs", victim + "/private"));
    fd = SharedFolderLinks::openFolder(closed + "/theirs", false);
    EXPECT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
    // And in a shared folder of the stand-in user's own.
    const QString theirShared = dir.filePath("theirShared");
    ASSERT_TRUE(QDir().mkpath(theirShared));
    ASSERT_TRUE(OtherUsersLinks::share(theirShared));
    ASSERT_TRUE(OtherUsersLinks::giveAway(theirShared));
    ASSERT_TRUE(OtherUsersLinks::plant(theirShared + "/theirs", victim + "/private"));
    fd = SharedFolderLinks::openFolder(theirShared + "/theirs", false);
    EXPECT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
}

TEST_F(SharedFolderLinksOnDisk, WhatIsNoFolderOrLoopsEndsTheWayWithTheKernelsWords)
{
    write(shared + "/file", "x");
    errno = 0;
    EXPECT_EQ(SharedFolderLinks::openFolder(shared + "/file", false), -1);
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(SharedFolderLinks::openFolder(shared + "/missing", false), -1);
    EXPECT_EQ(errno, ENOENT);
    ASSERT_EQ(::symlink("loop", QFile::encodeName(shared + "/loop").constData()), 0);
    EXPECT_EQ(SharedFolderLinks::openFolder(shared + "/loop", false), -1);
    EXPECT_EQ(errno, ELOOP);
    // An absolute target starts again from the root.
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(shared + "/absolute").constData()), 0);
    const int fd = SharedFolderLinks::openFolder(shared + "/absolute/private", false);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(pathOf(fd), QFileInfo(victim + "/private").canonicalFilePath());
    ::close(fd);
}

// As for the kernel, the folders on the way need only be searched: a home
// folder others may enter but not list still leads to its photos.
TEST_F(SharedFolderLinksOnDisk, FoldersOnTheWayNeedOnlyBeSearched)
{
    ASSERT_TRUE(QDir().mkpath(victim + "/entered/photos"));
    ASSERT_EQ(::chmod(QFile::encodeName(victim + "/entered").constData(), 0311), 0);
    int fd = -1;
    {
        // Root obeys the permissions too while this lives.
        const FileAccessOverrideDropped asUser;
        fd = SharedFolderLinks::openFolder(victim + "/entered/photos/made", true);
    }
    ::chmod(QFile::encodeName(victim + "/entered").constData(), 0755);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(pathOf(fd), QFileInfo(victim + "/entered/photos/made").canonicalFilePath());
    ::close(fd);
}
