#pragma once

#include "MediaItemsRequestData.h"

#include <QExplicitlySharedDataPointer>
#include <QMetaType>

// One load the pool asks of its loader: the kind, the folder or path, and
// its priority (DefaultRequestPriority, or PromptRequestPriority for prompt
// service). Copies are handles of one record. Urgent requests are served
// before all others, then lower priorities before higher ones, equal ones
// oldest first; only the (kind, priority) constructor makes a request
// urgent, when the priority is PromptRequestPriority.
class MediaItemsRequest
{
public:
    enum Kind { None = 0, LoadHashes = 1, LoadDbIds = 2, Get = 3, GetMediaFiles = 4, GetMediaFolders = 5,
                Search = 6, LoadVirtualPath = 7 };
    static constexpr int DefaultRequestPriority = MediaItemsRequestData::DefaultRequestPriority;
    static constexpr int PromptRequestPriority = MediaItemsRequestData::PromptRequestPriority;

    MediaItemsRequest();
    MediaItemsRequest(Kind kind, int priority);
    // The items of a folder (Get).
    MediaItemsRequest(const QString& folder, bool recursive, int priority);
    MediaItemsRequest(const QString& folder, bool recursive, const QUuid& requestId, int priority);
    // A request about one folder of the given kind (GetMediaFolders).
    MediaItemsRequest(Kind kind, const QString& folder, int priority);
    // The media files of a content hash (GetMediaFiles).
    MediaItemsRequest(const QUuid& hash, int priority);
    // The items of a keyword path, collection or smart collection.
    MediaItemsRequest(const VirtualPath& path, bool recursive, const QUuid& requestId, int priority);
    // A search of the parsed text and its keyword filter in a scope.
    MediaItemsRequest(const SearchTextParser& input, const VirtualPath& scope, bool recursive, int priority);

    // The shared record: writing through a constant handle is meant.
    MediaItemsRequestData* operator->() const { return d.data(); }
    Kind kind() const { return Kind(d->kind); }
    // The folder text of a folder request ("/a/b/"), empty for other paths.
    QString folder() const { return d->virtualPath.toFolder(); }

    bool isCancelled() const { return d->cancelled.load(); }
    void cancel() const { d->cancelled.store(true); }
    // The same record, not an equal one.
    bool isSameAs(const MediaItemsRequest& other) const { return d == other.d; }

private:
    QExplicitlySharedDataPointer<MediaItemsRequestData> d;
};

Q_DECLARE_METATYPE(MediaItemsRequest)
