#pragma once

#include <QHash>
#include <QItemSelectionModel>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVector>

class QAbstractItemModel;
class QGraphicsScene;
class ThumbnailGridGroup;
class ThumbnailGridGroupHeader;

// Shows a header over every group of the grouped grid that lies in the
// visible rectangle, reuses the ones that leave it, fills each with the
// group's value and count, and turns header clicks into selections of the
// group's items.
class GroupHeaderManager : public QObject
{
    Q_OBJECT

public:
    // The group becomes the parent; it already holds its tracker.
    GroupHeaderManager(QGraphicsScene* scene, ThumbnailGridGroup* group);
    ~GroupHeaderManager() override;

    int headerHeight() const { return m_headerHeight; }
    // Only stores; the caller then updates the headers.
    void setHeaderHeight(int height) { m_headerHeight = height; }
    void setVisibleRect(const QRectF& rect);
    // The model's own selection model unless one is given.
    void setSelectionModel(QItemSelectionModel* selectionModel) { m_selectionModel = selectionModel; }

    // Takes every header out of the scene, into the spares.
    void releaseAll();
    const QHash<int, ThumbnailGridGroupHeader*>& visibleHeaders() const { return m_visible; }
    int spareHeaderCount() const { return m_spare.size(); }
    // The groups the last layout walk looked at, for the walk's early stop.
    int lastGroupWalked() const { return m_lastWalked; }

public slots:
    void updateHeaders();

private slots:
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QVector<int>& roles = QVector<int>());
    void onClickCurrent();
    void onToggleSelection();
    void onExtendSelection();

private:
    void release(ThumbnailGridGroupHeader* header);
    ThumbnailGridGroupHeader* take();
    void fill(ThumbnailGridGroupHeader* header, int group, int count);
    int sortField() const;
    int groupBy() const;
    QVariant groupValue(int group) const;
    ThumbnailGridGroupHeader* senderHeader() const;
    QItemSelectionModel* selection() const;
    void commit();
    bool currentIsIn(const QModelIndex& group) const;
    void makeHeaderVisible(ThumbnailGridGroupHeader* header);

    QPointer<QGraphicsScene> m_scene;
    ThumbnailGridGroup* m_group;
    QPointer<QAbstractItemModel> m_model;
    QPointer<QItemSelectionModel> m_selectionModel;
    int m_headerHeight = 40;
    QRectF m_visibleRect{0, 0, 0, 0};
    QHash<int, ThumbnailGridGroupHeader*> m_visible;
    QVector<ThumbnailGridGroupHeader*> m_spare;
    int m_lastWalked = -1;
};
