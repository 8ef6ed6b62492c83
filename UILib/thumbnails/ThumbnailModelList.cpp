/*
 * Keeps a flat list of thumbnail pointers and announces changes by signal once the list has taken
 * its new state. Model indexes become list positions through the group tracker when one is set,
 * and through the bare row otherwise. Single lookups ask the tracker directly, while the two sorts
 * fetch its running totals once and compute their keys before comparing. The current thumbnail is
 * held as a pointer, so inserting, removing or moving entries needs no adjustment of it.
 */
#include "ThumbnailModelList.h"

#include "GroupTracker.h"
#include "ThumbnailModel.h"

#include <QHash>
#include <algorithm>

ThumbnailModelList::ThumbnailModelList(QObject* parent) : QObject(parent)
{
}

ThumbnailModel* ThumbnailModelList::at(int position) const
{
    return position >= 0 && position < m_models.size() ? m_models.at(position) : nullptr;
}

QList<int> ThumbnailModelList::runningTotals() const
{
    return m_tracker ? m_tracker->runningTotals() : QList<int>();
}

// Relies on totals.at(g) being the number of items before group g: with totals 0, 4, 9, row 2 of
// group 1 is at 4 + 2 = 6. Ungrouped callers pass empty totals, so grouping has a flag of its own.
// An index without a place gives -1.
int ThumbnailModelList::flatPosition(const QModelIndex& index, const QList<int>& totals, bool grouped)
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return -1;
    if (!grouped)
        return index.row();
    const int group = index.parent().row();
    if (group < 0 || group >= totals.size())
        return -1;
    return totals.at(group) + index.row();
}

int ThumbnailModelList::positionOf(const QModelIndex& index) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return -1;
    if (!m_tracker)
        return index.row();
    const int group = index.parent().row();
    if (group < 0 || group > m_tracker->groupCount())
        return -1;
    return m_tracker->itemsBefore(group) + index.row();
}

ThumbnailModel* ThumbnailModelList::modelForIndex(const QModelIndex& index) const
{
    const int position = positionOf(index);
    return position < 0 ? nullptr : at(position);
}

void ThumbnailModelList::insert(int position, ThumbnailModel* model)
{
    m_models.insert(qBound(0, position, m_models.size()), model);
    emit inserted(position);
}

void ThumbnailModelList::removeAt(int position)
{
    // The owner never passes a position out of range; one changes nothing.
    if (position < 0 || position >= m_models.size())
        return;
    m_models.removeAt(position);
    emit removed(position);
}

// Lifts the block out, shifts the entries between the two places by count, then writes the block
// into the gap. Moving 2 entries from 1 to 3 in A B C D E copies D and E to 1 and 2 and puts B and
// C at 3 and 4, giving A D E B C.
void ThumbnailModelList::move(int fromIndex, int toIndex, int count)
{
    if (count < 1 || fromIndex < 0 || toIndex < 0 || fromIndex + count > m_models.size()
        || toIndex + count > m_models.size())
        return;
    const QList<ThumbnailModel*> block = m_models.mid(fromIndex, count);
    if (fromIndex < toIndex) {
        for (int i = fromIndex; i < toIndex; ++i)
            m_models[i] = m_models.at(i + count);
    } else {
        // Runs from the high end down, because an upward run could overwrite entries that are
        // still to be copied.
        for (int i = fromIndex - 1; i >= toIndex; --i)
            m_models[i + count] = m_models.at(i);
    }
    for (int i = 0; i < count; ++i)
        m_models[toIndex + i] = block.at(i);
    emit moved(fromIndex, toIndex, count);
}

// Drops the pointers without deleting the models, and leaves m_current as it is.
void ThumbnailModelList::clear()
{
    m_models.clear();
    emit cleared();
}

// Batches do not nest: a second begin is ignored, and the first end closes the batch.
void ThumbnailModelList::beginBatch()
{
    if (m_inBatch)
        return;
    m_inBatch = true;
    emit batchBegun();
}

void ThumbnailModelList::endBatch()
{
    if (!m_inBatch)
        return;
    m_inBatch = false;
    emit batchFinalized();
}

