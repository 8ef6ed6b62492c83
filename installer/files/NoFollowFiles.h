#pragma once

#include <QByteArray>
#include <QString>

// File operations of the privileged helper that never follow a link: each
// path is walked from the root one folder at a time (openat with O_NOFOLLOW),
// and the last step acts on the entry inside the folder so reached, so a
// link put on the way after the request was checked leads nowhere. Folders
// made on the way ask for mode 0775, less the umask.
class NoFollowFiles
{
public:
    // The folder, opened; -1 (with why) when it is missing (and not to be
    // made), not a folder, or reached through a link.
    static int openFolder(const QString& path, bool make, QString* why);
    static bool makeFolder(const QString& path, QString* why);
    // The plain file source, whose bytes must have checksum (when one is
    // given), written whole under a fresh temporary name beside target and
    // renamed over it, with source's permission bits less the umask.
    static bool copyFile(const QString& source, const QString& target, const QByteArray& checksum, QString* why);
    // The link source made again at target, as a link with the same text.
    static bool copyLink(const QString& source, const QString& target, QString* why);
    // The plain file path removed; with a checksum, only while its bytes
    // have it. A missing file counts as removed.
    static bool removeFile(const QString& path, const QByteArray& checksum, QString* why);
    // A file, a link (as itself) or an empty folder removed; a missing one
    // counts as removed, a folder that is not empty stays.
    static bool removeEntry(const QString& path, QString* why);
};
