#include "MediaItem.h"

MediaItem::MediaItem(const QUuid &id, int itemType)
    : m_id(id)
    , m_itemType(itemType)
    , m_masterId(id)
{
}

MediaItem::~MediaItem() = default;

void MediaItem::registerMetaType()
{
    qRegisterMetaType<MediaItemPtr>("MediaItemPtr");
    qRegisterMetaType<MediaFile>("MediaFile");
}
