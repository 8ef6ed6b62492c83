#include "VolumeManager.h"

#include "AbstractFolderItemsModel.h"
#include "DiskArrivalHelper.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "NativeSettings.h"
#include "SettingsWriteBatch.h"
#include "SettingsWriteFailure.h"
#include "SystemVolumeSource.h"
#include "VolumeInfo.h"
#include "VolumePaths.h"
#include "VolumeDevice.h"
#include "StorageVolume.h"
#include "StringUtils.h"
#include "Util.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QStorageInfo>
#include <QtConcurrent>

#include <algorithm>

namespace {

const QString kRootFoldersKey = QStringLiteral("RootFolders");

// Root folders are stored without a trailing "/".
QString withoutTrailingSlash(QString path)
{
    if (path.size() >= 2 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

template <typename T>
void deleteFromLast(QList<T*>& list)
{
    while (!list.isEmpty())
        delete list.takeLast();
}

// One thread for every manager's probes, so that answers come in the order
// they were asked for. It outlives the managers: one gone while the disk is
// stuck does not wait for it.
QThreadPool* volumeProbeQueue()
{
    static QThreadPool* queue = [] {
        auto* pool = new QThreadPool;
        pool->setMaxThreadCount(1);
        return pool;
    }();
    return queue;
}

// Lets a probe's answers stand in for the disk while they are applied.
class ProbeAnswers
{
public:
    ProbeAnswers(const VolumeManager::RootFolderProbe*& slot, const VolumeManager::RootFolderProbe& probe)
        : slot_(slot)
        , previous_(slot)
    {
        slot_ = &probe;
    }
    ~ProbeAnswers() { slot_ = previous_; }
    ProbeAnswers(const ProbeAnswers&) = delete;
    ProbeAnswers& operator=(const ProbeAnswers&) = delete;

private:
    const VolumeManager::RootFolderProbe*& slot_;
    const VolumeManager::RootFolderProbe* previous_;
};

// A folder below a mount point of the file system table that is not
// mounted now (a drive unplugged, a share not reached yet) waits for it.
bool awaitsItsMount(const QString& folder, const QStringList& mountPoints)
{
    for (const QString& point : mountPoints) {
        const QString root = withoutTrailingSlash(point);
        if (folder != root && !folder.startsWith(root + QLatin1Char('/')))
            continue;
        const QStorageInfo storage(root);
        if (!storage.isValid() || withoutTrailingSlash(storage.rootPath()) != root)
            return true;
    }
    return false;
}

} // namespace

VolumeManager::VolumeManager(QObject* parent, IVolumeSource* source)
    : QObject(parent)
    , source_(source)
{
    setObjectName(QStringLiteral("VolumeManager"));
    settingsWriter_.setMaxThreadCount(1);
    loadSettings();
}

VolumeManager::~VolumeManager()
{
    settingsWriter_.waitForDone();
    saveSettings();
    deleteFromLast(volumes_);
    deleteFromLast(otherVolumes_);
}

void VolumeManager::setRemovalConfirmation(RemovalConfirmation confirmation)
{
    confirmation_ = std::move(confirmation);
}

// A stored entry that is unusable is skipped on its own; the other bookmarks
// stay. A missing volume name is filled in by init from the mounted volumes.
void VolumeManager::loadSettings()
{
    QSettings settings;
    settings.beginGroup(objectName());
    const QStringList stored = settings.value(kRootFoldersKey).toStringList();
    for (const QString& entry : stored) {
        const QString path = withoutTrailingSlash(entry);
        if (!path.startsWith(QLatin1Char('/'))) {
            LogToConsole(QStringLiteral("VolumeManager::loadSettings: skipping malformed root folder \"%1\"").arg(entry));
            continue;
        }
        if (rootFolders_.contains(path))
            continue;
        rootFolders_ << path;
        const QVariant name = settings.value(path);
        if (name.canConvert<QString>() && !name.toString().isEmpty())
            volumeNames_.insert(path, name.toString());
    }
    settings.endGroup();
}

namespace {

void writeRootFolders(const QString& group, const QStringList& folders, const QHash<QString, QString>& names)
{
    // Held with the quit's other settings when it is one.
    NativeSettings settings;
    settings.setAtomicSyncRequired(true);
    settings.remove(group);
    settings.beginGroup(group);
    settings.setValue(kRootFoldersKey, folders);
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.endGroup();
    const auto report = [](const QString& fileName) {
        LogToConsole(QStringLiteral("VolumeManager::saveSettings: could not write %1").arg(fileName));
    };
    if (SettingsWriteBatch::whenNotWritten(settings, report))
        return;
    settings.sync();
    if (settings.status() != QSettings::NoError)
        LogToConsole(QStringLiteral("VolumeManager::saveSettings: could not write %1 (%2)")
                         .arg(settings.fileName(), SettingsWriteFailure::reason(settings)));
}

} // namespace

// Outside a batch the file is written by the writer thread: a settings file
// on a slow disk must not hold the window.
void VolumeManager::saveSettings() const
{
    if (SettingsWriteBatch::isHolding()) {
        writeRootFolders(objectName(), rootFolders_, volumeNames_);
        return;
    }
    QtConcurrent::run(&settingsWriter_, writeRootFolders, objectName(), rootFolders_, volumeNames_);
}

void VolumeManager::waitForSettingsWritten()
{
    settingsWriter_.waitForDone();
}

QList<StorageVolume> VolumeManager::mountedVolumes() const
{
    if (probe_)
        return probe_->mounted;
    if (source_)
        return source_->mountedVolumes();
    return SystemVolumeSource().mountedVolumes();
}

void VolumeManager::init(DiskArrivalHelper* notifier, AbstractFolderItemsModel* model, bool quarantine)
{
    notifier_ = notifier;
    model_ = model;
    quarantineMode_ = quarantine;

    if (notifier_) {
        connect(notifier_, &DiskArrivalHelper::DrivesAdded, this, &VolumeManager::updateVolumes);
        connect(notifier_, &DiskArrivalHelper::DrivesRemoved, this, &VolumeManager::updateVolumes);
    }
    if (model_) {
        connect(model_, &AbstractFolderItemsModel::requestRemoveRootFolder, this, &VolumeManager::onRequestRemoveRootFolder);
        connect(model_, &AbstractFolderItemsModel::requestAddRootFolder, this, &VolumeManager::onRequestAddRootFolder);
    }

    const QList<StorageVolume> mounted = mountedVolumes();
    for (const QString& folder : qAsConst(rootFolders_)) {
        if (volumeNames_.contains(folder))
            continue;
        for (const StorageVolume& volume : mounted) {
            if (isPathOnVolume(volume.rootPath, folder)) {
                volumeNames_.insert(folder, volume.displayName);
                break;
            }
        }
    }

    // At start the tree is filled before the window restores its state; a
    // probe follows, so that a volume mounted read-only shows so from the
    // start and not only after the next disk event.
    mergeVolumes();
    updateVolumes();

    if (quarantineMode_) {
        for (const QString& folder : qAsConst(rootFolders_)) {
            if (!quarantined_.contains(folder))
                quarantined_.insert(folder, QPersistentModelIndex());
        }
    }
}

bool VolumeManager::volumeNameLess(const VolumeInfo* a, const VolumeInfo* b)
{
    return QString::compare(a->name(), b->name(), Qt::CaseInsensitive) < 0;
}

QList<VolumeInfo*> VolumeManager::computeVolumes()
{
    deleteFromLast(otherVolumes_);
    for (const StorageVolume& volume : mountedVolumes()) {
        auto same = std::find_if(otherVolumes_.begin(), otherVolumes_.end(),
                                 [&](const VolumeInfo* v) { return v->name() == volume.displayName; });
        if (same != otherVolumes_.end())
            (*same)->addPath(volume.rootPath);
        else if (volume.info.isValid() && volume.info.isReady()) {
            otherVolumes_ << new VolumeInfo(volume);
            keepReadOnlyAnswer(otherVolumes_.last());
        }
    }

    QList<VolumeInfo*> result;
    for (const QString& folder : qAsConst(rootFolders_)) {
        const QString name = volumeNames_.value(folder);
        auto named = [&](const VolumeInfo* v) { return v->name() == name; };
        if (std::any_of(result.cbegin(), result.cend(), named))
            continue;
        auto other = std::find_if(otherVolumes_.begin(), otherVolumes_.end(), named);
        if (other != otherVolumes_.end()) {
            result << *other;
            otherVolumes_.erase(other);
        } else if (VolumePaths::isVolumePath(folder)) {
            VolumeInfo* offline = offlineVolume(folder);
            if (offline->isMounted() && offline->isReady())
                result << offline;
            else
                delete offline;
        }
    }
    std::stable_sort(result.begin(), result.end(), &VolumeManager::volumeNameLess);
    return result;
}

VolumeInfo* VolumeManager::offlineVolume(const QString& folder) const
{
    QString name;
    QString root;
    splitVolumePath(folder, name, root);
    // Looked at once here, so that painting and merging never ask the disk.
    if (!probe_)
        return new VolumeInfo(name, root, QFileInfo::exists(root));
    // A folder bookmarked after the probe asked had its volume there.
    const bool asked = probe_->asked.contains(folder) || folder == probe_->path;
    const bool present = probe_->presentVolumeRoots.contains(root) || !asked;
    auto* volume = new VolumeInfo(name, root, present);
    if (asked)
        keepReadOnlyAnswer(volume);
    return volume;
}

void VolumeManager::keepReadOnlyAnswer(VolumeInfo* volume) const
{
    if (probe_)
        volume->setReadOnly(probe_->readOnlyRoots.contains(volume->rootPath()));
}

bool VolumeManager::folderIsPresent(const QString& folder) const
{
    if (!probe_)
        return QFileInfo(folder).isDir();
    return probe_->presentFolders.contains(folder) || (!probe_->asked.contains(folder) && folder != probe_->path);
}

bool VolumeManager::folderAwaitsItsMount(const QString& folder) const
{
    if (probe_)
        return probe_->awaitingMount.contains(folder);
    const QStringList points = source_ ? source_->configuredMountPoints() : SystemVolumeSource().configuredMountPoints();
    return awaitsItsMount(folder, points);
}

void VolumeManager::updateVolumes()
{
    probeThen(probeJob(QString()), [this](const RootFolderProbe& probe) { mergeProbedVolumes(probe); });
}

void VolumeManager::mergeProbedVolumes(const RootFolderProbe& probe)
{
    const ProbeAnswers answers(probe_, probe);
    mergeVolumes();
}

void VolumeManager::probeThen(std::function<RootFolderProbe()> job, ProbeAnswer answer)
{
    ++pendingProbes_;
    // Owned by the manager: gone with it, the answer is never applied.
    auto* watcher = new QFutureWatcher<RootFolderProbe>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, answer = std::move(answer)] {
        watcher->deleteLater();
        answer(watcher->result());
        --pendingProbes_;
    });
    watcher->setFuture(QtConcurrent::run(volumeProbeQueue(), std::move(job)));
}

