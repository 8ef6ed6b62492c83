/*
 * Declares a flat test model whose rows are backed by one list of histories. Lookups by uuid or by
 * item give an invalid index, and the calls that add, remove or reload items do nothing, so rows
 * do not change through them. A test drives the model through the setters and then compares
 * `writes` and history() with what it expects.
 */
#pragma once

#include "MediaItemsModel.h"
#include "MediaParamsHistory.h"

#include <QItemSelectionModel>
#include <QVector>

// The browser's media-items model as the edit models see it: one row per
// image holding its edit history, the roles for the current edit, the
// history, its index and the current layer, and the selection model. Every
// write is logged.
class FakeMediaItemsModel : public MediaItemsModel
{
    Q_OBJECT

public:
    struct Write
    {
        int row;
        int role;
        QVariant value;
    };

    explicit FakeMediaItemsModel(int rows = 0, QObject *parent = nullptr);

    QModelIndex index(int row, int column = 0, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // The selection model is a member of this object, so callers must not delete the pointer or
    // keep it longer than the model.
    QItemSelectionModel *selectionModel() const override { return &m_selection; }
    QVariant displayParamValue(int role) const override;
    using MediaItemsModel::displayParamValue;
    // A flat position is used as the row unchanged, in column 0.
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
    void setRenderParamsAt(const QModelIndexList &indexes, const QVariant &description, bool all) override;

    // Changes a history without telling anybody.
    void setHistoryQuietly(int row, const MediaParamsHistory &history);
    // Returns a copy, so changing it leaves the model alone. The row must exist: at() asserts on a
    // bad index in debug builds.
    MediaParamsHistory history(int row) const { return m_histories.at(row); }
    void reset();

    QVector<Write> writes;

private:
    QVector<MediaParamsHistory> m_histories;
    // Mutable because selectionModel() is const yet hands out a non-const pointer.
    mutable QItemSelectionModel m_selection;
};
