/*
 * Works out which thumbnails are on screen by probing the view for cells, then turns those
 * positions into media items. Both public lists start from visiblePositions(), which also
 * remembers where the run began. The scroll bar handler records the direction that nextPageItems()
 * uses to choose between the screenful before and the one after.
 */
#include "ThumbnailScanPriorityView.h"

#include "MediaItem.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "ThumbnailModelList.h"

#include <QScrollBar>

#include <algorithm>

namespace {

// The model role itemAt() reads; its data must hold a MediaItemPtr, or the position is skipped as
// if it had no item.
constexpr int kItemRole = 257;

QScrollBar* scrollBarOf(ThumbnailGroupView* view)
{
    return view->isGrid() ? view->verticalScrollBar() : view->horizontalScrollBar();
}

} // namespace

ThumbnailScanPriorityView::ThumbnailScanPriorityView(ThumbnailGroupView* view, QObject* parent)
    : QObject(parent), m_view(view)
{
    if (!view)
        return;
    connect(view, &ThumbnailGroupView::thumbnailRevealChanged, this, &ThumbnailScanPriorityView::visibleItemsChanged);
    // Both bars are connected because the view may switch layout later; the handler ignores the
    // one that does not scroll the current layout.
    for (QScrollBar* bar : { view->verticalScrollBar(), view->horizontalScrollBar() })
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
            if (!m_view || bar != scrollBarOf(m_view))
                return;
            if (value != m_lastScroll)
                m_scrollingBack = value < m_lastScroll;
            m_lastScroll = value;
        });
}

QList<int> ThumbnailScanPriorityView::visiblePositions() const
{
    QList<int> positions;
    if (!m_view || !m_view->modelList())
        return positions;
    // Cells exist only for the thumbnails on screen, one run of positions;
    // near ones have none. The run is looked for outwards from where it
    // began last time, so a scroll step costs its distance and the screen,
    // not the folder.
    const int count = m_view->modelList()->count();
    if (count == 0)
        return positions;
    // The remembered start may lie past the end if the list has shrunk since.
    const int start = std::clamp(m_firstShown, 0, count - 1);
    int found = -1;
    // From 40 the probes go 40, 41, 39, 42, 38 and so on, until a cell turns up or both ends are
    // passed.
    for (int distance = 0; found < 0 && (start - distance >= 0 || start + distance < count); ++distance) {
        if (start + distance < count && m_view->cellAt(start + distance))
            found = start + distance;
        else if (distance > 0 && start - distance >= 0 && m_view->cellAt(start - distance))
            found = start - distance;
    }
    if (found < 0)
        return positions;
    int first = found;
    while (first > 0 && m_view->cellAt(first - 1))
        --first;
    for (int position = first; position < count && m_view->cellAt(position); ++position)
        positions.append(position);
    m_firstShown = first;
    return positions;
}

MediaItemPtr ThumbnailScanPriorityView::itemAt(int position) const
{
    // Needs a live view and a position within the list; callers get both from visiblePositions().
    ThumbnailModel* thumbnail = m_view->modelList()->at(position);
    if (!thumbnail || !thumbnail->persistentIndex().isValid())
        return {};
    return thumbnail->persistentIndex().data(kItemRole).value<MediaItemPtr>();
}

MediaList ThumbnailScanPriorityView::visibleItems() const
{
    MediaList items;
    for (int position : visiblePositions())
        if (MediaItemPtr item = itemAt(position))
            items.append(item);
    return items;
}

MediaList ThumbnailScanPriorityView::nextPageItems() const
{
    MediaList items;
    const QList<int> shown = visiblePositions();
    if (shown.isEmpty())
        return items;
    const int page = shown.size();
    const int count = m_view->modelList()->count();
    // The screenful the user is heading into, in display order.
    const int first = m_scrollingBack ? std::max(0, shown.first() - page) : shown.last() + 1;
    const int end = m_scrollingBack ? shown.first() : std::min(count, shown.last() + 1 + page);
    for (int position = first; position < end; ++position)
        if (MediaItemPtr item = itemAt(position))
            items.append(item);
    return items;
}