// Merges the fresh list into the shown one with the fewest row changes; a
// shown object stays in place and is refreshed, never replaced.
void VolumeManager::mergeVolumes()
{
    QList<VolumeInfo*> fresh = computeVolumes();
    int i = 0;
    while (i < fresh.size()) {
        if (i == volumes_.size() || volumeNameLess(fresh[i], volumes_[i])) {
            insertVolume(i, fresh[i]);
            fresh[i] = nullptr;
            ++i;
        } else if (fresh[i]->name() == volumes_[i]->name()) {
            ++i;
        } else {
            removeVolumeAt(i);
        }
    }
    while (volumes_.size() > fresh.size())
        removeVolumeAt(volumes_.size() - 1);
    for (int row = 0; row < fresh.size(); ++row) {
        const VolumeInfo* answer = fresh[row];
        if (!answer)
            continue;
        VolumeInfo* shown = volumes_[row];
        const bool readOnlyChanged = answer->isReadOnlyProbed() && shown->isReadOnly() != answer->isReadOnly();
        // A drive mounted at the empty mount point the row showed keeps the
        // row, and brings its bookmarks with it.
        const bool arrived = (answer->hasStorage() && !shown->hasStorage()) || (answer->isMounted() && !shown->isMounted());
        if (shown->isMounted() != answer->isMounted() || shown->hasStorage() != answer->hasStorage() || readOnlyChanged)
            refreshVolumeAt(row, *answer);
        else if (answer->isReadOnlyProbed())
            shown->setReadOnly(answer->isReadOnly());
        if (arrived)
            showArrivedRootFolders(row);
    }
    qDeleteAll(fresh);
}

