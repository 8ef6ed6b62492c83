/*
 * Turns the records of an inotify event stream into signals about files and folders. A batch
 * passes through handleStreamEvents, which drops own writes and swaps sidecar folders for their
 * files, then processEvents, which pairs renames, then processEvent, which assigns a kind and
 * either emits at once or queues the event in pending. emitDelayedEvent empties that queue on a
 * timer. Changes of the watch list end in restartStream or releaseStream, which keep the stream
 * and currentWatches in step.
 */
#include "WatcherWorker.h"

#include "BFXmpPathInfo.h"
#include "FileSystemWatcher.h"
#include "FolderStringSet.h"
#include "InotifyEventStream.h"
#include "LogToConsole.h"
#include "OwnWriteRegistry.h"

#include <QDir>

#include <algorithm>

namespace Brackenfold {

namespace {

constexpr quint32 kChangeMask = FileEventFlag::ItemCreated | FileEventFlag::ItemRemoved |
                                FileEventFlag::ItemRenamed | FileEventFlag::ItemModified;
// Sidecars changed this recently stand for a change of their folder.
constexpr int kRecentSidecarSeconds = 9;

QString cleanAbsolute(const QFileInfo& info)
{
    return QDir::cleanPath(info.absoluteFilePath());
}

bool samePath(const QFileInfo& a, const QFileInfo& b)
{
    return cleanAbsolute(a) == cleanAbsolute(b);
}

} // namespace

// owner stays null when the parent is missing or no FileSystemWatcher; processEvent then skips
// offering its events to a monitor.
WatcherWorker::WatcherWorker(QObject* parent, const WatcherOptions& workerOptions)
    : QObject(parent)
    , owner(qobject_cast<FileSystemWatcher*>(parent))
    , options(workerOptions)
{
    created = options.now();
    connect(&delayTimer, &QTimer::timeout, this, &WatcherWorker::emitDelayedEvent);
}

WatcherWorker::~WatcherWorker()
{
    delete stream;
    stream = nullptr;
    currentWatches.clear();
}

// Replaces the list: a folder added by addWatch without persistent is gone after this unless the
// set names it.
void WatcherWorker::setWatchedFolders(const FolderStringSet& folders)
{
    QList<QFileInfo> list;
    for (const QString& folder : folders)
        list.append(QFileInfo(folder));
    list.append(persistentWatches);
    restartStream(list);
}

void WatcherWorker::addWatch(const QString& path, bool persistent)
{
    const QFileInfo info(path);
    QList<QFileInfo> list = currentWatches;
    bool present = false;
    for (const QFileInfo& watch : list)
        present = present || samePath(watch, info);
    if (!present)
        list.append(info);
    // Recorded even when the folder is already watched, because this list is what carries it over
    // the next setWatchedFolders.
    if (persistent)
        persistentWatches.append(info);
    restartStream(list);
}

void WatcherWorker::removeWatch(const QString& path, bool persistent)
{
    const QFileInfo info(path);
    QList<QFileInfo> list = currentWatches;
    auto matches = [&info](const QFileInfo& watch) { return samePath(watch, info); };
    list.erase(std::remove_if(list.begin(), list.end(), matches), list.end());
    if (persistent)
        persistentWatches.erase(std::remove_if(persistentWatches.begin(), persistentWatches.end(), matches),
                                persistentWatches.end());
    restartStream(list);
}

void WatcherWorker::stopStream()
{
    releaseStream();
}

// Ends delivery and forgets currentWatches, but leaves pending and the timer alone, so file events
// already queued still come due. Clearing the pointer at once lets restartStream build a new
// stream before the old one is deleted.
void WatcherWorker::releaseStream()
{
    if (stream) {
        // The stream may be delivering the batch that led here.
        stream->disconnect(this);
        stream->deleteLater();
        stream = nullptr;
    }
    currentWatches.clear();
}

void WatcherWorker::restartStream(const QList<QFileInfo>& folders)
{
    QStringList roots;
    for (const QFileInfo& folder : folders)
        roots.append(folder.absoluteFilePath());
    if (roots.isEmpty()) {
        releaseStream();
        currentWatches = folders;
        return;
    }
    if (!stream) {
        stream = new InotifyEventStream(options, this);
        connect(stream, &InotifyEventStream::eventsArrived, this, &WatcherWorker::handleStreamEvents);
        connect(stream, &InotifyEventStream::watchError, this, &WatcherWorker::onStreamError);
        // A failure inside the constructor came before the connects above, so no signal could
        // bring it here; it has to be asked for.
        if (!stream->isOpen())
            onStreamError(stream->errorString());
    }
    stream->setRoots(roots);
    currentWatches = folders;
}

void WatcherWorker::onStreamError(const QString& message)
{
    error = message;
    LogToConsole(QStringLiteral("WatcherWorker: %1").arg(message));
    emit watchError(message);
}

QString WatcherWorker::ignoreKey(const QString& path)
{
    // Exact, as the file system compares names.
    return QDir::cleanPath(path);
}

void WatcherWorker::ignorePath(const QString& path)
{
    ignoredPaths.insert(ignoreKey(path));
}

QStringList WatcherWorker::details() const
{
    const QStringList ignored = ignoredPaths.values();
    QStringList lines;
    lines << QStringLiteral("Quiet time: %1").arg(created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss[:zzz]t")))
          << QStringLiteral("Pending events: %1").arg(pending.size())
          << QStringLiteral("Current watches: %1").arg(currentWatches.size())
          << QStringLiteral("Persistent watches: %1").arg(persistentWatches.size())
          << QStringLiteral("Ignored files: %1 [%2]").arg(ignoredPaths.size()).arg(ignored.join(QLatin1Char(',')));
    if (!error.isEmpty())
        lines << QStringLiteral("Watch error: %1").arg(error);
    return lines;
}

QStringList WatcherWorker::pendingPaths() const
{
    QStringList paths;
    for (const PendingFileEvent& record : pending)
        paths.append(record.path);
    return paths;
}

void WatcherWorker::mute()
{
}

void WatcherWorker::willWriteSideCar(const QFileInfo& sidecar)
{
    OwnWriteRegistry::instance().add(sidecar.absoluteFilePath());
}

void WatcherWorker::didWriteSideCar(const QFileInfo& sidecar)
{
    // Events of the write may still be on their way.
    OwnWriteRegistry::instance().add(sidecar.absoluteFilePath());
}

// Builds the three parallel lists for processEvents. An event of a current-version sidecar folder
// is not passed on; each recently changed sidecar in it is listed as modified instead, under the
// id of the folder's event.
void WatcherWorker::handleStreamEvents(const FileEventRecords& events)
{
    const QDateTime now = options.now();
    QVector<quint32> flags;
    QList<QFileInfo> items;
    QVector<quint64> ids;
    for (const FileEventRecord& event : events) {
        if (event.flags & FileEventFlag::OwnEvent)
            continue;
        const QFileInfo info(event.path);
        if (BFXmpPathInfo::isCurrentVersionFolder(info)) {
            // A link under the sidecar folder's name is no folder of the
            // program's: its files are not looked at.
            if (!isFolder(info))
                continue;
            const QStringList filter{QStringLiteral("*.") +
                                     BFXmpPathInfo::xmpExtensionForVersion(BFXmpPathInfo::XmpCurrentVersion)};
            const QFileInfoList entries = QDir(info.absoluteFilePath()).entryInfoList(filter, QDir::NoFilter, QDir::NoSort);
            for (const QFileInfo& entry : entries) {
                // A sidecar written 9 whole seconds ago still counts, one of 10 does not. A time
                // in the future gives a negative age and counts too.
                if (entry.lastModified().secsTo(now) <= kRecentSidecarSeconds) {
                    flags.append(FileEventFlag::ItemIsFile | FileEventFlag::ItemModified);
                    items.append(entry);
                    ids.append(event.id);
                }
            }
            continue;
        }
        flags.append(event.flags);
        items.append(info);
        ids.append(event.id);
    }
    if (!items.isEmpty())
        processEvents(flags, items, ids);
}

// Handles a rename of which just one half was seen. What is on disk now decides: present counts as
// created, absent as removed. The path is looked up through a new QFileInfo, since the one from
// the batch may hold a cached answer.
void WatcherWorker::reportHalf(const QFileInfo& half, bool isDir)
{
    QFileInfo fresh(half.absoluteFilePath());
    quint32 flags = fresh.exists() ? FileEventFlag::ItemCreated : FileEventFlag::ItemRemoved;
    if (isDir)
        flags |= FileEventFlag::ItemIsDir;
    processEvent(flags, fresh, fresh);
}

void WatcherWorker::processEvents(const QVector<quint32>& flags, const QList<QFileInfo>& items,
                                  const QVector<quint64>& ids)
{
    if (flags.size() != items.size() || items.size() != ids.size())
        return;

    QFileInfo oldHalf;
    QFileInfo newHalf;
    bool halfPending = false;
    bool halfIsDir = false;
    quint64 lastId = 0;

    for (int i = 0; i < items.size(); ++i) {
        const quint32 eventFlags = flags[i];
        const QFileInfo& item = items[i];

        if (!(eventFlags & kChangeMask)) {
            // Metadata-only changes are not reported.
            if (eventFlags & FileEventFlag::MustScanSubDirs)
                emit ambiguousChange(item.absoluteFilePath());
            continue;
        }

        const bool renamed = eventFlags & FileEventFlag::ItemRenamed;
        bool complete = false;
        bool apart = false;
        if (renamed) {
            // Two halves pair when their ids follow each other. Ids 10 and 11 make one rename;
            // with 10 and 12 the first is reported alone and 12 waits as a new half. Events that
            // are no renames leave lastId untouched.
            if (!halfPending) {
                oldHalf = item;
                halfIsDir = eventFlags & FileEventFlag::ItemIsDir;
                lastId = ids[i];
                halfPending = true;
            } else if (ids[i] == lastId + 1) {
                newHalf = item;
                halfPending = false;
                lastId = ids[i];
                complete = true;
            } else {
                reportHalf(oldHalf, halfIsDir);
                oldHalf = item;
                halfIsDir = eventFlags & FileEventFlag::ItemIsDir;
                lastId = ids[i];
            }
        } else {
            // Compared by path: two missing files must not count as one.
            apart = !samePath(item, oldHalf) && !samePath(item, newHalf);
        }

        // The order of the cases matters: an event both created and modified takes the modified
        // branch and needs just a file or folder bit. A bare creation or removal is reported only
        // when its path is neither half of the latest rename.
        bool report = false;
        if (renamed)
            report = complete;
        else if (eventFlags & FileEventFlag::ItemModified)
            report = eventFlags & (FileEventFlag::ItemIsFile | FileEventFlag::ItemIsDir);
        else
            report = apart;
        if (!report)
            continue;

        if (renamed) {
            processEvent(FileEventFlag::ItemRenamed, oldHalf, newHalf);
            // Both halves now hold the new name, so a later creation under the old name in this
            // batch counts as apart again.
            oldHalf = newHalf;
        } else {
            processEvent(eventFlags, item, item);
        }
    }

    if (halfPending && !samePath(oldHalf, newHalf))
        reportHalf(oldHalf, halfIsDir);
}

bool WatcherWorker::isFolder(const QFileInfo& info)
{
    // A link to a folder is no folder here: the folder's scan lists no link,
    // and what it leads to is not entered.
    return info.isDir() && !info.isSymLink();
}

FilePathString WatcherWorker::filePathOf(const QFileInfo& info)
{
    return FilePathString(toFolderPath(info.absolutePath()), info.fileName());
}

// Kind 0 is a rename, 1 a change, 2 a removal and 3 a creation. For anything but a rename the
// callers pass the same item twice.
void WatcherWorker::processEvent(quint32 flags, const QFileInfo& oldItem, const QFileInfo& newItem)
{
    if (ignoredPaths.contains(ignoreKey(oldItem.absoluteFilePath())))
        return;

    PendingFileEvent event;
    event.path = oldItem.absoluteFilePath();
    event.newPath = newItem.absoluteFilePath();
    event.time = options.now();

    const bool isCreated = flags & FileEventFlag::ItemCreated;
    const bool isRemoved = flags & FileEventFlag::ItemRemoved;
    if (isCreated && isRemoved) {
        // Both bits in one event do not tell which came last, so the disk decides.
        event.kind = oldItem.exists() ? 3 : 2;
    } else if (isCreated) {
        event.kind = 3;
    } else if (isRemoved) {
        event.kind = 2;
        event.removedDirectory = flags & FileEventFlag::ItemIsDir;
    } else if (flags & FileEventFlag::ItemRenamed) {
        // A sidecar saved through a temporary file renamed into place is a
        // change of the sidecar.
        const QString extension = BFXmpPathInfo::xmpExtensionForVersion(BFXmpPathInfo::XmpCurrentVersion);
        if (newItem.suffix().contains(extension, Qt::CaseInsensitive) &&
            BFXmpPathInfo::isInCurrentVersionFolder(FilePathString(event.newPath))) {
            // The record has to carry the final name: the temporary one is gone after the rename,
            // and emitDelayedEvent looks the file up by this path.
            event.kind = 1;
            event.path = event.newPath;
        } else {
            event.kind = 0;
        }
    } else {
        event.kind = 1;
    }

    if (owner && owner->offerToMonitor(event))
        return;

    if (event.kind == 0) {
        if (isFolder(oldItem) || isFolder(newItem))
            emit directoryRenamed(oldItem.absoluteFilePath(), newItem.absoluteFilePath());
        else
            emit fileRenamed(filePathOf(oldItem), filePathOf(newItem));
        return;
    }

    // A removed folder can no longer be examined, so the flag from the event stands in.
    if (isFolder(oldItem) || event.removedDirectory) {
        emit directoryChanged(oldItem.absoluteFilePath(), event.kind);
        return;
    }

    // One record per cleaned path. A repeat moves its time forward: created at 0 ms and changed at
    // 400 ms stays kind 3 and, with a quiet time of 1000 ms, is due from 1400 ms. A change
    // followed by a removal becomes kind 2.
    const QString key = QDir::cleanPath(event.path);
    const auto found = pendingIndex.constFind(key);
    if (found != pendingIndex.constEnd()) {
        PendingFileEvent& record = pending[found.value()];
        // A pending creation wins over later changes and removals.
        record.kind = record.kind == 3 ? 3 : event.kind;
        record.time = event.time;
    } else {
        pendingIndex.insert(key, pending.size());
        pending.append(event);
    }
    // A running timer is not restarted, or steady events of one file would keep postponing the
    // reports of the others.
    if (!delayTimer.isActive())
        delayTimer.start(options.delayIntervalMs);
}

// One pass over the queue. With the default timing and a pass at 1501 ms, a file last touched at
// 400 ms has been quiet for 1101 ms and is reported; one touched at 600 ms, 901 ms ago, waits for
// the next pass.
void WatcherWorker::emitDelayedEvent()
{
    const QDateTime now = options.now();
    QList<PendingFileEvent> due;
    for (auto it = pending.begin(); it != pending.end();) {
        const QFileInfo info(it->path);
        const qint64 age = it->time.msecsTo(now);
        const bool oldEnough = age >= options.quietTimeMs;
        bool drop = false;
        if (info.exists() || it->kind == 2) {
            if (oldEnough) {
                due.append(*it);
                drop = true;
            }
        } else if (it->kind == 3) {
            drop = oldEnough; // created and gone again: nothing to report
        }
        // A change of a file that is missing waits for the file to return or
        // for a later event of its path.
        it = drop ? pending.erase(it) : it + 1;
    }

    // Erasing shifted the positions stored in the index. It is rebuilt before anything is emitted,
    // because a receiver that leads back into processEvent would otherwise update the wrong record
    // or one past the end.
    pendingIndex.clear();
    for (int i = 0; i < pending.size(); ++i)
        pendingIndex.insert(QDir::cleanPath(pending[i].path), i);

    // Reported after the walk: a receiver may cause new events.
    for (const PendingFileEvent& record : due)
        emitRecord(record);

    // Looked at after the reports, so that events queued by receivers keep the timer running.
    if (pending.isEmpty())
        delayTimer.stop();
    else
        delayTimer.start(options.delayIntervalMs);
}

// Asks the disk again, because a folder may have taken the file's name while the record waited; it
// is then reported through directoryChanged.
void WatcherWorker::emitRecord(const PendingFileEvent& record)
{
    const QFileInfo info(record.path);
    if (isFolder(info) || (record.kind == 2 && record.removedDirectory))
        emit directoryChanged(info.absoluteFilePath(), record.kind);
    else
        emit fileChanged(filePathOf(info), record.kind);
}

} // namespace Brackenfold
