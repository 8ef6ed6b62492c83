#pragma once

#include <QString>

namespace amplon {

// Whether a result can be saved at a path, asked before any pixel is read
// or rendered: the folder must be there, be a folder, and take a new file
// with a byte in it (the one test that sees permissions, read-only disks
// and full disks as the save would). The answer names the cause, for the
// user.
class DestinationCheck
{
public:
    // Empty when the path's folder takes a new file.
    static QString problem(QString const& outputPath);
    // The cause behind a failed creation or write in folder, by errno.
    static QString causeOf(int error, QString const& folder);
    // The folder a file is in as the user knows it: a file written through
    // its descriptor (/proc/self/fd/N) is in the folder of the file it
    // leads to.
    static QString folderOf(QString const& path);
    // True when the disk of folder has no room left (a save that failed
    // there is then explained by it).
    static bool diskFull(QString const& folder);
    // Why the disk of the output path's folder cannot take a file of
    // bytesNeeded of which bytesToCome are still to be written (exact: the
    // file's own size; else the most it can take), with how much is
    // missing; empty when it can, or when the disk does not tell.
    static QString roomProblem(QString const& outputPath, qint64 bytesNeeded, qint64 bytesToCome, bool exact);
    // The bytes this user may still write in folder; -1 when not known.
    static qint64 freeBytes(QString const& folder);
    // "840 KB", "1.6 GB": a size as the messages give it.
    static QString sizeText(qint64 bytes);
};

} // namespace amplon