void VolumeManager::insertVolume(int row, VolumeInfo* volume)
{
    const bool wasEmpty = rootFolders_.isEmpty();
    volumes_.insert(row, volume);
    const QModelIndex volumeIndex = model_ ? model_->insertVolume(row, volume) : QModelIndex();
    const QString name = volume->name();

    const QStringList folders = rootFolders_;
    QStringList gone;
    for (const QString& folder : folders) {
        const auto entry = volumeNames_.constFind(folder);
        if (entry == volumeNames_.cend() || *entry != name)
            continue;
        if (!folderIsPresent(folder)) {
            // Only a volume the system lists as mounted tells a deleted
            // folder: a mount point left behind by an unplugged drive is
            // empty, and its bookmarks wait for the drive.
            if (volume->hasStorage() && !folderAwaitsItsMount(folder))
                gone << folder;
            continue;
        }
        showRootFolder(folder, volumeIndex);
    }
    forgetRootFolders(gone);
    notifyIfEmptinessChanged(wasEmpty);
}

void VolumeManager::showRootFolder(const QString& folder, const QModelIndex& volumeIndex)
{
    if (quarantineMode_) {
        quarantined_.insert(folder, QPersistentModelIndex(volumeIndex));
        emit folderQuarantined(folder);
    } else if (model_) {
        model_->addRootFolder(volumeIndex, folder, 0);
    }
}

