#pragma once

#include "SearchTextParser.h"
#include "VirtualPath.h"

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <atomic>
#include <memory>

// One load the pool asks of its loader: the kind, the folder or path, and
// its priority (50 by default, -100 for prompt service). Urgent requests
// are served before all others, then lower priorities before higher ones,
// equal ones oldest first. A search carries the parsed search text
// (a null text: no search) and the keyword and collection paths an item
// must be filed under; its cancel flag is shared by every copy, so the pool
// can give up a search the loader is running.
struct MediaItemsRequest
{
    enum Kind { NoKind = 0, ContentHashes = 1, VirtualPaths = 2, Folder = 3, MediaFilesByHash = 4,
                Subfolders = 5, Search = 6, VirtualPathLoad = 7 };
    static constexpr int kDefaultPriority = 50;
    static constexpr int kUrgentPriority = -100;

    int kind = NoKind;
    int priority = kDefaultPriority;
    bool urgent = false;
    QString folder;
    // Searches: the scope (a folder path, a keyword path or collection, or a
    // smart collection for the whole catalog); virtual-path loads: the path.
    VirtualPath path;
    bool recursive = false;
    QUuid hash;
    QUuid requestId;
    quint64 sequence = 0;
    SearchTextParser searchText;
    VirtualPathSet searchVirtualPaths;
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    // Set by a receiver of the loader's aboutToProcessRequest: the request is
    // no longer needed and is handed back unprocessed.
    int abandoned = 0;

    bool isCancelled() const { return cancelled && cancelled->load(); }
    void cancel() const
    {
        if (cancelled)
            cancelled->store(true);
    }
};

Q_DECLARE_METATYPE(MediaItemsRequest)
