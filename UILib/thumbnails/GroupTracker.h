#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QTimer>

class QAbstractItemModel;

// The item count of every group of a grouped model (top-level rows are the
// groups, their children the items), followed incrementally from the model's
// structural signals, which the owning view forwards. Incremental changes are
// announced once per event-loop pass; clearing and rebuilding at once.
class GroupTracker : public QObject
{
    Q_OBJECT

public:
    explicit GroupTracker(QObject* parent = nullptr);

    QAbstractItemModel* model() const { return m_model; }
    // A null model is ignored.
    void setModel(QAbstractItemModel* model);

    const QList<int>& groupSizes() const { return m_sizes; }
    void setGroupSizes(const QList<int>& sizes) { m_sizes = sizes; }
    int groupCount() const { return m_sizes.size(); }
    int groupSize(int group) const { return m_sizes.at(group); }
    // The flat position of the group's first item.
    int itemsBefore(int group) const;
    int itemCount() const;
    // Entry g is the item count of groups 0 to g - 1, one more entry than groups.
    QList<int> runningTotals() const;

    void onModelAboutToBeReset();
    void onModelReset();
    void onLayoutAboutToBeChanged();
    void onLayoutChanged();
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onRowsRemoved(const QModelIndex& parent, int first, int last);
    void onRowsMoved(const QModelIndex& parent, int start, int end, const QModelIndex& destination, int row);

signals:
    void updateHeaders();

private:
    void clearNow();
    void rebuildNow();
    void announceLater();
    void announceNow();

    QAbstractItemModel* m_model = nullptr;
    QList<int> m_sizes;
    QTimer m_coalescing;
};
