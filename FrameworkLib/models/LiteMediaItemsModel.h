#pragma once

#include "MediaItemsModel.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QVector>

// The flat media items model of the launches other than the standalone one
// (external editor, plug-in server): one level, one column, the pool's
// items in the order they arrived, never sorted, grouped or filtered. Rows
// of items the pool drops go away, so that no command acts on an item the
// pool no longer holds. Changes of shown items are announced as dataChanged
// once the updated notice says the new values can be read.
class LiteMediaItemsModel : public MediaItemsModel
{
    Q_OBJECT

public:
    explicit LiteMediaItemsModel(QObject* parent = nullptr);
    ~LiteMediaItemsModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;

    QModelIndex indexForFlatRow(int row) const override;
    int mediaItemCount() const override { return m_mediaItems.size(); }
    QModelIndex indexForUuid(const QUuid& id) const override;
    QModelIndex indexForMediaItem(const MediaItemPtr& item) const override;
    bool isMediaItemIndex(const QModelIndex& index) const override;
    MediaItemPtr mediaItem(const QModelIndex& index) const override;
    QModelIndex indexOfMediaItem(const MediaItemPtr& item) const override;
    void onOtherHandlerItemsChanged(int origin, const MediaList& items, int change) override;
    // Items this model added (its virtual copies) are registered with the
    // pool, which keeps them alive beside the list it holds.
    void onOwnItemsChanged(const MediaList& items, int change) override;
    void reload() override;
    void addMoreMediaItems(const VirtualPath& path, const MediaList& items, bool more) override;
    void addMediaItems(const MediaList& items) override;
    // Removes every row of an item with one of these ids.
    void removeMediaItems(const MediaList& items) override;
    bool acceptsItemsWatcher(QObject*) const override { return false; }

    // Inserts before the row of a valid index; an invalid index appends.
    void insertMediaItem(const QModelIndex& at, const MediaItemPtr& item);
    void appendMediaItem(const MediaItemPtr& item);
    void removeMediaItemAt(const QModelIndex& index);

protected:
    void mediaItemPropertyChanged(int origin, const MediaItemPtr& item, int property, const QVariant& value) override;
    void mediaItemPropertiesChanged(int origin, const MediaItemPtr& item, const QVector<int>& properties,
                                    const QVector<QVariant>& values) override;
    void mediaItemsUpdated(int origin, const MediaList& items) override;
    // A rename or move reaches several items in one notice.
    void mediaItemsPropertyChanged(int origin, const MediaList& items, int property, const QVariant& value) override;
    void mediaItemsPropertyValuesChanged(int origin, const MediaList& items, int property,
                                         const QVector<QVariant>& values) override;
    void mediaItemsEditValueChanged(int origin, const MediaList& items, int number, const QVariant& value) override;
    void mediaItemsRenderParamsChanged(int origin, const MediaList& items, const MediaParams& params) override;
    void mediaItemsRenderParamChanged(int origin, const MediaList& items, int key, const QVariant& value) override;
    void mediaItemsRenderParamValuesChanged(int origin, const MediaList& items, const QVector<int>& keys,
                                            const QVector<QVariant>& values) override;
    void mediaItemsRenderParamsUpdated(int origin, const MediaList& items) override;

private:
    void queueItemChange(const MediaItemPtr& item, const QVector<int>& roles);
    void queueItemsChange(const MediaList& items, const QVector<int>& roles);
    void flushItemChanges();
    void countShown(const MediaItemPtr& item);
    void uncountShown(const MediaItemPtr& item);

    MediaList m_mediaItems;
    // How many rows show each item, kept with every change of the rows, so
    // that an arriving batch is checked in its own length and not in the
    // length of everything shown (appended items may repeat a row).
    QHash<const MediaItem*, int> m_shownRows;
    // The first row of each shown item, for the change notices of every
    // item; appends keep it, any other change of the rows has it rebuilt
    // at the next look-up.
    mutable QHash<const MediaItem*, int> m_firstRows;
    mutable bool m_firstRowsKnown = false;
    QVector<QPersistentModelIndex> m_pendingIndexes;
    QVector<int> m_pendingRoles;
};
