#include "FolderMonitor.h"

#include "Analytics.h"

#include "CollectionManager.h"
#include "FileBatchController.h"
#include "FileReconcilerThread.h"
#include "FileSystemWatcher.h"
#include "FilterSortSettings.h"
#include "FolderItemsModel.h"
#include "FolderMonitorDialog.h"
#include "PresetEditor.h"
#include "ImageMediaItem.h"
#include "KeywordManager.h"
#include "LogToConsole.h"
#include "MediaItemReconcileRequest.h"
#include "MediaLock.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsModel.h"
#include "Scanner.h"
#include "VirtualPath.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>

FolderMonitor::FolderMonitor(QObject* parent)
    : QObject(parent)
{
    // The scanner hears of the new name through the reconcile request.
    renamer_ = [](const MediaItem& item, const QString& newName) {
        return FileBatchController::renameItemFile(item, newName, false);
    };
}

FolderMonitor::~FolderMonitor()
{
    if (watcher_ && isMonitoring())
        watcher_->clearMonitoredFolders();
}

void FolderMonitor::setFileSystemWatcher(std::shared_ptr<Brackenfold::FileSystemWatcher> watcher)
{
    if (watcher_)
        disconnect(watcher_.get(), nullptr, this, nullptr);
    watcher_ = std::move(watcher);
    if (watcher_) {
        connect(watcher_.get(), &Brackenfold::FileSystemWatcher::monitorFileAdded, this,
                &FolderMonitor::onMonitorFileAdded, Qt::DirectConnection);
        connect(watcher_.get(), &Brackenfold::FileSystemWatcher::monitorFileChanged, this,
                &FolderMonitor::onMonitorFileChanged, Qt::DirectConnection);
    }
}

void FolderMonitor::setMediaModel(MediaItemsModel* model)
{
    if (mediaModel_)
        disconnect(mediaModel_, nullptr, this, nullptr);
    mediaModel_ = model;
    if (!model)
        return;
    connect(model, &QAbstractItemModel::rowsInserted, this, &FolderMonitor::onRowsInserted);
    connect(model, &QAbstractItemModel::dataChanged, this, &FolderMonitor::onDataChanged);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &FolderMonitor::onModelAboutToBeReset);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        for (const QUuid& id : awaited_)
            checkModelFor(id);
    });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
        for (const QUuid& id : awaited_)
            checkModelFor(id);
    });
}

void FolderMonitor::onModelAboutToBeReset()
{
    if (!isMonitoring() || !mediaModel_)
        return;
    // The browser reloading the monitored folder itself (its listing after
    // "Monitor Folder" chose it, or the first arrival's re-sort) goes on;
    // any other reset means the browser left the folder.
    const VirtualPath shown = mediaModel_->filterSortSettings()->selectedPath();
    if (shown.schemeType() == VirtualPath::FolderScheme && toFolderPath(shown.toFolder()) == folder_)
        return;
    stopMonitoring();
}

void FolderMonitor::setCollectionManager(CollectionManager* collections)
{
    collections_ = collections;
}

void FolderMonitor::setFolderItemsModel(FolderItemsModel* model)
{
    folderModel_ = model;
}

void FolderMonitor::setReconciler(FileReconcilerThread* reconciler)
{
    reconciler_ = reconciler;
}

void FolderMonitor::setRenamer(std::function<bool(const MediaItem&, const QString&)> renamer)
{
    renamer_ = std::move(renamer);
}

void FolderMonitor::setDialog(FolderMonitorDialog* dialog)
{
    dialog_ = dialog;
}

FolderMonitorDialog* FolderMonitor::dialog() const
{
    return dialog_.data();
}

QString FolderMonitor::templateProblem(const FileNamingSettings& naming)
{
    if (naming.numComponents() == 0)
        return tr("The naming template is empty.");
    auto sample = FileNamingSettings::exampleMediaItem();
    if (!sample)
        return tr("No sample image to try the naming template on.");
    const QString name = templateName(naming, QStringLiteral("IMG_0001.JPG"), sample, true);
    if (name.isEmpty())
        return tr("The naming template gives no usable file name.");
    return QString();
}

