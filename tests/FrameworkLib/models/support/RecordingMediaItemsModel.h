#pragma once

#include "MediaItemsModel.h"
#include "MediaItem.h"
#include "MediaParams.h"

#include <QItemSelectionModel>
#include <QList>
#include <QVector>

// A media-items model of images with edits: the roles the edit models read
// and write, the selection, the preview's display parameters, and a log of
// the edits written and the undo steps recorded.
class RecordingMediaItemsModel : public MediaItemsModel
{
    Q_OBJECT

public:
    struct Item
    {
        MediaItemPtr item;
        MediaParams edit;
    };
    struct UndoStep
    {
        QList<int> rows;
        QVariant description;
        bool all = false;
    };

    explicit RecordingMediaItemsModel(QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    QItemSelectionModel *selectionModel() const override { return m_selection; }
    QVariant displayParamValue(int role) const override;
    using MediaItemsModel::displayParamValue;
    QModelIndex indexForFlatRow(int position) const override { return index(position, 0); }
    int mediaItemCount() const override { return rowCount(); }
    QModelIndex indexForUuid(const QUuid &) const override { return QModelIndex(); }
    QModelIndex indexForMediaItem(const MediaItemPtr &) const override { return QModelIndex(); }
    MediaItemPtr mediaItem(const QModelIndex &index) const override;
    QModelIndex indexOfMediaItem(const MediaItemPtr &) const override { return QModelIndex(); }
    void reload() override {}
    void addMoreMediaItems(const VirtualPath &, const MediaList &, bool) override {}
    void addMediaItems(const MediaList &) override {}
    void removeMediaItems(const MediaList &) override {}
    Qt::ItemFlags flags(const QModelIndex &index) const override { return QAbstractItemModel::flags(index); }

    bool setDisplayParam(const QModelIndex &index, const QVariant &value, int role) override;
    void setRenderParamsAt(const QModelIndexList &indexes, const QVariant &description,
                           bool all) override;

    // Adds an image item (file type 2 unless given) with the edit; returns its row.
    int addImage(const MediaParams &edit, int fileType = 2);
    int addItem(const MediaItemPtr &item, const MediaParams &edit);
    MediaParams edit(int row) const { return m_items.at(row).edit; }
    // Changes an edit as another part of the program would: dataChanged follows.
    void changeEdit(int row, const MediaParams &edit);
    // Emits dataChanged for the row with the roles, changing nothing.
    void announce(int row, const QVector<int> &roles);
    void resetItems();

    // Current image first, then the other selected ones.
    void select(const QList<int> &rows, int current);

    int displayMode = 0;
    int layerShown = 0;
    QList<UndoStep> undoSteps;
    int editWrites = 0;

private:
    QList<Item> m_items;
    QItemSelectionModel *m_selection;
};
