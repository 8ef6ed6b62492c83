#pragma once

#include "ScanPriorityView.h"
#include "ThumbnailGroupView.h"

#include <QObject>
#include <QPointer>

// A thumbnail view as the scan prioritiser sees it: the items of the cells
// on screen, and a screenful more in the direction the user last scrolled.
// Tells the prioritiser each time thumbnails come into or leave the screen.
class ThumbnailScanPriorityView : public QObject, public ScanPriorityView
{
    Q_OBJECT

public:
    ThumbnailScanPriorityView(ThumbnailGroupView* view, QObject* parent = nullptr);

    MediaList visibleItems() const override;
    MediaList nextPageItems() const override;
    ThumbnailGroupView* groupView() const { return m_view; }

signals:
    void visibleItemsChanged();

private:
    QList<int> visiblePositions() const;
    MediaItemPtr itemAt(int position) const;

    QPointer<ThumbnailGroupView> m_view;
    // Where the cells on screen began last time: the next look starts there.
    mutable int m_firstShown = 0;
    int m_lastScroll = 0;
    bool m_scrollingBack = false;
};
