/*
 * Takes the file and folder events of a worker, drops those outside the watched folders and hands
 * the rest to the scanner, with signals of its own for folders. An event counts when its folder is
 * in currentPaths or expandedFolders, or lies below one of them with nothing hidden between. These
 * sets hold paths as toFolderPath gives them, so a path has to go through it before it is looked
 * up. Apart from this, offerToMonitor lets listeners claim an event in a monitored folder, and the
 * static activity functions report on the watcher built last.
 */
#include "FileSystemWatcher.h"

#include "BFXmpPathInfo.h"
#include "FileTypes.h"
#include "LogToConsole.h"
#include "WatcherWorker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QSettings>

#include <sys/stat.h>

namespace Brackenfold {

namespace {

// The watcher the activity list reports on: the one the main window holds,
// which is the only one in a running program.
FileSystemWatcher*& activeWatcher()
{
    static FileSystemWatcher* watcher = nullptr;
    return watcher;
}

} // namespace

FileSystemWatcher::FileSystemWatcher(const WatcherOptions& options)
{
    // The connections below name these types as text; a queued one can carry them only when they
    // are registered under the same names.
    qRegisterMetaType<FilePathString>("FilePathString");
    qRegisterMetaType<FolderStringSet>("FolderStringSet");
    worker_ = new WatcherWorker(this, options);
    connect(worker_, SIGNAL(fileChanged(const FilePathString&, int)), this,
            SLOT(fileDidChange(const FilePathString&, int)));
    connect(worker_, SIGNAL(fileRenamed(const FilePathString&, const FilePathString&)), this,
            SLOT(fileDidChangeName(const FilePathString&, const FilePathString&)));
    connect(worker_, SIGNAL(directoryChanged(const QString&, int)), this, SLOT(dirDidChange(const QString&, int)));
    connect(worker_, SIGNAL(directoryRenamed(const QString&, const QString&)), this,
            SLOT(dirDidChangeName(const QString&, const QString&)));
    connect(worker_, SIGNAL(ambiguousChange(const QString&)), this, SLOT(ambiguousChange(const QString&)));
    connect(worker_, &WatcherWorker::watchError, this, &FileSystemWatcher::watchError);

    // Read once, at construction; a later change of the setting reaches the scanner only through
    // setNotificationsDisabled.
    const bool disabled =
        QSettings().value(QStringLiteral("Debug/FSWatcherNotificationsDisabled"), false).toBool();
    scanner.setNotificationsDisabled(disabled);

    activeWatcher() = this;
}

FileSystemWatcher::~FileSystemWatcher()
{
    // A newer watcher may have taken the place already, and its entry must stay.
    if (activeWatcher() == this)
        activeWatcher() = nullptr;
}

void FileSystemWatcher::ignorePath(const QString& path)
{
    worker_->ignorePath(path);
}

void FileSystemWatcher::stopWatching()
{
    worker_->stopStream();
}

void FileSystemWatcher::setNotificationsDisabled(bool disabled)
{
    scanner.setNotificationsDisabled(disabled);
}

void FileSystemWatcher::startMonitoringFolder(const QString& path)
{
    monitoredFolders.insert(toFolderPath(path));
}

void FileSystemWatcher::clearMonitoredFolders()
{
    monitoredFolders.clear();
}

void FileSystemWatcher::setCurrentPaths(const FolderStringSet& paths)
{
    // Replaces the earlier set. Expanded folders are kept apart, so they stay watched when the
    // current paths change.
    currentPaths = paths;
    worker_->setWatchedFolders(paths);
}

void FileSystemWatcher::willWriteSideCar(const QFileInfo& esse)
{
    worker_->willWriteSideCar(esse);
}

void FileSystemWatcher::didWriteSideCar(const QFileInfo& esse)
{
    const FilePathString file(toFolderPath(esse.absolutePath()), esse.fileName());
    // A sidecar moved away is gone: a write reported for it could only clear
    // the time kept for the item still standing at the old name.
    const QFileInfo now(esse.absoluteFilePath());
    if (BFXmpPathInfo::isInCurrentVersionFolder(file) && now.exists())
        scanner.onSidecarWritten(file.toString(), now.lastModified());
    // The worker is told in either case, also when the scanner was not.
    worker_->didWriteSideCar(esse);
}

void FileSystemWatcher::mute()
{
    worker_->mute();
}

void FileSystemWatcher::folderDidChangeExpansionInUI(const QString& path, bool expanded)
{
    if (expanded) {
        // The set decides whether isWatchedFolder lets an event pass, and the worker holds the
        // watch itself, so both are changed together.
        expandedFolders.insert(toFolderPath(path));
        worker_->addWatch(path, true);
    } else {
        expandedFolders.remove(toFolderPath(path));
        worker_->removeWatch(path, true);
    }
}

QString FileSystemWatcher::parentFolderPath(const QString& folder)
{
    // Drops the last folder name and the empty piece after the closing '/': "/a/b/" gives "/a".
    // For "/a/" nothing is left, and the next test answers "/".
    QString s = folder.section(QLatin1Char('/'), 0, -3);
    if (s.isEmpty() && folder.size() >= 3 && folder.startsWith(QLatin1Char('/')))
        return QStringLiteral("/");
    // Two leading slashes, as in "//a/", leave a lone "/" here.
    if (s == QLatin1String("/"))
        s.clear();
    return toFolderPath(s);
}

bool FileSystemWatcher::isUnderRoots(const QString& folder, const FolderStringSet& roots)
{
    // The nearest root decides, so hidden folders above it do not matter.
    QString root;
    for (const QString& candidate : roots) {
        // The prefix test relies on roots ending in '/', so that "/a/b/" does not take in
        // "/a/bc/". A folder equal to a root is not below it; isWatchedFolder finds that one by
        // its exact entry.
        if (candidate.size() < folder.size() && folder.startsWith(candidate) && candidate.size() > root.size())
            root = candidate;
    }
    if (root.isEmpty())
        return false;
    // With root "/p/", the folder "/p/x/.y/z/" passes at z and fails at .y, while "/p/x/z/" climbs
    // to the root and is accepted. The size test ends the climb even if no parent equals the root
    // exactly.
    QString current = folder;
    for (;;) {
        QString entry = current;
        // QFileInfo takes the name after the last '/', which is empty for "/p/.y/"; without the
        // slash the hidden test sees ".y".
        if (entry.size() > 1 && entry.endsWith(QLatin1Char('/')))
            entry.chop(1);
        if (QFileInfo(entry).isHidden())
            return false;
        current = parentFolderPath(current);
        if (current == root || current.size() <= root.size())
            return true;
    }
}

bool FileSystemWatcher::isWatchedFolder(const QString& folder) const
{
    // The hidden test applies only below a root, so a hidden folder that is itself in one of the
    // sets is watched.
    return currentPaths.contains(folder) || expandedFolders.contains(folder) ||
           isUnderRoots(folder, currentPaths) || isUnderRoots(folder, expandedFolders);
}

bool FileSystemWatcher::isRelevantFile(const FilePathString& file)
{
    // Zero stands for a name of no known file type. Sidecars are asked for separately so that
    // their changes get through as well.
    return fileTypeForPath(file.toString()) != 0 || BFXmpPathInfo::isSidecarPath(file);
}

void FileSystemWatcher::fileDidChange(const FilePathString& path_string, int change_id)
{
    if (!isWatchedFolder(path_string.folder()) || !isRelevantFile(path_string))
        return;
    // Ids here and in dirDidChange: 1 for a change, 2 for a removal, 3 for an addition; others are
    // ignored.
    switch (change_id) {
    case 1:
        scanner.onFileChanged(path_string);
        break;
    case 2:
        scanner.onFileDeleted(path_string);
        break;
    case 3:
        emit folderAdded(path_string.folder());
        scanner.onFileAdded(path_string);
        break;
    default:
        break;
    }
}

void FileSystemWatcher::fileDidChangeName(const FilePathString& old_file_info, const FilePathString& new_file_info)
{
    // A rename is judged from the watched side: out of the watched folders it is a deletion, into
    // them an addition, and between unwatched ones nothing. The file type is not tested here, so a
    // rename from "a.tmp" to "a.jpg" reaches the scanner with both names.
    const bool oldWatched = isWatchedFolder(old_file_info.folder());
    const bool newWatched = isWatchedFolder(new_file_info.folder());
    if (oldWatched && newWatched) {
        // Names compare exactly: on a case-sensitive file system a.jpg and
        // A.JPG are two files, so only an identical name is no rename.
        if (old_file_info == new_file_info)
            scanner.onFileChanged(old_file_info);
        else
            scanner.onFileRenamed(old_file_info, new_file_info);
    } else if (oldWatched) {
        scanner.onFileDeleted(old_file_info);
    } else if (newWatched) {
        scanner.onFileAdded(new_file_info);
    }
}

void FileSystemWatcher::dirDidChange(const QString& path, int change_id)
{
    if (!isWatchedFolder(toFolderPath(path)))
        return;
    switch (change_id) {
    case 1:
        // The folder may be gone by the time its change is handled; it is then treated as deleted.
        if (QFileInfo::exists(path)) {
            emit folderChanged(path);
        } else {
            scanner.onFolderDeleted(path);
            emit folderDeleted(path);
        }
        break;
    case 2:
        scanner.onFolderDeleted(path);
        emit folderDeleted(path);
        break;
    case 3:
        // A link to a folder would otherwise be announced as a new folder that no scan lists.
        if (isNoFolder(path)) {
            leaveOut(path);
            break;
        }
        scanner.onFolderAdded(path, true);
        emit folderAdded(path);
        break;
    default:
        break;
    }
}

bool FileSystemWatcher::isNoFolder(const QString& path)
{
    // Something there that a folder scan lists as no folder (a link to one,
    // a file); a path already gone again is for the scan to find gone.
    QString entry = path;
    // With a trailing '/', lstat would follow a link and describe the folder behind it, and the
    // link would go unnoticed. The size test keeps "/" whole.
    while (entry.size() > 1 && entry.endsWith(QLatin1Char('/')))
        entry.chop(1);
    struct stat status;
    return ::lstat(QFile::encodeName(entry).constData(), &status) == 0 && !S_ISDIR(status.st_mode);
}

void FileSystemWatcher::leaveOut(const QString& path)
{
    LogToConsole(QStringLiteral("FileSystemWatcher: %1 is left out: it is no folder of its own (a link, or hidden), "
                                "and a folder scan lists none")
                     .arg(path));
}

void FileSystemWatcher::dirDidChangeName(const QString& old_file_info, const QString& new_file_info)
{
    const bool oldWatched = isWatchedFolder(toFolderPath(old_file_info));
    const bool newWatched = isWatchedFolder(toFolderPath(new_file_info));
    // A folder renamed to a name that now holds no folder of its own is gone
    // as far as a scan can tell.
    const bool newListed = !isNoFolder(new_file_info);
    if (oldWatched && newWatched && newListed) {
        scanner.onFolderRenamed(old_file_info, new_file_info);
        emit folderRenamed(old_file_info, new_file_info);
    } else if (oldWatched) {
        // Reached when the folder left the watched area, or when its new name holds no folder of
        // its own. If the new place is watched, only the second can be true, since the first
        // branch was not taken; hence the log line.
        scanner.onFolderDeleted(old_file_info);
        emit folderDeleted(old_file_info);
        if (newWatched)
            leaveOut(new_file_info);
    } else if (newWatched && newListed) {
        scanner.onFolderAdded(new_file_info, true);
        emit folderAdded(new_file_info);
    } else if (newWatched) {
        leaveOut(new_file_info);
    }
}

void FileSystemWatcher::ambiguousChange(const QString& path)
{
    if (!isWatchedFolder(toFolderPath(path)))
        return;
    scanner.onUnknownPathChange(path);
    emit unknownPathChange(path);
}

bool FileSystemWatcher::isMonitoredFolder(const QString& folder) const
{
    for (const QString& entry : monitoredFolders) {
        // Every path starts with the empty string, so an empty entry would match all folders; it
        // may match only an empty one.
        if (entry.isEmpty()) {
            if (folder.isEmpty())
                return true;
            continue;
        }
        if (folder.startsWith(entry))
            return true;
    }
    return false;
}

// True when a listener has taken the event. Removed folders, files of no known type and folders
// not monitored are refused before a signal goes out.
bool FileSystemWatcher::offerToMonitor(const PendingFileEvent& event)
{
    if (event.removedDirectory)
        return false;
    // Kind 0 is a rename, and what counts is where the file stands now.
    const QFileInfo info(event.kind == 0 ? event.newPath : event.path);
    const QString folder = toFolderPath(info.absolutePath());
    if (!isMonitoredFolder(folder) || fileTypeForPath(info.fileName()) == 0)
        return false;

    // A link that appears is not the monitor's to take: the scanner hears of
    // it and leaves it out, as the folder's scan does.
    if ((event.kind == 0 || event.kind == 3) && info.isSymLink())
        return false;
    const FilePathString file(folder, info.fileName());
    // Stays false unless a listener sets it during the emit, so the listener must be connected
    // directly; a queued one would answer too late.
    bool processed = false;
    switch (event.kind) {
    case 0:
        // A plain rename of a media file is no new file.
        if (fileTypeForPath(QFileInfo(event.path).fileName()) != 0)
            return false;
        // Reached when the old name had no known type, as when a copy is written under a temporary
        // name and renamed at its end; for the monitor that is a new file.
        emit monitorFileAdded(file, processed);
        break;
    case 1:
        emit monitorFileChanged(file, processed);
        break;
    case 3:
        emit monitorFileAdded(file, processed);
        break;
    default:
        return false;
    }
    return processed;
}

QString FileSystemWatcher::activityName()
{
    return QCoreApplication::translate("QObject", "FileSystemWatcher");
}

QString FileSystemWatcher::activityStatus()
{
    const FileSystemWatcher* watcher = activeWatcher();
    // No watcher exists before the first is built or after the active one is destroyed.
    if (!watcher)
        return QCoreApplication::translate("QObject", "Inactive");
    return QCoreApplication::translate("QObject", "Watching %1 folders")
        .arg(watcher->currentPaths.size() + watcher->expandedFolders.size());
}

QStringList FileSystemWatcher::activityDetails()
{
    const FileSystemWatcher* watcher = activeWatcher();
    if (!watcher)
        return {};
    QStringList folders = watcher->currentPaths.values();
    folders.append(watcher->expandedFolders.values());
    QStringList lines;
    // The count goes in first and the folder names last, so a "%1" inside a folder name is not
    // taken for a placeholder.
    lines << QStringLiteral("Folders: %1 [%2]")
                 .arg(watcher->currentPaths.size() + watcher->expandedFolders.size())
                 .arg(folders.join(QLatin1Char(',')));
    lines << watcher->worker_->details();
    return lines;
}

} // namespace Brackenfold
