/*
 * Turns requests to copy, move, rename, delete, duplicate or export files and folders into file
 * operations, after the checks and questions they need. Copies and duplicates are described by a
 * FileBatch, whose copy list is built with this controller at hand to settle name conflicts; the
 * operations then go to the FileManager, or run detached when there is none. Renaming a single
 * file and creating a folder happen at once, on the calling thread. The installed dialogs and
 * message handler are shared by all controllers under one mutex, while the answer to a conflict
 * belongs to one controller.
 */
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
#include "CollectionManager.h"
#include "DestinationPresetManager.h"
#include "FileNamingPresetManager.h"
#include "FileSystemWatcher.h"
#include "FileTransfer.h"
#include "FileTypes.h"
#include "FolderPrompts.h"
#include "ImageMediaItem.h"
#include "IngestProgressAbortDelegate.h"
#include "IngestRunProgress.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "MediaCache.h"
#include "SharedFolderLinks.h"
#include "SidecarFileOperations.h"
#include "SourceDeletionCheck.h"
#include "Util.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <stdexcept>


namespace {

// The mutex guards both members. Readers copy a member out and call it after the lock is released.
struct Messages
{
    QMutex mutex;
    FileBatchController::MessageHandler handler;
    FileBatchController::Dialogs dialogs;
};

Messages& messages()
{
    // Created on first use, which C++ makes safe across threads, so a handler can be installed at
    // any time, even during static initialisation.
    static Messages m;
    return m;
}

// Announces a change the program is about to make; each call needs its didChange() on every way
// out. Media files are announced this way too, not only sidecars, and without a watcher nothing
// happens.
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

// Gives `newMedia` a copy of a sidecar other files may share, leaving the
// original where it is; a sidecar already under the new name is set aside.
bool copySharedSidecar(const FileOp::WatcherPtr& watcher, const QString& shared, const QString& newMedia)
{
    // The copy takes the current version's naming for the new file, whatever kind of sidecar the
    // shared one is.
    const QString copy = QDir::cleanPath(
        BFXmpPathInfo::xmpPathForVersion(FilePathString(newMedia), BFXmpPathInfo::XmpCurrentVersion).toString());
    willChange(watcher, copy);
    QFileDevice::FileError error = QFileDevice::NoError;
    // The order matters: when the sidecar in the way cannot be set aside, the copy is not tried,
    // so it is not overwritten.
    const bool copied = (!Util::pathExists(copy) || setSidecarAside(copy, watcher))
        && FileTransfer::copyOnto(shared, copy, error);
    if (!copied)
        LogToConsole(QStringLiteral("Rename: the sidecar %1 could not be copied to %2").arg(shared, copy));
    didChange(watcher, copy);
    return copied;
}

// "3 files in /media/alice/CARD/DCIM will be deleted after copying. Are you sure?"
QString deletionQuestion(int count, const QStringList& folders)
{
    const QString files =
        count == 1 ? FileBatchController::tr("1 file") : FileBatchController::tr("%1 files").arg(count);
    // value(0) gives an empty string for an empty list, where first() would not be allowed.
    const QString first = QDir::toNativeSeparators(folders.value(0));
    QString where;
    // Only the first folder is named: with 3 folders the text gives its path "and 2 other
    // folders".
    if (folders.size() <= 1)
        where = first;
    else if (folders.size() == 2)
        where = FileBatchController::tr("%1 and 1 other folder").arg(first);
    else
        where = FileBatchController::tr("%1 and %2 other folders").arg(first).arg(folders.size() - 1);
    return FileBatchController::tr("%1 in %2 will be deleted after copying. Are you sure?").arg(files, where);
}

// Items whose file is gone are left out and the rest keep their order, so the result can be empty
// even when the items were not.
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

} // namespace

FileBatchController::FileBatchController(std::shared_ptr<FileBatch> batch, CollectionManager* collections,
                                         IngestRunProgress* progress)
    : batch_(std::move(batch))
    , collections_(collections)
    , progress_(progress)
{
    // Refused here once, so the other methods use batch_ without testing it.
    if (!batch_)
        throw std::runtime_error("bad model passed to ingest controller");
}

void FileBatchController::setDialogs(Dialogs dialogs)
{
    QMutexLocker locker(&messages().mutex);
    messages().dialogs = std::move(dialogs);
}

