#pragma once

#include "VirtualPathsPool.h"

// A client of the store that follows collection paths only, with its
// signals named for collections.
class CollectionsPool : public VirtualPathsPool
{
    Q_OBJECT
public:
    using Collections = QSet<VirtualPath>;

    explicit CollectionsPool(QObject* parent = nullptr);

    // What a user types into a collection field (VirtualPath::parseList).
    static QSet<VirtualPath> parseCollections(const QString& text);

signals:
    void collectionsInserted(QUuid requestId, VirtualPathList vps, VirtualPathsPresetId presetId);
    void collectionsRemoved(QUuid requestId, VirtualPathList vps, VirtualPathsPresetId presetId);
    void collectionsRenamed(QUuid requestId, QList<QPair<VirtualPath, VirtualPath>> vps, VirtualPathsPresetId presetId);
    void collectionsAdded(QUuid requestId, VirtualPathList vps);
    void collectionDeleted(QUuid requestId, VirtualPath vp);
    void collectionDeleteFailed(QUuid requestId, VirtualPath vp);
    void collectionMoved(QUuid requestId, VirtualPath fromVp, VirtualPath toVp);
    void collectionMoveFailed(QUuid requestId, VirtualPath fromVp, VirtualPath toVp);
    // Carried out in a catalog that has closed since: the request's end,
    // with nothing to record or ask again in the catalog open now.
    void collectionEditOfClosedCatalog(QUuid requestId);
};

// "Collections:", the size, then the encoded texts.
QDebug operator<<(QDebug debug, const CollectionsPool::Collections& collections);
