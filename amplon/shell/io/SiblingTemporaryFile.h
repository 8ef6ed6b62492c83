#pragma once

#include <QString>
#include <QTemporaryFile>

namespace amplon {

// A new file beside a target path that replaces the target only on Commit:
// written, flushed to disk, then renamed over it, so that a crash or failure
// at any point leaves the target as it was. Removed unless committed.
class SiblingTemporaryFile
{
public:
    explicit SiblingTemporaryFile(QString target);

    // Creates the file; false when the folder refuses it.
    bool Create();
    QString path() const { return file.fileName(); }
    // fsync, the target's permissions (or the usual ones for a new file),
    // rename, and fsync of the folder. False leaves the target untouched.
    bool Commit();

private:
    QString target;
    QTemporaryFile file;
};

} // namespace amplon