// The bookmarks that are there now join the row; one shown or held already
// stays as it is. None is forgotten here: a folder missing from a drive just
// mounted may still have its row, and goes at the next start.
void VolumeManager::showArrivedRootFolders(int row)
{
    const QModelIndex volumeIndex = model_ ? model_->index(row, 0, QModelIndex()) : QModelIndex();
    const QString name = volumes_[row]->name();
    const QStringList folders = rootFolders_;
    for (const QString& folder : folders) {
        if (volumeNames_.value(folder) != name || !folderIsPresent(folder))
            continue;
        const auto held = quarantined_.constFind(folder);
        if (held != quarantined_.cend()) {
            // Held in safe mode with no row to restore it to until now.
            if (!held->isValid())
                showRootFolder(folder, volumeIndex);
        } else if (model_) {
            model_->addRootFolder(volumeIndex, folder, 0);
        }
    }
}

// A bookmark whose folder is gone from its mounted volume would stay stored
// with no row to remove it from.
void VolumeManager::forgetRootFolders(const QStringList& folders)
{
    if (folders.isEmpty())
        return;
    for (const QString& folder : folders) {
        LogToConsole(QStringLiteral("VolumeManager: forgetting root folder %1, which no longer exists").arg(folder));
        rootFolders_.removeOne(folder);
        volumeNames_.remove(folder);
    }
    saveSettings();
}

void VolumeManager::removeVolumeAt(int row)
{
    if (model_)
        model_->removeVolume(row);
    delete volumes_.takeAt(row);
}

void VolumeManager::refreshVolumeAt(int row, const VolumeInfo& fresh)
{
    *volumes_[row] = fresh;
    if (model_)
        model_->refreshVolume(row);
}

int VolumeManager::insertionRow(const VolumeInfo* volume) const
{
    const auto at = std::lower_bound(volumes_.cbegin(), volumes_.cend(), volume, &VolumeManager::volumeNameLess);
    return int(at - volumes_.cbegin());
}

void VolumeManager::notifyIfEmptinessChanged(bool wasEmpty)
{
    if (wasEmpty != rootFolders_.isEmpty())
        emit hasRootFoldersChanged(!rootFolders_.isEmpty());
}

QModelIndex VolumeManager::addRootFolder(QString path)
{
    return addRootFolder(rootFolderProbe(path)());
}

std::function<VolumeManager::RootFolderProbe()> VolumeManager::rootFolderProbe(const QString& path) const
{
    auto job = probeJob(withoutTrailingSlash(path));
    return [job, request = ++addRequests_] {
        RootFolderProbe probe = job();
        probe.request = request;
        return probe;
    };
}

std::function<VolumeManager::RootFolderProbe()> VolumeManager::probeJob(const QString& path) const
{
    IVolumeSource* source = source_;
    const QStringList stored = rootFolders_;
    QSet<QString> volumeRoots;
    for (const QString& folder : stored + QStringList(path)) {
        if (folder.isEmpty() || !VolumePaths::isVolumePath(folder))
            continue;
        QString name;
        QString root;
        splitVolumePath(folder, name, root);
        volumeRoots.insert(root);
    }
    return [source, stored, volumeRoots, path] {
        RootFolderProbe probe;
        probe.path = path;
        probe.asked = stored;
        if (!path.isEmpty()) {
            probe.isFolder = QFileInfo(path).isDir();
            probe.writable = probe.isFolder && isDirectoryWritable(QDir(path));
        }
        const SystemVolumeSource system;
        const IVolumeSource& disk = source ? *source : static_cast<const IVolumeSource&>(system);
        probe.mounted = disk.mountedVolumes();
        const QStringList mountPoints = disk.configuredMountPoints();
        for (const QString& folder : stored) {
            if (QFileInfo(folder).isDir())
                probe.presentFolders.insert(folder);
            else if (awaitsItsMount(folder, mountPoints))
                probe.awaitingMount.insert(folder);
        }
        if (probe.isFolder)
            probe.presentFolders.insert(path);
        for (const QString& root : volumeRoots)
            if (QFileInfo::exists(root))
                probe.presentVolumeRoots.insert(root);
        QSet<QString> mountedRoots;
        for (const StorageVolume& volume : qAsConst(probe.mounted)) {
            mountedRoots.insert(volume.rootPath);
            if (volume.info.isValid() && volume.info.isReady() && disk.isReadOnly(volume))
                probe.readOnlyRoots.insert(volume.rootPath);
        }
        // A mount point the system lists is answered by its storage record.
        for (const QString& root : qAsConst(probe.presentVolumeRoots)) {
            if (mountedRoots.contains(root))
                continue;
            StorageVolume offline;
            offline.rootPath = root;
            if (disk.isReadOnly(offline))
                probe.readOnlyRoots.insert(root);
        }
        return probe;
    };
}

