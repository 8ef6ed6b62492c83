/*
 * Splits a list into a first item and its copies and joins them again in the same order, with a
 * null item standing in for a missing first one, since isValid() dereferences m_item.
 */
#include "VirtualMediaItem.h"

VirtualMediaItem::VirtualMediaItem()
    : m_item(MediaItem::nullItem())
{
}

VirtualMediaItem::VirtualMediaItem(const MediaList& items)
    : m_item(items.isEmpty() || !items.first() ? MediaItem::nullItem() : items.first())
    , m_copies(items.mid(1))
{
}

void VirtualMediaItem::detach()
{
    m_item = MediaItem::detachedCopy(m_item);
    for (MediaItemPtr& copy : m_copies)
        copy = MediaItem::detachedCopy(copy);
}

MediaList VirtualMediaItem::items() const
{
    MediaList all { m_item };
    all += m_copies;
    return all;
}
