/*
 * Puts image items marked as lacking a camera profile back to the new-record validity when they
 * carry another signature than the current one. Lists that arrive before the signature is known
 * wait in a queue, which setSignature empties through inspect. Listeners hear of an item both
 * before and after its properties are written.
 */
#include "MediaItemInspector.h"

#include "MediaItemPropertyID.h"

MediaItemInspector::MediaItemInspector(const QString& signature, QObject* parent)
    : QObject(parent)
    , signature_(signature)
{
}

MediaItemInspector::MediaItemInspector(QObject* parent)
    : QObject(parent)
    , hasSignature_(false)
{
}

void MediaItemInspector::setSignature(const QString& signature)
{
    signature_ = signature;
    hasSignature_ = true;
    // The flag is already set, so inspect handles these lists now instead of queueing them again.
    const QList<MediaList> waiting = std::move(waiting_);
    waiting_.clear();
    for (const MediaList& mis : waiting)
        inspect(mis);
}

MediaItemInspector::~MediaItemInspector()
{
    stopHandling();
}

void MediaItemInspector::inspect(const MediaList& mis)
{
    if (!hasSignature_) {
        waiting_.append(mis);
        return;
    }
    if (signature_.isEmpty())
        return;
    const QVector<int> ids { MPR_CameraProfileVersion, MPR_FileValidity };
    const QVector<QVariant> values { signature_, kNewRecord };
    for (const MediaItemPtr& item : mis) {
        if (!item || item->itemType() != MediaItem::ImageItem)
            continue;
        // The signature is stored along with the validity, so an item reset once under "B" is not
        // reset again until the signature changes.
        if (item->property(MPR_FileValidity).toInt() != kNoCameraProfile || item->property(MPR_FileType).toInt() != 0
            || item->property(MPR_CameraProfileVersion).toString() == signature_)
            continue;
        notifyPropertiesChanged(originId(), item, ids, values);
        for (int i = 0; i < ids.size(); ++i)
            item->setProperty(ids[i], values[i]);
        notifyItemsUpdated(originId(), { item });
    }
}
