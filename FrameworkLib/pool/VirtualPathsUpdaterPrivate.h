#pragma once

#include "AbstractMediaItemHandler.h"
#include "MediaList.h"
#include "PoolRequestPrivate.h"
#include "VirtualPath.h"

#include <QList>
#include <QMutex>
#include <QObject>

#include <utility>

// Keeps the virtual-path side of the media items pool in step with the
// items: it follows every item change of the process, picks out those of
// the items' virtual paths and hands them to the pool through its signals
// (connected directly), and carries the pool's path requests to its own
// thread. It also makes the item edits of those requests, announced with
// its own origin so that it does not collect them again.
class VirtualPathsUpdaterPrivate : public QObject, public MediaItemHandler<6>
{
    Q_OBJECT
public:
    using ChangedItems = QList<std::pair<MediaItemPtr, MediaItemPtr>>;
    static constexpr int kHandlerId = 6;

    explicit VirtualPathsUpdaterPrivate(QObject* parent = nullptr);
    ~VirtualPathsUpdaterPrivate() override;

    // Whether a property code is one of the items' virtual paths (all,
    // keywords or collections).
    static bool isVirtualPathProperty(int property);

    // The item edits of a path request, which the media items pool makes
    // through its updater; each answers the items it changed
    // (moveVirtualPathOnItems: the items it was given, each of which now
    // carries `to`).
    MediaList removeVirtualPathFromItems(const VirtualPath& path, const MediaList& items);
    MediaList moveVirtualPathOnItems(const VirtualPath& from, const VirtualPath& to, const MediaList& items);
    MediaList copyVirtualPathToItems(const VirtualPath& to, const MediaList& items);

signals:
    void doProcessRequest(PoolRequestPrivate& request);
    void doUpdateVPSForAdded(MediaList mis);
    void doUpdateVPSForDeleted(MediaList mis);
    // Each changed item with a copy taken before the change.
    void doUpdateVPSForChanged(VirtualPathsUpdaterPrivate::ChangedItems mis);

public slots:
    void prepareProcessRequest(PoolRequestPrivate request);

protected:
    void mediaItemsBatch(int origin, const MediaList& items, int batchKind) override;
    void mediaItemsUpdated(int origin, const MediaList& items) override;
    void mediaItemUpdated(int origin, const MediaItemPtr& item) override;
    void mediaItemPropertyChanged(int origin, const MediaItemPtr& item, int property, const QVariant& value) override;
    void mediaItemPropertiesChanged(int origin, const MediaItemPtr& item, const QVector<int>& properties,
                                    const QVector<QVariant>& values) override;
    void mediaItemsPropertyChanged(int origin, const MediaList& items, int property, const QVariant& value) override;
    void mediaItemsPropertyValuesChanged(int origin, const MediaList& items, int property,
                                         const QVector<QVariant>& values) override;
    // A fill from the catalog may bring other keywords and collections.
    void mediaItemAboutToBeFilled(int origin, const MediaItemPtr& item, const MediaItemPtr& source) override;

private:
    void remember(const MediaItemPtr& item);
    void flush();
    // Gives the items their new paths, announced with origin 6: as one
    // change of several items, or as the change of one item.
    void setItemsPaths(const QList<std::pair<MediaItemPtr, VirtualPaths>>& changes);
    void setItemPaths(const MediaItemPtr& item, const VirtualPaths& paths);

    // Notices of one change may come from several threads.
    QMutex m_pendingMutex;
    ChangedItems m_pending;
};

Q_DECLARE_METATYPE(VirtualPathsUpdaterPrivate::ChangedItems)
