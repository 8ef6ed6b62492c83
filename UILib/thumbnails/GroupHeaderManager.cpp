/*
 * Keeps headers only for the groups whose header strip crosses the visible rectangle.
 * updateHeaders() adds up group heights from the top, releases headers that dropped out and takes
 * spare or new ones for groups that came in. A header is either in m_visible, keyed by group, or
 * in m_spare, outside the scene and owned by the manager. Clicks come back as header signals; the
 * slots find the sending header, turn its group index into a model index and change the selection.
 * Value changes are followed from the model, but changed group sizes show up only when
 * updateHeaders() runs.
 */
#include "GroupHeaderManager.h"

#include "FilterSortSettings.h"
#include "GroupTracker.h"
#include "MediaItemsModel.h"
#include "MediaItemsSelectionModel.h"
#include "ThumbnailGridGroup.h"
#include "ThumbnailGridGroupHeader.h"

#include <QGraphicsScene>
#include <QItemSelection>
#include <QSet>
#include <algorithm>

namespace {

constexpr int HeaderMargin = 8;

// qFuzzyCompare is relative, so it finds no tiny value equal to 0. Shifted by one, 0 and 1e-14
// compare as 1 and 1.00000000000001, which count as equal.
bool fuzzyEqual(double a, double b)
{
    return qFuzzyCompare(1.0 + a, 1.0 + b);
}

}  // namespace

GroupHeaderManager::GroupHeaderManager(QGraphicsScene* scene, ThumbnailGridGroup* group)
    : QObject(group), m_scene(scene), m_group(group)
{
    // The model is read from the tracker once, here; a model the tracker gets later is not picked
    // up. Only a MediaItemsModel supplies a selection model, so with others clicks do nothing
    // until setSelectionModel() is called.
    if (group->groupTracker())
        m_model = group->groupTracker()->model();
    if (auto* items = qobject_cast<MediaItemsModel*>(m_model.data()))
        m_selectionModel = items->selectionModel();
    if (m_model)
        connect(m_model.data(), &QAbstractItemModel::dataChanged, this, &GroupHeaderManager::onDataChanged);
}

GroupHeaderManager::~GroupHeaderManager()
{
    qDeleteAll(m_spare);
    // Visible headers are the scene's; without one they would leak.
    for (ThumbnailGridGroupHeader* header : qAsConst(m_visible))
        if (!header->scene())
            delete header;
}

void GroupHeaderManager::releaseAll()
{
    // release() touches the spares but not m_visible, so the hash can be walked safely and emptied
    // afterwards.
    for (ThumbnailGridGroupHeader* header : qAsConst(m_visible))
        release(header);
    m_visible.clear();
}

// An unchanged rectangle does no work. After a new header height or new group sizes,
// updateHeaders() has to be called directly.
void GroupHeaderManager::setVisibleRect(const QRectF& rect)
{
    if (fuzzyEqual(rect.x(), m_visibleRect.x()) && fuzzyEqual(rect.y(), m_visibleRect.y())
        && fuzzyEqual(rect.width(), m_visibleRect.width()) && fuzzyEqual(rect.height(), m_visibleRect.height()))
        return;
    m_visibleRect = rect;
    updateHeaders();
}