QString FolderMonitor::templateText(const FileNamingSettings& naming, const QString& originalName,
                                    const std::shared_ptr<ImageMediaItem>& item, bool preview)
{
    if (!item)
        return QString();
    QString name = naming.createName(originalName, *item, preview);
    // Metadata text in the template may hold separators that would lead out
    // of the folder.
    FileNamingSettings::replaceIllegalCharacters(name);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name.trimmed();
}

QString FolderMonitor::templateName(const FileNamingSettings& naming, const QString& originalName,
                                    const std::shared_ptr<ImageMediaItem>& item, bool preview)
{
    const QString name = templateText(naming, originalName, item, preview);
    return isUsableName(name) ? name : QString();
}

bool FolderMonitor::isUsableName(const QString& name)
{
    const QString base = QFileInfo(name).completeBaseName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.startsWith(QLatin1Char('.')) ||
        base.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return false;
    return true;
}

QString FolderMonitor::freeName(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(name)))
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1; n < 100000; ++n) {
        const QString candidate = QStringLiteral("%1~%2%3").arg(base).arg(n).arg(extension);
        if (!QFileInfo::exists(dir.filePath(candidate)))
            return candidate;
    }
    return QString();
}

void FolderMonitor::setOptions(const Options& options)
{
    options_ = options;
}

bool FolderMonitor::namingTemplateValid()
{
    // Files keep arriving while a box is open; they are not renamed, and no
    // second box piles up over the first.
    if (templateWarningOpen_)
        return false;
    templateWarningOpen_ = true;
    const bool valid = options_.naming.validate(QString(), false, dialog_.data());
    templateWarningOpen_ = false;
    return valid;
}

bool FolderMonitor::startMonitoring(const QString& folder)
{
    // A second request while one is being set up is dropped.
    if (starting_)
        return false;
    starting_ = true;
    problem_.clear();
    const QString target = toFolderPath(folder);
    if (isMonitoring())
        stopMonitoring();
    if (!QFileInfo(target).isDir() || !watcher_) {
        LogToConsole(QStringLiteral("FolderMonitor: cannot monitor '%1'%2")
                         .arg(target, watcher_ ? QString() : QStringLiteral(" without a file-system watcher")));
        problem_ = tr("\"%1\" cannot be monitored.").arg(QDir::toNativeSeparators(QDir::cleanPath(target)));
        starting_ = false;
        return false;
    }
    FileReconcilerThread* reconciler = reconciler_ ? reconciler_.data() : Scanner().reconciler();
    if (!reconciler) {
        LogToConsole(QStringLiteral("FolderMonitor: scanning is off; '%1' is not monitored").arg(target));
        problem_ = tr("Folders cannot be monitored while scanning is turned off.");
        starting_ = false;
        return false;
    }
    if (connectedReconciler_ != reconciler) {
        if (connectedReconciler_)
            disconnect(connectedReconciler_, nullptr, this, nullptr);
        connect(reconciler, &FileReconcilerThread::ondemandScanFinished, this, &FolderMonitor::onScanFinished,
                Qt::QueuedConnection);
        connectedReconciler_ = reconciler;
    }
    // The reconciler's own passes keep out of the folder while it fills.
    // The lock is asked for without waiting: a scanner busy with the folder
    // must not hold up the window, so monitoring begins once it is granted.
    dropLock();
    lock_ = makeLock(reconciler);
    if (!lock_) {
        beginMonitoring(target);
        return true;
    }
    startingFolder_ = target;
    MediaLock* const lock = lock_;
    connect(lock, &MediaLock::locked, this, [this, lock] {
        if (lock == lock_ && starting_)
            beginMonitoring(startingFolder_);
    });
    connect(lock, &MediaLock::lockFailed, this, [this, lock] {
        if (lock == lock_ && starting_)
            failStart();
    });
    DualFolderLockData data;
    data.sourceFolder = target;
    data.sourceRecursive = true;
    data.sourceShared = true;
    if (!lock->beginLock(data, lockTimeoutMs_)) {
        failStart();
        return false;
    }
    if (lock->state() == MediaLock::Locked)
        beginMonitoring(target);
    return true;
}