int ThumbnailModelList::currentPosition() const
{
    if (!m_current)
        return -1;
    // Its index says where it is; a scan only while the list is out of step.
    const int position = positionOf(m_current->persistentIndex());
    if (at(position) == m_current)
        return position;
    for (int i = 0; i < m_models.size(); ++i)
        if (m_models.at(i)->isCurrent())
            return i;
    return -1;
}

QList<int> ThumbnailModelList::selectedPositions() const
{
    QList<int> positions;
    for (int i = 0; i < m_models.size(); ++i)
        if (m_models.at(i)->isSelected())
            positions.append(i);
    return positions;
}

void ThumbnailModelList::setCurrent(int position)
{
    ThumbnailModel* model = at(position);
    if (!model || model == m_current)
        return;
    if (m_current) {
        // Left connected, the former current thumbnail would clear its successor when it is
        // destroyed later.
        disconnect(m_current, &QObject::destroyed, this, &ThumbnailModelList::onCurrentDestroyed);
        m_current->setCurrent(false);
    }
    m_current = model;
    model->setCurrent(true);
    connect(model, &QObject::destroyed, this, &ThumbnailModelList::onCurrentDestroyed);
    emit currentChanged(position);
}

void ThumbnailModelList::clearCurrent()
{
    if (!m_current)
        return;
    disconnect(m_current, &QObject::destroyed, this, &ThumbnailModelList::onCurrentDestroyed);
    m_current->setCurrent(false);
    m_current = nullptr;
    emit currentChanged(-1);
}

// Runs from the QObject destructor, when the ThumbnailModel part is already gone, so the pointer
// is dropped without calling setCurrent(false).
void ThumbnailModelList::onCurrentDestroyed()
{
    m_current = nullptr;
    emit currentChanged(-1);
}

void ThumbnailModelList::updateSelection(const QSet<int>& selected, const QSet<int>& deselected)
{
    // Deselection goes first, so a position in both sets ends up selected. Positions outside the
    // list are skipped.
    for (int position : deselected)
        if (ThumbnailModel* model = at(position))
            model->setSelected(false);
    for (int position : selected)
        if (ThumbnailModel* model = at(position))
            model->setSelected(true);
    emit selectionChanged(selected, deselected);
}

void ThumbnailModelList::sort()
{
    const QList<int> totals = runningTotals();
    const bool grouped = m_tracker != nullptr;
    QHash<ThumbnailModel*, int> positions;
    positions.reserve(m_models.size());
    // The keys are worked out once per model, so comparisons cost a hash lookup. A model whose
    // index has no place gets -1 and sorts to the front.
    for (ThumbnailModel* model : qAsConst(m_models))
        positions.insert(model, flatPosition(QModelIndex(model->persistentIndex()), totals, grouped));
    std::sort(m_models.begin(), m_models.end(),
              [&positions](ThumbnailModel* a, ThumbnailModel* b) { return positions.value(a) < positions.value(b); });
    emit sorted();
}

void ThumbnailModelList::sortByPosition(QList<QModelIndex>& indexes) const
{
    const QList<int> totals = runningTotals();
    const bool grouped = m_tracker != nullptr;
    QHash<QModelIndex, int> positions;
    positions.reserve(std::max(1, int(indexes.size())));
    // Equal indexes share one key and so end up side by side.
    for (const QModelIndex& index : qAsConst(indexes))
        positions.insert(index, flatPosition(index, totals, grouped));
    std::sort(indexes.begin(), indexes.end(), [&positions](const QModelIndex& a, const QModelIndex& b) {
        return positions.value(a) < positions.value(b);
    });
}

void ThumbnailModelList::setDisplayProfile(ColorManager::ColorProfilePtr profile, double devicePixelRatio)
{
    for (ThumbnailModel* model : qAsConst(m_models))
        model->setDisplayProfile(profile, devicePixelRatio);
}

void ThumbnailModelList::setThumbnailSize(const QSizeF& size)
{
    for (ThumbnailModel* model : qAsConst(m_models))
        model->setSize(size);
}
