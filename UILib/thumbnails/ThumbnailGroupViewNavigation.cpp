// Keys, the wheel and the cells' clicks as the model's current item and
// selection; paging and scrolling to the current thumbnail.
#include "ThumbnailGroupView.h"

#include "MediaItemsModel.h"
#include "MediaItemsSelectionModel.h"
#include "PlatformHelpers.h"
#include "ThumbnailControlState.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGridGroup.h"
#include "ThumbnailModel.h"
#include "ThumbnailModelList.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QMap>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

// One notch of a mouse wheel with three scroll lines adds this many steps.
constexpr int StepsPerAction = 20;

bool isSelectable(const QModelIndex& index)
{
    return index.isValid() && (index.flags() & Qt::ItemIsSelectable);
}

}  // namespace

// Closes the pending selection changes as one undo step. While m_commitHeld is set it does
// nothing, so that a caller can run several moves and commit once at its own end. A plain
// QItemSelectionModel fails the cast and is skipped.
void ThumbnailGroupView::commitUndoable() const
{
    if (m_commitHeld)
        return;
    if (auto* selection = qobject_cast<MediaItemsSelectionModel*>(selectionModel()))
        selection->commitUndoableChanges();
}

// A negative position, which stands for an index not shown here, is ignored, so callers may pass
// the result of positionForIndex unchecked. The filmstrip centres the thumbnail; the grid only
// asks for it to be visible with a margin of 8.
void ThumbnailGroupView::scrollToPosition(int position)
{
    if (!m_group || position < 0)
        return;
    if (isFilmstrip())
        m_group->centerOnRow(position);
    else
        m_group->ensureRowVisible(position, 8, 8);
}

void ThumbnailGroupView::keyPressEvent(QKeyEvent* event)
{
    QGraphicsItem* focus = scene() ? scene()->focusItem() : nullptr;
    // An embedded widget or text item that has the focus needs the arrows, Home and End for its
    // own editing, so it gets the key before any navigation.
    if (focus && (dynamic_cast<QGraphicsProxyWidget*>(focus) || dynamic_cast<QGraphicsTextItem*>(focus))) {
        QGraphicsView::keyPressEvent(event);
        return;
    }
    // In the filmstrip the plain page keys scroll the strip and leave the current thumbnail and
    // the selection as they are; they return before the switch could turn them into a jump.
    if (isFilmstrip()) {
        if (event->matches(QKeySequence::MoveToPreviousPage)) {
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
            return;
        }
        if (event->matches(QKeySequence::MoveToNextPage)) {
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
            return;
        }
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        moveCurrent(Qt::Horizontal, false, extend);
        return;
    case Qt::Key_Up:
        moveCurrent(Qt::Vertical, false, extend);
        return;
    case Qt::Key_Right:
        moveCurrent(Qt::Horizontal, true, extend);
        return;
    case Qt::Key_Down:
        moveCurrent(Qt::Vertical, true, extend);
        return;
    case Qt::Key_Home:
        jumpCurrent(Jump::First, extend);
        return;
    case Qt::Key_End:
        jumpCurrent(Jump::Last, extend);
        return;
    case Qt::Key_PageUp:
        jumpCurrent(Jump::PageUp, extend);
        return;
    case Qt::Key_PageDown:
        jumpCurrent(Jump::PageDown, extend);
        return;
    default:
        QGraphicsView::keyPressEvent(event);
    }
}

// Collects the flat positions a move may land on. Selected indexes come in the selection model's
// order and those without a position are left out, so moveCurrent sorts them before stepping. The
// other branch gives ascending positions and passes over items that cannot be selected.
QList<int> ThumbnailGroupView::moveCandidates(bool extend, const QModelIndexList& selected) const
{
    // With several selected, moving cycles through the selection only.
    QList<int> candidates;
    if (!extend && selected.size() >= 2) {
        for (const QModelIndex& index : selected) {
            const int position = positionForIndex(index);
            if (position >= 0)
                candidates << position;
        }
        return candidates;
    }
    const int count = m_modelList->count();
    candidates.reserve(count);
    for (int position = 0; position < count; ++position)
        if (isSelectable(m_modelList->at(position)->persistentIndex()))
            candidates << position;
    return candidates;
}

