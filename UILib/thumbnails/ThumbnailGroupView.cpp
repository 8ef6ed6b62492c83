#include "ThumbnailGroupView.h"

#include "GraphicsSpacerItem.h"
#include "MediaItemsModel.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGridGroup.h"
#include "ThumbnailModel.h"
#include "ThumbnailModelList.h"

#include <QGraphicsScene>
#include <QItemSelectionModel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

#include <algorithm>

ThumbnailGroupView::ThumbnailGroupView(QWidget* parent)
    : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("ThumbnailGroupView"));
    setProperty("ThumbnailGroupView", true);
    setScene(new QGraphicsScene(this));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(QColor(0x27, 0x27, 0x27));
    m_poolParent = new GraphicsSpacerItem;
    m_poolParent->setVisible(false);
    scene()->addItem(m_poolParent);
    m_modelList = new ThumbnailModelList(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ThumbnailGroupView::updateRevealed);
}

ThumbnailGroupView::~ThumbnailGroupView()
{
    for (const QMetaObject::Connection& connection : m_modelConnections)
        disconnect(connection);
    clearThumbnails();
}

void ThumbnailGroupView::createGroup(bool)
{
    if (m_group)
        return;
    // The strip's linear layout comes with the filmstrip.
    m_group = new ThumbnailGridGroup;
    m_group->setPoolParent(m_poolParent);
    scene()->addItem(m_group);
}

int ThumbnailGroupView::numColumns() const
{
    const auto* grid = qobject_cast<ThumbnailGridGroup*>(m_group);
    return grid ? grid->numColumns() : 0;
}

void ThumbnailGroupView::setNumColumns(int numColumns)
{
    auto* grid = qobject_cast<ThumbnailGridGroup*>(m_group);
    if (!grid || grid->numColumns() == numColumns)
        return;
    grid->setNumColumns(numColumns);
    updateSceneRect();
    updateRevealed();
    emit numColumnsChanged(grid->numColumns());
}

void ThumbnailGroupView::setModel(MediaItemsModel* model)
{
    for (const QMetaObject::Connection& connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    if (model) {
        // Row changes come in bursts: the list is rebuilt once per turn.
        auto* rebuildTimer = new QTimer(this);
        rebuildTimer->setSingleShot(true);
        rebuildTimer->setInterval(0);
        connect(rebuildTimer, &QTimer::timeout, this, &ThumbnailGroupView::rebuild);
        auto later = [rebuildTimer] { rebuildTimer->start(); };
        m_modelConnections << connect(model, &QAbstractItemModel::modelReset, rebuildTimer, later)
                           << connect(model, &QAbstractItemModel::rowsInserted, rebuildTimer, later)
                           << connect(model, &QAbstractItemModel::rowsRemoved, rebuildTimer, later)
                           << connect(model, &QAbstractItemModel::rowsMoved, rebuildTimer, later)
                           << connect(model, &QAbstractItemModel::layoutChanged, rebuildTimer, later)
                           << connect(model, &QObject::destroyed, this, [this] {
                                  m_model = nullptr;
                                  clearThumbnails();
                              });
        if (QItemSelectionModel* selection = model->selectionModel()) {
            m_modelConnections << connect(selection, &QItemSelectionModel::currentChanged, this,
                                          &ThumbnailGroupView::onCurrentChanged)
                               << connect(selection, &QItemSelectionModel::selectionChanged, this,
                                          &ThumbnailGroupView::onSelectionChanged);
        }
    }
    rebuild();
}

void ThumbnailGroupView::clearThumbnails()
{
    if (m_group)
        for (int position = 0; position < m_modelList->count(); ++position)
            if (ThumbnailGraphicsWidget* cell = m_group->cellForRow(position)) {
                cell->detach();
                m_group->releaseCell(cell);
            }
    QList<ThumbnailModel*> models;
    for (int position = 0; position < m_modelList->count(); ++position)
        models << m_modelList->at(position);
    m_modelList->clear();
    qDeleteAll(models);
    if (m_group)
        m_group->clearRows();
}

void ThumbnailGroupView::rebuild()
{
    if (!m_group)
        createGroup(true);
    m_modelList->beginBatch();
    clearThumbnails();
    if (m_model) {
        m_group->setModel(m_model);
        m_modelList->setGroupTracker(m_group->groupTracker());
        m_group->beginUpdate();
        const int count = m_model->mediaItemCount();
        for (int position = 0; position < count; ++position) {
            const QModelIndex index = m_model->indexForFlatRow(position);
            auto* thumbnail = new ThumbnailModel(m_model, QPersistentModelIndex(index), m_renderer, m_controlState);
            m_modelList->insert(position, thumbnail);
            m_group->addRow();
        }
        m_group->endUpdate();
    }
    syncFlags();
    m_modelList->endBatch();
    updateSceneRect();
    updateRevealed();
}

void ThumbnailGroupView::syncFlags()
{
    QItemSelectionModel* selection = m_model ? m_model->selectionModel() : nullptr;
    if (!selection)
        return;
    QSet<int> selected;
    QSet<int> deselected;
    for (int position = 0; position < m_modelList->count(); ++position) {
        const QModelIndex index = m_modelList->at(position)->persistentIndex();
        (selection->isSelected(index) ? selected : deselected).insert(position);
    }
    m_modelList->updateSelection(selected, deselected);
    const int current = positionForIndex(selection->currentIndex());
    if (current < 0)
        m_modelList->clearCurrent();
    else
        m_modelList->setCurrent(current);
}

int ThumbnailGroupView::positionForIndex(const QModelIndex& index) const
{
    if (!m_model || !index.isValid() || index.model() != m_model || !m_model->isMediaItemIndex(index))
        return -1;
    const int position = m_modelList->positionOf(index);
    return position < m_modelList->count() ? position : -1;
}

void ThumbnailGroupView::onCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    const int position = positionForIndex(current);
    if (position < 0)
        m_modelList->clearCurrent();
    else
        m_modelList->setCurrent(position);
}

