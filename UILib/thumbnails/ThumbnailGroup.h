#pragma once

#include <QBrush>
#include <QGraphicsWidget>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QPointer>

class GroupTracker;
class QAbstractItemModel;
class QGraphicsPixmapItem;
class QPropertyAnimation;
class ThumbnailGraphicsWidget;

// The one scene item of a thumbnail view that knows where every thumbnail
// sits: it turns the item count into the scene's extent, answers where
// thumbnail n lies and which ones meet a rectangle, and pools the cells so
// only the ones the view needs exist. Indexes are flat item positions.
class ThumbnailGroup : public QGraphicsWidget
{
    Q_OBJECT
    Q_PROPERTY(double crossFadeProgress READ crossFadeProgress WRITE setCrossFadeProgress)

public:
    explicit ThumbnailGroup(QGraphicsItem* parent = nullptr);
    ~ThumbnailGroup() override;

    virtual void setGroupTracker(GroupTracker* tracker);
    virtual Qt::Orientation orientation() const = 0;
    // Puts the indexes into visual order.
    virtual void sortByPosition(QList<int>& rows, Qt::Orientation orientation) const = 0;
    // How many thumbnails meet the rectangle; the first and last of them
    // are written to first and last.
    virtual int thumbnailsIntersecting(const QRectF& rect, int& first, int& last) const = 0;
    virtual void setViewportSize(const QSize& size);
    virtual void setVisibleRect(const QRectF& rect);
    virtual QSizeF tileSize() const = 0;
    virtual QSizeF sizeForViewport(const QSize& viewport) const = 0;
    virtual QRectF geometryFor(int index) const = 0;

    int count() const { return m_count; }
    QSizeF size() const { return m_size; }
    QSize viewportSize() const { return m_viewportSize; }

    void addRow();
    void removeRow();
    void clearRows();
    void beginUpdate();
    void endUpdate();
    void updateSize();

    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return m_model; }
    bool isGrouped() const { return m_tracker != nullptr; }
    GroupTracker* groupTracker() const { return m_tracker; }

    void onModelAboutToBeReset();
    void onModelReset();
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onRowsRemoved(const QModelIndex& parent, int first, int last);
    void onRowsMoved(const QModelIndex& parent, int start, int end, const QModelIndex& destination, int row);
    void onLayoutAboutToBeChanged();
    virtual void onLayoutChanged();

    // The hidden item of the view's scene that adopts released cells.
    void setPoolParent(QGraphicsItem* poolParent) { m_poolParent = poolParent; }
    // Null for an index out of range or one that has a live cell already.
    ThumbnailGraphicsWidget* acquireCell(int index, bool* created = nullptr);
    void releaseCell(ThumbnailGraphicsWidget* cell);
    ThumbnailGraphicsWidget* cellForRow(int index) const { return m_cells.value(index); }
    int liveCellCount() const { return m_cells.size(); }
    int spareCellCount() const { return m_spareCells.size(); }
    void relayoutCells();

    void ensureRowVisible(int index, int xMargin, int yMargin);
    void centerOnRow(int index);

    // Fades the picture out while the group fades in.
    void startCrossFade(const QPixmap& pixmap);
    double crossFadeProgress() const { return m_crossFadeProgress; }
    bool isCrossFading() const { return m_fadeOutItem != nullptr; }

public slots:
    void setCrossFadeProgress(double progress);

protected:
    void setSize(const QSizeF& size);

private:
    void placeFadeOutPicture();
    void deleteTracker();

    QBrush m_transparencyBrush;
    QSize m_viewportSize{100, 100};
    QSizeF m_size{100.0, 100.0};
    int m_count = 0;
    QPropertyAnimation* m_crossFade = nullptr;
    double m_crossFadeProgress = 0.0;
    QGraphicsPixmapItem* m_fadeOutItem = nullptr;
    QGraphicsItem* m_poolParent = nullptr;
    QList<ThumbnailGraphicsWidget*> m_spareCells;
    QHash<int, ThumbnailGraphicsWidget*> m_cells;
    bool m_updatesSuspended = false;
    QPointer<QAbstractItemModel> m_model;
    GroupTracker* m_tracker = nullptr;
};
