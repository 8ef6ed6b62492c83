/*
 * Turns raw inotify events into batches of path records with flags. Since inotify watches single
 * folders, the code walks each root and keeps one watch per folder, with two maps between watch
 * number and path that must change together. Reading collects events in raw_; a batch is flushed
 * at once, or after a short wait when half of a rename is missing. Flushing goes through the
 * events in order, updates the watches as folders come, go or move, and emits the records in one
 * signal.
 */
#include "InotifyEventStream.h"

#include "InotifyInstance.h"
#include "OwnWriteRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <sys/inotify.h>

namespace Brackenfold {

namespace {

// IN_ONLYDIR makes a watch on anything but a folder fail, and IN_EXCL_UNLINK stops events for
// files already unlinked but still open. IN_IGNORED, IN_Q_OVERFLOW and IN_UNMOUNT arrive without
// being requested.
constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                     IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                     IN_EXCL_UNLINK;

// The root folder already ends in a slash; adding another would give "//name", which matches no
// key in the maps.
QString joinPath(const QString& folder, const std::string& name)
{
    // Names are bytes in the file-system encoding.
    const QString entry = QFile::decodeName(QByteArray::fromStdString(name));
    if (folder.endsWith(QLatin1Char('/')))
        return folder + entry;
    return folder + QLatin1Char('/') + entry;
}

// "/a/b" gives "/a"; "/a" gives "/", as its only slash is at position 0.
QString parentOf(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return QStringLiteral("/");
    return path.left(slash);
}

// The character after the prefix must be a slash, so "/photos2" is not taken to be below
// "/photos".
bool isAtOrBelow(const QString& path, const QString& folder)
{
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == folder || (path.startsWith(folder) && path.size() > folder.size() &&
                              path.at(folder.size()) == QLatin1Char('/'));
}

} // namespace

InotifyEventStream::InotifyEventStream(const WatcherOptions& options, QObject* parent)
    : QObject(parent)
    , options_(options)
    , inotify_(options.createInotify())
{
    pairTimer_.setSingleShot(true);
    connect(&pairTimer_, &QTimer::timeout, this, &InotifyEventStream::flushBatch);
    if (inotify_ && inotify_->isOpen()) {
        notifier_ = new QSocketNotifier(inotify_->fd(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &InotifyEventStream::readAvailable);
    } else {
        // ENOSYS stands in when the factory returned no instance at all, so the message still has
        // an error text.
        const int error = inotify_ ? inotify_->openError() : ENOSYS;
        errorString_ = tr("Folder watching is off: no inotify instance could be opened (%1). "
                          "The limit fs.inotify.max_user_instances may be reached.")
                           .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

InotifyEventStream::~InotifyEventStream() = default;

bool InotifyEventStream::isOpen() const
{
    return inotify_ && inotify_->isOpen();
}

bool InotifyEventStream::isWatching(const QString& folder) const
{
    return wdByPath_.contains(cleanFolder(folder));
}

// Gives the form used for the map keys: absolute, without "..", doubled or trailing slashes.
// Symbolic links are not resolved, so paths are reported as the user chose them. An empty path
// stays empty rather than becoming the current folder.
QString InotifyEventStream::cleanFolder(const QString& path)
{
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool InotifyEventStream::isCoveredBy(const QString& path, const QStringList& roots) const
{
    for (const QString& root : roots) {
        if (isAtOrBelow(path, root))
            return true;
    }
    return false;
}

// Drops the watches outside the new roots first, which frees room under the system limit, then
// walks the roots that need it. Without an open instance the roots are only stored.
void InotifyEventStream::setRoots(const QStringList& roots)
{
    QStringList newRoots;
    for (const QString& root : roots) {
        const QString clean = cleanFolder(root);
        if (!clean.isEmpty() && !newRoots.contains(clean))
            newRoots.append(clean);
    }
    if (!isOpen()) {
        roots_ = newRoots;
        return;
    }

    for (auto it = wdByPath_.begin(); it != wdByPath_.end();) {
        if (isCoveredBy(it.key(), newRoots)) {
            ++it;
            continue;
        }
        inotify_->removeWatch(it.value());
        // With the number gone from this map, events still queued for it are skipped in
        // flushBatch.
        pathByWd_.remove(it.value());
        it = wdByPath_.erase(it);
    }

    const QStringList oldRoots = roots_;
    roots_ = newRoots;
    // After hitting the watch limit, every tree is walked again: watches
    // may have been freed since.
    const bool retryAll = limitReached_;
    limitReached_ = false;
    FileEventRecords unused;
    for (const QString& root : newRoots) {
        // Going from root /a to /a/b walks nothing, as /a/b is already watched. Going from /a/b to
        // /a walks the whole tree; inotify returns the same number for a folder it already
        // watches, so the second visit adds no second watch.
        if (retryAll || !wdByPath_.contains(root) || !isCoveredBy(root, oldRoots))
            addTree(root, true, Scan::WatchOnly, unused);
    }
}

// Returns false only at the watch limit, which tells addTree to stop. A folder that can't be
// watched for another reason returns true, so the walk goes on with the others.
bool InotifyEventStream::addOneWatch(const QString& folder, bool isRoot)
{
    // Roots may be symbolic links the user chose; below them links are not
    // followed, which also keeps link cycles out.
    const std::uint32_t mask = isRoot ? kWatchMask : (kWatchMask | IN_DONT_FOLLOW);
    const int wd = inotify_->addWatch(QFile::encodeName(folder).toStdString(), mask);
    if (wd == -ENOSPC) {
        // The limit is reported once; setRoots clears the flag and so allows a new report.
        if (!limitReached_) {
            limitReached_ = true;
            const long limit = InotifyInstance::maxUserWatches();
            const QString limitText = limit > 0 ? QString::number(limit) : tr("(unknown)");
            reportError(tr("Folder watching is incomplete: the system limit of %1 watched folders "
                           "is reached, so changes in %2 and the folders below it are not seen. "
                           "Raise fs.inotify.max_user_watches to watch more folders.")
                            .arg(limitText, folder));
        }
        return false;
    }
    if (wd < 0)
        return true; // vanished, unreadable or not a folder: nothing to watch
    const auto known = pathByWd_.constFind(wd);
    // inotify numbers watches by folder, not by path, so the first path keeps the number and
    // events are reported under it.
    if (known != pathByWd_.constEnd() && known.value() != folder)
        return true; // the same folder reached by a second path
    const auto previous = wdByPath_.constFind(folder);
    // The path now leads to another folder, for example one deleted and made again. The old number
    // is dropped so that its late events are not reported under this path.
    if (previous != wdByPath_.constEnd() && previous.value() != wd)
        pathByWd_.remove(previous.value());
    pathByWd_.insert(wd, folder);
    wdByPath_.insert(folder, wd);
    return true;
}

// Walks the tree with its own stack instead of recursion. WatchOnly adds watches and leaves `out`
// alone; ReportEntries also records everything found as created.
void InotifyEventStream::addTree(const QString& folder, bool isRoot, Scan scan, FileEventRecords& out)
{
    QStringList stack{folder};
    bool first = true;
    while (!stack.isEmpty()) {
        const QString current = stack.takeLast();
        // The watch is placed before the folder is listed, so an entry made in between is caught
        // by an event if the listing misses it. The other order would leave a gap.
        if (!addOneWatch(current, isRoot && first))
            return;
        first = false;
        const QDir::Filters filters = scan == Scan::ReportEntries
                                          ? (QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
                                          : (QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
        const QFileInfoList entries = QDir(current).entryInfoList(filters, QDir::NoSort);
        for (const QFileInfo& entry : entries) {
            // A link to a folder counts as a file here: it is reported as such and not entered.
            const bool isFolder = entry.isDir() && !entry.isSymLink();
            if (scan == Scan::ReportEntries)
                append(out, entry.absoluteFilePath(),
                       FileEventFlag::ItemCreated | (isFolder ? FileEventFlag::ItemIsDir : FileEventFlag::ItemIsFile));
            if (isFolder)
                stack.append(entry.absoluteFilePath());
        }
    }
}

void InotifyEventStream::removeTree(const QString& folder)
{
    for (auto it = wdByPath_.begin(); it != wdByPath_.end();) {
        if (!isAtOrBelow(it.key(), folder)) {
            ++it;
            continue;
        }
        inotify_->removeWatch(it.value());
        pathByWd_.remove(it.value());
        it = wdByPath_.erase(it);
    }
}

// A watch stays with its folder when that is renamed, so only the names change. With /p/old
// renamed to /p/new, the key /p/old/x becomes /p/new plus "/x" and keeps its number.
void InotifyEventStream::renameTree(const QString& oldFolder, const QString& newFolder)
{
    // The new keys are gathered apart because inserting into the hash during the loop could
    // invalidate its iterator.
    QHash<QString, int> moved;
    for (auto it = wdByPath_.begin(); it != wdByPath_.end();) {
        if (!isAtOrBelow(it.key(), oldFolder)) {
            ++it;
            continue;
        }
        moved.insert(newFolder + it.key().mid(oldFolder.size()), it.value());
        it = wdByPath_.erase(it);
    }
    for (auto it = moved.constBegin(); it != moved.constEnd(); ++it) {
        wdByPath_.insert(it.key(), it.value());
        pathByWd_.insert(it.value(), it.key());
    }
}

// Called when the kernel reports that a watch has ended, so there is nothing left to remove from
// inotify.
void InotifyEventStream::forgetWatch(int wd)
{
    const auto it = pathByWd_.find(wd);
    if (it == pathByWd_.end())
        return;
    const auto byPath = wdByPath_.constFind(it.value());
    // The path may already belong to a newer watch, which must stay.
    if (byPath != wdByPath_.constEnd() && byPath.value() == wd)
        wdByPath_.remove(it.value());
    pathByWd_.erase(it);
}

// Repairs the watches after lost events: those whose folder is gone are removed, then all roots
// are walked for folders not yet watched.
void InotifyEventStream::resync(FileEventRecords& out)
{
    for (auto it = wdByPath_.begin(); it != wdByPath_.end();) {
        if (QFileInfo(it.key()).isDir()) {
            ++it;
            continue;
        }
        inotify_->removeWatch(it.value());
        pathByWd_.remove(it.value());
        it = wdByPath_.erase(it);
    }
    for (const QString& root : roots_)
        addTree(root, true, Scan::WatchOnly, out);
}

// Looks only forward, as the kernel queues the old name of a rename before the new one. The shared
// cookie ties the two together.
bool InotifyEventStream::hasUnpairedMove() const
{
    for (std::size_t i = 0; i < raw_.size(); ++i) {
        if (!(raw_[i].mask & IN_MOVED_FROM))
            continue;
        bool paired = false;
        for (std::size_t j = i + 1; j < raw_.size() && !paired; ++j)
            paired = (raw_[j].mask & IN_MOVED_TO) && raw_[j].cookie == raw_[i].cookie;
        if (!paired)
            return true;
    }
    return false;
}

// plainRecordIndex_ maps a path to its mergeable record in `out`. A file created and then written
// gives one record with ItemCreated and ItemModified, at the place and with the number of the
// first event. OwnEvent is merged too, so one own change marks the whole record.
void InotifyEventStream::append(FileEventRecords& out, const QString& path, quint32 flags)
{
    if (OwnWriteRegistry::instance().contains(path, options_.now().toMSecsSinceEpoch()))
        flags |= FileEventFlag::OwnEvent;
    // Within one batch the changes of a path become one record with all
    // their flags (a new file is created and written, not created and then
    // separately changed). Rename halves and must-scan records stay apart.
    const bool plain = !(flags & (FileEventFlag::ItemRenamed | FileEventFlag::MustScanSubDirs));
    if (plain) {
        const auto earlier = plainRecordIndex_.constFind(path);
        if (earlier != plainRecordIndex_.constEnd()) {
            out[earlier.value()].flags |= flags;
            return;
        }
        plainRecordIndex_.insert(path, out.size());
    } else {
        // A later plain change of this path then starts a new record after this one, which keeps
        // their order.
        plainRecordIndex_.remove(path);
    }
    out.append({path, flags, nextId_++});
    // A lone rename half must not look like the partner of the next one.
    if (flags & FileEventFlag::ItemRenamed)
        ++nextId_;
}

// The old name comes first and the halves get neighbouring numbers, such as 7 and 8. A lone half
// numbered 7 makes append go on at 9, so two lone halves are not neighbours.
void InotifyEventStream::appendPair(FileEventRecords& out, const QString& from, const QString& to, quint32 typeFlag)
{
    const qint64 nowMs = options_.now().toMSecsSinceEpoch();
    OwnWriteRegistry& registry = OwnWriteRegistry::instance();
    // A rename that touches one of our own files is our own.
    const bool own = registry.contains(from, nowMs) || registry.contains(to, nowMs);
    const quint32 flags = FileEventFlag::ItemRenamed | typeFlag | (own ? quint32(FileEventFlag::OwnEvent) : 0u);
    plainRecordIndex_.remove(from);
    plainRecordIndex_.remove(to);
    out.append({from, flags, nextId_});
    out.append({to, flags, nextId_ + 1});
    nextId_ += 2;
}

// The constructor sets errorString_ directly instead, as nothing can be connected to the signal at
// that point.
void InotifyEventStream::reportError(const QString& message)
{
    errorString_ = message;
    emit watchError(message);
}

void InotifyEventStream::readAvailable()
{
    const int error = inotify_->readEvents(raw_);
    if (error < 0)
        reportError(tr("Reading folder events failed: %1").arg(QString::fromLocal8Bit(std::strerror(-error))));
    if (raw_.empty())
        return;
    if (hasUnpairedMove()) {
        // A running timer is not restarted, so a steady flow of events can't put off the flush.
        // The whole batch waits, not just the move, which keeps the events in order.
        if (!pairTimer_.isActive())
            pairTimer_.start(options_.renamePairingMs);
        return;
    }
    flushBatch();
}

// Reached from readAvailable when no move is open, or from the timer, when a move still without a
// partner is taken as one out of the watched trees.
void InotifyEventStream::flushBatch()
{
    pairTimer_.stop();
    if (raw_.empty())
        return;
    std::vector<InotifyEvent> batch;
    // Empties raw_ before any work, so a call arriving while the batch is handled finds nothing to
    // repeat.
    batch.swap(raw_);

    FileEventRecords out;
    plainRecordIndex_.clear();
    bool overflow = false;
    // Marks the IN_MOVED_TO events already reported with their IN_MOVED_FROM, so the loop does not
    // take them for moves from outside.
    std::vector<bool> consumed(batch.size(), false);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (consumed[i])
            continue;
        const InotifyEvent& event = batch[i];
        // Tested before the folder look-up, because this event has watch number -1 and belongs to
        // no folder.
        if (event.mask & IN_Q_OVERFLOW) {
            overflow = true;
            continue;
        }
        if (event.mask & IN_IGNORED) {
            forgetWatch(event.wd);
            continue;
        }
        const auto folderIt = pathByWd_.constFind(event.wd);
        if (folderIt == pathByWd_.constEnd())
            continue; // a watch removed before its events were read
        // Copied, because the tree functions below change the maps and would leave the iterator
        // invalid.
        const QString folder = folderIt.value();
        // An event without a name concerns the watched folder itself.
        const QString path = event.name.empty() ? folder : joinPath(folder, event.name);
        const bool isFolder = event.mask & IN_ISDIR;
        const quint32 type = isFolder ? FileEventFlag::ItemIsDir : FileEventFlag::ItemIsFile;

        if (event.mask & IN_CREATE) {
            // The folder's own record goes in before those addTree adds for its contents.
            append(out, path, FileEventFlag::ItemCreated | type);
            // Entries made before the new folder's watch existed are only
            // found by looking.
            if (isFolder)
                addTree(path, false, Scan::ReportEntries, out);
        } else if (event.mask & IN_DELETE) {
            append(out, path, FileEventFlag::ItemRemoved | type);
            if (isFolder)
                removeTree(path);
        } else if (event.mask & (IN_MODIFY | IN_CLOSE_WRITE)) {
            append(out, path, FileEventFlag::ItemModified | FileEventFlag::ItemIsFile);
        } else if (event.mask & IN_MOVED_FROM) {
            // The batch size stands for "no partner found".
            std::size_t partner = batch.size();
            for (std::size_t j = i + 1; j < batch.size(); ++j) {
                // The target folder must still be known, or no new path could be built; the move
                // then counts as one out of the watched trees.
                if (!consumed[j] && (batch[j].mask & IN_MOVED_TO) && batch[j].cookie == event.cookie &&
                    pathByWd_.contains(batch[j].wd)) {
                    partner = j;
                    break;
                }
            }
            if (partner < batch.size()) {
                consumed[partner] = true;
                const QString target = joinPath(pathByWd_.value(batch[partner].wd), batch[partner].name);
                appendPair(out, path, target, type);
                if (isFolder)
                    renameTree(path, target);
            } else {
                // Moved out of the watched trees.
                append(out, path, FileEventFlag::ItemRenamed | type);
                // The watches would otherwise follow the folder to its new place and report
                // changes there under the old paths.
                if (isFolder)
                    removeTree(path);
            }
        } else if (event.mask & IN_MOVED_TO) {
            // Moved in from outside: the folder is reconciled as a whole,
            // its entries need watching but no reports of their own.
            append(out, path, FileEventFlag::ItemRenamed | type);
            if (isFolder)
                addTree(path, false, Scan::WatchOnly, out);
        } else if (event.mask & (IN_DELETE_SELF | IN_UNMOUNT)) {
            // Only a root's own removal has no event in a watched parent.
            if (roots_.contains(folder) && !wdByPath_.contains(parentOf(folder)))
                append(out, folder, FileEventFlag::ItemRemoved | FileEventFlag::ItemIsDir);
        } else if (event.mask & IN_MOVE_SELF) {
            // With roots /a and /a/b, a move of /a/b already shows as an event in /a, so it is not
            // reported again here.
            if (roots_.contains(folder) && !wdByPath_.contains(parentOf(folder))) {
                append(out, folder, FileEventFlag::ItemRenamed | FileEventFlag::ItemIsDir);
                // The event does not say where the root went, so its watches can't be renamed and
                // are dropped.
                removeTree(folder);
            }
        }
    }

    if (overflow) {
        // The kernel dropped events: every root may hide any change, and
        // folders made meanwhile still need their watches.
        for (const QString& root : roots_)
            append(out, root, FileEventFlag::MustScanSubDirs | FileEventFlag::ItemIsDir);
        resync(out);
    }
    plainRecordIndex_.clear();
    // Emitted last, when the maps are up to date, so a receiver may call setRoots from here.
    if (!out.isEmpty())
        emit eventsArrived(out);
}

} // namespace Brackenfold
