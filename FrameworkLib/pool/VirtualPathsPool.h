#pragma once

#include "PoolRequestPrivate.h"
#include "VirtualPath.h"
#include "VirtualPathsPreset.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QUuid>

#include <memory>

class AbstractMediaItemsPoolPrivate;
class PoolRequest;

// A light client of the virtual-path store: it relays the store's changes
// of its schemes as signals on its own thread, and starts the catalog
// operations that delete, move or copy a path through the media items
// pool, completing them in the store when they succeed. A plain client
// follows keywords and collections.
class VirtualPathsPool : public QObject
{
    Q_OBJECT
public:
    explicit VirtualPathsPool(QObject* parent = nullptr);
    ~VirtualPathsPool() override;

    // Each answers the request id that comes back in the resulting signals;
    // a null id when nothing was started (no pool, or paths refused: an
    // empty path, a move or copy onto the source or into its own branch).
    QUuid deleteVirtualPath(const VirtualPath& path);
    QUuid moveVirtualPath(const VirtualPath& from, const VirtualPath& to);
    QUuid copyVirtualPath(const VirtualPath& from, const VirtualPath& to);
    // Gives the images recorded by a delete (virtualPathItemsTaken) their
    // paths back, and the store the paths they hold again.
    QUuid restoreVirtualPathMembers(const VirtualPathMembers& members);

    bool event(QEvent* event) override;

signals:
    void virtualPathsInserted(QUuid requestId, VirtualPathList vps, VirtualPathsPresetId presetId);
    void virtualPathsRemoved(QUuid requestId, VirtualPathList vps, VirtualPathsPresetId presetId);
    void virtualPathsRenamed(QUuid requestId, QList<QPair<VirtualPath, VirtualPath>> vps, VirtualPathsPresetId presetId);
    void virtualPathsAdded(QUuid requestId, VirtualPathList vps);
    void virtualPathDeleted(QUuid requestId, VirtualPath vp);
    void virtualPathDeleteFailed(QUuid requestId, VirtualPath vp);
    // Before the store hears of a delete of this client: the images that
    // held the path or a path below it, by the path each held.
    void virtualPathItemsTaken(QUuid requestId, VirtualPath vp, VirtualPathMembers members);
    // missing: recorded images that are no longer in the catalog.
    void virtualPathMembersRestored(QUuid requestId, VirtualPathList vps, int missing);
    void virtualPathMembersRestoreFailed(QUuid requestId, VirtualPathList vps);
    void virtualPathMoved(QUuid requestId, VirtualPath fromVp, VirtualPath toVp);
    void virtualPathMoveFailed(QUuid requestId, VirtualPath fromVp, VirtualPath toVp);
    void virtualPathCopied(QUuid requestId, VirtualPath fromVp, VirtualPath toVp);
    void virtualPathCopyFailed(QUuid requestId, VirtualPath fromVp, VirtualPath toVp);
    // The edit was carried out in a catalog that has closed since: its end,
    // with nothing to record or ask again in the catalog open now.
    void virtualPathEditOfClosedCatalog(QUuid requestId);
    void presetInserted(QUuid requestId, VirtualPath::SchemeType schemeType, VirtualPathsPresetId presetId);
    void presetRemoved(QUuid requestId, VirtualPath::SchemeType schemeType, VirtualPathsPresetId presetId);
    void presetIdChanged(QUuid requestId, VirtualPath::SchemeType schemeType, VirtualPathsPresetId presetId,
                         VirtualPathsPresetId oldPresetId);

protected:
    // The schemes whose store events this client relays.
    void setSchemes(const QSet<uint>& schemes) { m_schemes = schemes; }

private:
    void onPoolRequestDone(const QString& id);
    void onPoolRequestFailed(const QString& id);
    std::shared_ptr<AbstractMediaItemsPoolPrivate> mediaItemsPool();
    QUuid track(PoolRequest* request);

    QSet<uint> m_schemes;
    std::weak_ptr<AbstractMediaItemsPoolPrivate> m_mediaItemsPool;
    bool m_hadPool = false;
    int m_poolGeneration = -1;
    struct PendingRequest
    {
        PoolRequest* request = nullptr;
        // The pool generation the request was sent under.
        int poolGeneration = -1;
    };
    QHash<QString, PendingRequest> m_pendingRequests;
};
