/*
 * Stacks a header row above a column widget whose own layout holds the controls; setHeader puts
 * both into the outer layout, so the column has no place there until it has run.
 */
#include "DisclosureLayout.h"

#include <QHBoxLayout>
#include <QWidget>

DisclosureLayout::DisclosureLayout(int identifier, QWidget* column)
    : identifier_(identifier), column_(column), innerColumn_(new QVBoxLayout(column))
{
    innerColumn_->setContentsMargins(3, topMargin_, 3, 0);
    innerColumn_->setSpacing(2);
}

void DisclosureLayout::setHeader(QLayout* layout)
{
    headerRow_ = new QHBoxLayout;
    headerRow_->setContentsMargins(0, 0, 0, 0);
    headerRow_->addLayout(layout);
    addLayout(headerRow_);
    addWidget(column_);
}

void DisclosureLayout::addControlWidget(QWidget* widget, bool alwaysVisible)
{
    innerColumn_->addWidget(widget);
    // Both lists grow together, so equal indexes belong to the same widget.
    widgets_.append(widget);
    alwaysVisible_.append(alwaysVisible);
    if (!open_ && !alwaysVisible)
        widget->hide();
}

void DisclosureLayout::setTopMargin(int margin)
{
    topMargin_ = margin;
    innerColumn_->setContentsMargins(3, topMargin_, 3, 0);
}