// Finds where a move starts, or -1 when nothing is current. While Shift extends, the current item
// stays put as the fixed end and m_extendEnd remembers the moving one: with 5 current, a first
// Shift+Right reaches 6 and the next starts from 6, not from 5.
int ThumbnailGroupView::moveOrigin(bool extend)
{
    ThumbnailModel* current = m_modelList->current();
    if (!current)
        return -1;
    ThumbnailModel* origin = current;
    if (extend) {
        if (!m_extendEnd)
            m_extendEnd = current;
        origin = m_extendEnd;
    }
    return positionForIndex(origin->persistentIndex());
}

int ThumbnailGroupView::positionRowsAway(const QList<int>& candidates, int origin, int rows) const
{
    // Rows as the grid draws them: groups start rows of their own, and a
    // short last row has no cell under some columns.
    QMap<int, QList<int>> byRow;
    // Cells of one row share a top, cut to an integer to serve as key. QMap keeps its keys sorted,
    // so the list of tops below runs from the upper row to the lower.
    for (int position : candidates)
        byRow[int(m_group->geometryFor(position).top())] << position;
    const QList<int> tops = byRow.keys();
    if (tops.isEmpty())
        return -1;
    const QRectF from = m_group->geometryFor(origin);
    // An origin whose row holds no candidate counts as being in the first row, since indexOf gives
    // -1 there.
    const int row = qMax(0, int(tops.indexOf(int(from.top()))));
    // Past the first or last row lies nothing: the keys stop there, with or
    // without wraparound, which is for the ends of the whole list.
    const int target = std::clamp(row + rows, 0, int(tops.size()) - 1);
    if (target == row)
        return -1;
    return nearestInRow(byRow.value(tops.at(target)), from.left());
}

// Finds the candidate closest to a wanted height while keeping the origin's column. For a wanted
// top of 600, rows at 550 and 650 are equally near and 550 wins. A negative bestDistance means
// that no row has been seen yet, so an empty list gives -1.
int ThumbnailGroupView::positionNearHeight(const QList<int>& candidates, int origin, double top) const
{
    // The row whose top is nearest, the upper one of two as near.
    int bestTop = 0;
    double bestDistance = -1.0;
    QMap<int, QList<int>> byRow;
    for (int position : candidates) {
        const int rowTop = int(m_group->geometryFor(position).top());
        byRow[rowTop] << position;
        const double distance = std::abs(rowTop - top);
        if (bestDistance < 0.0 || distance < bestDistance || (distance == bestDistance && rowTop < bestTop)) {
            bestTop = rowTop;
            bestDistance = distance;
        }
    }
    if (bestDistance < 0.0)
        return -1;
    return nearestInRow(byRow.value(bestTop), m_group->geometryFor(origin).left());
}

int ThumbnailGroupView::nearestInRow(const QList<int>& row, double left) const
{
    // The cell nearest the origin's column, the left one of two as near.
    int best = -1;
    double bestDistance = 0.0;
    for (int position : row) {
        const double distance = std::abs(m_group->geometryFor(position).left() - left);
        // The strict comparison keeps the earlier cell on a tie, so the left one wins as long as
        // positions come in left to right. From column 300, a short row with cells at 0 and 100
        // gives the one at 100.
        if (best < 0 || distance < bestDistance) {
            best = position;
            bestDistance = distance;
        }
    }
    return best;
}

