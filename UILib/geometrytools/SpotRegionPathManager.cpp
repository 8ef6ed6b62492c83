/*
 * Mirrors a model's rows in a list of entries and fills in their outlines from background
 * computations. compute reads the row's stroke on the calling thread, starts a job and notes its
 * id; the job puts its outline into the shared Results, and the finish callback passes it to
 * onPainterPathComputed, which looks up the entry and emits pathReady. Results are matched by id,
 * not by row, so rows may shift while a job runs. The mutex in Results guards both of its
 * containers.
 */
#include "SpotRegionPathManager.h"

#include "BackgroundComputation.h"
#include "SpotFixInfo.h"
#include "StrokeOutlinePath.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cmath>

// Finished outlines by compute id. Only ids still wanted are stored, so a
// computation cancelled while it runs leaves nothing behind.
struct SpotRegionPathManager::Results
{
    QMutex mutex;
    QSet<int> wanted;
    QHash<int, QPainterPath> paths;
};

SpotRegionPathManager::SpotRegionPathManager(QObject* parent)
    : QObject(parent)
    , results(std::make_shared<Results>())
{
    qRegisterMetaType<QPainterPath>("QPainterPath");
}

SpotRegionPathManager::~SpotRegionPathManager()
{
    dropAll();
}

int SpotRegionPathManager::outlineRadius(const QSize& image, double size, int feather)
{
    const float w = float(image.width()), h = float(image.height());
    // Half the brush diameter. For a 3000 by 4000 image the diagonal is 5000, so size 0.02 gives r
    // = 50. Feather 50 then adds 0.5025 * 50 = 25.125, and the sum 75.125 rounds up to 76.
    const float r = std::max(std::sqrt(w * w + h * h) * float(size) * 0.5f, 0.0f);
    const float featherWidth = (float(feather) * 0.01f * 0.995f + 0.005f) * r;
    return int(std::ceil(std::max(featherWidth, 0.0f) + r));
}

const QPainterPath& SpotRegionPathManager::pathAt(int row) const
{
    // Static, because the function returns a reference. A reference to a real row's path holds
    // only until the entries next change.
    static const QPainterPath empty;
    return row >= 0 && row < entries.size() ? entries[row].path : empty;
}

bool SpotRegionPathManager::isPending(int row) const
{
    return row >= 0 && row < entries.size() && (entries[row].computeId != -1 || entries[row].dirty);
}

void SpotRegionPathManager::cancelEntry(Entry& entry)
{
    if (entry.computeId == -1)
        return;
    BackgroundComputation::cancel(entry.computeId);
    QMutexLocker lock(&results->mutex);
    // Once the id is gone from wanted, a job still running does not store its outline, and one
    // already stored is removed below. The entry keeps its previous path, which pathAt returns
    // until a new one arrives.
    results->wanted.remove(entry.computeId);
    results->paths.remove(entry.computeId);
    entry.computeId = -1;
}

void SpotRegionPathManager::dropAll()
{
    for (Entry& entry : entries)
        cancelEntry(entry);
    entries.clear();
}

void SpotRegionPathManager::compute(int row)
{
    if (row < 0 || row >= entries.size())
        return;
    Entry& entry = entries[row];
    if (deferred) {
        // A computation under way is orphaned: its result matches no entry.
        cancelEntry(entry);
        // isPending reports a dirty row as pending, and resumeComputations picks it up later.
        // However often a row changes while deferred, it is computed once.
        entry.dirty = true;
        return;
    }
    if (imageSize.width() < 1 || imageSize.height() < 1 || !model)
        return;
    const QModelIndex index = model->index(row, 0);
    if (!index.isValid())
        return;
    const SpotFixInfo spot = index.data(Qt::DisplayRole).value<SpotFixInfo>();
    const QPolygonF stroke = spot.stroke().points();
    const QList<QPointF> points(stroke.begin(), stroke.end());
    const int radius = outlineRadius(imageSize, spot.stroke().width(), spot.stroke().feathering());
    const QLine extent(0, 0, imageSize.width(), imageSize.height());
    // Must come before the lock below is taken: cancelEntry locks the same mutex, which is not
    // recursive, and would deadlock.
    cancelEntry(entry);

    std::shared_ptr<Results> store = results;
    QPointer<SpotRegionPathManager> self(this);
    // The computation keeps its outline only when its id is wanted, which it
    // looks at under this lock: held until the id is in, so a computation
    // that ends at once on a free thread still finds itself wanted.
    QMutexLocker wanting(&results->mutex);
    const int id = BackgroundComputation::start(
        QStringLiteral("SpotRegionPathManager::compute"),
        [store, points, extent, radius](int computeId) {
            const QPainterPath outline = StrokeOutlinePath(extent, points, radius).path();
            QMutexLocker lock(&store->mutex);
            if (store->wanted.contains(computeId))
                store->paths.insert(computeId, outline);
        },
        [store, self](int computeId) {
            QPainterPath outline;
            {
                QMutexLocker lock(&store->mutex);
                outline = store->paths.take(computeId);
                store->wanted.remove(computeId);
            }
            if (self)
                self->onPainterPathComputed(computeId, outline);
        },
        {}, 0);
    // No job was started. The entry keeps its old path and is not pending; the locker releases the
    // mutex on return.
    if (id <= 0)
        return;
    results->wanted.insert(id);
    wanting.unlock();
    entry.computeId = id;
}

