/*
 * Builds folder requests for scans, moves and removals, and collects the two results a scan waits
 * for: the entries found on disk and the folders the catalog has. Each result has its own bit in
 * pendingMask and doneMask, and a result whose bit is already done is ignored. The catalog folders
 * come either from the pool in populateWith or from catalogFoldersRetrieved. spawnChildRequests
 * builds the children from scannedFolders, so folderScanned has to run before it.
 */
#include "FolderReconcileRequest.h"

#include "FilePathString.h"
#include "MediaItemsPool.h"

FolderReconcileRequest::Private::Private(Cause c, int p)
    : ReconcileRequest::Private(TargetFolder, c, p)
{
}

bool FolderReconcileRequest::Private::recursive() const
{
    // A scan answers false even with recurse set: it covers its own folder, and deeper ones are
    // reached through the child requests.
    return cause == CauseRemoved || cause == CauseMoved;
}

QString FolderReconcileRequest::Private::additionalPath() const
{
    return otherFolder == path ? QString() : otherFolder;
}

void FolderReconcileRequest::Private::populateWith(MediaItemsPool* pool)
{
    ReconcileRequest::Private::populateWith(pool);
    if (!(pendingMask & PopulateCatalogFolders) || (doneMask & PopulateCatalogFolders))
        return;
    if (!pool || !pool->pool())
        return; // the base has said why
    bool more = false;
    const QStringList folders = pool->subfolders(path, &more);
    // With more set, nothing is stored and the step stays undone, so catalogFoldersRetrieved can
    // still deliver the list.
    if (!more) {
        catalogFolders = folders.toVector();
        markDone(PopulateCatalogFolders);
    }
}

void FolderReconcileRequest::Private::clearPopulated()
{
    ReconcileRequest::Private::clearPopulated();
    catalogFolders.clear();
    // Populated again, the folder is listed again.
    scannedFiles.clear();
    scannedSidecars.clear();
    // folderScanned appends to this list, so entries left here would be doubled by the next scan.
    scannedFolders.clear();
    scanComplete = false;
}

FolderReconcileRequest::FolderReconcileRequest(Private* data)
    : ReconcileRequest(data)
{
}

FolderReconcileRequest::FolderReconcileRequest(const ReconcileRequest& request)
    : ReconcileRequest(request.as<Private>() ? request : ReconcileRequest())
{
}

FolderReconcileRequest::FolderReconcileRequest(Cause cause, const QString& folder, int priority)
    : ReconcileRequest(new Private(cause, priority))
{
    auto* p = as<Private>();
    p->path = toFolderPath(folder);
    p->recurse = true;
    p->valid = !p->path.isEmpty();
    p->addPendingPath(p->path);
    if (cause == CauseScan)
        p->pendingMask |= PopulateScan | PopulateCatalogFolders;
}

FolderReconcileRequest FolderReconcileRequest::singleFolder(const QString& folder, int priority)
{
    FolderReconcileRequest request(CauseScan, folder, priority);
    request.as<Private>()->recurse = false;
    return request;
}

FolderReconcileRequest FolderReconcileRequest::moved(const QString& from, const QString& to, int priority)
{
    auto* p = new Private(CauseMoved, priority);
    p->path = toFolderPath(from);
    p->otherFolder = toFolderPath(to);
    p->recurse = true;
    // A move needs both ends; with either one empty the request is invalid.
    p->valid = !p->path.isEmpty() && !p->otherFolder.isEmpty();
    p->addPendingPath(p->path);
    p->addPendingPath(p->additionalPath());
    return FolderReconcileRequest(p);
}

FolderReconcileRequest FolderReconcileRequest::removed(const QString& folder, const QStringList& excluded,
                                                       int priority)
{
    auto* p = new Private(CauseRemoved, priority);
    p->path = toFolderPath(folder);
    for (const QString& e : excluded)
        p->excludedFolders.append(toFolderPath(e));
    // Set even when nothing is excluded, which sets this apart from a CauseRemoved request made by
    // the public constructor, where the flag stays false.
    p->hasExcludedFolders = true;
    p->recurse = true;
    p->valid = !p->path.isEmpty();
    p->addPendingPath(p->path);
    return FolderReconcileRequest(p);
}

void FolderReconcileRequest::folderScanned(const FileScanRequest& scan)
{
    auto* p = as<Private>();
    if (!p || (p->doneMask & PopulateScan))
        return;
    p->scannedFiles = scan.files();
    p->scannedSidecars = scan.sidecars();
    for (const QString& folder : scan.subfolders())
        p->scannedFolders.append(toFolderPath(folder));
    p->scanComplete = scan.complete();
    p->markDone(PopulateScan);
}

void FolderReconcileRequest::catalogFoldersRetrieved(const QStringList& folders)
{
    auto* p = as<Private>();
    if (!p || (p->doneMask & PopulateCatalogFolders))
        return;
    p->catalogFolders = folders.toVector();
    p->markDone(PopulateCatalogFolders);
}

QList<FolderReconcileRequest> FolderReconcileRequest::spawnChildRequests()
{
    QList<FolderReconcileRequest> children;
    auto* p = as<Private>();
    // A negative count means no children were made yet. Two scanned folders give two children and
    // the count 2; a single-folder request stores 0, which blocks a second call just as well.
    if (!p || p->spawnedCount >= 0)
        return children;
    if (p->recurse) {
        for (const QString& folder : qAsConst(p->scannedFolders)) {
            // The constructor sets recurse, so the child spawns requests for its own sub-folders
            // once it is scanned.
            FolderReconcileRequest child(CauseScan, folder, p->priority);
            child.as<Private>()->watcherRegistries = p->watcherRegistries;
            children.append(child);
        }
    }
    p->spawnedCount = children.size();
    notifySpawned(p->spawnedCount);
    return children;
}
