#pragma once

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <functional>

#include "ActiveImageCacheEntry.h"
#include "IntRect.h"

class ImageCacheLane;

// The stage results of the item being edited, kept so that moving one slider
// does not recompute the stages before it. Rasters live in the active-item
// lane; beside them the store records each result's values and whether it had
// pixels at all, in tables that outlive the eviction of the raster, so a later
// load still returns the values (with imageMissing set) and the stage runs
// again only for its pixels.
//
// The store's mutex is taken before the lane's lock and is held while
// inserting, so a load never sees a raster without its values.
class ActiveItemStageStore
{
public:
    // More items with recorded values than this trims the tables on a drop.
    static constexpr int kMaxItemsWithValues = 20;

    struct Limits
    {
        std::function<uint64_t()> laneLimit;  // bytes of the active-item lane
        std::function<uint64_t()> capacity;   // the whole cache's budget, as the pruner holds it
        std::function<bool()> brushActive;    // the in-preview brush is in use
    };

    ActiveItemStageStore(ImageCacheLane& lane, Limits limits);

    // The result under key fitting both areas; only its values (imageMissing
    // unless the recorded image was a placeholder) when its raster is gone;
    // empty when nothing is recorded.
    ActiveImageCacheEntryPtr load(const QUuid& item, const QString& key, const IntRect& requestArea,
                                  const IntRect& rasterArea);
    // Nothing for an entry without image or one larger than the lane limit.
    // Growing the lane beyond its ceiling (the whole budget while the brush
    // is in use) first prunes it.
    void store(const QUuid& item, const QString& key, const ActiveImageCacheEntryPtr& entry,
               const IntRect& requestArea, bool isPlaceholder);
    // The result under key whatever its areas, without refreshing its use.
    ActiveImageCacheEntryPtr peek(const QUuid& item, const QString& key);
    void touch(const QUuid& item, const QString& key);
    // Removes the lane entries; the recorded values stay.
    void removeResults(const QUuid& item, const QString& key);
    // Removes the lane entries and, with many items recorded, the values of
    // items no longer in the lane.
    void drop(const QUuid& item, const QString& key);
    QStringList keys(const QUuid& item) const;
    // Forgets the values recorded for the item's results.
    void forgetItem(const QUuid& item);

    int itemsWithValues() const;

private:
    ImageCacheLane& m_lane;
    Limits m_limits;
    mutable QMutex m_mutex;
    QHash<QUuid, QMap<QString, QVariant>> m_values;
    QHash<QUuid, QMap<QString, bool>> m_placeholders;
};
