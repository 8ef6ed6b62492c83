#pragma once

#include "VirtualPath.h"

#include <QMetaType>
#include <QString>
#include <QUuid>

// One load the pool asks of its loader: the kind, the folder or path, and
// its priority (50 by default, -100 when urgent; lower values are served
// first, equal ones oldest first).
struct MediaItemsRequest
{
    enum Kind { NoKind = 0, ContentHashes = 1, VirtualPaths = 2, Folder = 3, MediaFilesByHash = 4,
                Subfolders = 5, Search = 6, VirtualPathLoad = 7 };
    static constexpr int kDefaultPriority = 50;
    static constexpr int kUrgentPriority = -100;

    int kind = NoKind;
    int priority = kDefaultPriority;
    QString folder;
    VirtualPath path;
    bool recursive = false;
    QUuid hash;
    QUuid requestId;
    quint64 sequence = 0;
};

Q_DECLARE_METATYPE(MediaItemsRequest)
