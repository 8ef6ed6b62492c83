#include "MediaItemInspector.h"

#include "MediaItemPropertyID.h"

MediaItemInspector::MediaItemInspector(const QString& signature, QObject* parent)
    : QObject(parent)
    , signature_(signature)
{
}

MediaItemInspector::~MediaItemInspector()
{
    stopHandling();
}

void MediaItemInspector::inspect(const MediaList& mis)
{
    if (signature_.isEmpty())
        return;
    const QVector<int> ids { MPR_CameraProfileVersion, MPR_FileValidity };
    const QVector<QVariant> values { signature_, kNewRecord };
    for (const MediaItemPtr& item : mis) {
        if (!item || item->itemType() != MediaItem::ImageItem)
            continue;
        if (item->property(MPR_FileValidity).toInt() != kNoCameraProfile || item->property(MPR_FileType).toInt() != 0
            || item->property(MPR_CameraProfileVersion).toString() == signature_)
            continue;
        notifyPropertiesChanged(originId(), item, ids, values);
        for (int i = 0; i < ids.size(); ++i)
            item->setProperty(ids[i], values[i]);
        notifyItemsUpdated(originId(), { item });
    }
}