// Returns a copy, so a dialog can stay open or install other dialogs without the mutex being held;
// the mutex is not recursive.
FileBatchController::Dialogs FileBatchController::dialogs()
{
    QMutexLocker locker(&messages().mutex);
    return messages().dialogs;
}

FileConflictDisposition FileBatchController::dispositionForConflict(const QFileInfo& incoming,
                                                                    const QFileInfo& existing)
{
    // One answer given for all conflicts settles the later ones without asking, until
    // copyFromCard() clears it.
    if (disposition_.applyToAll)
        return disposition_;
    const Dialogs installed = dialogs();
    FileConflictDisposition answer;
    if (installed.resolveConflict) {
        answer = installed.resolveConflict(incoming, existing, batch_->deleteOriginals);
        answer.text.clear();
    } else {
        LogToConsole(QStringLiteral("Copy: %1 exists and no one can be asked; the copy of %2 is kept beside it")
                         .arg(existing.absoluteFilePath(), incoming.absoluteFilePath()));
    }
    // Kept even when it holds for this conflict only, because copyFromCard() reads the last answer
    // to see whether the user chose to stop.
    disposition_ = answer;
    return disposition_;
}

bool FileBatchController::copyOrMove()
{
    // Conflicts are settled while the list is built, so an empty list can also come from the
    // user's answers; then nothing is started.
    const FileCopyList jobs = batch_->buildCopyList(this);
    if (!jobs.isEmpty())
        start(FileManager::createCopyOrMove(jobs, batch_));
    return false;
}

void FileBatchController::runBatch(const std::shared_ptr<FileBatch>& batch)
{
    // This controller is gone as soon as the operation has been started; the batch lives on
    // through the shared pointer handed to the operation's creation.
    FileBatchController(batch).copyOrMove();
}

// True means that naming and destination are settled and the copy may go on. Without an installed
// dialog that holds only when neither of them has a question open.
bool FileBatchController::promptNaming(const ImageMediaItem& sample, bool rename, FileNamingSettings* naming,
                                       DestinationSettings* destination, QWidget* parent)
{
    const Dialogs installed = dialogs();
    if (installed.promptNaming)
        return installed.promptNaming(sample, rename, naming, destination, parent);
    if (!naming || !destination)
        return false;
    // Open questions in the naming count only when files are renamed; those of the destination
    // always count, as does a location that is itself to be prompted for.
    const bool asks = (rename && naming->needsPrompting()) || destination->needsPrompting()
                      || destination->baseLocation() == DestinationSettings::DestinationPromptedLocation;
    if (asks)
        LogToConsole(QStringLiteral("Copy: the naming or destination asks for answers and no one can be asked; "
                                    "nothing is copied"));
    return !asks;
}