quint64 VolumeManager::probe(const QString& path, std::function<void(const RootFolderProbe& probe)> answer)
{
    probeThen(rootFolderProbe(path), std::move(answer));
    return addRequests_;
}

bool VolumeManager::isOvertaken(const RootFolderProbe& probe) const
{
    const auto removed = removedAfter_.constFind(withoutTrailingSlash(probe.path));
    return probe.request && removed != removedAfter_.cend() && *removed >= probe.request;
}

QModelIndex VolumeManager::addRootFolder(const RootFolderProbe& probe)
{
    const ProbeAnswers answers(probe_, probe);
    const QString path = withoutTrailingSlash(probe.path);
    if (isOvertaken(probe))
        return QModelIndex();
    removedAfter_.remove(path);
    const bool wasEmpty = rootFolders_.isEmpty();

    // A bookmark that has no node yet is added anew; should that fail, it is
    // put back where it was rather than lost.
    const int listedAt = rootFolders_.indexOf(path);
    if (listedAt >= 0) {
        if (model_) {
            const QModelIndex existing = model_->indexForPath(path, 0);
            if (existing.isValid())
                return existing;
        }
        rootFolders_.removeAt(listedAt);
    }
    auto fail = [&]() {
        if (listedAt >= 0) {
            rootFolders_.insert(std::min(listedAt, int(rootFolders_.size())), path);
            mergeVolumes();
        }
        return QModelIndex();
    };

    mergeVolumes();

    VolumeInfo* volume = nullptr;
    for (VolumeInfo* v : qAsConst(volumes_)) {
        if (v->containsPath(path)) {
            volume = v;
            break;
        }
    }
    if (!volume) {
        auto other = std::find_if(otherVolumes_.begin(), otherVolumes_.end(),
                                  [&](const VolumeInfo* v) { return v->containsPath(path); });
        if (other != otherVolumes_.end()) {
            VolumeInfo* found = *other;
            // A folder the user may read but not write is browsed all the
            // same: its edits stay in the catalog.
            if (!found->isMounted() || !found->isReady())
                return fail();
            otherVolumes_.erase(other);
            insertVolume(insertionRow(found), found);
            volume = found;
        } else if (VolumePaths::isVolumePath(path)) {
            volume = offlineVolume(path);
            insertVolume(insertionRow(volume), volume);
        } else {
            return fail();
        }
    }

    rootFolders_ << path;
    volumeNames_.insert(path, volume->name());

    QModelIndex result;
    if (model_)
        result = model_->addRootFolder(model_->volumeIndex(volume->rootPath()), path, 0);
    notifyIfEmptinessChanged(wasEmpty);
    saveSettings();
    return result;
}

bool VolumeManager::confirmRemoval() const
{
    if (confirmation_)
        return confirmation_();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        LogToConsole(QStringLiteral("VolumeManager::removeRootFolder: no user interface to confirm the removal"));
        return false;
    }
    LvMessageBox box(QMessageBox::Question, tr("Confirm Remove"),
                     tr("Removing Bookmark") + QStringLiteral("\n\n") + tr("Are you sure you want to remove this bookmark?"),
                     QMessageBox::NoButton, nullptr, Qt::Dialog);
    box.setIconPixmap(QPixmap(QStringLiteral("res:folder.png")));
    box.addButton(tr("Cancel"), QMessageBox::NoRole);
    QPushButton* remove = box.addButton(tr("Remove"), QMessageBox::YesRole);
    box.setDefaultButton(remove);
    box.exec();
    return box.clickedButton() == remove;
}