void FolderMonitor::beginMonitoring(const QString& target)
{
    folder_ = target;
    startingFolder_.clear();
    watcher_->startMonitoringFolder(folder_);
    if (folderModel_)
        folderModel_->setMonitoredFolder(folder_);
    starting_ = false;
    Analytics::track(QStringLiteral("Folder Monitoring"), QStringLiteral("Start Monitoring"));
    emit monitoringChanged(true);
}

void FolderMonitor::failStart()
{
    const QString target = startingFolder_;
    problem_ = tr("The scanner is busy with \"%1\"; try monitoring it again in a moment.")
                   .arg(QDir::toNativeSeparators(QDir::cleanPath(target)));
    LogToConsole(QStringLiteral("FolderMonitor: the folder lock of '%1' was not granted in %2 ms")
                     .arg(target)
                     .arg(lockTimeoutMs_));
    dropLock();
    startingFolder_.clear();
    starting_ = false;
    emit startFailed(problem_);
}

void FolderMonitor::dropLock()
{
    if (!lock_)
        return;
    // Deleting a lock still held or being taken gives its folder back.
    disconnect(lock_, nullptr, this, nullptr);
    lock_->deleteLater();
    lock_ = nullptr;
}

void FolderMonitor::stopMonitoring()
{
    if (starting_ && !startingFolder_.isEmpty()) {
        LogToConsole(QStringLiteral("FolderMonitor: the start of '%1' is called off").arg(startingFolder_));
        dropLock();
        startingFolder_.clear();
        starting_ = false;
        emit startFailed(QString());
        return;
    }
    if (!isMonitoring())
        return;
    if (watcher_)
        watcher_->clearMonitoredFolders();
    if (folderModel_)
        folderModel_->setMonitoredFolder(QString());
    folder_.clear();
    pending_.clear();
    ownNames_.clear();
    // The release is posted; nothing waits for its answer.
    if (lock_)
        lock_->releaseWithoutWaiting();
    dropLock();
    emit monitoringChanged(false);
}

void FolderMonitor::raiseDialog()
{
    if (dialog_) {
        dialog_->show();
        dialog_->activateWindow();
        dialog_->raise();
    }
}

void FolderMonitor::onMonitorFileAdded(const FilePathString& filePath, bool& processed)
{
    if (!isMonitoring() || toFolderPath(filePath.folder()) != folder_ || !connectedReconciler_)
        return;
    processed = true;
    const QString path = filePath.toString();
    // Exact names: "IMG_1.JPG" and "img_1.jpg" are two files. A file the
    // monitor named itself was handed to the scanner already.
    if (pending_.contains(path) || ownNames_.contains(path))
        return;
    // Gone again before its report arrived (a temporary file): nothing to read.
    if (!QFileInfo::exists(path))
        return;
    pending_.insert(path);
    connectedReconciler_->scanOnDemand(filePath);
}

void FolderMonitor::onMonitorFileChanged(const FilePathString& filePath, bool& processed)
{
    // A file still being written: its scan waits for the writes to settle.
    const QString path = filePath.toString();
    if (!isMonitoring() || !pending_.contains(path) || !connectedReconciler_)
        return;
    processed = true;
    connectedReconciler_->delayScanOnDemand(filePath);
}

