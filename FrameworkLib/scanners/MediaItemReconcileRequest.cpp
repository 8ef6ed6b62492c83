/*
 * Builds the requests about one catalog item, each tied to the folder of the item's file. The
 * public constructor, changed and propertyChanged all start from make, which fills the shared data
 * and sets the basic validity. The two change forms then narrow that validity, and the folder is
 * added as something to load only once a request has proved valid.
 */
#include "MediaItemReconcileRequest.h"

#include "FilePathString.h"

MediaItemReconcileRequest::Private::Private(Cause c, int p)
    : ReconcileRequest::Private(TargetMediaItem, c, p)
{
}

MediaItemReconcileRequest::MediaItemReconcileRequest(Private* data)
    : ReconcileRequest(data)
{
}

MediaItemReconcileRequest::Private* MediaItemReconcileRequest::make(Cause cause, const VirtualMediaItem& item,
                                                                    int priority)
{
    auto* p = new Private(cause, priority);
    p->mediaItem = item;
    p->path = toFolderPath(item.item()->filePath().folder());
    // An item without a folder or with a null id gives an invalid request. No path is pending yet,
    // so a caller can still withdraw the validity before it adds one.
    p->valid = !p->path.isEmpty() && !item.item()->id().isNull();
    return p;
}

MediaItemReconcileRequest::MediaItemReconcileRequest(Cause cause, const VirtualMediaItem& item, int priority)
    : ReconcileRequest(make(cause, item, priority))
{
    auto* p = as<Private>();
    p->mediaFileHash = item.item()->mediaFile().hash();
    if (p->valid) {
        p->addPendingPath(p->path);
        // A scan also waits for the media files looked up by the hash set above; with other causes
        // the folder alone is awaited.
        if (cause == CauseScan)
            p->pendingMask |= PopulateMediaFiles;
    }
}

MediaItemReconcileRequest MediaItemReconcileRequest::changed(int changeKind, const VirtualMediaItem& item,
                                                             int priority)
{
    Private* p = make(CauseChanged, item, priority);
    p->changeKind = changeKind;
    p->valid = p->valid && changeKind != ChangeFill;
    if (p->valid)
        p->addPendingPath(p->path);
    return MediaItemReconcileRequest(p);
}

MediaItemReconcileRequest MediaItemReconcileRequest::propertyChanged(MediaItemPropertyID property,
                                                                     const VirtualMediaItem& item, int priority)
{
    Private* p = make(CauseChanged, item, priority);
    p->changeKind = ChangeProperty;
    p->propertyId = property;
    p->valid = p->valid && (property == MPR_WhiteXY || property == MPR_FileValidity);
    if (p->valid)
        p->addPendingPath(p->path);
    return MediaItemReconcileRequest(p);
}
