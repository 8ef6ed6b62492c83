/*
 * Holds one count per top-level row and edits that list as rows come, go and move, without
 * recounting the model. Resets and layout changes empty the list first and count everything again
 * afterwards. Row changes announce through a timer, the other two paths emit directly and stop the
 * timer, so a pending announcement isn't repeated.
 */
#include "GroupTracker.h"

#include <QAbstractItemModel>

GroupTracker::GroupTracker(QObject* parent) : QObject(parent), m_coalescing(this)
{
    m_coalescing.setSingleShot(true);
    // A zero interval fires when control returns to the event loop, so a burst of row changes ends
    // in one signal.
    m_coalescing.setInterval(0);
    connect(&m_coalescing, &QTimer::timeout, this, &GroupTracker::announceNow);
}

void GroupTracker::setModel(QAbstractItemModel* model)
{
    if (model)
        m_model = model;
}

// A group past the end gives the full total, which itemCount() relies on. With sizes 3, 5 and 2,
// group 2 starts at 8.
int GroupTracker::itemsBefore(int group) const
{
    int total = 0;
    for (int g = 0; g < group && g < m_sizes.size(); ++g)
        total += m_sizes.at(g);
    return total;
}

int GroupTracker::itemCount() const
{
    return itemsBefore(m_sizes.size());
}

QList<int> GroupTracker::runningTotals() const
{
    QList<int> totals;
    totals.reserve(m_sizes.size() + 1);
    int total = 0;
    totals.append(0);
    for (int size : m_sizes)
        totals.append(total += size);
    return totals;
}

// Until the reset ends the list is empty, so nobody reads counts of groups that are going away.
void GroupTracker::onModelAboutToBeReset()
{
    clearNow();
}

void GroupTracker::onModelReset()
{
    rebuildNow();
}

void GroupTracker::onLayoutAboutToBeChanged()
{
    clearNow();
}

void GroupTracker::onLayoutChanged()
{
    rebuildNow();
}

// Call it after the rows are in the model, as new groups are counted there.
void GroupTracker::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid()) {
        if (parent.row() < m_sizes.size())
            m_sizes[parent.row()] += last - first + 1;
    } else {
        // A new group row may arrive with its items or empty, its items
        // following as inserts of their own: it holds what it holds now.
        for (int g = first; g <= last; ++g)
            m_sizes.insert(qBound(0, g, m_sizes.size()), m_model ? m_model->rowCount(m_model->index(g, 0)) : 0);
    }
    announceLater();
}

void GroupTracker::onRowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid()) {
        if (parent.row() < m_sizes.size())
            m_sizes[parent.row()] -= last - first + 1;
    } else {
        // Backwards, so that a removal doesn't shift the rows still to be removed.
        for (int g = last; g >= first; --g)
            if (g >= 0 && g < m_sizes.size())
                m_sizes.removeAt(g);
    }
    announceLater();
}

void GroupTracker::onRowsMoved(const QModelIndex& parent, int start, int end, const QModelIndex& destination, int row)
{
    const int moved = end - start + 1;
    if (parent.isValid()) {
        // For a move inside one group the subtraction and addition cancel out.
        if (parent.row() < m_sizes.size())
            m_sizes[parent.row()] -= moved;
        if (destination.isValid() && destination.row() < m_sizes.size())
            m_sizes[destination.row()] += moved;
    } else {
        // Whole groups: the block keeps its order and lands before the group
        // that stood at row, as the model's move notification means it.
        if (start < 0 || end >= m_sizes.size() || (row >= start && row <= end + 1)) {
            announceLater();
            return;
        }
        const QList<int> block = m_sizes.mid(start, moved);
        for (int i = 0; i < moved; ++i)
            m_sizes.removeAt(start);
        // The target row was counted with the block in place. Moving groups 0 and 1 of four to row
        // 4 inserts at 2 once they are out.
        const int to = row > end ? row - moved : row;
        for (int i = 0; i < moved; ++i)
            m_sizes.insert(to + i, block.at(i));
    }
    announceLater();
}

void GroupTracker::clearNow()
{
    m_sizes.clear();
    m_coalescing.stop();
    emit updateHeaders();
}

void GroupTracker::rebuildNow()
{
    // Counted afresh: a second reset must not add the groups again.
    m_sizes.clear();
    if (m_model) {
        const int groups = m_model->rowCount();
        for (int g = 0; g < groups; ++g)
            m_sizes.append(m_model->rowCount(m_model->index(g, 0)));
    }
    m_coalescing.stop();
    emit updateHeaders();
}

void GroupTracker::announceLater()
{
    if (!m_coalescing.isActive())
        m_coalescing.start();
}

void GroupTracker::announceNow()
{
    m_coalescing.stop();
    emit updateHeaders();
}
