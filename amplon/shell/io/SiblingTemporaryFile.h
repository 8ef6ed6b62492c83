#pragma once

#include <QString>
#include <QTemporaryFile>

namespace amplon {

// A new file beside a target path that replaces the target only on Commit:
// written, flushed to disk, then renamed over it, so that a crash or failure
// at any point leaves the target as it was. Removed unless committed. Made
// exclusively under a fresh name and written through its own descriptor: a
// link someone else puts under its name (in a folder others may write in)
// is never written through nor renamed into place.
class SiblingTemporaryFile
{
public:
    explicit SiblingTemporaryFile(QString target);

    // Creates the file; false when the folder refuses it.
    bool Create();
    // A path that opens the file itself whatever its name leads to by then
    // (/proc/self/fd/N), for the writers that open it by name.
    QString path() const;
    // fsync, the target's permissions (or the usual ones for a new file),
    // rename, and fsync of the folder. False leaves the target untouched.
    bool Commit();
    // The fsync alone: what takes long for a large file, done before the
    // rename is decided on.
    bool Sync();

private:
    QString target;
    QTemporaryFile file;
};

} // namespace amplon
