#pragma once

#include "GroupedMediaItemsModel.h"
#include "MediaItemsPool.h"

// A grouped model whose pool answer for its source is a list the test holds.
class ScriptedGroupedModel : public GroupedMediaItemsModel
{
public:
    explicit ScriptedGroupedModel(const MediaList* pool) : m_pool(pool) {}

    using GroupedMediaItemsModel::addMoreMediaItems;
    using GroupedMediaItemsModel::pendingChanges;
    using GroupedMediaItemsModel::removeMediaItemsAt;
    using GroupedMediaItemsModel::repositionMediaItems;
    using GroupedMediaItemsModel::stashedChanges;
    using GroupedMediaItemsModel::takeMediaItemAt;
    int loads = 0;
    int poolAsks = 0;
    // What the first answer for a source holds (all of the list when
    // negative), and whether the pool calls that complete.
    int answered = -1;
    bool complete = true;

protected:
    OrderedMediaCollection watchSource(const VirtualPath& path, bool recursive, bool* done) override
    {
        if (path.fragments().isEmpty())
            return OrderedMediaCollection();
        ++loads;
        const MediaList held = answered < 0 ? *m_pool : m_pool->mid(0, answered);
        if (done)
            *done = complete;
        return buildCollection(pathCollectionParams(MPR_Path, UniPath(path, recursive ? 1 : 0)), held);
    }
    OrderedMediaCollection poolItemsForSource(const VirtualPath& path, bool recursive, bool* done) override
    {
        ++poolAsks;
        if (done)
            *done = complete;
        return buildCollection(pathCollectionParams(MPR_Path, UniPath(path, recursive ? 1 : 0)), *m_pool);
    }

private:
    const MediaList* m_pool;
};
