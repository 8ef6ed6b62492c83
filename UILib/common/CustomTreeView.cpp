#include "CustomTreeView.h"

#include "ProxyStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>

CustomTreeView::CustomTreeView(QWidget* parent) : QTreeView(parent)
{
    setStyle(ProxyStyle::shared());
}

void CustomTreeView::mousePressEvent(QMouseEvent* event)
{
    pressOnItem_ = indexAt(event->pos()).isValid();
    if (pressOnItem_)
        QTreeView::mousePressEvent(event);
    else
        event->ignore();
}

void CustomTreeView::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && !pressOnItem_) {
        event->ignore();
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void CustomTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    pressOnItem_ = false;
    QTreeView::mouseReleaseEvent(event);
}

void CustomTreeView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        emit activated(currentIndex());
        event->ignore();
        return;
    }
    QTreeView::keyPressEvent(event);
}
