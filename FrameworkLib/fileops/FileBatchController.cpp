#include "FileBatchController.h"

#include "BFXmpPathInfo.h"
#include "DeleteListThreadWorker.h"
#include "DirCopyThreadWorker.h"
#include "DirDeleteThreadWorker.h"
#include "DirRenameThreadWorker.h"
#include "Exporter.h"
#include "FOExport.h"
#include "FileBatch.h"
#include "FileConflictDispositionCallback.h"
#include "FileManager.h"
#include "FilePathString.h"
#include "FileSystemWatcher.h"
#include "FolderPrompts.h"
#include "LogToConsole.h"
#include "MediaCache.h"
#include "SidecarFileOperations.h"
#include "Util.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSet>


namespace {

struct Messages
{
    QMutex mutex;
    FileBatchController::MessageHandler handler;
    FileBatchController::ConflictResolver resolver;
};

Messages& messages()
{
    static Messages m;
    return m;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("FileBatchController", text);
}

void willChange(const FileOp::WatcherPtr& watcher, const QString& path)
{
    if (watcher)
        watcher->willWriteSideCar(QFileInfo(path));
}

void didChange(const FileOp::WatcherPtr& watcher, const QString& path)
{
    if (watcher)
        watcher->didWriteSideCar(QFileInfo(path));
}

QFileInfoList existingFilesOf(const MediaList& items)
{
    QFileInfoList files;
    for (const MediaItemPtr& item : items) {
        const QFileInfo file(item->filePath().toString());
        if (file.exists())
            files.append(file);
    }
    return files;
}

// Hands the planning's questions to the installed resolver.
class ResolverCallback : public FileConflictDispositionCallback
{
public:
    explicit ResolverCallback(FileBatchController::ConflictResolver resolver) : resolver_(std::move(resolver)) {}

    FileConflictDisposition dispositionForConflict(const QFileInfo& incoming, const QFileInfo& existing) override
    {
        if (resolver_)
            return resolver_(incoming, existing);
        LogToConsole(QStringLiteral("Copy: %1 exists; the copy of %2 is kept beside it")
                         .arg(existing.absoluteFilePath(), incoming.absoluteFilePath()));
        return FileConflictDisposition();
    }

private:
    FileBatchController::ConflictResolver resolver_;
};

} // namespace

void FileBatchController::setConflictResolver(ConflictResolver resolver)
{
    QMutexLocker locker(&messages().mutex);
    messages().resolver = std::move(resolver);
}

void FileBatchController::runBatch(const std::shared_ptr<FileBatch>& batch)
{
    ConflictResolver resolver;
    {
        QMutexLocker locker(&messages().mutex);
        resolver = messages().resolver;
    }
    ResolverCallback callback(resolver);
    const FileCopyList jobs = batch->buildCopyList(&callback);
    if (!jobs.isEmpty())
        start(FileManager::createCopyOrMove(jobs, batch));
}

bool FileBatchController::copyFilesToFolder(const QFileInfoList& files, const QDir& destination, bool move)
{
    if (files.isEmpty())
        return true;
    auto batch = std::make_shared<FileBatch>(files);
    batch->destinationSettings.setBaseLocation(DestinationSettings::DestinationOtherLocation);
    batch->destinationSettings.setDestinationPath(destination.absolutePath());
    // A move to another volume is a copy.
    batch->deleteOriginals = move && Util::sameVolume(destination.absolutePath(), files.first().absoluteFilePath());
    runBatch(batch);
    return true;
}

bool FileBatchController::copyItemsToFolder(const MediaList& items, const QDir& destination, bool move)
{
    return copyFilesToFolder(existingFilesOf(items), destination, move);
}

bool FileBatchController::duplicateFiles(const QFileInfoList& files)
{
    if (files.isEmpty())
        return false;
    auto batch = std::make_shared<FileBatch>(files);
    batch->destinationSettings.setBaseLocation(DestinationSettings::DestinationOtherLocation);
    batch->destinationSettings.setDestinationPath(files.first().absolutePath());
    batch->shouldRename = true;
    batch->duplicateNaming = true;
    runBatch(batch);
    return true;
}

bool FileBatchController::duplicateFile(const QFileInfo& file)
{
    duplicateFiles({file});
    return true;
}

bool FileBatchController::duplicateItem(const MediaItem& item)
{
    return duplicateFile(QFileInfo(item.filePath().toString()));
}