// Moves the current item one step, or the moving end of the range when Shift extends. Up and Down
// in the grid go by rows and columns; the other moves step through a sorted list of candidates,
// wrapping at its ends if the control state says so.
void ThumbnailGroupView::moveCurrent(Qt::Orientation direction, bool forward, bool extendSelection)
{
    QItemSelectionModel* selection = selectionModel();
    const int count = m_modelList->count();
    if (!selection || count == 0 || !m_group)
        return;
    ThumbnailModel* current = m_modelList->current();
    // Extending needs a current item to serve as the fixed end; without one, Shift is disregarded
    // and the move is a plain one.
    const bool extend = extendSelection && current;
    const QModelIndexList selected = selection->selectedIndexes();
    QList<int> candidates = moveCandidates(extend, selected);
    if (candidates.isEmpty())
        return;
    const int origin = moveOrigin(extend);
    // Up and Down in the grid stay in their column: from the last row Down
    // goes nowhere rather than to the top of the next column. Cycling
    // through a selection keeps the column order.
    if (direction == Qt::Vertical && !isFilmstrip() && origin >= 0 && !selected.isEmpty()
        && (extend || selected.size() < 2)) {
        const int target = candidates.size() > 1 ? positionRowsAway(candidates, origin, forward ? 1 : -1) : -1;
        if (target >= 0)
            moveCurrentTo(target, extend, selected);
        // Returns even when no row was found; going on would turn Down on the last row into a step
        // through the list below.
        return;
    }
    // A horizontal move over all items already has them in flat order. A vertical one, or one
    // through a part of them, must be sorted first, because the steps below go by place in the
    // list.
    if (direction == Qt::Vertical || candidates.size() != count)
        m_group->sortByPosition(candidates, direction);
    const bool wraps = m_controlState && m_controlState->wraparound();
    // From here on, from and target are places in candidates, not flat positions. With candidates
    // 4, 7 and 9 and the origin 9, from is 2; a forward step finds no place 3, so it wraps to
    // place 0, position 4, or gives -1 without wraparound.
    const int from = origin < 0 ? 0 : qMax(0, int(candidates.indexOf(origin)));
    int target = -1;
    if (forward)
        target = from + 1 < candidates.size() ? from + 1 : (wraps ? 0 : -1);
    else
        target = from > 0 ? from - 1 : (wraps && candidates.size() > 1 ? candidates.size() - 1 : -1);
    if (target < 0 || (current && candidates.size() == 1))
        return;
    if (extend) {
        moveCurrentTo(candidates.at(target), true, selected);
        return;
    }
    // With nothing selected there is no neighbour to step to, so forward starts at the first
    // candidate and backward at the last.
    moveCurrentTo(selected.isEmpty() ? (forward ? candidates.first() : candidates.last()) : candidates.at(target),
                  false, selected);
}

// Handles Home, End and the page keys in two parts: it scrolls the view, then picks the thumbnail
// that belongs to the new place. The scroll comes first because the page keys derive their target
// from how far the bar really moved.
void ThumbnailGroupView::jumpCurrent(Jump jump, bool extendSelection)
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection || m_modelList->count() == 0 || !m_group)
        return;
    const bool extend = extendSelection && m_modelList->current();
    const QModelIndexList selected = selection->selectedIndexes();
    // Every photograph, not only a selection's: the page may turn past it.
    QList<int> candidates = moveCandidates(true, selected);
    if (candidates.isEmpty())
        return;
    m_group->sortByPosition(candidates, Qt::Horizontal);
    const int origin = moveOrigin(extend);
    // The view turns its page as ever; the current photograph goes with it,
    // to the same place on the new page.
    QScrollBar* bar = verticalScrollBar();
    // Must be read before the page turns; the difference afterwards is the distance scrolled,
    // which is less than a page near the ends and 0 when the bar cannot move.
    const int before = bar->value();
    int target = -1;
    bool scroll = true;
    switch (jump) {
    case Jump::First:
        scrollFirstPage();
        target = candidates.first();
        break;
    case Jump::Last:
        scrollLastPage();
        target = candidates.last();
        break;
    case Jump::PageUp:
    case Jump::PageDown: {
        const bool down = jump == Jump::PageDown;
        if (down)
            scrollNextPage();
        else
            scrollPreviousPage();
        const int turned = bar->value() - before;
        if (origin < 0 || selected.isEmpty()) {
            target = down ? candidates.first() : candidates.last();
        } else if (turned != 0) {
            // If the bar went from 0 to 600 and the origin's top is 100, the row nearest 700 is
            // wanted, which lies at the same height in the view as before. Scrolling to it as well
            // could shift the page just turned, hence no scroll.
            target = positionNearHeight(candidates, origin, m_group->geometryFor(origin).top() + turned);
            scroll = false;
        } else {
            // A page that does not turn (all of it in view, or at its end):
            // the first or last row.
            target = positionRowsAway(candidates, origin, down ? m_modelList->count() : -m_modelList->count());
        }
        break;
    }
    }
    // Landing on the origin changes nothing if it is the sole selected item or the range is being
    // extended. With several selected the jump still goes on, to reduce the selection to that one.
    if (target < 0 || (target == origin && (extend || selected.size() == 1)))
        return;
    // The photograph reached is the one selected, unless Shift extends.
    moveCurrentTo(target, extend, {}, scroll);
}

