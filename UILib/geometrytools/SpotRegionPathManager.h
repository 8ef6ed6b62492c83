#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QSize>
#include <QVector>

#include <memory>

class QAbstractItemModel;

// The outline of every spot fix of a spot-fix model, row by row: the area
// its stroke covers grown by its feather, in image pixels. Outlines are
// built on the background pool; a result for a row that changed, went away
// or was reset meanwhile is dropped. During a drag computations can be
// deferred and are then made once at the end.
class SpotRegionPathManager : public QObject
{
    Q_OBJECT

public:
    explicit SpotRegionPathManager(QObject* parent = nullptr);
    ~SpotRegionPathManager() override;

    // Before the model: outlines need the image size.
    void setImageSize(const QSize& size) { imageSize = size; }
    void setModel(QAbstractItemModel* model);
    // An empty path for a row outside the list.
    const QPainterPath& pathAt(int row) const;
    int rowCount() const { return entries.size(); }
    bool isPending(int row) const;
    void compute(int row);
    void deferComputations() { deferred = true; }
    void resumeComputations();
    void cancelAt(int row);
    // Finished outlines not yet handed over (a leak check).
    int heldResults() const;

    // The outline's disc radius for a brush of diameter size (a fraction of
    // the image diagonal) and feather (percent), whole pixels.
    static int outlineRadius(const QSize& image, double size, int feather);

signals:
    void pathReady(int row, const QPainterPath& path);

private slots:
    void onModelAboutToBeReset();
    void onModelReset();
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex& parent, int start, int end);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QVector<int>& roles = QVector<int>());

private:
    struct Entry
    {
        int computeId = -1;
        QPainterPath path;
        bool dirty = false;
    };
    struct Results;

    void onPainterPathComputed(int computeId, const QPainterPath& painterPath);
    void cancelEntry(Entry& entry);
    void dropAll();

    QPointer<QAbstractItemModel> model;
    QSize imageSize{0, 0};
    QList<Entry> entries;
    bool deferred = false;
    // Shared with the running computations, which may outlive the manager.
    std::shared_ptr<Results> results;
    QList<QMetaObject::Connection> connections;
};
