#pragma once

#include "PreviewThumbnailList.h"

class ThumbnailGroupView;

// The thumbnail view as the preview area follows it: the view's thumbnails,
// its current one and selection, and the view's own gestures.
class ThumbnailViewPreviewList : public PreviewThumbnailList
{
    Q_OBJECT

public:
    explicit ThumbnailViewPreviewList(ThumbnailGroupView* view);

    int count() const override;
    ThumbnailModel* at(int index) const override;
    ThumbnailModel* find(const QModelIndex& index) const override;
    int currentIndex() const override;
    bool inBatch() const override;
    int numSelected() const override;
    QModelIndexList selectedIndexes() const override;
    void sortInListOrder(QModelIndexList& indexes) const override;

    bool setCurrentThumbnail(ThumbnailModel* thumbnail, bool scrollMode) override;
    void toggleThumbnailSelection(ThumbnailModel* thumbnail) override;
    void extendSelectionTo(ThumbnailModel* thumbnail) override;
    // The view's own drag of the item, as from its cell.
    void startDrag(ThumbnailModel* thumbnail) override;
    void moveCurrent(Qt::Orientation direction, bool forward, bool extendSelection) override;

private:
    int positionOf(ThumbnailModel* thumbnail) const;

    ThumbnailGroupView* m_view;
};