bool FileBatchController::duplicateItemFiles(const MediaList& items)
{
    return duplicateFiles(existingFilesOf(items));
}

void FileBatchController::setMessageHandler(MessageHandler handler)
{
    QMutexLocker locker(&messages().mutex);
    messages().handler = std::move(handler);
}

void FileBatchController::showMessage(const QString& title, const QString& text)
{
    MessageHandler handler;
    {
        QMutexLocker locker(&messages().mutex);
        handler = messages().handler;
    }
    if (!handler)
        handler = FolderPrompts::messageBoxes().warn;
    handler(title, text);
}

void FileBatchController::start(FileOp* operation)
{
    if (FileManager* manager = FileManager::instance()) {
        emit manager->clearUndoStack();
        manager->startFileOp(operation);
    } else {
        FileManager::startDetached(operation);
    }
}

void FileBatchController::startExport(const ImageSaveOptions& options, const ExportBatch& batch, Exporter* exporter)
{
    FOExport* operation = FileManager::createExport(options, batch);
    if (exporter)
        QObject::connect(operation, &FileOp::folderAdded, exporter, &Exporter::folderAdded);
    // An export changes no file the undo steps refer to.
    if (FileManager* manager = FileManager::instance())
        manager->startFileOp(operation);
    else
        FileManager::startDetached(operation);
}

bool FileBatchController::deleteFiles(const QFileInfoList& files)
{
    QSet<QString> paths;
    for (const QFileInfo& file : files)
        paths.insert(file.absoluteFilePath());
    bool abortedAny = false;
    if (MediaCache* cache = MediaCache::instance())
        cache->lockFiles(paths, abortedAny);
    start(FileManager::createDeleteList(files, abortedAny));
    return false;
}

bool FileBatchController::deleteItems(const MediaList& items)
{
    return deleteFiles(existingFilesOf(items));
}

bool FileBatchController::renameFile(const QFileInfo& file, const QString& newName, bool tellScanner)
{
    if (!file.exists())
        return false;
    const QString oldPath = file.absoluteFilePath();
    const QString newPath = file.absolutePath() + QLatin1Char('/') + newName;
    const QFileInfo target(newPath);
    if (target.completeBaseName().trimmed().isEmpty()) {
        showMessage(tr("Rename Failed"), tr("File names must contain at least one character"));
        return false;
    }
    if (newName.startsWith(QLatin1Char('.'))) {
        showMessage(tr("Rename Failed"), tr("File names cannot begin with a period"));
        return false;
    }
    if (newName.contains(QLatin1Char('/'))) {
        showMessage(tr("Rename Failed"), tr("File names cannot contain \"/\""));
        return false;
    }
    // Names differing only in letter case are different files here: only the
    // file itself may already stand at the new path.
    if (Util::pathExists(newPath) && !Util::isSameFile(oldPath, newPath)) {
        showMessage(tr("Rename Failed"), tr("A file by that name already exists"));
        return false;
    }
    if (oldPath == newPath)
        return true;

    const FileOp::WatcherPtr watcher = FileManager::currentWatcher();
    willChange(watcher, oldPath);
    willChange(watcher, newPath);
    if (!QFile::rename(oldPath, newPath)) {
        didChange(watcher, oldPath);
        didChange(watcher, newPath);
        showMessage(tr("Rename Failed"),
                    tr("Renaming failed. Make sure you have file system permissions to rename this file."));
        return false;
    }
    const BFXmpPathInfo sidecar{FilePathString(oldPath)};
    if (sidecar.isProductSidecar()) {
        const QFileInfo oldSidecar(sidecar.metadataReadPath());
        // The sidecar of the same kind for the new name: A.CR2.xmp becomes
        // B.CR2.xmp, and my.photo.jpg.xmp new.jpg.xmp (not new.photo.jpg.xmp).
        const QString newSidecar =
            QDir::cleanPath(BFXmpPathInfo::xmpPathForVersion(FilePathString(newPath), sidecar.version()).toString());
        willChange(watcher, oldSidecar.absoluteFilePath());
        willChange(watcher, newSidecar);
        if (!Util::pathExists(newSidecar) || Util::isSameFile(oldSidecar.absoluteFilePath(), newSidecar))
            QFile::rename(oldSidecar.absoluteFilePath(), newSidecar);
        else
            LogToConsole(QStringLiteral("Rename: the sidecar %1 was not renamed, %2 exists")
                                      .arg(oldSidecar.absoluteFilePath(), newSidecar));
        didChange(watcher, oldSidecar.absoluteFilePath());
        didChange(watcher, newSidecar);
    }
    if (tellScanner)
        Scanner().onFileRenamed(FilePathString(oldPath), FilePathString(newPath));
    didChange(watcher, oldPath);
    didChange(watcher, newPath);
    return true;
}

