#pragma once

#include <QByteArray>
#include <QString>

// The text of a sidecar, read only from a regular file: the file is opened
// without following a link (O_NOFOLLOW), below the photo folder through the
// program's own folders, none of them taken through a link (OwnFolders), and
// then looked at through its descriptor (fstat). A link planted under a
// sidecar's name (to another of the user's files, a private one) is never
// read through, and nothing swapped in after a look is read instead.
class SidecarBytes
{
public:
    // False, with why in *why (empty for a file that is missing or empty,
    // which holds nothing to refuse), when it cannot be read or is larger
    // than `largest` bytes.
    static bool read(const QString& path, qint64 largest, QByteArray& bytes, QString* why);
    // The sidecar opened for reading as read() opens it (read-only,
    // close-on-exec, not blocking); -1 with errno: ELOOP for a link there or
    // in the program's own folders, EACCES for another user's link on the
    // way to the photo folder.
    static int open(const QString& path);
};
