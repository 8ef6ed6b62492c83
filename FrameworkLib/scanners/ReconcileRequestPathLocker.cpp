/*
 * Keeps plain and recursive locks in two hashes from folder path to holding request. tryLock asks
 * isLocked about both folders of a request before it writes them through lock, and unlock takes
 * them out through release, which checks the holder. Both methods ask the request for its folders
 * and its recursive flag, so these must give the same answers at unlock as at tryLock. lock and
 * take change a single entry without such checks.
 */
#include "ReconcileRequestPathLocker.h"

#include "FolderString.h"

#include <QDebug>

namespace {

bool anyKeyInside(const QHash<QString, ReconcileRequest>& table, const QString& path)
{
    // The keys have no order that would group a tree, so the whole table is walked.
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (FolderString(path).contains(it.key()))
            return true;
    }
    return false;
}

bool underAnyKey(const QHash<QString, ReconcileRequest>& table, const QString& path)
{
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (FolderString(it.key()).contains(path))
            return true;
    }
    return false;
}

} // namespace

bool ReconcileRequestPathLocker::lock(const QString& path, bool recursive, const ReconcileRequest& request)
{
    table(recursive).insert(path, request);
    return true;
}

ReconcileRequest ReconcileRequestPathLocker::take(const QString& path, bool recursive)
{
    return table(recursive).take(path);
}

bool ReconcileRequestPathLocker::isLocked(const QString& path, bool recursive) const
{
    if (path.isEmpty())
        return false;
    // Exact hits are cheap hash lookups and come before the scans. With a recursive lock on "/a/",
    // the folder "/a/b/" counts as locked. With only a plain lock on "/a/b/", the folder "/a/" is
    // free for a plain request but locked for a recursive one.
    if (locks_.contains(path) || recursiveLocks_.contains(path))
        return true;
    if (underAnyKey(recursiveLocks_, path))
        return true;
    return recursive && (anyKeyInside(locks_, path) || anyKeyInside(recursiveLocks_, path));
}

bool ReconcileRequestPathLocker::tryLock(const ReconcileRequest& request)
{
    const bool recursive = request.recursive();
    const QString second = request.additionalPath();
    // Both folders are tested before either is entered: a refusal leaves nothing to undo, and a
    // second folder under the first is not refused because of the request's own new lock.
    if (isLocked(request.path(), recursive) || (!second.isEmpty() && isLocked(second, recursive))) {
        qDebug() << *this;
        return false;
    }
    lock(request.path(), recursive, request);
    if (!second.isEmpty())
        lock(second, recursive, request);
    return true;
}

bool ReconcileRequestPathLocker::release(const QString& path, bool recursive, const ReconcileRequest& request)
{
    QHash<QString, ReconcileRequest>& t = table(recursive);
    auto it = t.find(path);
    // Compares handles, not contents: an entry that lock has since given to another request stays.
    if (it == t.end() || it.value() != request)
        return false;
    t.erase(it);
    return true;
}

bool ReconcileRequestPathLocker::unlock(const ReconcileRequest& request)
{
    const bool recursive = request.recursive();
    if (!release(request.path(), recursive, request))
        return false;
    const QString second = request.additionalPath();
    return second.isEmpty() || release(second, recursive, request);
}

QSet<ReconcileRequest> ReconcileRequestPathLocker::unlockPath(const QString& path, bool recursive)
{
    // Holders are gathered first because unlock erases from the tables walked here. The set names
    // a request with two folders once, and unlock frees its other folder too, even one outside
    // this path.
    QSet<ReconcileRequest> found;
    for (auto it = recursiveLocks_.constBegin(); it != recursiveLocks_.constEnd(); ++it) {
        if (FolderString(it.key()).contains(path) || (recursive && FolderString(path).contains(it.key())))
            found.insert(it.value());
    }
    for (auto it = locks_.constBegin(); it != locks_.constEnd(); ++it) {
        if (it.key() == path || (recursive && FolderString(path).contains(it.key())))
            found.insert(it.value());
    }
    for (const ReconcileRequest& request : found)
        unlock(request);
    return found;
}

QSet<ReconcileRequest> ReconcileRequestPathLocker::unlockAll()
{
    QSet<ReconcileRequest> all;
    for (const ReconcileRequest& request : qAsConst(locks_))
        all.insert(request);
    for (const ReconcileRequest& request : qAsConst(recursiveLocks_))
        all.insert(request);
    locks_.clear();
    recursiveLocks_.clear();
    return all;
}

ReconcileRequest ReconcileRequestPathLocker::lockingRequest(const QString& path, bool exactOnly) const
{
    auto plain = locks_.constFind(path);
    if (plain != locks_.constEnd())
        return plain.value();
    auto exact = recursiveLocks_.constFind(path);
    if (exact != recursiveLocks_.constEnd())
        return exact.value();
    if (!exactOnly) {
        // If several recursive locks cover the path, hash order decides which holder is returned.
        for (auto it = recursiveLocks_.constBegin(); it != recursiveLocks_.constEnd(); ++it) {
            if (FolderString(it.key()).contains(path))
                return it.value();
        }
    }
    return ReconcileRequest();
}

QDebug operator<<(QDebug stream, const ReconcileRequestPathLocker& locker)
{
    // Puts back the caller's quoting, which the writer below switches.
    QDebugStateSaver saver(stream);
    auto writeEntries = [&stream](const QHash<QString, ReconcileRequest>& table) {
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            stream.quote() << it.key() << it.value().path() << int(it.value().target()) << int(it.value().cause());
            stream.noquote() << "\n";
        }
    };
    stream.noquote() << "ReconcileRequestPathLocker:\n"
                     << "Recursive locks:\n";
    writeEntries(locker.recursiveLocks_);
    stream.noquote() << "Locks:\n";
    writeEntries(locker.locks_);
    return stream;
}
