#include "VirtualPathsUpdaterPrivate.h"

#include "MediaItemPropertyID.h"
#include "VirtualPaths.h"

#include <QMutexLocker>

#include <algorithm>

VirtualPathsUpdaterPrivate::VirtualPathsUpdaterPrivate(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<PoolRequestPrivate>("PoolRequestPrivate");
    qRegisterMetaType<ChangedItems>("VirtualPathsUpdaterPrivate::ChangedItems");
}

VirtualPathsUpdaterPrivate::~VirtualPathsUpdaterPrivate()
{
    stopHandling();
}

bool VirtualPathsUpdaterPrivate::isVirtualPathProperty(int property)
{
    // 'exiy' (all paths), 'exiz' (keywords) and 'exi{' (collections).
    return quint32(property) - quint32(MPR_VirtualPaths) <= 2u;
}

void VirtualPathsUpdaterPrivate::prepareProcessRequest(PoolRequestPrivate request)
{
    emit doProcessRequest(request);
}

void VirtualPathsUpdaterPrivate::mediaItemsBatch(int, const MediaList& items, int batchKind)
{
    if (batchKind == ItemsAdded || batchKind == CopiesAdded)
        emit doUpdateVPSForAdded(items);
    else if (batchKind == ItemsRemoved || batchKind == CopiesRemoved)
        emit doUpdateVPSForDeleted(items);
}

void VirtualPathsUpdaterPrivate::mediaItemPropertyChanged(int origin, const MediaItemPtr& item, int property, const QVariant&)
{
    if (origin != kHandlerId && isVirtualPathProperty(property))
        remember(item);
}

void VirtualPathsUpdaterPrivate::mediaItemPropertiesChanged(int origin, const MediaItemPtr& item,
                                                            const QVector<int>& properties, const QVector<QVariant>&)
{
    if (origin == kHandlerId)
        return;
    if (std::any_of(properties.begin(), properties.end(), isVirtualPathProperty))
        remember(item);
}

void VirtualPathsUpdaterPrivate::mediaItemsPropertyChanged(int origin, const MediaList& items, int property,
                                                           const QVariant&)
{
    if (origin == kHandlerId || !isVirtualPathProperty(property))
        return;
    for (const MediaItemPtr& item : items)
        remember(item);
}

void VirtualPathsUpdaterPrivate::mediaItemsPropertyValuesChanged(int origin, const MediaList& items, int property,
                                                                 const QVector<QVariant>&)
{
    mediaItemsPropertyChanged(origin, items, property, QVariant());
}

void VirtualPathsUpdaterPrivate::mediaItemAboutToBeFilled(int origin, const MediaItemPtr& item,
                                                          const MediaItemPtr& source)
{
    if (origin != kHandlerId && item && source && item->virtualPaths() != source->virtualPaths())
        remember(item);
}

void VirtualPathsUpdaterPrivate::mediaItemsUpdated(int origin, const MediaList&)
{
    if (origin != kHandlerId)
        flush();
}

void VirtualPathsUpdaterPrivate::mediaItemUpdated(int origin, const MediaItemPtr&)
{
    if (origin != kHandlerId)
        flush();
}

void VirtualPathsUpdaterPrivate::remember(const MediaItemPtr& item)
{
    if (!item)
        return;
    // The copy still holds the paths from before the change.
    const MediaItemPtr before = item->deepCopy();
    QMutexLocker locker(&m_pendingMutex);
    m_pending.append({ item, before });
}

void VirtualPathsUpdaterPrivate::flush()
{
    ChangedItems changed;
    {
        QMutexLocker locker(&m_pendingMutex);
        changed.swap(m_pending);
    }
    if (!changed.isEmpty())
        emit doUpdateVPSForChanged(changed);
}

void VirtualPathsUpdaterPrivate::rewrite(const QList<std::pair<MediaItemPtr, VirtualPaths>>& changes)
{
    if (changes.isEmpty())
        return;
    MediaList changed;
    for (const auto& change : changes) {
        notifyPropertyChanged(kHandlerId, change.first, MPR_VirtualPaths, QVariant::fromValue(change.second));
        change.first->setVirtualPaths(change.second);
        changed << change.first;
    }
    notifyItemsUpdated(kHandlerId, changed);
}

MediaList VirtualPathsUpdaterPrivate::removeVirtualPathFromItems(const VirtualPath& path, const MediaList& items)
{
    QList<std::pair<MediaItemPtr, VirtualPaths>> changes;
    MediaList result;
    for (const MediaItemPtr& item : items) {
        QSet<VirtualPath> own = item->virtualPaths().paths(path.schemeType());
        if (!own.remove(path))
            continue;
        VirtualPaths paths = item->virtualPaths();
        paths.setPaths(path.schemeType(), own);
        changes.append({ item, paths });
        result << item;
    }
    rewrite(changes);
    return result;
}

MediaList VirtualPathsUpdaterPrivate::moveVirtualPathOnItems(const VirtualPath& from, const VirtualPath& to,
                                                            const MediaList& items)
{
    QList<std::pair<MediaItemPtr, VirtualPaths>> changes;
    for (const MediaItemPtr& item : items) {
        QSet<VirtualPath> own = item->virtualPaths().paths(from.schemeType());
        own.remove(from);
        VirtualPaths paths = item->virtualPaths();
        paths.setPaths(from.schemeType(), own);
        paths.insert(to);
        if (paths != item->virtualPaths())
            changes.append({ item, paths });
    }
    rewrite(changes);
    return items;
}

MediaList VirtualPathsUpdaterPrivate::copyVirtualPathToItems(const VirtualPath& to, const MediaList& items)
{
    QList<std::pair<MediaItemPtr, VirtualPaths>> changes;
    MediaList result;
    for (const MediaItemPtr& item : items) {
        if (item->virtualPaths().contains(to, VirtualPaths::ExactMatch))
            continue;
        VirtualPaths paths = item->virtualPaths();
        paths.insert(to);
        changes.append({ item, paths });
        result << item;
    }
    rewrite(changes);
    return result;
}
