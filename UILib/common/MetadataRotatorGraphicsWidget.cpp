#include "MetadataRotatorGraphicsWidget.h"

#include "MetadataRotator.h"

MetadataRotatorGraphicsWidget::MetadataRotatorGraphicsWidget(QGraphicsItem* parent)
    : ClickableGraphicsWidget(parent)
    , rotator_(new MetadataRotator(this))
{
    connect(rotator_, &MetadataRotator::changeText, this,
            [this](const QString& text) { setText(text, Qt::ElideRight); });
    connect(rotator_, &MetadataRotator::clear, this, &ClickableGraphicsWidget::clear);
    connect(rotator_, &RotatorButton::clicked, this, &MetadataRotatorGraphicsWidget::clicked);
    connect(this, &ClickableGraphicsWidget::clicked, rotator_, &RotatorButton::click);
}

void MetadataRotatorGraphicsWidget::setModel(QAbstractItemModel* model)
{
    rotator_->setModel(model);
}

void MetadataRotatorGraphicsWidget::setIndex(const QPersistentModelIndex& index)
{
    rotator_->setIndex(index);
}

void MetadataRotatorGraphicsWidget::setAppendCopyName(bool append)
{
    rotator_->setShowCopyName(append);
}

int MetadataRotatorGraphicsWidget::value() const
{
    return rotator_->value();
}

void MetadataRotatorGraphicsWidget::setValue(int value)
{
    rotator_->setValue(value);
}