// Common end of the key moves. The size of selected decides what becomes of the selection: up to
// one entry and it is replaced by the target, two or more and it is kept while the current item
// cycles through it. jumpCurrent passes an empty list to force the replacement.
void ThumbnailGroupView::moveCurrentTo(int position, bool extend, const QModelIndexList& selected, bool scroll)
{
    QItemSelectionModel* selection = selectionModel();
    ThumbnailModel* thumbnail = m_modelList->at(position);
    if (!selection || !thumbnail)
        return;
    // Sent before anything changes, so listeners still find the old current item and selection.
    emit aboutToMove();
    if (extend) {
        extendSelectionTo(thumbnail, scroll);
        return;
    }
    const QModelIndex index = thumbnail->persistentIndex();
    if (selected.size() <= 1)
        selection->select(index, QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(index, QItemSelectionModel::Select);
    // A later extendSelectionTo by position starts from here.
    m_extendAnchor = position;
    if (scroll)
        scrollToPosition(position);
    commitUndoable();
}

void ThumbnailGroupView::extendSelectionTo(ThumbnailModel* target)
{
    extendSelectionTo(target, true);
}

// Selects everything from the current item to the target and leaves the current item where it is.
// With 8 current and 3 as target, 3 to 8 are selected and 8 stays current, so a following Shift
// move back to 4 shrinks the range.
void ThumbnailGroupView::extendSelectionTo(ThumbnailModel* target, bool scroll)
{
    QItemSelectionModel* selection = selectionModel();
    if (!target || !selection || !selection->currentIndex().isValid()
        || !isSelectable(target->persistentIndex()))
        return;
    const int anchor = positionForIndex(selection->currentIndex());
    const int end = positionForIndex(target->persistentIndex());
    if (anchor < 0 || end < 0)
        return;
    // Flat positions run through the groups in order, so one flat range is
    // the part-groups at both ends and the whole groups between.
    QItemSelection range;
    for (int position = qMin(anchor, end); position <= qMax(anchor, end); ++position) {
        const QModelIndex index = m_modelList->at(position)->persistentIndex();
        range.select(index, index);
    }
    if (range.isEmpty())
        return;
    // The next Shift move goes on from this end. It is set after the checks, so a refused target
    // leaves the former end in place.
    m_extendEnd = target;
    selection->select(range, QItemSelectionModel::ClearAndSelect);
    // It is the moving end that is brought into view, not the current item.
    if (m_group && scroll)
        m_group->ensureRowVisible(end, 8, 8);
    commitUndoable();
}

void ThumbnailGroupView::selectPosition(int position, QItemSelectionModel::SelectionFlags flags)
{
    ThumbnailModel* thumbnail = m_modelList->at(position);
    QItemSelectionModel* selection = selectionModel();
    if (!thumbnail || !selection)
        return;
    m_extendAnchor = position;
    const QModelIndex index = thumbnail->persistentIndex();
    // Toggling has its own rules, such as keeping the last selected item, so the flags are not
    // handed to the selection model directly. The anchor has moved by then in either case.
    if (flags & QItemSelectionModel::Toggle) {
        toggleThumbnailSelection(thumbnail);
        return;
    }
    selection->setCurrentIndex(index, flags);
    commitUndoable();
}

// Adds the thumbnail to the selection or takes it out, keeping at least one selected and the
// current item among the selected. Taking out the current one hands that role on first. With 2, 5
// and 9 selected and 5 current, toggling 5 makes 9 current and leaves 2 and 9.
void ThumbnailGroupView::toggleThumbnailSelection(ThumbnailModel* thumbnail)
{
    QItemSelectionModel* selection = selectionModel();
    const QModelIndex index = thumbnail->persistentIndex();
    if (selection->isSelected(index)) {
        // The last selected image stays: something is always being edited.
        if (selection->selectedIndexes().size() < 2)
            return;
        if (selection->currentIndex() == index) {
            // The current goes on to the next selected one; the whole
            // click stays one undo step.
            m_commitHeld = true;
            moveCurrent(Qt::Horizontal, true, false);
            m_commitHeld = false;
        }
        const bool stayed = selection->currentIndex() == index;
        selection->select(index, QItemSelectionModel::Deselect);
        if (stayed) {
            // The last of the selection without wraparound: the current
            // stays on one still selected.
            QModelIndexList left = selection->selectedIndexes();
            std::sort(left.begin(), left.end(), [this](const QModelIndex& a, const QModelIndex& b) {
                return positionForIndex(a) < positionForIndex(b);
            });
            // With 2, 5 and 9 selected, 9 current and no wraparound, the move found no target, so
            // after 9 is deselected 5 becomes current. The list cannot be empty, as at least two
            // were selected before.
            selection->setCurrentIndex(left.last(), QItemSelectionModel::NoUpdate);
        }
    } else {
        if (!isSelectable(index))
            return;
        selection->select(index, QItemSelectionModel::Select);
        // Adding to a selection leaves the current item alone, unless there is none yet.
        if (!selection->currentIndex().isValid())
            selection->setCurrentIndex(index, QItemSelectionModel::Select);
    }
    commitUndoable();
}

// Extends by position from m_extendAnchor, or failing that from the current position, or from 0.
// Unlike the overload that takes a thumbnail, it moves the current item to the far end. The anchor
// stays: from 3, position 6 selects 3 to 6, and position 1 after that selects 1 to 3.
void ThumbnailGroupView::extendSelectionTo(int position)
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection || !m_modelList->at(position))
        return;
    const int anchor = m_extendAnchor >= 0 && m_modelList->at(m_extendAnchor) ? m_extendAnchor
                                                                              : qMax(0, m_modelList->currentPosition());
    QItemSelection range;
    for (int at = qMin(anchor, position); at <= qMax(anchor, position); ++at)
        if (ThumbnailModel* thumbnail = m_modelList->at(at))
            if (isSelectable(thumbnail->persistentIndex()))
                range.select(thumbnail->persistentIndex(), thumbnail->persistentIndex());
    selection->select(range, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current item without touching the range just selected.
    selection->setCurrentIndex(m_modelList->at(position)->persistentIndex(), QItemSelectionModel::NoUpdate);
    commitUndoable();
}

