/*
 * Answers which files of a content are gone, either by asking about each one or through an index
 * kept between calls. For the index, catchUp first adds new arrivals, then refresh brings each
 * folder's verdicts up to date, and the result is checked against the files still held. An
 * interrupted call returns no paths but leaves the index in a state the next call can continue
 * from.
 */
#include "SameHashIndex.h"

#include <algorithm>

QVector<FilePathString> SameHashIndex::goneFiles(const QUuid& hash, const MediaFilesByPath& held,
                                                 const FilePathString& self, const Arrivals& arrivals,
                                                 const Interrupted& interrupted, bool* stopped)
{
    *stopped = false;
    asked_ = 0;
    presence_.beginDecision();
    QVector<FilePathString> gone;
    if (held.size() < kIndexedFrom) {
        // A content that has shrunk below the limit loses its index; if it grows again, a new
        // group starts from epoch 0 and end 0.
        groups_.remove(hash);
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            if (it.key() == self)
                continue;
            if (interrupted()) {
                *stopped = true;
                return {};
            }
            if (isGone(it.key()))
                gone << it.key();
        }
    } else {
        Group& group = groups_[hash];
        group.used = ++uses_;
        catchUp(group, arrivals);
        for (auto it = group.folders.begin(); it != group.folders.end();) {
            Folder& folder = it.value();
            if (!refresh(it.key(), folder, interrupted)) {
                *stopped = true;
                return {};
            }
            // Iterates over a copy, since the loop removes names from folder.gone.
            const QSet<QString> found = folder.gone;
            for (const QString& name : found) {
                const FilePathString path(it.key(), name);
                if (held.contains(path)) {
                    if (path != self)
                        gone << path;
                    continue;
                }
                // Gone from the disk and from the pool: it comes back only
                // as a new arrival.
                folder.names.remove(name);
                folder.gone.remove(name);
            }
            it = folder.names.isEmpty() ? group.folders.erase(it) : std::next(it);
        }
        // The current group has the highest use number, so it is not the one dropped.
        keepFewGroups();
    }
    // Folders come out of a hash, so path order has to be made here.
    std::sort(gone.begin(), gone.end());
    return gone;
}

bool SameHashIndex::isGone(const FilePathString& path)
{
    ++asked_;
    return presence_.fileIsGone(path);
}

void SameHashIndex::catchUp(Group& group, const Arrivals& arrivals)
{
    const HashArrivals came = arrivals(group.epoch, group.end);
    // Positions count within one epoch. After a change the old names are dropped, and came.paths
    // alone refills the folders.
    if (came.epoch != group.epoch) {
        group.folders.clear();
        group.epoch = came.epoch;
    }
    group.end = came.end;
    for (const FilePathString& path : came.paths) {
        Folder& folder = group.folders[path.folder()];
        // A name reported twice is queued once.
        if (!folder.names.contains(path.fileName())) {
            folder.names.insert(path.fileName());
            folder.fresh << path.fileName();
        }
    }
}

bool SameHashIndex::refresh(const QString& name, Folder& folder, const Interrupted& interrupted)
{
    const quint64 listing = presence_.lastingListing(name);
    // 0 means no lasting listing, so it never matches and every name is asked again. If
    // interrupted, the fresh names stay queued for the next call.
    if (listing != 0 && listing == folder.listing) {
        // The folder is as it was: only the files that came since are new.
        for (const QString& file : qAsConst(folder.fresh)) {
            if (interrupted())
                return false;
            if (isGone(FilePathString(name, file)))
                folder.gone.insert(file);
        }
        folder.fresh.clear();
        return true;
    }
    auto lookAtAll = [&] {
        // Old verdicts go first, or a file that is back on the disk would still count as gone.
        folder.gone.clear();
        for (const QString& file : qAsConst(folder.names)) {
            if (interrupted())
                return false;
            if (isGone(FilePathString(name, file)))
                folder.gone.insert(file);
        }
        return true;
    };
    // Cleared before the look, so an interruption halfway leaves no listing that vouches for
    // partial verdicts.
    folder.listing = 0;
    if (!lookAtAll())
        return false;
    // Example: 0 before and 7 after means a second look, with the verdicts kept under 7. With 5
    // before and after, one look is enough. With 0 after, the verdicts serve this call only.
    const quint64 after = presence_.lastingListing(name);
    // A listing taken while asking: the files looked at one by one before
    // it are asked again, so that every verdict kept is the listing's.
    if (after != 0 && after != listing && !lookAtAll())
        return false;
    folder.listing = after;
    folder.fresh.clear();
    return true;
}

void SameHashIndex::keepFewGroups()
{
    // A loop, because interrupted calls return before this step and can leave several groups too
    // many.
    while (groups_.size() > kGroupsKept) {
        auto oldest = groups_.begin();
        for (auto it = groups_.begin(); it != groups_.end(); ++it) {
            if (it->used < oldest->used)
                oldest = it;
        }
        groups_.erase(oldest);
    }
}