void FolderMonitor::onScanFinished(const MediaFile& file, const VirtualMediaItem& item, bool success)
{
    const QString path = file.path().toString();
    if (!pending_.remove(path))
        return;
    // A failed scan carries no item; whatever carries one is reconciled.
    Q_UNUSED(success);
    if (file.path().fileName().isEmpty() || !item.isValid() || item.item()->id().isNull()) {
        LogToConsole(QStringLiteral("FolderMonitor: '%1' could not be read").arg(path));
        return;
    }
    QString finalPath = path;
    if (options_.renameFiles && !namingTemplateValid()) {
        LogToConsole(QStringLiteral("FolderMonitor: '%1' keeps its name: the naming template is not valid").arg(path));
    } else if (options_.renameFiles) {
        const QString name = templateText(options_.naming, file.path().fileName(),
                                          std::dynamic_pointer_cast<ImageMediaItem>(item.item()));
        // The file's own name is no rename: without this it would become
        // "name~1", since the file itself takes the name.
        if (name != file.path().fileName()) {
            // A name already taken gets "~1", "~2", ... before its extension.
            // One the file operations refuse goes to them as it is, so that
            // they say why.
            const QString free = isUsableName(name) ? freeName(file.path().folder(), name) : name;
            if (!free.isEmpty() && rename(*item.item(), free))
                finalPath = QDir(file.path().folder()).filePath(free);
            else
                LogToConsole(QStringLiteral("FolderMonitor: '%1' was not renamed to '%2'").arg(path, name));
            ownNames_.insert(finalPath);
        }
    }
    const QUuid id = item.item()->id();
    awaited_.insert(id);
    awaitedPaths_.insert(id, finalPath);
    // The scanned item itself goes into the catalog: handing on only the
    // file would read it a second time, after waiting again for it to settle.
    MediaItemPtr scanned = item.item();
    if (finalPath != path) {
        scanned = scanned->deepCopy();
        const FilePathString renamed(finalPath);
        scanned->mediaFile().setPath(renamed);
        // Renamed in its own folder: only the name changes.
        if (auto image = std::dynamic_pointer_cast<ImageMediaItem>(scanned))
            image->setFileName(renamed.fileName());
    }
    scanned->setFilled(true);
    connectedReconciler_->enqueueRequest(
        MediaItemReconcileRequest(ReconcileRequest::CauseAdded, VirtualMediaItem(MediaList { scanned })));
    checkModelFor(id);
}

MediaLock* FolderMonitor::makeLock(FileReconcilerThread* reconciler)
{
    if (lockMaker_)
        return lockMaker_(reconciler, this);
    // A reconciler that is not running makes no passes to keep out.
    if (!reconciler->isRunning())
        return nullptr;
    return new MediaLock(QVector<MediaLock::Target> { { reconciler, reconciler } }, this);
}

bool FolderMonitor::rename(const MediaItem& item, const QString& newName)
{
    return renamer_ && renamer_(item, newName);
}

bool FolderMonitor::hasPendingPresets(const QPersistentModelIndex& index) const
{
    if (!isMonitoring() || !index.isValid())
        return false;
    const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    return (item && (awaited_.contains(item->id()) || metadataQueued_.contains(item->id())))
        || pending_.contains(toFilePathText(index.data(MediaItemsModel::FilePathRole)));
}

void FolderMonitor::checkModelFor(const QUuid& id)
{
    if (!mediaModel_ || !awaited_.contains(id))
        return;
    QModelIndex index = mediaModel_->indexForUuid(id);
    if (!index.isValid()) {
        // The catalog may file the scanned file under an item of its own:
        // the exact path names it then.
        const QString path = awaitedPaths_.value(id);
        const int groups = mediaModel_->rowCount();
        for (int group = 0; group < groups && !index.isValid(); ++group) {
            const QModelIndex parent = mediaModel_->index(group, 0);
            const int rows = mediaModel_->rowCount(parent);
            if (rows == 0) {
                const MediaItemPtr flat = parent.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
                if (flat && flat->filePath().toString() == path)
                    index = parent;
            }
            for (int row = 0; row < rows; ++row) {
                const QModelIndex child = mediaModel_->index(row, 0, parent);
                const MediaItemPtr candidate = child.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
                if (candidate && candidate->filePath().toString() == path) {
                    index = child;
                    break;
                }
            }
        }
    }
    if (index.isValid())
        handleRow(index);
}

void FolderMonitor::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (awaited_.isEmpty())
        return;
    // Every row of the insert, not only the last one.
    for (int row = first; row <= last && !awaited_.isEmpty(); ++row)
        handleRow(mediaModel_->index(row, 0, parent));
    for (const QUuid& id : QSet<QUuid>(awaited_))
        checkModelFor(id);
}