// Makes the thumbnail current and returns whether it could be. One outside the selection replaces
// it; one inside leaves the selection as it is. The anchor and the scrolling are renewed even when
// nothing changed.
bool ThumbnailGroupView::clickThumbnail(ThumbnailModel* thumbnail, bool centre)
{
    QItemSelectionModel* selection = selectionModel();
    if (!thumbnail || !selection || !isSelectable(thumbnail->persistentIndex()))
        return false;
    const QModelIndex index = thumbnail->persistentIndex();
    const int position = positionForIndex(index);
    // Taken before the selection is touched, since both tests would hold afterwards. It keeps a
    // click on the current, selected thumbnail from making an undo step.
    const bool changed = !(selection->isSelected(index) && selection->currentIndex() == index);
    if (!selection->isSelected(index))
        selection->select(index, QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(index, QItemSelectionModel::Select);
    m_extendAnchor = position;
    if (centre)
        m_group->centerOnRow(position);
    else
        m_group->ensureRowVisible(position, int(2 * m_group->tileSize().width() + 8), 8);
    if (changed)
        commitUndoable();
    return true;
}

// Turns the cell that sent the signal into its thumbnail by the index it holds at that moment.
// sender() is valid only during a slot called by a signal, so a direct call of the handlers below
// finds null and does nothing.
ThumbnailModel* ThumbnailGroupView::senderThumbnail() const
{
    auto* cell = qobject_cast<ThumbnailGraphicsWidget*>(sender());
    return cell ? m_modelList->at(cell->index()) : nullptr;
}

void ThumbnailGroupView::onClickCurrent()
{
    // One of several selected only becomes current: the selection stays.
    if (ThumbnailModel* thumbnail = senderThumbnail())
        clickThumbnail(thumbnail, false);
}

void ThumbnailGroupView::onToggleSelection()
{
    if (ThumbnailModel* thumbnail = senderThumbnail())
        toggleThumbnailSelection(thumbnail);
}

void ThumbnailGroupView::onExtendSelection()
{
    if (ThumbnailModel* thumbnail = senderThumbnail())
        extendSelectionTo(thumbnail);
}

void ThumbnailGroupView::onActivated()
{
    ThumbnailModel* thumbnail = senderThumbnail();
    // Activating a cell that is not current has no effect.
    if (thumbnail && thumbnail->isCurrent())
        emit activated();
}

// Carries the selection model's current item over to the thumbnail list, whoever changed it. An
// index without a position here clears the list's current one.
void ThumbnailGroupView::onCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    const int position = positionForIndex(current);
    if (position >= 0) {
        QItemSelectionModel* selection = selectionModel();
        // Keeps the current item selected even if it was set with NoUpdate; Select adds it without
        // dropping the others.
        if (selection && !selection->isSelected(current))
            selection->select(current, QItemSelectionModel::Select);
        m_modelList->setCurrent(position);
    } else {
        m_modelList->clearCurrent();
    }
    // The old moving end belonged to the former current item; the next Shift move starts again
    // from the new one.
    m_extendEnd = nullptr;
}