bool FileBatchController::copyFromCard(bool* stopped, QWidget* parent)
{
    batch_->setMarkersEnabled(true);
    if (batch_->deleteOriginals) {
        // The refusal check and the question both use this one list, so the number shown to the
        // user is that of the files checked.
        const QList<QFileInfo> doomed = batch_->deletionCandidates();
        const QStringList folders = batch_->deletionFolders();
        // An empty text means that deleting is allowed; otherwise it is the reason shown to the
        // user.
        const QString refusal = SourceDeletionCheck::refusal(folders, doomed);
        if (!refusal.isEmpty()) {
            // Nothing starts and the dialog comes back, so that the user can
            // copy without deleting or choose other folders.
            LogToConsole(QStringLiteral("Copy from card: deleting the originals is refused: %1").arg(refusal));
            LvMessageBox::warning(parent, tr("Delete After Copying"),
                                  tr("The files will not be deleted after copying. %1\n\nUncheck \"Delete After "
                                     "Copying\" to copy them and keep the originals.")
                                      .arg(refusal));
            return false;
        }
        LvMessageBox box(QMessageBox::Question, QString(), deletionQuestion(doomed.size(), folders),
                         QMessageBox::Yes | QMessageBox::No, parent);
        // Any answer but Yes only turns the deletion off; the copy itself goes on.
        if (box.exec() != QMessageBox::Yes)
            batch_->deleteOriginals = false;
    }
    // Forgets the answer of an earlier run, so that an old "apply to all" does not settle
    // conflicts the user has not seen.
    disposition_ = FileConflictDisposition();

    std::shared_ptr<ImageMediaItem> sample = FileNamingSettings::exampleMediaItem();
    // Looks for one real file name to show in the naming prompt. A folder lends its first
    // supported file, without going into subfolders, and one that has none is passed over; if no
    // source fits, the example keeps its own name.
    for (const QFileInfo& entry : batch_->collectSources()) {
        if (entry.isDir()) {
            const QFileInfoList files =
                QDir(entry.absoluteFilePath()).entryInfoList(supportedFileNameFilters(), QDir::Files, QDir::NoSort);
            if (files.isEmpty())
                continue;
            sample->setFileName(files.first().fileName());
        } else {
            sample->setFileName(entry.fileName());
        }
        break;
    }
    if (!promptNaming(*sample, batch_->shouldRename, &batch_->fileNamingSettings, &batch_->destinationSettings,
                      parent))
        return false;

    QString backupFolder;
    if (batch_->destinationSettings.backupCopies()) {
        backupFolder = batch_->destinationSettings.nextBackupDirectory(parent);
        // Without a backup folder the whole copy ends here, rather than going on with the backup
        // left out.
        if (backupFolder.isEmpty())
            return false;
    }

    // Comes after the prompts, since the naming and destination they settle decide the target
    // paths and so which files conflict.
    const FileCopyList jobs = batch_->buildCopyList(this);
    // Must be read before disposition_ is cleared below; it lets the caller tell a stop by the
    // user from having nothing to copy.
    if (stopped)
        *stopped = disposition_.option == FileConflictDisposition::Stop;
    if (jobs.isEmpty()) {
        // A progress already on screen ends as cancelled.
        if (progress_ && progress_->abortDelegate()) {
            IngestProgressAbortDelegate* delegate = progress_->abortDelegate();
            delegate->UpdateProgress(1.0);
            delegate->SetAbortRequested(true);
        }
        disposition_ = FileConflictDisposition();
        return false;
    }

    // A card volume may take a moment to accept the new folder.
    const QString destination = batch_->destinationFolder().absoluteFilePath();
    // Up to 9 tries with a wait of 125 ms before all but the first, so at most 8 x 125 ms = 1
    // second of waiting. The loop ends as soon as the folder exists and is skipped for an empty
    // path.
    for (int attempt = 0; attempt < 9 && !destination.isEmpty() && !QFileInfo(destination).isDir(); ++attempt) {
        if (attempt > 0)
            QThread::msleep(125);
        SharedFolderLinks::makeFolder(destination);
    }
    if (progress_) {
        progress_->setDestination(batch_->destinationFolder());
        progress_->showStatus(tr("Copying %1 files...").arg(jobs.size()));
    }
    // Stays empty when there is no collection manager, and is passed on like that.
    VirtualPath collection;
    if (collections_) {
        collection = collections_->lastCopyFromCardCollection();
        // The collection holds what the latest copy adds to it.
        if (collections_->containsCollection(collection))
            collections_->deleteCollection(collection);
    }
    const QList<FileOp*> workers = FileManager::createCardCopy(jobs, backupFolder, batch_, collection,
                                                               progress_ ? progress_->abortDelegate() : nullptr);
    // The manager gets the workers as one list; without it each is started on its own.
    if (FileManager* manager = FileManager::instance()) {
        manager->startFileOps(workers);
    } else {
        for (FileOp* worker : workers)
            FileManager::startDetached(worker);
    }
    // Cleared here as well, so the answers of this run do not reach a later copyOrMove() on the
    // same controller.
    disposition_ = FileConflictDisposition();
    return true;
}

bool FileBatchController::renameItemsWithDialog(const MediaList& items, FileNamingPresetManager* namingPresets,
                                                DestinationPresetManager* destinationPresets)
{
    if (items.isEmpty())
        return false;
    std::shared_ptr<FileBatch> batch(FileBatch::createRenameBatch(items));
    // The batch counts with the presets' own sequence generators; without presets it keeps those
    // it was created with.
    if (namingPresets)
        batch->fileNamingSettings.setSequenceGenerator(namingPresets->sequenceGenerator());
    if (destinationPresets)
        batch->destinationSettings.setSequenceGenerator(destinationPresets->sequenceGenerator());
    // One copy of the dialogs serves the whole call, so a change made while a dialog is open has
    // no effect on it.
    const Dialogs installed = dialogs();
    if (installed.stopFolderMonitoring)
        installed.stopFolderMonitoring();
    if (!installed.bulkRename) {
        LogToConsole(QStringLiteral("Rename: there is no rename dialog to ask in; nothing is renamed"));
        return false;
    }
    if (!installed.bulkRename(batch.get(), namingPresets, destinationPresets))
        return false;
    // The cast gives null for an item that is not an image; an empty image item then serves as the
    // sample.
    const auto* first = dynamic_cast<const ImageMediaItem*>(items.first().get());
    const ImageMediaItem empty(QUuid(), 0, 1, QSize(-1, -1));
    if (!promptNaming(first ? *first : empty, true, &batch->fileNamingSettings, &batch->destinationSettings, nullptr))
        return false;
    runBatch(batch);
    // Reached only after both dialogs were accepted, so a cancelled rename leaves the saved naming
    // and destination as they were.
    batch->saveNamingAndDestination();
    return true;
}

