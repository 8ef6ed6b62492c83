#pragma once

#include "MediaItemPropertyID.h"
#include "ReconcileRequest.h"
#include "VirtualMediaItem.h"

// A request about a catalog item: fill it from its file, or follow a change
// the program made to it.
class MediaItemReconcileRequest : public ReconcileRequest
{
public:
    enum ChangeKind : qint32 {
        ChangeFill = 0,
        ChangeProperty = 1,
        ChangeWithMediaFile = 2,
        ChangeWithoutMediaFile = 3,
    };

    class Private : public ReconcileRequest::Private
    {
    public:
        Private(Cause cause, int priority);

        bool needsPathLock() const override { return false; }

        VirtualMediaItem mediaItem;
        int changeKind = ChangeFill;
        MediaItemPropertyID propertyId = MediaItemPropertyID(0);
    };

    // With CauseScan the item is filled, which needs the catalog's media
    // files of the item's hash.
    MediaItemReconcileRequest(Cause cause, const VirtualMediaItem& item, int priority = kDefaultPriority);

    // An item changed (kinds 2 and 3; 0 makes an invalid request).
    static MediaItemReconcileRequest changed(int changeKind, const VirtualMediaItem& item,
                                             int priority = kDefaultPriority);
    // One property changed: only the white point and the file validity make
    // a valid request.
    static MediaItemReconcileRequest propertyChanged(MediaItemPropertyID property, const VirtualMediaItem& item,
                                                     int priority = kDefaultPriority);

private:
    explicit MediaItemReconcileRequest(Private* data);
    static Private* make(Cause cause, const VirtualMediaItem& item, int priority);
};
