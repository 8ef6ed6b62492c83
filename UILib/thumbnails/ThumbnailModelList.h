#pragma once

#include "ColorManager.h"

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QSet>
#include <QSizeF>

class GroupTracker;
class ThumbnailModel;

// The thumbnails of a view in display order: entry i shows the item at flat
// position i of the media-items model (for a grouped model, the items of the
// earlier groups plus the row in the group). The list is passive: its owner
// keeps it in step with the model, and it turns those steps into signals.
// It carries the selection and the current item as flags on the models, and
// owns none of them.
class ThumbnailModelList : public QObject
{
    Q_OBJECT

public:
    explicit ThumbnailModelList(QObject* parent = nullptr);

    void setGroupTracker(GroupTracker* tracker) { m_tracker = tracker; }
    int count() const { return m_models.size(); }
    ThumbnailModel* at(int position) const;
    ThumbnailModel* modelForIndex(const QModelIndex& index) const;
    int positionOf(const QModelIndex& index) const;

    void insert(int position, ThumbnailModel* model);
    void removeAt(int position);
    // toIndex is where the block's first entry stands after the move.
    void move(int fromIndex, int toIndex, int count);
    void clear();
    void beginBatch();
    void endBatch();
    bool isInBatch() const { return m_inBatch; }

    ThumbnailModel* current() const { return m_current; }
    int currentPosition() const;
    QList<int> selectedPositions() const;
    void setCurrent(int position);
    void clearCurrent();
    void updateSelection(const QSet<int>& selected, const QSet<int>& deselected);
    // Restores flat order after the model re-sorted its rows.
    void sort();
    // Puts indexes of the model into display order.
    void sortByPosition(QList<QModelIndex>& indexes) const;
    void setDisplayProfile(ColorManager::ColorProfilePtr profile, double devicePixelRatio);
    void setThumbnailSize(const QSizeF& size);

signals:
    void inserted(int index);
    void removed(int index);
    void moved(int fromIndex, int toIndex, int count);
    void cleared();
    void sorted();
    void batchBegun();
    void batchFinalized();
    void selectionChanged(QSet<int> selected, QSet<int> deselected);
    void currentChanged(int current);

public slots:
    void onCurrentDestroyed();

private:
    QList<int> runningTotals() const;
    static int flatPosition(const QModelIndex& index, const QList<int>& totals, bool grouped);

    QList<ThumbnailModel*> m_models;
    bool m_inBatch = false;
    ThumbnailModel* m_current = nullptr;
    GroupTracker* m_tracker = nullptr;
};