// Passes on only what changed, as sets of flat positions, rather than the whole selection. Indexes
// without a position are left out.
void ThumbnailGroupView::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QSet<int> on;
    QSet<int> off;
    for (const QItemSelectionRange& range : selected)
        for (const QModelIndex& index : range.indexes())
            if (positionForIndex(index) >= 0)
                on.insert(positionForIndex(index));
    for (const QItemSelectionRange& range : deselected)
        for (const QModelIndex& index : range.indexes())
            if (positionForIndex(index) >= 0)
                off.insert(positionForIndex(index));
    m_modelList->updateSelection(on, off);
}

void ThumbnailGroupView::ensureCurrentVisible()
{
    QItemSelectionModel* selection = selectionModel();
    if (selection)
        scrollToPosition(positionForIndex(selection->currentIndex()));
}

void ThumbnailGroupView::centerOnCurrent()
{
    QItemSelectionModel* selection = selectionModel();
    const int position = selection ? positionForIndex(selection->currentIndex()) : -1;
    if (m_group && position >= 0)
        m_group->centerOnRow(position);
}

// The scrolling comes before the signal, so that listeners find the current thumbnail already in
// view.
void ThumbnailGroupView::delayedActivate()
{
    ensureCurrentVisible();
    emit readyForSpeculation();
}

// Gives the screen rectangle of the current image, or an empty one when there is none.
QRect ThumbnailGroupView::currentThumbnailGlobalRect() const
{
    QItemSelectionModel* selection = selectionModel();
    const int position = selection ? positionForIndex(selection->currentIndex()) : -1;
    ThumbnailModel* thumbnail = m_modelList->at(position);
    if (!thumbnail || !m_group)
        return QRect();
    const QRectF tile = m_group->geometryFor(position);
    // The image rectangle is relative to its tile: a tile at 200, 300 with the image at 10, 5 puts
    // the corner at 210, 305 in the scene. That corner then goes through the viewport to the
    // screen.
    const QRectF image = thumbnail->imageRect().translated(tile.topLeft());
    const QPoint topLeft = viewport()->mapToGlobal(mapFromScene(image.topLeft()));
    return QRect(topLeft, image.size().toSize());
}

QPixmap ThumbnailGroupView::currentThumbnailPixmap() const
{
    ThumbnailModel* current = m_modelList->current();
    return current ? current->displayPixmap() : QPixmap();
}