void GroupHeaderManager::updateHeaders()
{
    // With an empty rectangle the headers already shown stay as they are.
    if (m_visibleRect.width() <= 0 || m_visibleRect.height() <= 0)
        return;
    GroupTracker* tracker = m_group->groupTracker();
    const QList<int> sizes = tracker ? tracker->groupSizes() : QList<int>();
    const double step = m_group->tileSize().height() + 1;
    const double top = m_visibleRect.top();
    const double bottom = m_visibleRect.y() + m_visibleRect.height();

    QHash<int, QRectF> wanted;
    double y = 0;
    m_lastWalked = -1;
    // With headers of 40, a step of 100 and two rows in each group, the groups start at 0, 240 and
    // 480. For a view from 250 to 450, group 0 ends its header at 40 and is passed over, group 1
    // is wanted, and the walk stops since 480 lies below the view.
    for (int g = 0; g < sizes.size(); ++g) {
        m_lastWalked = g;
        // Both bounds are inclusive, so a header that just touches an edge is kept.
        if (y + m_headerHeight >= top && y <= bottom)
            wanted.insert(g, QRectF(0, y, m_visibleRect.width(), m_headerHeight));
        y += m_headerHeight + m_group->rowsForCount(std::max(0, sizes.at(g))) * step;
        if (y > bottom)
            break;
    }

    // A copy of the keys, because take() changes the hash inside the loop. Releasing comes before
    // taking so that headers scrolled out can serve the groups scrolled in.
    const QList<int> shown = m_visible.keys();
    for (int g : shown)
        if (!wanted.contains(g))
            release(m_visible.take(g));

    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const int g = it.key();
        ThumbnailGridGroupHeader* header = m_visible.value(g);
        if (!header) {
            header = take();
            header->setGroupIndex(g);
            m_visible.insert(g, header);
        }
        if (header->pos() != it.value().topLeft())
            header->setPos(it.value().topLeft());
        header->setFixedSize(it.value().size());
        // Refilled on each pass, for reused headers too, since the count or grouping may have
        // changed while the index did not.
        fill(header, g, sizes.at(g));
    }
}

// Doesn't touch m_visible; the caller removes the entry. Taking the header out of the scene hands
// its ownership back to the manager.
void GroupHeaderManager::release(ThumbnailGridGroupHeader* header)
{
    header->setGroupIndex(-1);
    if (header->scene())
        header->scene()->removeItem(header);
    // take() connects again on reuse. Left connected, one click would arrive twice, and a toggle
    // would undo itself.
    disconnect(header, nullptr, this, nullptr);
    m_spare.append(header);
}

ThumbnailGridGroupHeader* GroupHeaderManager::take()
{
    ThumbnailGridGroupHeader* header = m_spare.isEmpty() ? new ThumbnailGridGroupHeader : m_spare.takeLast();
    connect(header, &ThumbnailGridGroupHeader::clickCurrent, this, &GroupHeaderManager::onClickCurrent);
    connect(header, &ThumbnailGridGroupHeader::toggleSelection, this, &GroupHeaderManager::onToggleSelection);
    connect(header, &ThumbnailGridGroupHeader::extendSelection, this, &GroupHeaderManager::onExtendSelection);
    if (m_scene)
        m_scene->addItem(header);
    return header;
}

void GroupHeaderManager::fill(ThumbnailGridGroupHeader* header, int group, int count)
{
    header->setContent(sortField(), groupBy(), groupValue(group), count);
}

int GroupHeaderManager::sortField() const
{
    auto* items = qobject_cast<MediaItemsModel*>(m_model.data());
    return items && items->filterSortSettings() ? items->filterSortSettings()->sortField() : 257;
}

int GroupHeaderManager::groupBy() const
{
    auto* items = qobject_cast<MediaItemsModel*>(m_model.data());
    return items && items->filterSortSettings() ? items->filterSortSettings()->groupBy() : 0;
}

QVariant GroupHeaderManager::groupValue(int group) const
{
    return m_model ? m_model->data(m_model->index(group, 0), Qt::DisplayRole) : QVariant();
}

void GroupHeaderManager::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                       const QVector<int>&)
{
    // Item rows are children of group rows; only group rows carry header values.
    if (topLeft.parent().isValid() || bottomRight.parent().isValid())
        return;
    // Headers not shown need nothing here, as fill() reads the value when they appear.
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
        if (it.key() >= topLeft.row() && it.key() <= bottomRight.row())
            it.value()->updateValue(groupValue(it.key()));
}

// Null unless a header's signal is being delivered, so the click slots test it first.
ThumbnailGridGroupHeader* GroupHeaderManager::senderHeader() const
{
    return qobject_cast<ThumbnailGridGroupHeader*>(sender());
}

