/*
 * Finds the graphics view inside Qt's print preview and turns mouse events on its page items into
 * page-numbered hover, drag and double-click signals. A scene change starts a short timer, after
 * which the page list is rebuilt and the listener item is installed on each page as event filter;
 * the listener then calls the handlePage methods. A press becomes a drag only if the hold timer
 * fires before the release. A preview update requested during a drag is only noted, and runs after
 * the drag has ended.
 */
#include "AdjustablePrintPreviewWidget.h"

#include "ListenerGraphicsItem.h"

#include <QGraphicsScene>
#include <QGraphicsView>

#include <algorithm>

AdjustablePrintPreviewWidget::AdjustablePrintPreviewWidget(QPrinter* printer, QWidget* parent)
    : QPrintPreviewWidget(printer, parent)
    , listener_(new ListenerGraphicsItem(this))
{
    // Single shot, and not restarted while it runs, so a burst of scene changes ends in one
    // rebuild of the page list.
    tracker_.setSingleShot(true);
    tracker_.setInterval(TrackerDelayMs);
    connect(&tracker_, &QTimer::timeout, this, &AdjustablePrintPreviewWidget::updateTracker);
    dragStart_.setSingleShot(true);
    dragStart_.setInterval(DragHoldMs);
    connect(&dragStart_, &QTimer::timeout, this, &AdjustablePrintPreviewWidget::onDragStartTimeout);
    // Qt's preview keeps its pages as the items of one graphics view inside.
    view_ = findChild<QGraphicsView*>();
    if (!view_ || !view_->scene())
        return;
    view_->setDragMode(QGraphicsView::NoDrag);
    view_->setInteractive(true);
    scene_ = view_->scene();
    connect(scene_, &QGraphicsScene::changed, this, &AdjustablePrintPreviewWidget::onChanged);
    scene_->addItem(listener_);
    listener_->hide();
    listener_->setZValue(1);
}

AdjustablePrintPreviewWidget::~AdjustablePrintPreviewWidget()
{
    // A QGraphicsScene deletes the items it still holds, so the listener is taken out before it is
    // deleted here.
    if (scene_ && listener_->scene() == scene_)
        scene_->removeItem(listener_);
    delete listener_;
}

void AdjustablePrintPreviewWidget::showDragPixmap(const QPixmap& pixmap, int pageNumber, const QPointF& offset)
{
    if (pageNumber < 1 || pageNumber > pages_.size())
        return;
    listener_->setPixmap(pixmap);
    listener_->setPos(pages_.at(pageNumber - 1)->scenePos() + offset);
    listener_->show();
}

void AdjustablePrintPreviewWidget::hideDragPixmap()
{
    listener_->hide();
    listener_->setPixmap(QPixmap());
}

void AdjustablePrintPreviewWidget::handlePageHoverMoved(int pageNumber, const QPointF& pos)
{
    emit hoverMoved(pageNumber, pos);
}

void AdjustablePrintPreviewWidget::handlePageHoverLeft()
{
    emit hoverLeft();
}

void AdjustablePrintPreviewWidget::handlePageMousePressed(int pageNumber, const QPointF& pos)
{
    // A second press during the hold does not restart the timer; it only replaces the page and
    // position the drag will start with.
    if (!dragStart_.isActive())
        dragStart_.start();
    pressPage_ = pageNumber;
    pressPos_ = pos;
}

void AdjustablePrintPreviewWidget::handlePageMouseMoved(const QPointF& pos)
{
    if (dragging_)
        emit dragMoved(pos);
}

void AdjustablePrintPreviewWidget::handlePageMouseReleased()
{
    if (!dragging_) {
        dragStart_.stop();
        pressPage_ = -1;
        return;
    }
    pressPage_ = -1;
    endDrag();
}

void AdjustablePrintPreviewWidget::endDrag()
{
    // dragging_ is still true while the receivers of dragEnded run, so an update they ask for at
    // once is held back as well. It then runs from the event loop through the zero timer, not
    // while the mouse event of a page item is still being handled, as the update remakes those
    // items.
    emit dragEnded();
    dragging_ = false;
    // The update held back during the drag comes now.
    if (updatePending_) {
        updatePending_ = false;
        QTimer::singleShot(0, this, &AdjustablePrintPreviewWidget::updatePreviewRequested);
    }
}

void AdjustablePrintPreviewWidget::handlePageDoubleClicked(int pageNumber, const QPointF& pos)
{
    emit doubleClicked(pageNumber, pos);
}

void AdjustablePrintPreviewWidget::updatePreviewRequested()
{
    if (dragging_) {
        updatePending_ = true;
        return;
    }
    // Qt makes the page items anew at once; the old ones are gone.
    updatePreview();
    updateTracker();
}

void AdjustablePrintPreviewWidget::onChanged()
{
    if (!tracker_.isActive())
        tracker_.start();
}

void AdjustablePrintPreviewWidget::updateTracker()
{
    // The list holds plain pointers that die when the preview remakes its pages. That is why
    // updatePreviewRequested calls this right after the update instead of waiting for the timer.
    pages_.clear();
    if (!scene_)
        return;
    for (QGraphicsItem* item : scene_->items()) {
        if (item == listener_)
            continue;
        // Qt accepts a scene event filter only from an item of the same scene, so the listener has
        // to be added to the scene before this runs.
        item->installSceneEventFilter(listener_);
        item->setAcceptedMouseButtons(Qt::LeftButton);
        item->setAcceptHoverEvents(true);
        pages_.append(item);
    }
    // Reading order gives the page numbers. Positions are rounded first, so pages at y 9.8 and
    // 10.2 both count as row 10 and are ordered by x.
    std::stable_sort(pages_.begin(), pages_.end(), [](QGraphicsItem* a, QGraphicsItem* b) {
        const QPoint pa(qRound(a->pos().x()), qRound(a->pos().y()));
        const QPoint pb(qRound(b->pos().x()), qRound(b->pos().y()));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
}

void AdjustablePrintPreviewWidget::onDragStartTimeout()
{
    // A press released before the hold ran out started nothing.
    if (pressPage_ < 1)
        return;
    // Ending a drag that is still running keeps each dragStarted paired with a dragEnded.
    if (dragging_)
        endDrag();
    dragging_ = true;
    emit dragStarted(pressPage_, pressPos_);
    pressPage_ = -1;
    pressPos_ = QPointF();
}