// The filmstrip runs sideways and the grid downwards, so this and the three methods below pick
// their scroll bar by that. The bar stops at its own ends.
void ThumbnailGroupView::scrollFirstPage()
{
    (isFilmstrip() ? horizontalScrollBar() : verticalScrollBar())->triggerAction(QAbstractSlider::SliderToMinimum);
}

void ThumbnailGroupView::scrollPreviousPage()
{
    (isFilmstrip() ? horizontalScrollBar() : verticalScrollBar())->triggerAction(QAbstractSlider::SliderPageStepSub);
}

void ThumbnailGroupView::scrollNextPage()
{
    (isFilmstrip() ? horizontalScrollBar() : verticalScrollBar())->triggerAction(QAbstractSlider::SliderPageStepAdd);
}

void ThumbnailGroupView::scrollLastPage()
{
    (isFilmstrip() ? horizontalScrollBar() : verticalScrollBar())->triggerAction(QAbstractSlider::SliderToMaximum);
}

// Plain turns scroll the view. With a modifier held, the turn is added up in m_wheelAccumulator
// for processWheelEvent, so that small movements can build up to a step.
void ThumbnailGroupView::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    if (event->modifiers() == Qt::NoModifier) {
        if (isFilmstrip() && std::abs(delta.y()) > std::abs(delta.x())) {
            // The strip scrolls sideways whichever way the wheel turns.
            QWheelEvent sideways(event->position(), event->globalPosition(), event->pixelDelta().transposed(),
                                 delta.transposed(), event->buttons(), event->modifiers(), event->phase(),
                                 event->inverted(), event->source());
            event->ignore();
            QGraphicsView::wheelEvent(&sideways);
            return;
        }
        QGraphicsView::wheelEvent(event);
        return;
    }
    // The larger axis counts, because some platforms turn the wheel's direction sideways while a
    // modifier is held.
    const int d = std::abs(delta.y()) > std::abs(delta.x()) ? delta.y() : delta.x();
    // A delta of 120 with three scroll lines gives 360 / 18 = 20 steps, one full action. A delta
    // that is no multiple of 40 is divided by 3 instead, so 50 gives 16.
    int steps = d % 40 == 0 ? d * QApplication::wheelScrollLines() / 18 : d / 3;
    if (isNaturalScrollDirection() || event->inverted())
        steps = -steps;
    m_wheelAccumulator += steps;
    m_wheelModifiers = int(event->modifiers());
    // A running timer is not restarted, so further events join the same sum without putting it
    // off. The modifiers of the latest event count for all of it.
    if (!m_wheelTimer->isActive())
        m_wheelTimer->start();
    event->accept();
}

// Turns the collected steps into a move or a change of columns. Shift alone moves the current
// item, Ctrl changes the columns by whole actions, and both together change them by one column for
// any sum other than 0.
void ThumbnailGroupView::processWheelEvent()
{
    const int a = m_wheelAccumulator;
    const auto modifiers = Qt::KeyboardModifiers(m_wheelModifiers);
    m_wheelModifiers = 0;
    if (a == 0)
        return;
    int change = 0;
    // Division and remainder both cut towards zero, so the sign is kept: 50 gives 2 columns and
    // leaves 10, -50 gives -2 and leaves -10. The rest counts towards the next turn.
    int remainder = a % StepsPerAction;
    if (modifiers & Qt::ShiftModifier) {
        if (!(modifiers & Qt::ControlModifier)) {
            moveCurrent(Qt::Horizontal, a <= 0, false);
            m_wheelAccumulator = remainder;
            return;
        }
        change = a > 0 ? 1 : -1;
    } else {
        // Too little for an action yet; the sum stays untouched and goes on growing.
        if (std::abs(a) < StepsPerAction)
            return;
        // Other modifiers, such as Alt alone, have no action here; their whole steps are dropped
        // so that they do not pile up for a later Ctrl turn.
        if (!(modifiers & Qt::ControlModifier)) {
            m_wheelAccumulator = remainder;
            return;
        }
        change = a / StepsPerAction;
    }
    // Turning the wheel away with Ctrl held makes more, smaller tiles.
    if (isGrid())
        setNumColumns(numColumns() + change);
    m_wheelAccumulator = remainder;
}