bool VolumeManager::removeRootFolder(const QModelIndex& index, bool confirm)
{
    if (!model_ || index.row() < 0 || index.column() < 0)
        return false;
    if (confirm && !confirmRemoval())
        return false;
    const QString path = model_->removeRootFolder(index);
    if (path.isEmpty())
        return false;

    const bool wasEmpty = rootFolders_.isEmpty();
    rootFolders_.removeOne(path);
    recordRemoval(path);
    updateVolumes();
    saveSettings();
    notifyIfEmptinessChanged(wasEmpty);
    return true;
}

void VolumeManager::removeAllRootFolders()
{
    removeAllBookmarks();
}

void VolumeManager::removeAllBookmarks()
{
    if (rootFolders_.isEmpty())
        return;
    if (model_) {
        // Root folders sit below their volumes' rows; a model that lists
        // them at the top is served too.
        for (int row = model_->rowCount(QModelIndex()) - 1; row >= 0; --row) {
            const QModelIndex top = model_->index(row, 0, QModelIndex());
            if (model_->isRootFolder(top)) {
                model_->removeRootFolder(top);
                continue;
            }
            for (int child = model_->rowCount(top) - 1; child >= 0; --child) {
                const QModelIndex index = model_->index(child, 0, top);
                if (model_->isRootFolder(index))
                    model_->removeRootFolder(index);
            }
        }
    }
    for (const QString& folder : qAsConst(rootFolders_))
        recordRemoval(folder);
    rootFolders_.clear();
    // Held folders are bookmarks too: none may come back from quarantine.
    // The volume names stay, as after a single removal.
    quarantined_.clear();
    updateVolumes();
    saveSettings();
    emit hasRootFoldersChanged(hasRootFolders());
}

void VolumeManager::restoreQuarantinedFolder(const QString& path)
{
    const auto entry = quarantined_.find(path);
    if (entry == quarantined_.end())
        return;
    const QPersistentModelIndex volumeIndex = entry.value();
    quarantined_.erase(entry);
    if (volumeIndex.isValid() && model_)
        model_->addRootFolder(QModelIndex(volumeIndex), path, 0);
    emit quarantineLifted(path);
}

void VolumeManager::restoreQuarantinedFoldersOf(const QString& path)
{
    const QString folder = withoutTrailingSlash(path);
    for (const QString& held : quarantined_.keys()) {
        if (folder == held || folder.startsWith(held + QLatin1Char('/')))
            restoreQuarantinedFolder(held);
    }
}

void VolumeManager::removeQuarantinedFolder(const QString& path)
{
    const bool wasEmpty = rootFolders_.isEmpty();
    rootFolders_.removeAll(path);
    quarantined_.remove(path);
    notifyIfEmptinessChanged(wasEmpty);
}

void VolumeManager::recordRemoval(const QString& folder)
{
    removedAfter_.insert(folder, addRequests_);
}

void VolumeManager::onRequestAddRootFolder(const QString& path)
{
    probeThen(rootFolderProbe(toNfc(path)), [this](const RootFolderProbe& probe) { addRootFolder(probe); });
}

void VolumeManager::onRequestRemoveRootFolder(const QModelIndex& index)
{
    removeRootFolder(index, false);
}

void VolumeManager::splitVolumePath(const QString& path, QString& name, QString& root)
{
    const int start = VolumePaths::prefixLength(path);
    if (start < 0) {
        name.clear();
        root.clear();
        return;
    }
    int end = path.indexOf(QLatin1Char('/'), start);
    if (end < 0)
        end = path.size();
    name = path.mid(start, end - start);
    root = path.left(end);
}

bool VolumeManager::isSameVolume(const QString& a, const QString& b)
{
    // Existing paths are told apart by their device: /tmp, /dev/shm and a
    // second disk mounted below the home folder are other file systems than
    // "/" although no mount prefix names them. Paths that are not there (a
    // stored folder of an unmounted card) fall back to their mount prefix.
    const VolumeDeviceMatch match
        = compareVolumeDevices(QFile::encodeName(a).constData(), QFile::encodeName(b).constData());
    if (match != VolumeDeviceMatch::Unknown)
        return match == VolumeDeviceMatch::Same;
    QString nameA, rootA, nameB, rootB;
    splitVolumePath(a, nameA, rootA);
    splitVolumePath(b, nameB, rootB);
    return rootA == rootB;
}
