#pragma once

#include <QString>

#include <sys/stat.h>

// Links in folders other local users may write in. There a link is
// followed only when it belongs to the folder's owner or to the user running
// the program: another user's link (to the user's private photo, sidecar or
// folder) is never read or written through. This is the rule the kernel's
// fs.protected_symlinks keeps for sticky world-writable folders, kept here
// because that setting is often off, and for every folder that its group or
// everyone may write in, sticky or not.
class SharedFolderLinks
{
public:
    // Whether users other than its owner may make entries in the folder.
    static bool othersMayWrite(const struct stat& folder);
    // Whether a link (its own status, not its target's) in the folder may be
    // followed.
    static bool mayFollow(const struct stat& folder, const struct stat& link);
    // The same for the last element of a path: true when it is no link (or
    // is gone), false for a link the rule refuses or one whose folder cannot
    // be looked at.
    static bool mayFollow(const QString& path);

    // A descriptor (read-only, of a folder, close-on-exec) of the folder at
    // `path`, which is reached as the kernel would, one element at a time,
    // with the rule kept at every link on the way. With `make`, missing
    // folders are made, as any new folder of the user's (0777 less the
    // umask). -1 with errno on failure: EACCES for a link the rule refuses
    // (as the kernel says), and then `refusedLink` holds that link's path.
    static int openFolder(const QString& path, bool make, QString* refusedLink = nullptr);
    // Makes the folder and the missing ones above it, as mkpath would, none
    // through a link the rule refuses; whether the folder is there
    // afterwards, with refusedLink as openFolder's.
    static bool makeFolder(const QString& path, QString* refusedLink = nullptr);
    // The first link on the way to the folder that the rule refuses; empty
    // when there is none.
    static QString refusedLinkOn(const QString& path);

    // The words for a refused link, for logs and the user: what it is, and
    // "<link> is " followed by that.
    static QString reason();
    static QString refusal(const QString& link);
};
