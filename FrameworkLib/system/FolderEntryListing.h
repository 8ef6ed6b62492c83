#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <ctime>

#include <sys/stat.h>
#include <sys/types.h>

// The entries of one folder as one listing found them, kept by each thread
// for the last folder it asked about: the sidecar look-up of every file of a
// folder being scanned then costs one stat of the folder instead of a stat
// of each candidate name.
//
// The listing gives the answers a stat of the name would give, or none:
// - only while the folder is the one listed (device and inode) and its
//   modification and change times are those it had when it was listed; a
//   folder changed in the tenth of a second before (two seconds where the
//   file system keeps whole seconds) is not listed at all, so a change after
//   a listing always shows in those times;
// - only on file systems that match names byte for byte (ext2/3/4 and tmpfs
//   without case folding on the folder, btrfs): elsewhere a name may match
//   an entry spelled in another case;
// - only for folders this process may search;
// - never for links or entries of unknown type, which take a stat.
class FolderEntryListing
{
public:
    enum Answer { No, Yes, AskTheFileSystem };

    // The calling thread's listing of `folder` (absolute), listed again when
    // the folder changed; null when no listing may answer there.
    static const FolderEntryListing* forFolder(const QString& folder);

    // Whether the folder holds `name` (encoded) as an entry of `type`
    // (S_IFREG or S_IFDIR), as a stat that follows links would say.
    Answer hasType(const QByteArray& name, mode_t type) const;

private:
    bool sameFolder(const QByteArray& folder, const struct stat& status) const;
    void list(const QByteArray& folder, const struct stat& status);

    QString folderText_;
    QByteArray folder_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    timespec modified_{};
    timespec changed_{};
    bool answers_ = false;
    // Entry name to its d_type.
    QHash<QByteArray, unsigned char> entries_;
};
