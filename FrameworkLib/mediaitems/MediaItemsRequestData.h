#pragma once

#include "SearchTextParser.h"
#include "VirtualPath.h"

#include <QPair>
#include <QSharedData>
#include <QString>
#include <QUuid>

#include <atomic>

// The keyword and collection paths a found item must be filed under
// (first), and a second set carried along with them.
using SearchVirtualPaths = QPair<VirtualPathSet, VirtualPathSet>;

// The fields of one load request, shared by every handle of it: a change
// made through one handle (a receiver abandoning it, the pool cancelling a
// search) is seen by all of them, the loader included.
class MediaItemsRequestData : public QSharedData
{
public:
    static constexpr int DefaultRequestPriority = 50;
    static constexpr int PromptRequestPriority = -100;

    // Served in order: a lower value first.
    int priority = DefaultRequestPriority;
    // Served before every request that is not.
    bool urgent = false;
    int kind = 0;
    // Folder loads: the folder as a folder-scheme path; virtual-path loads:
    // the path; searches: the scope.
    VirtualPath virtualPath;
    // Left empty by the pool's own requests.
    QString fileName;
    bool recursive = false;
    QUuid hash;
    SearchTextParser searchText;
    SearchVirtualPaths searchVirtualPaths;
    std::atomic<bool> cancelled { false };
    // The pool request that caused the load.
    QUuid requestId;
    // Set to 1 by a receiver of aboutToProcessRequest: not processed.
    int abandoned = 0;
};