void FolderMonitor::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>&)
{
    if (awaited_.isEmpty())
        return;
    for (int row = topLeft.row(); row <= bottomRight.row() && !awaited_.isEmpty(); ++row)
        handleRow(mediaModel_->index(row, 0, topLeft.parent()));
}

void FolderMonitor::handleRow(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    // A virtual copy shares its master's file but is no new file: the
    // master is still awaited.
    if (!item || index.data(MediaItemsModel::IsVirtualCopyRole).toBool())
        return;
    QUuid id = item->id();
    if (!awaited_.contains(id)) {
        id = awaitedPaths_.key(item->filePath().toString());
        if (id.isNull() || !awaited_.contains(id))
            return;
    }
    // A row that is not read yet cannot take metadata: its fill comes as a
    // change of the row.
    if (!item->isFilled())
        return;
    // Once: the writes below announce changes of this very row again.
    awaited_.remove(id);
    const QString path = awaitedPaths_.take(id);
    const QPersistentModelIndex row(index);
    if (options_.autoSelect && mediaModel_->selectionModel())
        mediaModel_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    if (options_.applyMetadata && options_.metadata.alterMetadata) {
        // Written once the model's notification is over, not from inside it.
        metadataQueued_.insert(id);
        QMetaObject::invokeMethod(
            this, [this, row, id, path] { applyMetadata(row, id, path); }, Qt::QueuedConnection);
        return;
    }
    handled_.insert(id);
    emit fileHandled(path, id);
}

void FolderMonitor::applyMetadata(const QPersistentModelIndex& row, const QUuid& id, const QString& path)
{
    metadataQueued_.remove(id);
    const MediaItemPtr item = row.isValid() ? row.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>() : nullptr;
    if (item && mediaModel_ && options_.applyMetadata && options_.metadata.alterMetadata) {
        const MetaDataBatchModel& metadata = options_.metadata;
        // Empty texts leave what the file already says.
        const struct
        {
            const QString& text;
            int role;
        } texts[] = { { metadata.copyright, MediaItemsModel::CopyrightStringRole },
                      { metadata.name, MediaItemsModel::ContactNameRole },
                      { metadata.email, MediaItemsModel::ContactEMailRole },
                      { metadata.address, MediaItemsModel::ContactAddressRole },
                      { metadata.title, MediaItemsModel::TitleRole },
                      { metadata.description, MediaItemsModel::DescriptionRole } };
        for (const auto& text : texts)
            if (!text.text.isEmpty() && row.isValid())
                mediaModel_->setData(row, text.text, text.role);
        if (!metadata.keywords.isEmpty() && row.isValid()) {
            // Through the keyword manager of this model, which keeps the
            // recent keywords as a keyword typed in the panel would.
            if (keywords_ && keywords_->mediaItemsModel() == mediaModel_) {
                keywords_->addKeywordsToImage(metadata.keywords, row);
            } else {
                KeywordPaths keywords = item->property(MPR_Keywords).value<KeywordPaths>();
                keywords.unite(metadata.keywords);
                mediaModel_->setData(row, QVariant::fromValue(keywords), MediaItemsModel::KeywordsRole);
            }
        }
        if (!metadata.collections.isEmpty() && collections_ && row.isValid())
            collections_->addCollectionsToImage(metadata.collections, row);
        if (!metadata.presets.isEmpty())
            emit presetsRequested(metadata.presets, id);
    }
    handled_.insert(id);
    emit fileHandled(path, id);
}

FolderItemsModel* FolderMonitor::folderItemsModel() const
{
    return folderModel_;
}

CollectionManager* FolderMonitor::collectionManager() const
{
    return collections_;
}

void FolderMonitor::setKeywordManager(KeywordManager* keywords)
{
    keywords_ = keywords;
}

KeywordManager* FolderMonitor::keywordManager() const
{
    return keywords_;
}

void FolderMonitor::setPresetEditor(PresetEditor* editor)
{
    presetEditor_ = editor;
}

PresetEditor* FolderMonitor::presetEditor() const
{
    return presetEditor_;
}
