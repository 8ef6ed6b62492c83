#pragma once

#include <QDateTime>
#include <QString>

namespace Brackenfold {

// A file event being classified, or held back until its file has been quiet.
struct PendingFileEvent {
    QString path;           // absolute path of the item
    int kind = 1;           // 0 renamed, 1 modified, 2 removed, 3 created
    QDateTime time;         // creation or last merge
    QString newPath;        // the new path of a rename; else equal to path
    bool removedDirectory = false; // a removal flagged as a directory
};

} // namespace Brackenfold
