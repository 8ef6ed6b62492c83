/*
 * Keeps a one-column item model and a list of thumbnails in step, so that a row number finds the
 * same image in both, and answers the preview area's questions from them. Clicks and moves end in
 * setCurrentThumbnail(), which settles the selection first and the current row second, so
 * selectionChanged comes before currentChanged. Toggling, extending and dragging change nothing in
 * the selection but are written down as row numbers for a test to read. Row -1 stands for no
 * thumbnail.
 */
#pragma once

#include "ImageMediaItem.h"
#include "MediaItemsModel.h"
#include "PreviewThumbnailList.h"
#include "ThumbnailModel.h"

#include <QSet>
#include <QStandardItemModel>

#include <memory>
#include <vector>

// The grid as the preview area sees it, over a one-column model of image
// items: a click makes a thumbnail current and selects it alone, as the grid
// does. Records the gestures a view's bar forwards.
class FakeThumbnailList : public PreviewThumbnailList
{
public:
    explicit FakeThumbnailList(int rows)
    {
        std::vector<std::shared_ptr<ImageMediaItem>> items;
        for (int row = 0; row < rows; ++row) {
            items.push_back(std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(4000, 3000)));
            items.back()->setFileName(QStringLiteral("IMG_%1.jpg").arg(row));
        }
        add(items);
    }
    explicit FakeThumbnailList(const std::vector<std::shared_ptr<ImageMediaItem>>& items) { add(items); }

    void add(const std::vector<std::shared_ptr<ImageMediaItem>>& items)
    {
        for (const auto& item : items) {
            const int row = model.rowCount();
            auto* cell = new QStandardItem;
            cell->setData(QVariant::fromValue(MediaItemPtr(item)), MediaItemsModel::MediaItemRole);
            cell->setData(item->fileName(), MediaItemsModel::FileNameRole);
            model.appendRow(cell);
            // Built after appendRow(), since an index for a row not yet in the model would be
            // invalid.
            thumbnails.push_back(std::make_unique<ThumbnailModel>(QPersistentModelIndex(model.index(row, 0))));
        }
    }

    int count() const override { return int(thumbnails.size()); }
    ThumbnailModel* at(int index) const override
    {
        return index >= 0 && index < count() ? thumbnails[size_t(index)].get() : nullptr;
    }
    ThumbnailModel* find(const QModelIndex& index) const override
    {
        return index.isValid() && index.model() == &model ? at(index.row()) : nullptr;
    }
    int currentIndex() const override { return current; }
    bool inBatch() const override { return false; }
    int numSelected() const override { return selected.size(); }
    // A QSet has no order, so neither have these indexes; sortInListOrder() gives them one.
    QModelIndexList selectedIndexes() const override
    {
        QModelIndexList indexes;
        for (int row : selected)
            indexes.append(model.index(row, 0));
        return indexes;
    }
    void sortInListOrder(QModelIndexList& indexes) const override
    {
        std::sort(indexes.begin(), indexes.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    }
    bool setCurrentThumbnail(ThumbnailModel* thumbnail, bool) override
    {
        if (!thumbnail)
            return false;
        const int row = thumbnail->persistentIndex().row();
        // A thumbnail already selected keeps the whole selection: with rows 1, 2 and 3 selected,
        // row 2 only becomes current, while row 5 replaces them all.
        if (!selected.contains(row))
            select({row});
        makeCurrent(row);
        return true;
    }
    void toggleThumbnailSelection(ThumbnailModel* thumbnail) override { toggled.append(row(thumbnail)); }
    void extendSelectionTo(ThumbnailModel* thumbnail) override { extended.append(row(thumbnail)); }
    void startDrag(ThumbnailModel* thumbnail) override { dragged.append(row(thumbnail)); }
    void moveCurrent(Qt::Orientation, bool forward, bool) override
    {
        const int next = current + (forward ? 1 : -1);
        // At either end nothing moves and nothing is emitted. With no current row (-1), forward
        // goes to 0 and backward gives -2, which is refused.
        if (next >= 0 && next < count())
            setCurrentThumbnail(at(next), false);
    }

    // The grid's own click.
    void click(int row) { setCurrentThumbnail(at(row), false); }
    // A selection of several rows, the first current.
    void select(const QSet<int>& rows)
    {
        // Stored before the signal, so a slot that asks for the selection gets the new one. The
        // current row isn't touched here.
        selected = rows;
        for (int row = 0; row < count(); ++row)
            at(row)->setSelected(rows.contains(row));
        emit selectionChanged();
    }
    void makeCurrent(int row)
    {
        // at(-1) is null, so the first call has nothing to clear. The new row must exist.
        if (ThumbnailModel* old = at(current))
            old->setCurrent(false);
        current = row;
        at(row)->setCurrent(true);
        emit currentChanged(row);
    }
    static int row(ThumbnailModel* thumbnail) { return thumbnail ? thumbnail->persistentIndex().row() : -1; }

    QStandardItemModel model;
    std::vector<std::unique_ptr<ThumbnailModel>> thumbnails;
    int current = -1;
    QSet<int> selected;
    QList<int> toggled, extended, dragged;
};
