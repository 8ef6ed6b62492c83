#pragma once

#include "MediaList.h"

#include <QMetaType>

// The items of one media file: its item (normally the master) and that
// item's virtual copies. Built from a list, the first item is the item and
// the rest its copies; from an empty list it holds a null item (kind
// MediaItem::NullItem) and no copies.
class VirtualMediaItem
{
public:
    VirtualMediaItem();
    explicit VirtualMediaItem(const MediaList& items);

    bool isValid() const { return !m_item->isNull(); }
    const MediaItemPtr& item() const { return m_item; }
    const MediaList& copies() const { return m_copies; }
    // The item followed by its copies.
    MediaList items() const;
    // Makes the item and every copy private: later changes through other
    // handles of them no longer reach this one.
    void detach();

private:
    MediaItemPtr m_item;
    MediaList m_copies;
};

using VirtualMediaList = QList<VirtualMediaItem>;

Q_DECLARE_METATYPE(VirtualMediaItem)
