#pragma once

#include "VirtualPath.h"

#include <QExplicitlySharedDataPointer>
#include <QMetaType>
#include <QString>

// Where a set of media items comes from: nothing, a folder of the file
// system or a virtual path (a keyword, a collection), with a flag of the
// caller's (for folders and paths: whether what lies below belongs too).
// Explicitly shared. Folders compare as the file system names them.
class UniPath
{
public:
    enum Kind { NoPath = 0, FolderPath = 1, VirtualPathKind = 2 };

    UniPath();
    // A folder path ("fldr") becomes its folder; any other path stays a path.
    UniPath(const VirtualPath& path, int flag);
    static UniPath fromFolder(const QString& folder, int flag);

    Kind kind() const { return d->kind; }
    // In the form of toFolderPath; empty unless kind() is FolderPath.
    QString folder() const { return d->folder; }
    VirtualPath virtualPath() const { return d->path; }
    int flag() const { return d->flag; }

    bool operator==(const UniPath& other) const;
    bool operator!=(const UniPath& other) const { return !(*this == other); }

private:
    struct Data : QSharedData
    {
        Kind kind = NoPath;
        QString folder;
        VirtualPath path;
        int flag = 0;
    };
    QExplicitlySharedDataPointer<Data> d;
};

uint qHash(const UniPath& path, uint seed = 0);

Q_DECLARE_METATYPE(UniPath)