// Null once the model is gone, even if a selection model is left. After this check the slots can
// use m_model without testing it.
QItemSelectionModel* GroupHeaderManager::selection() const
{
    return m_model ? m_selectionModel.data() : nullptr;
}

void GroupHeaderManager::commit()
{
    if (auto* undoable = qobject_cast<MediaItemsSelectionModel*>(selection()))
        undoable->commitUndoableChanges();
}

// Uses selection() unchecked; callers must have made sure it exists.
bool GroupHeaderManager::currentIsIn(const QModelIndex& group) const
{
    const QModelIndex current = selection()->currentIndex();
    return current.isValid() && current.parent() == group;
}

void GroupHeaderManager::makeHeaderVisible(ThumbnailGridGroupHeader* header)
{
    header->ensureVisible(header->boundingRect(), HeaderMargin, HeaderMargin);
}

// An empty group gives an empty selection, as there is no last row to name.
static QItemSelection groupRange(QAbstractItemModel* model, const QModelIndex& group)
{
    const int n = model->rowCount(group);
    if (n < 1)
        return QItemSelection();
    return QItemSelection(model->index(0, 0, group), model->index(n - 1, 0, group));
}

void GroupHeaderManager::onClickCurrent()
{
    ThumbnailGridGroupHeader* header = senderHeader();
    if (!header || !selection())
        return;
    const QModelIndex group = m_model->index(header->groupIndex(), 0);
    // For an empty group this just clears the selection.
    selection()->select(groupRange(m_model, group), QItemSelectionModel::ClearAndSelect);
    // A current item already inside the group keeps its place; otherwise the first item becomes
    // current.
    if (!currentIsIn(group) && m_model->rowCount(group) > 0)
        selection()->setCurrentIndex(m_model->index(0, 0, group), QItemSelectionModel::Select);
    commit();
    makeHeaderVisible(header);
}

void GroupHeaderManager::onToggleSelection()
{
    ThumbnailGridGroupHeader* header = senderHeader();
    if (!header || !selection())
        return;
    const QModelIndex group = m_model->index(header->groupIndex(), 0);
    const int n = m_model->rowCount(group);
    bool fullySelected = true;
    // An empty group counts as fully selected. It therefore takes the deselect branch, and no
    // first item is asked of it.
    for (int row = 0; row < n && fullySelected; ++row)
        fullySelected = selection()->isSelected(m_model->index(row, 0, group));
    if (!fullySelected) {
        selection()->select(groupRange(m_model, group), QItemSelectionModel::Select);
        if (!currentIsIn(group))
            selection()->setCurrentIndex(m_model->index(0, 0, group), QItemSelectionModel::Select);
        makeHeaderVisible(header);
    } else {
        const bool currentWasIn = currentIsIn(group);
        selection()->select(groupRange(m_model, group), QItemSelectionModel::Deselect);
        if (currentWasIn)
            if (auto* items = qobject_cast<MediaItemsSelectionModel*>(selection()))
                items->ensureCurrentIndex();
    }
    commit();
}

// Selects the whole groups between the current item's and the clicked one, in either direction:
// current in group 2 and header 5 gives groups 2 to 5. The current item is not moved, so it stays
// the anchor for the next extension.
void GroupHeaderManager::onExtendSelection()
{
    ThumbnailGridGroupHeader* header = senderHeader();
    if (!header || !selection())
        return;
    const QModelIndex current = selection()->currentIndex();
    if (!current.isValid())
        return;
    const int a = current.parent().row();
    const int b = header->groupIndex();
    QItemSelection merged;
    for (int g = std::min(a, b); g <= std::max(a, b); ++g)
        merged.merge(groupRange(m_model, m_model->index(g, 0)), QItemSelectionModel::Select);
    selection()->select(merged, QItemSelectionModel::ClearAndSelect);
    commit();
}
