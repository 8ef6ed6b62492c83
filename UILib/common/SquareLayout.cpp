/*
 * Lays its items on top of each other in one centred square. setGeometry gets the square from
 * squareIn and hands it to each item, while heightForWidth asks the parent for equal sides.
 */
#include "SquareLayout.h"

#include <algorithm>

SquareLayout::SquareLayout(QWidget* parent) : QLayout(parent) {}

SquareLayout::~SquareLayout()
{
    // The layout owns its items, and QLayout's destructor does not delete them.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void SquareLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

int SquareLayout::count() const
{
    return items_.size();
}

QLayoutItem* SquareLayout::itemAt(int index) const
{
    // Qt walks a layout until it gets null, so an index past the end must return that.
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* SquareLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations SquareLayout::expandingDirections() const
{
    return Qt::Vertical;
}

bool SquareLayout::hasHeightForWidth() const
{
    return true;
}

int SquareLayout::heightForWidth(int width) const
{
    return width;
}

QSize SquareLayout::minimumSize() const
{
    QSize size(-1, -1);
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    return size;
}

QSize SquareLayout::sizeHint() const
{
    return minimumSize();
}

QRect SquareLayout::squareIn(const QRect& rect)
{
    if (rect.width() == rect.height())
        return rect;
    const int side = std::min(rect.width(), rect.height());
    // QRect's right and bottom are inclusive, hence the side - 1. A 100 by 60 rectangle at (0, 0)
    // has centre (49, 29) and half 29, giving a 60 px square at (20, 0).
    const int half = (side - 1) / 2;
    const int left = (rect.left() + rect.right()) / 2 - half;
    const int top = (rect.top() + rect.bottom()) / 2 - half;
    return QRect(left, top, side, side);
}

void SquareLayout::setGeometry(const QRect& rect)
{
    const QRect square = squareIn(rect);
    for (QLayoutItem* item : qAsConst(items_))
        item->setGeometry(square);
}
