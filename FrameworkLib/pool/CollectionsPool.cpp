/*
 * Narrows the path store client to collection paths and passes its signals on under collection
 * names. The constructor does all the wiring, so no slot or state is added here.
 */
#include "CollectionsPool.h"

#include <QDebug>

CollectionsPool::CollectionsPool(QObject* parent)
    : VirtualPathsPool(parent)
{
    setSchemes({ VirtualPath::CollectionScheme });
    // Signal to signal: the arguments go on unchanged, and no slot of this class runs in between.
    connect(this, &VirtualPathsPool::virtualPathsInserted, this, &CollectionsPool::collectionsInserted);
    connect(this, &VirtualPathsPool::virtualPathsRemoved, this, &CollectionsPool::collectionsRemoved);
    connect(this, &VirtualPathsPool::virtualPathsRenamed, this, &CollectionsPool::collectionsRenamed);
    connect(this, &VirtualPathsPool::virtualPathsAdded, this, &CollectionsPool::collectionsAdded);
    connect(this, &VirtualPathsPool::virtualPathDeleted, this, &CollectionsPool::collectionDeleted);
    connect(this, &VirtualPathsPool::virtualPathDeleteFailed, this, &CollectionsPool::collectionDeleteFailed);
    connect(this, &VirtualPathsPool::virtualPathMoved, this, &CollectionsPool::collectionMoved);
    connect(this, &VirtualPathsPool::virtualPathMoveFailed, this, &CollectionsPool::collectionMoveFailed);
    connect(this, &VirtualPathsPool::virtualPathEditOfClosedCatalog, this, &CollectionsPool::collectionEditOfClosedCatalog);
}

QSet<VirtualPath> CollectionsPool::parseCollections(const QString& text)
{
    return VirtualPath::parseList(VirtualPath::CollectionScheme, text);
}

QDebug operator<<(QDebug debug, const CollectionsPool::Collections& collections)
{
    // Puts the caller's spacing and quoting back on return.
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "Collections:" << collections.size() << "[";
    // A set has no fixed order, and a comma follows each path: two paths a and b print as
    // Collections:2[a,b,] or with b first.
    for (const VirtualPath& path : collections)
        debug << path.toString() << ",";
    debug << "]";
    return debug;
}
