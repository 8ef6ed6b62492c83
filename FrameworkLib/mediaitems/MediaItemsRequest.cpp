/*
 * Each constructor starts from a fresh default record and sets only the fields its kind of load
 * needs, leaving the rest at the defaults of MediaItemsRequestData.
 */
#include "MediaItemsRequest.h"

MediaItemsRequest::MediaItemsRequest()
    : d(new MediaItemsRequestData)
{
}

MediaItemsRequest::MediaItemsRequest(Kind kind, int priority)
    : MediaItemsRequest()
{
    d->kind = kind;
    d->priority = priority;
    // The priority alone does not imply this flag: a folder request given PromptRequestPriority
    // sorts early by its number, yet stays behind the urgent ones.
    d->urgent = priority == PromptRequestPriority;
}

MediaItemsRequest::MediaItemsRequest(const QString& folder, bool recursive, int priority)
    : MediaItemsRequest(folder, recursive, QUuid(), priority)
{
}

MediaItemsRequest::MediaItemsRequest(const QString& folder, bool recursive, const QUuid& requestId, int priority)
    : MediaItemsRequest()
{
    d->kind = Get;
    // The folder is kept only as a path; folder() turns it back into text.
    d->virtualPath = VirtualPath::parseFolder(folder);
    d->recursive = recursive;
    d->requestId = requestId;
    d->priority = priority;
}

MediaItemsRequest::MediaItemsRequest(Kind kind, const QString& folder, int priority)
    : MediaItemsRequest()
{
    d->kind = kind;
    d->virtualPath = VirtualPath::parseFolder(folder);
    d->priority = priority;
}

MediaItemsRequest::MediaItemsRequest(const QUuid& hash, int priority)
    : MediaItemsRequest()
{
    d->kind = GetMediaFiles;
    d->hash = hash;
    d->priority = priority;
}

MediaItemsRequest::MediaItemsRequest(const VirtualPath& path, bool recursive, const QUuid& requestId, int priority)
    : MediaItemsRequest()
{
    d->kind = LoadVirtualPath;
    d->virtualPath = path;
    d->recursive = recursive;
    d->requestId = requestId;
    d->priority = priority;
}

MediaItemsRequest::MediaItemsRequest(const SearchTextParser& input, const VirtualPath& scope, bool recursive,
                                     int priority)
    : MediaItemsRequest()
{
    d->kind = Search;
    d->searchText = input;
    // The parsed text's keywords fill the first set; the second starts empty.
    d->searchVirtualPaths = { input.keywords(), VirtualPathSet() };
    d->virtualPath = scope;
    d->recursive = recursive;
    d->priority = priority;
}