void ThumbnailGroupView::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QSet<int> on;
    QSet<int> off;
    for (const QModelIndex& index : selected.indexes())
        if (positionForIndex(index) >= 0)
            on.insert(positionForIndex(index));
    for (const QModelIndex& index : deselected.indexes())
        if (positionForIndex(index) >= 0)
            off.insert(positionForIndex(index));
    m_modelList->updateSelection(on, off);
}

void ThumbnailGroupView::selectPosition(int position, QItemSelectionModel::SelectionFlags flags)
{
    ThumbnailModel* thumbnail = m_modelList->at(position);
    QItemSelectionModel* selection = m_model ? m_model->selectionModel() : nullptr;
    if (!thumbnail || !selection)
        return;
    m_extendAnchor = position;
    const QModelIndex index = thumbnail->persistentIndex();
    if ((flags & QItemSelectionModel::Toggle) && selection->isSelected(index)) {
        // Taken out of the selection: the current moves to the first image
        // still selected, so the editing panels keep showing one of them.
        selection->select(index, QItemSelectionModel::Deselect);
        QModelIndexList left = selection->selectedIndexes();
        std::sort(left.begin(), left.end(), [this](const QModelIndex& a, const QModelIndex& b) {
            return positionForIndex(a) < positionForIndex(b);
        });
        if (!left.isEmpty() && selection->currentIndex() == index)
            selection->setCurrentIndex(left.first(), QItemSelectionModel::NoUpdate);
        return;
    }
    selection->setCurrentIndex(index, flags);
}

