/*
 * Filters mouse input by whether the press hit an item, and replaces the type-ahead search when
 * asked to. The press handler records the hit, moves consult it and the release resets it. The
 * search keeps the typed word and its time between calls.
 */
#include "CustomTreeView.h"

#include "ProxyStyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

CustomTreeView::CustomTreeView(QWidget* parent) : QTreeView(parent)
{
    // setStyle does not take ownership, so the shared style must outlive the view.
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
    // Without this, dragging from empty space would reach the base class and could select items.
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

void CustomTreeView::keyboardSearch(const QString& search)
{
    if (!typeAheadAmongSiblings_ || !model()) {
        QTreeView::keyboardSearch(search);
        return;
    }
    if (search.isEmpty())
        return;
    // Letters typed within the input interval make one word.
    if (!sinceTyped_.isValid() || sinceTyped_.elapsed() > QApplication::keyboardInputInterval())
        typed_.clear();
    sinceTyped_.restart();
    typed_ += search;
    // The same letter again steps to the next item that starts with it.
    const bool sameLetter = typed_.size() > 1 && typed_.count(typed_.at(0)) == typed_.size();
    const QString wanted = sameLetter ? typed_.left(1) : typed_;
    // Looks at every row once, starting at from and wrapping: 5 rows from 4 gives 4, 0, 1, 2, 3. A
    // from just past the last row wraps to 0, and with no rows the loop never divides.
    const auto firstMatch = [this, &wanted](const QModelIndex& parent, int from) {
        const int rows = model()->rowCount(parent);
        for (int i = 0; i < rows; ++i) {
            const QModelIndex candidate = model()->index((from + i) % rows, 0, parent);
            if (candidate.data(Qt::DisplayRole).toString().startsWith(wanted, Qt::CaseInsensitive))
                return candidate;
        }
        return QModelIndex();
    };
    const QModelIndex current = currentIndex();
    QModelIndex found;
    // A folder just opened is looked into first, then the current item's
    // neighbours, from the one after it when a new word starts.
    if (current.isValid() && isExpanded(current) && !sameLetter)
        found = firstMatch(current, 0);
    if (!found.isValid()) {
        // Typing "s" moves on to "Sales"; "a" then makes "sa" and the search starts at "Sales"
        // itself, which still matches and stays. Another "s" instead makes "ss", which looks for
        // "s" from the row after.
        const bool next = current.isValid() && (sameLetter || typed_.size() == 1);
        found = firstMatch(current.isValid() ? current.parent() : rootIndex(),
                           current.isValid() ? current.row() + (next ? 1 : 0) : 0);
    }
    // The current item stays, and the typed word is kept for the next letter.
    if (!found.isValid())
        return;
    setCurrentIndex(found);
    scrollTo(found);
}
