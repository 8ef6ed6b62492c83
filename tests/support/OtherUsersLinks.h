#pragma once

// Another local user at work in a folder both may write in: folders made
// shared (sticky and writable by everyone, as /tmp is, or writable by the
// group) and links and files handed to the stand-in user 65534, as if that
// user had made them. Only root can give a file away, so tests that need
// another user's entries skip with skipReason() elsewhere.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace OtherUsersLinks {

constexpr uid_t kStandIn = 65534;

inline bool canPlayAnotherUser()
{
    return ::geteuid() == 0;
}

inline const char* skipReason()
{
    return "another local user (the stand-in 65534) can be played as root only";
}

// Lets everyone (by default, sticky as /tmp) or the group make entries in the folder.
inline bool share(const QString& folder, mode_t mode = 01777)
{
    return ::chmod(QFile::encodeName(folder).constData(), mode) == 0;
}

// Hands the entry (a link itself, not what it leads to) to the stand-in user.
inline bool giveAway(const QString& path)
{
    return ::lchown(QFile::encodeName(path).constData(), kStandIn, kStandIn) == 0;
}

// A link at path to target, made by the stand-in user.
inline bool plant(const QString& path, const QString& target)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0 &&
           giveAway(path);
}

// The permission bits of the entry itself; -1 when it is not there.
inline int modeOf(const QString& path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

} // namespace OtherUsersLinks