void ThumbnailGroupView::extendSelectionTo(int position)
{
    QItemSelectionModel* selection = m_model ? m_model->selectionModel() : nullptr;
    if (!selection || !m_modelList->at(position))
        return;
    const int anchor = m_extendAnchor >= 0 ? m_extendAnchor : qMax(0, m_modelList->currentPosition());
    QItemSelection range;
    for (int at = qMin(anchor, position); at <= qMax(anchor, position); ++at)
        if (ThumbnailModel* thumbnail = m_modelList->at(at))
            range.select(thumbnail->persistentIndex(), thumbnail->persistentIndex());
    selection->select(range, QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(m_modelList->at(position)->persistentIndex(), QItemSelectionModel::NoUpdate);
}

void ThumbnailGroupView::moveCurrent(Qt::Orientation direction, bool forward, bool extendSelection)
{
    const int count = m_modelList->count();
    if (count == 0)
        return;
    const int step = direction == Qt::Horizontal ? 1 : qMax(1, numColumns());
    const int current = m_modelList->currentPosition();
    const int next = current < 0 ? 0 : qBound(0, current + (forward ? step : -step), count - 1);
    if (extendSelection)
        extendSelectionTo(next);
    else
        selectPosition(next, QItemSelectionModel::ClearAndSelect);
    ensureCurrentVisible();
}

void ThumbnailGroupView::ensureCurrentVisible()
{
    const int current = m_modelList->currentPosition();
    if (m_group && current >= 0)
        m_group->ensureRowVisible(current, 0, 0);
}

void ThumbnailGroupView::ready()
{
    m_ready = true;
    updateRevealed();
}

void ThumbnailGroupView::unready()
{
    m_ready = false;
}

void ThumbnailGroupView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    updateSceneRect();
    updateRevealed();
}

void ThumbnailGroupView::updateSceneRect()
{
    if (!m_group)
        return;
    m_group->setViewportSize(viewport()->size());
    const QSizeF size = m_group->size();
    setSceneRect(0, 0, size.width(), size.height());
}

ThumbnailGraphicsWidget* ThumbnailGroupView::cellAt(int position) const
{
    return m_group ? m_group->cellForRow(position) : nullptr;
}

int ThumbnailGroupView::positionOfCell(QObject* cell) const
{
    const auto* widget = qobject_cast<ThumbnailGraphicsWidget*>(cell);
    return widget ? widget->index() : -1;
}

void ThumbnailGroupView::updateRevealed()
{
    // Nothing is revealed, so nothing rendered, before the view is ready.
    if (!m_group || !m_ready)
        return;
    const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
    int first = 0;
    int last = -1;
    if (m_modelList->count() == 0 || m_group->thumbnailsIntersecting(visible, first, last) == 0)
        last = first - 1;
    for (int position = 0; position < m_modelList->count(); ++position) {
        ThumbnailGraphicsWidget* cell = m_group->cellForRow(position);
        ThumbnailModel* thumbnail = m_modelList->at(position);
        const bool inView = position >= first && position <= last;
        if (!inView) {
            if (cell) {
                cell->detach();
                m_group->releaseCell(cell);
                thumbnail->setRevealed(false, true);
            }
            continue;
        }
        const QRectF geometry = m_group->geometryFor(position);
        if (!cell) {
            bool created = false;
            cell = m_group->acquireCell(position, &created);
            if (!cell)
                continue;
            if (created) {
                connect(cell, &ThumbnailGraphicsWidget::clickCurrent, this, [this] {
                    selectPosition(positionOfCell(sender()), QItemSelectionModel::ClearAndSelect);
                });
                connect(cell, &ThumbnailGraphicsWidget::toggleSelection, this, [this] {
                    selectPosition(positionOfCell(sender()), QItemSelectionModel::Toggle);
                });
                connect(cell, &ThumbnailGraphicsWidget::extendSelection, this,
                        [this] { extendSelectionTo(positionOfCell(sender())); });
                connect(cell, &ThumbnailGraphicsWidget::activated, this, [this] {
                    if (positionOfCell(sender()) == m_modelList->currentPosition())
                        emit activated();
                });
            }
            cell->show();
            cell->attach(thumbnail, nullptr);
        }
        cell->setGeometry(geometry);
        thumbnail->setSize(geometry.size());
        if (m_renderer && !thumbnail->isRevealed())
            thumbnail->setRevealed(true);
    }
}

QPair<double, double> ThumbnailGroupView::imagePointAt(bool, double x, double y) const
{
    const QPoint local = viewport()->mapFromGlobal(QPoint(int(x), int(y)));
    const QPointF scenePoint = mapToScene(local);
    for (QGraphicsItem* item : scene()->items(scenePoint)) {
        auto* cell = dynamic_cast<ThumbnailGraphicsWidget*>(item);
        if (cell && cell->isAttached()) {
            const QPointF relative = cell->relativeImagePosition(scenePoint);
            return { relative.x(), relative.y() };
        }
    }
    return { -1.0, -1.0 };
}