void SpotRegionPathManager::onPainterPathComputed(int computeId, const QPainterPath& painterPath)
{
    for (int row = 0; row < entries.size(); ++row) {
        if (entries[row].computeId != computeId)
            continue;
        // Cleared before the signal, so that a slot sees the row as no longer pending and may call
        // compute on it again. The loop ends right after the signal, since a slot may have changed
        // the entries.
        entries[row].computeId = -1;
        entries[row].path = painterPath;
        emit pathReady(row, painterPath);
        return;
    }
}

void SpotRegionPathManager::setModel(QAbstractItemModel* newModel)
{
    if (model) {
        for (const QMetaObject::Connection& c : qAsConst(connections))
            disconnect(c);
        connections.clear();
        onModelAboutToBeReset();
    }
    model = newModel;
    if (!model)
        return;
    for (int row = 0; row < model->rowCount(); ++row) {
        entries.insert(row, Entry());
        compute(row);
    }
    connections << connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                           &SpotRegionPathManager::onModelAboutToBeReset)
                << connect(model, &QAbstractItemModel::modelReset, this, &SpotRegionPathManager::onModelReset)
                << connect(model, &QAbstractItemModel::rowsInserted, this, &SpotRegionPathManager::onRowsInserted)
                << connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                           &SpotRegionPathManager::onRowsAboutToBeRemoved)
                << connect(model, &QAbstractItemModel::dataChanged, this, &SpotRegionPathManager::onDataChanged);
}

void SpotRegionPathManager::onModelAboutToBeReset()
{
    dropAll();
    // The image size goes with the entries. compute starts nothing without one, so a new size has
    // to be set before the rows are computed again.
    imageSize = QSize(0, 0);
}

void SpotRegionPathManager::onModelReset()
{
    if (!model)
        return;
    for (int row = 0; row < model->rowCount(); ++row) {
        entries.insert(row, Entry());
        compute(row);
    }
}

void SpotRegionPathManager::onRowsInserted(const QModelIndex&, int first, int last)
{
    for (int row = first; row <= last; ++row) {
        entries.insert(std::min(row, int(entries.size())), Entry());
        compute(row);
    }
}

void SpotRegionPathManager::onRowsAboutToBeRemoved(const QModelIndex&, int start, int end)
{
    // Runs backwards so that removing an entry does not shift the ones still to go. With 5
    // entries, a removal of rows 2 to 6 starts at 4.
    for (int row = std::min(end, int(entries.size()) - 1); row >= start && row >= 0; --row) {
        cancelEntry(entries[row]);
        entries.removeAt(row);
    }
}

void SpotRegionPathManager::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                          const QVector<int>&)
{
    for (int row = topLeft.row(); row <= bottomRight.row() && row < entries.size(); ++row) {
        // compute cancels too, but not when it returns early for want of an image size or a valid
        // index; an outline of the old stroke could then still arrive.
        cancelEntry(entries[row]);
        compute(row);
    }
}

void SpotRegionPathManager::resumeComputations()
{
    // Has to be cleared first, or compute would only mark the rows dirty again.
    deferred = false;
    for (int row = 0; row < entries.size(); ++row) {
        if (!entries[row].dirty)
            continue;
        entries[row].dirty = false;
        compute(row);
    }
}

void SpotRegionPathManager::cancelAt(int row)
{
    if (row < 0 || row >= entries.size())
        return;
    // A dirty row has no job running, as compute cancelled it when it set the flag; dropping the
    // flag is enough.
    if (entries[row].dirty) {
        entries[row].dirty = false;
        return;
    }
    cancelEntry(entries[row]);
}

int SpotRegionPathManager::heldResults() const
{
    QMutexLocker lock(&results->mutex);
    // An id stays in wanted until its outline is handed over, so a running job counts once and a
    // finished, undelivered one twice. Zero means nothing is outstanding.
    return results->paths.size() + results->wanted.size();
}
