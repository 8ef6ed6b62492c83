#include "MediaItemData.h"

MediaItem::Data::Data(int itemType)
    : m_itemType(itemType)
{
}

MediaItem::Data::~Data() = default;