bool FileBatchController::renameItemFile(const MediaItem& item, const QString& newName, bool tellScanner)
{
    return renameFile(QFileInfo(item.filePath().toString()), newName, tellScanner);
}

bool FileBatchController::copyFolder(const QString& source, const QString& destination, bool move)
{
    const QFileInfo from(source);
    const QFileInfo to(destination);
    if (!from.isDir() || !to.isDir())
        return false;
    if (QDir::cleanPath(from.absolutePath()) == QDir::cleanPath(to.absoluteFilePath()))
        return false;
    const bool reallyMove = move && Util::sameVolume(source, destination);
    start(FileManager::createDirCopy(source, destination, reallyMove));
    return false;
}

bool FileBatchController::renameFolder(const QString& folder, const QString& newName)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return false;
    if (newName.isEmpty() || newName.contains(QLatin1Char('/')) || newName == QLatin1String(".")
        || newName == QLatin1String("..")) {
        showMessage(tr("Rename Failed"), tr("Folder names cannot contain \"/\" or be \".\" or \"..\""));
        return false;
    }
    const QString newPath = QDir::cleanPath(info.absolutePath() + QLatin1Char('/') + newName);
    if (Util::pathExists(newPath)) {
        showMessage(tr("Rename Failed"), tr("A folder by that name already exists"));
        return false;
    }
    bool abortedAny = false;
    if (MediaCache* cache = MediaCache::instance())
        cache->lockFolder(folder, abortedAny);
    start(FileManager::createDirRename(folder, newName, abortedAny));
    return false;
}

bool FileBatchController::deleteFolder(const QString& folder)
{
    bool abortedAny = false;
    if (MediaCache* cache = MediaCache::instance())
        cache->lockFolder(folder, abortedAny);
    start(FileManager::createDirDelete(folder, abortedAny));
    return false;
}

bool FileBatchController::createFolder(const QString& parent, const QString& newName)
{
    if (!QFileInfo(parent).isDir())
        return false;
    if (newName.isEmpty() || newName.contains(QLatin1Char('/')) || newName == QLatin1String(".")
        || newName == QLatin1String("..")) {
        showMessage(tr("New Folder Failed"), tr("Could not create '%1'").arg(newName));
        return false;
    }
    const QString path = QDir(parent).filePath(newName);
    if (Util::pathExists(path)) {
        showMessage(tr("New Folder Failed"), tr("An item by that name already exists"));
        return false;
    }
    if (!QDir(parent).mkdir(newName)) {
        showMessage(tr("New Folder Failed"), tr("Could not create '%1'").arg(newName));
        return false;
    }
    return true;
}

bool FileBatchController::removeSidecarOf(const QFileInfo& file, const FileOp::WatcherPtr& watcher)
{
    // Migration and base-name sidecars may belong to other files too.
    if (!BFXmpPathInfo(FilePathString(file.absoluteFilePath())).isProductSidecar())
        return true;
    return deleteSidecarFile(file, watcher);
}

bool FileBatchController::moveSidecarWith(const QFileInfo& oldFile, const QFileInfo& newFile,
                                          const FileOp::WatcherPtr& watcher)
{
    return moveSidecarFile(oldFile, newFile, watcher);
}

FolderFileOperations FileBatchController::folderOperations()
{
    FolderFileOperations operations = FolderFileOperations::standard();
    operations.renameFolder = [](const QString& folder, const QString& newName) {
        return renameFolder(folder, newName);
    };
    operations.moveFolder = [](const QString& folder, const QString& target, bool move) {
        return copyFolder(folder, target, move);
    };
    return operations;
}

MediaFileOperations FileBatchController::mediaFileOperations()
{
    MediaFileOperations operations;
    operations.renameItemFile = [](const MediaItem& item, const QString& newName) {
        return renameItemFile(item, newName, true);
    };
    operations.copyFiles = [](const QFileInfoList& files, const QString& destination, bool move) {
        return copyFilesToFolder(files, QDir(destination), move);
    };
    return operations;
}
