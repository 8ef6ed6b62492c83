/*
 * Sizes the list to show all its rows at once and reports which row the pointer is on. Qt's
 * entered signal sets the hovered row and is passed on as hoverEntered; a Leave event on the
 * viewport or a coming model reset ends it through leaveRow(). After each reset the cell spans are
 * rebuilt and the layout is told of the new height.
 */
#include "HistoryTableView.h"

#include <QHeaderView>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr int RowHeight = 30;
}

HistoryTableView::HistoryTableView(QWidget* parent)
    : QTableView(parent)
{
    // Without mouse tracking, entered would come only while a button is held down.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(RowHeight);
    verticalHeader()->setMaximumSectionSize(RowHeight);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    connect(this, &QAbstractItemView::entered, this, &HistoryTableView::onEntered);
}

// The minimum is the full height, 120 px for four rows, so a layout that respects it leaves
// nothing to scroll.
QSize HistoryTableView::minimumSizeHint() const
{
    if (!model())
        return QAbstractScrollArea::minimumSizeHint();
    return QSize(150, RowHeight * model()->rowCount());
}

QSize HistoryTableView::sizeHint() const
{
    return minimumSizeHint();
}

void HistoryTableView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    // Spans and resize modes address columns 0 to 2, so a model with another column count is shown
    // as a plain table. The header knows its count only after the base call.
    if (!model || horizontalHeader()->count() != 3)
        return;
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &HistoryTableView::onModelAboutToBeReset);
    connect(model, &QAbstractItemModel::modelReset, this, &HistoryTableView::onModelReset);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    onModelReset();
}

void HistoryTableView::leaveRow()
{
    if (!hoveredIndex_.isValid())
        return;
    // Cleared before the signal, so a slot that asks hoveredIndex() already finds no row.
    hoveredIndex_ = QModelIndex();
    emit hoverLeft();
}

// Hovering ends while the old rows still exist, so a listener can still go back to one of them.
void HistoryTableView::onModelAboutToBeReset()
{
    leaveRow();
}

void HistoryTableView::onModelReset()
{
    clearSpans();
    QAbstractItemModel* m = model();
    if (m) {
        for (int row = 0; row < m->rowCount(); ++row) {
            // Text in column 2 keeps all three cells apart. Text in column 1 but not 2 merges
            // columns 1 and 2, and with both empty column 0 takes the whole row.
            if (!m->index(row, 2).data().toString().isEmpty())
                continue;
            if (!m->index(row, 1).data().toString().isEmpty())
                setSpan(row, 1, 1, 2);
            else
                setSpan(row, 0, 1, 3);
        }
    }
    updateGeometry();
}

void HistoryTableView::onEntered(const QModelIndex& index)
{
    hoveredIndex_ = index;
    emit hoverEntered(hoveredIndex_);
}

void HistoryTableView::wheelEvent(QWheelEvent* event)
{
    // The panel area around the list scrolls.
    event->ignore();
}

void HistoryTableView::resizeEvent(QResizeEvent* event)
{
    // Caps the columns sized to their contents at a quarter of the width: 400 px gives 100, 240 px
    // gives 75 and 1000 px gives 200. It is set first so that the base call lays out with the new
    // cap.
    horizontalHeader()->setMaximumSectionSize(std::clamp(width() / 4, 75, 200));
    QTableView::resizeEvent(event);
}

bool HistoryTableView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        leaveRow();
    return QTableView::viewportEvent(event);
}
