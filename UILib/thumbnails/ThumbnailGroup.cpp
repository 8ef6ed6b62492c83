/*
 * Holds the state the layouts build on: the row count, the viewport size, the live and spare
 * cells, the tracker and the fading picture. A changed count reaches the geometry through
 * updateSize, which asks the subclass for sizeForViewport and resizes the item. The model handlers
 * pass their calls on to the tracker, which setModel creates only for a grouped model. Neither
 * they nor setModel touch the count, so the caller has to keep it in step through addRow,
 * removeRow and clearRows.
 */
#include "ThumbnailGroup.h"

#include "GroupTracker.h"
#include "MediaItemsModel.h"
#include "ThumbnailGraphicsWidget.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPixmap>
#include <QPropertyAnimation>

namespace {

constexpr int CrossFadeMs = 150;

// A null model or one of another class fails the cast and counts as ungrouped.
bool isGroupedModel(QAbstractItemModel* model)
{
    auto* items = qobject_cast<MediaItemsModel*>(model);
    return items && items->isGrouped();
}

}  // namespace

ThumbnailGroup::ThumbnailGroup(QGraphicsItem* parent)
    : QGraphicsWidget(parent), m_transparencyBrush(QPixmap(QStringLiteral("res:transparencygrid.png")))
{
    // The animation finds its target by the property's name, so the string has to match the
    // Q_PROPERTY; each step then calls setCrossFadeProgress.
    m_crossFade = new QPropertyAnimation(this, "crossFadeProgress", this);
    m_crossFade->setStartValue(0.0);
    m_crossFade->setEndValue(1.0);
    m_crossFade->setDuration(CrossFadeMs);
}

ThumbnailGroup::~ThumbnailGroup()
{
    // The picture sits in the scene on its own, not as a child of this item, so it does not go
    // with the group's children.
    delete m_fadeOutItem;
}

void ThumbnailGroup::setGroupTracker(GroupTracker* tracker)
{
    m_tracker = tracker;
    // The parent owns the tracker from here on. One set before is not deleted here; deleteTracker
    // does that.
    if (tracker)
        tracker->setParent(this);
}

void ThumbnailGroup::setViewportSize(const QSize& size)
{
    // Stored first, since updateSize reuses it later. Unlike the row changes, this resizes even
    // while updates are suspended.
    m_viewportSize = size;
    setSize(sizeForViewport(size));
    relayoutCells();
}

void ThumbnailGroup::setVisibleRect(const QRectF&)
{
}

void ThumbnailGroup::addRow()
{
    ++m_count;
    // Between beginUpdate and endUpdate only the count moves: 500 added rows then cost one size
    // calculation instead of 500.
    if (!m_updatesSuspended)
        updateSize();
}

void ThumbnailGroup::removeRow()
{
    if (m_count < 1)
        return;
    --m_count;
    if (!m_updatesSuspended)
        updateSize();
}

void ThumbnailGroup::clearRows()
{
    m_count = 0;
    if (!m_updatesSuspended)
        updateSize();
}

void ThumbnailGroup::beginUpdate()
{
    // A flag, not a counter: nested calls do not add up, and the first endUpdate resumes the
    // updates.
    m_updatesSuspended = true;
}

void ThumbnailGroup::endUpdate()
{
    m_updatesSuspended = false;
    updateSize();
}

void ThumbnailGroup::updateSize()
{
    setSize(sizeForViewport(m_viewportSize));
}

void ThumbnailGroup::setSize(const QSizeF& size)
{
    m_size = size;
    resize(size);
}

void ThumbnailGroup::setModel(QAbstractItemModel* model)
{
    // A tracker belongs to the model it counts, even one already gone.
    if (m_tracker)
        deleteTracker();
    m_model = model;
    if (isGroupedModel(model)) {
        auto* tracker = new GroupTracker;
        tracker->setModel(model);
        // The groups the model holds now; a tracker without them lays out
        // no thumbnail at all.
        tracker->onModelReset();
        // Goes through the virtual setter, so a subclass receives a tracker that has already read
        // the model.
        setGroupTracker(tracker);
    }
}

void ThumbnailGroup::deleteTracker()
{
    // Told first, so a grid lets its headers go with the tracker.
    GroupTracker* tracker = m_tracker;
    setGroupTracker(nullptr);
    delete tracker;
}

void ThumbnailGroup::onModelAboutToBeReset()
{
    if (m_tracker)
        m_tracker->onModelAboutToBeReset();
}

void ThumbnailGroup::onModelReset()
{
    if (m_tracker)
        m_tracker->onModelReset();
}

