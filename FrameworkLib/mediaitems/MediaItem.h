#pragma once

#include <QMetaType>
#include <QUuid>

#include <memory>

// One item of the catalog as the edit models see it: its identifier (null
// for an empty item) and its kind. The media items pool creates the items;
// handles to them travel as MediaItemPtr.
class MediaItem
{
public:
    enum ItemType { EmptyItem = 0, ImageItem = 1 };

    // The per-item data that the item handles share (MediaItemData.h), and
    // its form with the record of one kind of item (MediaItemPrivateData.h).
    class Data;
    template <typename Record>
    class PrivateData;

    explicit MediaItem(const QUuid &id = QUuid(), int itemType = EmptyItem);
    virtual ~MediaItem();

    QUuid id() const { return m_id; }
    int itemType() const { return m_itemType; }
    bool isNull() const { return m_id.isNull(); }

    static void registerMetaType();

private:
    QUuid m_id;
    int m_itemType;
};

using MediaItemPtr = std::shared_ptr<MediaItem>;

Q_DECLARE_METATYPE(MediaItemPtr)
