/*
 * Arranges items in wrapped rows, with arrangeItems doing both the measuring and the placing.
 * heightForWidth runs it without moving anything, and setGeometry runs it again to place the
 * items, so both follow the same wrapping rules. The list owns its items until takeAt hands one
 * out, and adding or removing an item invalidates the layout.
 */
#include "FlowLayout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), hSpacing_(hSpacing), vSpacing_(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(int margin, int hSpacing, int vSpacing) : hSpacing_(hSpacing), vSpacing_(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    // Deletes the layout items only; a QWidgetItem does not delete its widget, which belongs to
    // its parent widget.
    qDeleteAll(items_);
}

// Every change of the items places them again: a chip added or taken away
// is laid out at once, not left where it was made (over the first one).
void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
    invalidate();
}

void FlowLayout::insertWidget(int index, QWidget* widget)
{
    addChildWidget(widget);
    // An index out of range goes to the nearest end: with three items, -1 inserts first and 10
    // appends.
    items_.insert(std::clamp(index, 0, int(items_.size())), new QWidgetItem(widget));
    invalidate();
}

int FlowLayout::count() const
{
    return items_.size();
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // Null past the end is part of the QLayout contract: callers may raise the index until they
    // get it.
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    // From here the caller owns the item; the destructor no longer sees it.
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

QSize FlowLayout::minimumSize() const
{
    return QSize(-1, -1);
}

QSize FlowLayout::sizeHint() const
{
    return QSize(-1, -1);
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrangeItems(QRect(0, 0, width, 0), true);
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrangeItems(rect, false);
}

int FlowLayout::effectiveHorizontalSpacing() const
{
    return hSpacing_ >= 0 ? hSpacing_ : styleSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::effectiveVerticalSpacing() const
{
    return vSpacing_ >= 0 ? vSpacing_ : styleSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int FlowLayout::styleSpacing(QStyle::PixelMetric metric) const
{
    QObject* owner = parent();
    // For a layout with no parent yet, -1 stands for "unknown" and makes arrangeItems ask each
    // widget's own style.
    if (!owner)
        return -1;
    if (owner->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(owner);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    // A layout's parent is either a widget or another layout, so the cast holds once widgets are
    // ruled out.
    return static_cast<QLayout*>(owner)->spacing();
}

int FlowLayout::arrangeItems(const QRect& rect, bool testOnly) const
{
    int left = 0, top = 0, right = 0, bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    const int x0 = rect.left() + left;
    const int rightEdge = rect.right() - right;
    // QRect::right() is left + width - 1, hence the 1 added: a width of 100 with margins of 10
    // gives x0 = 10, rightEdge = 89 and 80 usable pixels.
    const int usableWidth = rightEdge - x0 + 1;
    int x = x0;
    int y = rect.top() + top;
    int lineHeight = 0;
    for (QLayoutItem* item : items_) {
        QWidget* widget = item->widget();
        int spaceX = effectiveHorizontalSpacing();
        int spaceY = effectiveVerticalSpacing();
        if (widget && spaceX == -1)
            spaceX = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
        if (widget && spaceY == -1)
            spaceY = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical);
        // An item without a widget has no style to ask.
        spaceX = std::max(spaceX, 0);
        spaceY = std::max(spaceY, 0);
        const QSize size = widget ? widget->sizeHint() : item->sizeHint();
        int nextX = x + size.width() + spaceX;
        // A hidden widget takes up no width or gap, so the next item starts where it would have.
        if (parentWidget() && widget && widget->isHidden())
            nextX = x;
        // The gap after the item does not count towards the fit. With rightEdge 89 and a gap of 5,
        // a 30 px item at x = 50 stays (80), and the next one at x = 85 wraps (115). While
        // lineHeight is 0 nothing wraps, so an item too wide for any row does not leave an empty
        // row above it.
        if (nextX - spaceX > rightEdge && lineHeight > 0) {
            y += lineHeight + spaceY;
            x = x0;
            nextX = x0 + spaceX + size.width();
            lineHeight = 0;
        }
        // Only the placed width is cut to the row; x still advances by the full size hint, so
        // measuring and placing wrap alike.
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), QSize(std::min(size.width(), usableWidth), size.height())));
        x = nextX;
        lineHeight = std::max(lineHeight, size.height());
    }
    // y is an absolute position, so the rectangle's top is taken off to leave a height that
    // includes both margins.
    return y + lineHeight - rect.top() + bottom;
}