bool FileBatchController::copyFilesToFolder(const QFileInfoList& files, const QDir& destination, bool move)
{
    // Nothing to copy counts as success here, while duplicateFiles() answers false for an empty
    // list.
    if (files.isEmpty())
        return true;
    auto batch = std::make_shared<FileBatch>(files);
    batch->destinationSettings.setBaseLocation(DestinationSettings::DestinationOtherLocation);
    batch->destinationSettings.setDestinationPath(destination.absolutePath());
    // A move to another volume is a copy.
    batch->deleteOriginals = move && Util::sameVolume(destination.absolutePath(), files.first().absoluteFilePath());
    // The work is only handed over at this point; the true below says nothing about how the
    // copying ends.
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
    // All duplicates go to the folder of the first file, also when the list spans several folders.
    batch->destinationSettings.setDestinationPath(files.first().absolutePath());
    // The copies land beside their originals, where the old names are taken, so they have to be
    // renamed.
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

void FileBatchController::showMessage(const QString& title, const QString& text, QWidget* parent)
{
    // Copied under the lock and called outside it, so a handler may install another one without a
    // deadlock.
    MessageHandler handler;
    {
        QMutexLocker locker(&messages().mutex);
        handler = messages().handler;
    }
    if (handler) {
        handler(title, text);
        return;
    }
    LvMessageBox::critical(parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void FileBatchController::start(FileOp* operation)
{
    if (FileManager* manager = FileManager::instance()) {
        // The undo steps may refer to files this operation changes, so they are dropped before it
        // starts. Without a manager there is no stack to clear.
        emit manager->clearUndoStack();
        manager->startFileOp(operation);
    } else {
        FileManager::startDetached(operation);
    }
}

void FileBatchController::startExport(const ImageSaveOptions& options, const ExportBatch& batch, Exporter* exporter)
{
    FOExport* operation = FileManager::createExport(options, batch);
    // Connected before the start, so that a folder added early in the run is not missed.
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
    // The set holds each absolute path once, even if the list names a file twice; the operation
    // itself gets the list as it came.
    QSet<QString> paths;
    for (const QFileInfo& file : files)
        paths.insert(file.absoluteFilePath());
    bool abortedAny = false;
    // The cache locks the files before the operation is created, and what it reports in abortedAny
    // goes along to that operation. Without a cache the flag stays false.
    if (MediaCache* cache = MediaCache::instance())
        cache->lockFiles(paths, abortedAny);
    start(FileManager::createDeleteList(files, abortedAny));
    return false;
}

bool FileBatchController::deleteItems(const MediaList& items)
{
    return deleteFiles(existingFilesOf(items));
}

// True means that the file bears the new name, even if its sidecar could not follow; that is only
// logged. Each refusal shows a message, except for a file that does not exist.
bool FileBatchController::renameFile(const QFileInfo& file, const QString& newName, bool tellScanner)
{
    if (!file.exists())
        return false;
    const QString oldPath = file.absoluteFilePath();
    const QString newPath = file.absolutePath() + QLatin1Char('/') + newName;
    const QFileInfo target(newPath);
    // The complete base name ends at the last dot, so ".jpg" and "  .jpg" leave nothing and are
    // refused here, while ".a.jpg" gets past and is caught by the next check.
    if (target.completeBaseName().trimmed().isEmpty()) {
        showMessage(tr("Rename Failed"), tr("File names must contain at least one character"));
        return false;
    }
    if (newName.startsWith(QLatin1Char('.'))) {
        showMessage(tr("Rename Failed"), tr("File names cannot begin with a period"));
        return false;
    }
    // A slash would make the new name a path, and the rename a move into another folder.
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
    // An unchanged name succeeds before the watcher, the disk or the scanner is involved.
    if (oldPath == newPath)
        return true;

    // Never through another user's link in a folder others may write in.
    const QString refused = SharedFolderLinks::refusedLinkOn(QFileInfo(oldPath).absolutePath());
    if (!refused.isEmpty()) {
        showMessage(tr("Rename Failed"), tr("%1 is not renamed: %2.").arg(oldPath, SharedFolderLinks::refusal(refused)));
        return false;
    }
    const FileOp::WatcherPtr watcher = FileManager::currentWatcher();
    // Both names are announced, because the rename makes one path vanish and the other appear.
    willChange(watcher, oldPath);
    willChange(watcher, newPath);
    // QFile::rename() does not overwrite, so a file that appeared at the new path after the check
    // above makes this fail instead of being lost.
    if (!QFile::rename(oldPath, newPath)) {
        didChange(watcher, oldPath);
        didChange(watcher, newPath);
        showMessage(tr("Rename Failed"),
                    tr("Renaming failed. Make sure you have file system permissions to rename this file."));
        return false;
    }
    // Looked up by the old path although the file has moved: its sidecar still bears the old name.
    const BFXmpPathInfo sidecar{FilePathString(oldPath)};
    // A file without a sidecar has nothing left behind, so it counts as carried.
    bool carried = true;
    if (sidecar.isProductSidecar()) {
        const QFileInfo oldSidecar(sidecar.metadataReadPath());
        // The sidecar of the same kind for the new name: A.CR2.xmp becomes
        // B.CR2.xmp, and my.photo.jpg.xmp new.jpg.xmp (not new.photo.jpg.xmp).
        const QString newSidecar =
            QDir::cleanPath(BFXmpPathInfo::xmpPathForVersion(FilePathString(newPath), sidecar.version()).toString());
        willChange(watcher, oldSidecar.absoluteFilePath());
        willChange(watcher, newSidecar);
        // A different sidecar already under the new name is left alone, and the old one then stays
        // too. The same-file test lets a change of letter case through where both names lead to
        // one file.
        if (!Util::pathExists(newSidecar) || Util::isSameFile(oldSidecar.absoluteFilePath(), newSidecar))
            carried = QFile::rename(oldSidecar.absoluteFilePath(), newSidecar);
        else
            carried = false;
        if (!carried)
            LogToConsole(QStringLiteral("Rename: the sidecar %1 was not renamed to %2")
                                      .arg(oldSidecar.absoluteFilePath(), newSidecar));
        didChange(watcher, oldSidecar.absoluteFilePath());
        didChange(watcher, newSidecar);
    } else if (sidecar.IsFromAnyXmp()) {
        // Migration and base-name sidecars may serve other files of the
        // folder too (IMG.xmp for IMG.CR2 and IMG.JPG): those stay and the
        // renamed file takes a copy as its own sidecar.
        carried = copySharedSidecar(watcher, sidecar.metadataReadPath(), newPath);
    }
    // A sidecar carried here must not be carried again.
    if (tellScanner && carried)
        Scanner().onFileMovedByProgram(FilePathString(oldPath), FilePathString(newPath));
    else if (tellScanner)
        Scanner().onFileRenamed(FilePathString(oldPath), FilePathString(newPath));
    // Ends the announcement only now, so that both paths stay covered until the sidecar is dealt
    // with and the scanner has been told.
    didChange(watcher, oldPath);
    didChange(watcher, newPath);
    return true;
}

bool FileBatchController::renameItemFile(const MediaItem& item, const QString& newName, bool tellScanner)
{
    return renameFile(QFileInfo(item.filePath().toString()), newName, tellScanner);
}

// The result is false in every case, also when the work was started, so it cannot serve as a sign
// of failure.
bool FileBatchController::copyFolder(const QString& source, const QString& destination, bool move)
{
    const QFileInfo from(source);
    const QFileInfo to(destination);
    if (!from.isDir() || !to.isDir())
        return false;
    // The folder already lies in the destination: /pics/trip dropped on /pics would be copied onto
    // itself.
    if (QDir::cleanPath(from.absolutePath()) == QDir::cleanPath(to.absoluteFilePath()))
        return false;
    // A move between volumes becomes a copy, and the source folder stays.
    const bool reallyMove = move && Util::sameVolume(source, destination);
    start(FileManager::createDirCopy(source, destination, reallyMove));
    return false;
}

bool FileBatchController::renameFolder(const QString& folder, const QString& newName)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return false;
    // Dots alone would lead elsewhere once the path is cleaned: for /pics/trip the name "." gives
    // /pics and ".." gives the root.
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
    // The cache locks the folder before the rename is created; the flag it sets is handed to the
    // operation.
    if (MediaCache* cache = MediaCache::instance())
        cache->lockFolder(folder, abortedAny);
    start(FileManager::createDirRename(folder, newName, abortedAny));
    return false;
}

// Starts the deletion and returns at once; the outcome is told through done, which may be empty.
bool FileBatchController::deleteFolder(const QString& folder, std::function<void(bool gone)> done)
{
    bool abortedAny = false;
    if (MediaCache* cache = MediaCache::instance())
        cache->lockFolder(folder, abortedAny);
    DirDeleteThreadWorker* operation = FileManager::createDirDelete(folder, abortedAny);
    // Connected before the start so that the finish is not missed, and queued to the application
    // object so that done runs on its thread. It gets what the disk shows then, not a result from
    // the operation. Folder and callback are captured by value, as this call has long returned.
    if (done)
        QObject::connect(
            operation, &FileOp::finished, QCoreApplication::instance(),
            [folder, done] { done(!Util::pathExists(folder)); }, Qt::QueuedConnection);
    start(operation);
    return false;
}

bool FileBatchController::createFolder(const QString& parent, const QString& newName)
{
    // A parent that is not a folder is refused without a message; the later refusals each show
    // one.
    if (!QFileInfo(parent).isDir())
        return false;
    if (newName.isEmpty() || newName.contains(QLatin1Char('/')) || newName == QLatin1String(".")
        || newName == QLatin1String("..")) {
        showMessage(tr("New Folder Failed"), tr("Could not create '%1'").arg(newName), QApplication::activeWindow());
        return false;
    }
    const QString path = QDir(parent).filePath(newName);
    if (Util::pathExists(path)) {
        showMessage(tr("New Folder Failed"), tr("An item by that name already exists"), QApplication::activeWindow());
        return false;
    }
    // Never through another user's link in a folder others may write in.
    const QString refused = SharedFolderLinks::refusedLinkOn(parent);
    if (!refused.isEmpty()) {
        showMessage(tr("New Folder Failed"),
                    tr("Could not create '%1': %2.").arg(newName, SharedFolderLinks::refusal(refused)),
                    QApplication::activeWindow());
        return false;
    }
    // mkdir() creates one level only, which is enough as the parent is known to exist. It also
    // fails if the name was taken after the check above.
    if (!QDir(parent).mkdir(newName)) {
        showMessage(tr("New Folder Failed"), tr("Could not create '%1'").arg(newName), QApplication::activeWindow());
        return false;
    }
    return true;
}

// True also when nothing was deleted because the file has no sidecar of its own, so callers can
// take false as a failed deletion.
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
    // Starts from the standard set and replaces the four entries below; the others keep their
    // standard behaviour.
    FolderFileOperations operations = FolderFileOperations::standard();
    operations.renameFolder = [](const QString& folder, const QString& newName) {
        return renameFolder(folder, newName);
    };
    operations.moveFolder = [](const QString& folder, const QString& target, bool move) {
        return copyFolder(folder, target, move);
    };
    // The box of a refusal is the controller's own.
    operations.createFolder = [](const QString& parent, const QString& name, QStringList&) {
        return createFolder(parent, name);
    };
    operations.moveFolderToTrash = [](const QString& folder, std::function<void(bool)> done) {
        // The callback travels on to deleteFolder(), which calls it once the operation has
        // finished.
        deleteFolder(folder, std::move(done));
    };
    return operations;
}

MediaFileOperations FileBatchController::mediaFileOperations()
{
    // The entries call static functions and capture nothing, so the set can be used after any
    // controller is gone.
    MediaFileOperations operations;
    operations.renameItemFile = [](const MediaItem& item, const QString& newName) {
        // The scanner is told of the rename here, since the caller of this entry cannot choose.
        return renameItemFile(item, newName, true);
    };
    operations.copyFiles = [](const QFileInfoList& files, const QString& destination, bool move) {
        return copyFilesToFolder(files, QDir(destination), move);
    };
    operations.moveItemsToTrash = [](const MediaList& items) { return deleteItems(items); };
    return operations;
}
