#include "MetadataRotatorWidget.h"

#include "MetadataRotator.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

MetadataRotatorWidget::MetadataRotatorWidget(QWidget* parent)
    : QLabel(parent)
    , rotator_(new MetadataRotator(this, parent ? parent->window()->devicePixelRatioF() : 1.0))
{
    connect(rotator_, &MetadataRotator::changeText, this, &QLabel::setText);
    connect(rotator_, &MetadataRotator::clear, this, &QLabel::clear);
    connect(rotator_, &RotatorButton::clicked, this, &MetadataRotatorWidget::clicked);
}

void MetadataRotatorWidget::setModel(QAbstractItemModel* model)
{
    rotator_->setModel(model);
}

void MetadataRotatorWidget::setIndex(const QPersistentModelIndex& index)
{
    rotator_->setIndex(index);
}

void MetadataRotatorWidget::setValue(int value)
{
    rotator_->setValue(value);
}

void MetadataRotatorWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        rotator_->click();
    QLabel::mouseReleaseEvent(event);
}

void MetadataRotatorWidget::contextMenuEvent(QContextMenuEvent* event)
{
    rotator_->showMenu(this, event->globalPos());
}