void ThumbnailGroup::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (m_tracker)
        m_tracker->onRowsInserted(parent, first, last);
}

void ThumbnailGroup::onRowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (m_tracker)
        m_tracker->onRowsRemoved(parent, first, last);
}

void ThumbnailGroup::onRowsMoved(const QModelIndex& parent, int start, int end, const QModelIndex& destination,
                                 int row)
{
    if (m_tracker)
        m_tracker->onRowsMoved(parent, start, end, destination, row);
}

void ThumbnailGroup::onLayoutAboutToBeChanged()
{
    if (m_tracker)
        m_tracker->onLayoutAboutToBeChanged();
}

void ThumbnailGroup::onLayoutChanged()
{
    if (!m_tracker)
        return;
    m_tracker->onLayoutChanged();
    // A new layout can change the group sizes, and with them the extent, while the count stays the
    // same.
    updateSize();
}

ThumbnailGraphicsWidget* ThumbnailGroup::acquireCell(int index, bool* created)
{
    // On this path created is left unwritten, so the caller must check the result first.
    if (index < 0 || index >= m_count || m_cells.contains(index))
        return nullptr;
    ThumbnailGraphicsWidget* cell = nullptr;
    if (m_spareCells.isEmpty()) {
        cell = new ThumbnailGraphicsWidget(this);
        cell->setTransparencyBrush(&m_transparencyBrush);
        if (created)
            *created = true;
    } else {
        cell = m_spareCells.takeLast();
        cell->setParentItem(this);
        if (created)
            *created = false;
    }
    cell->setIndex(index);
    cell->setGeometry(geometryFor(index));
    m_cells.insert(index, cell);
    return cell;
}

void ThumbnailGroup::releaseCell(ThumbnailGraphicsWidget* cell)
{
    // A cell released twice stops here: its index is -1 by then, and no live cell has that key.
    if (!cell || m_cells.value(cell->index()) != cell)
        return;
    // The index is the key, so the entry has to go before setIndex(-1) below.
    m_cells.remove(cell->index());
    cell->setParentItem(m_poolParent);
    if (!m_poolParent)
        cell->hide();
    cell->setIndex(-1);
    m_spareCells.append(cell);
}

void ThumbnailGroup::relayoutCells()
{
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
        it.value()->setGeometry(geometryFor(it.key()));
}

void ThumbnailGroup::ensureRowVisible(int index, int xMargin, int yMargin)
{
    // Scrolling moves the viewport over the scene, so the fading picture has to be placed again to
    // stay still on screen.
    ensureVisible(geometryFor(index), xMargin, yMargin);
    placeFadeOutPicture();
}

void ThumbnailGroup::centerOnRow(int index)
{
    if (scene() && !scene()->views().isEmpty())
        scene()->views().constFirst()->centerOn(mapToScene(geometryFor(index).center()));
    placeFadeOutPicture();
}

void ThumbnailGroup::startCrossFade(const QPixmap& pixmap)
{
    delete m_fadeOutItem;
    m_fadeOutItem = nullptr;
    if (scene()) {
        m_fadeOutItem = new QGraphicsPixmapItem(pixmap);
        m_fadeOutItem->setZValue(100);
        // Lets clicks through to the cells beneath the picture.
        m_fadeOutItem->setAcceptedMouseButtons(Qt::NoButton);
        scene()->addItem(m_fadeOutItem);
        placeFadeOutPicture();
    }
    // A fade under way is not restarted: the new picture joins it at the next step.
    // KeepWhenStopped keeps the animation for the next fade.
    if (m_crossFade->state() != QAbstractAnimation::Running)
        m_crossFade->start(QAbstractAnimation::KeepWhenStopped);
}

void ThumbnailGroup::setCrossFadeProgress(double progress)
{
    m_crossFadeProgress = progress;
    // Only the picture fades: the cells stay opaque, and so take clicks
    // from the first moment (a fully transparent item takes none).
    if (!m_fadeOutItem)
        return;
    // After 60 of the 150 ms the progress is 0.4 and the picture's opacity 0.6.
    m_fadeOutItem->setOpacity(1.0 - progress);
    // The exact comparison holds because the animation ends on its end value, 1.0. Deleting the
    // picture is also what makes isCrossFading false.
    if (progress == 1.0) {
        delete m_fadeOutItem;
        m_fadeOutItem = nullptr;
    }
}

void ThumbnailGroup::placeFadeOutPicture()
{
    if (!m_fadeOutItem || !scene() || scene()->views().isEmpty())
        return;
    m_fadeOutItem->setPos(scene()->views().constFirst()->mapToScene(QPoint(0, 0)));
}
