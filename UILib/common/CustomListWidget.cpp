/*
 * Passes drag positions to a detector and turns its signals into single steps of the vertical
 * scroll bar. The detector has to be stopped when the drag ends, whether by leaving or by
 * dropping.
 */
#include "CustomListWidget.h"

#include "AutoScrollDetector.h"

#include <QDragMoveEvent>
#include <QScrollBar>

CustomListWidget::CustomListWidget(QWidget* parent) : QListWidget(parent), detector_(new AutoScrollDetector(this))
{
    connect(detector_, &AutoScrollDetector::scrollUp, this, &CustomListWidget::onScrollUp);
    connect(detector_, &AutoScrollDetector::scrollDown, this, &CustomListWidget::onScrollDown);
}

void CustomListWidget::dragMoveEvent(QDragMoveEvent* event)
{
    detector_->onDragMove(visibleRegion().boundingRect(), event->pos());
    QListView::dragMoveEvent(event);
}

void CustomListWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    detector_->stop();
    QListView::dragLeaveEvent(event);
}

void CustomListWidget::dropEvent(QDropEvent* event)
{
    // A drop is not followed by a leave event, so scrolling is stopped here as well.
    detector_->stop();
    QListWidget::dropEvent(event);
    // After the base class has placed the items, so dropped ones do not stay selected.
    clearSelection();
}

void CustomListWidget::onScrollUp()
{
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
}

void CustomListWidget::onScrollDown()
{
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}
