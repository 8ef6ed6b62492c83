/*
 * Gathers row changes from several views into one delayed signal. Each view's model reports to
 * batchUpdate, which starts a single-shot timer whose timeout is updated().
 */
#include "CustomListCoordinator.h"

#include <QAbstractItemView>
#include <QTimer>

CustomListCoordinator::CustomListCoordinator(QObject* parent) : QObject(parent), timer_(new QTimer(this))
{
    timer_->setInterval(50);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &CustomListCoordinator::updated);
}

void CustomListCoordinator::addView(QAbstractItemView* view)
{
    if (!view)
        return;
    view->setDragEnabled(true);
    view->viewport()->setAcceptDrops(true);
    view->setDropIndicatorShown(true);
    view->setDefaultDropAction(Qt::MoveAction);
    view->setFocusPolicy(Qt::NoFocus);
    view->setMinimumHeight(150);
    // Connects to the model the view has now; one set later is not followed. Insertions and moves
    // count, removals alone do not.
    if (QAbstractItemModel* model = view->model()) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &CustomListCoordinator::batchUpdate);
        connect(model, &QAbstractItemModel::rowsMoved, this, &CustomListCoordinator::batchUpdate);
    }
    views_.append(view);
}

void CustomListCoordinator::batchUpdate()
{
    // A running timer is not restarted, so a long burst cannot postpone the signal.
    if (notifying_ && !timer_->isActive())
        timer_->start();
}
