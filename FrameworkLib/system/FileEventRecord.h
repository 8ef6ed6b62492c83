#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

namespace Brackenfold {

// Flags of one file-system event, as the event stream reports them.
namespace FileEventFlag {
enum : quint32 {
    MustScanSubDirs = 0x1, // detail below the path was lost
    ItemCreated = 0x100,
    ItemRemoved = 0x200,
    ItemRenamed = 0x800, // one half of a rename; the halves carry consecutive ids
    ItemModified = 0x1000,
    ItemIsFile = 0x10000,
    ItemIsDir = 0x20000,
    OwnEvent = 0x80000, // caused by this process (see OwnWriteRegistry)
};
}

// One event of the stream: an absolute path, its flags and a rising id.
struct FileEventRecord {
    QString path;
    quint32 flags = 0;
    quint64 id = 0;
};

using FileEventRecords = QVector<FileEventRecord>;

} // namespace Brackenfold
