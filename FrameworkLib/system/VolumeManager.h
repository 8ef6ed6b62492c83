#pragma once

#include "StorageVolume.h"

#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>

class AbstractFolderItemsModel;
class DiskArrivalHelper;
class IVolumeSource;
class VolumeInfo;

// The user's root folders (bookmarks), grouped under the volumes that hold
// them and mirrored into the folder tree model. Root folders of unmounted
// volumes are kept and come back when the volume is mounted again; one whose
// folder is gone from its mounted volume is forgotten. In safe mode they are
// held in quarantine instead of being shown. Main thread only;
// after init the disk is asked on a thread of its own (its probe jobs run
// anywhere), and the stored list is written on another outside a batch.
class VolumeManager : public QObject
{
    Q_OBJECT

public:
    // Asked before a root folder is removed with confirmation; true removes.
    using RemovalConfirmation = std::function<bool()>;

    // What bookmarking a folder needs from the disk, taken away from the
    // main thread so that a slow or dead mount cannot hold the window.
    struct RootFolderProbe
    {
        QString path;
        bool isFolder = false;
        // Whether new files may be made in it (sidecars, say); an unwritable
        // folder is bookmarked all the same.
        bool writable = false;
        QList<StorageVolume> mounted;
        // The stored root folders that are folders now.
        QSet<QString> presentFolders;
        // The stored root folders that are not, below a mount point of the
        // file system table that is not mounted now.
        QSet<QString> awaitingMount;
        // The stored root folders the probe asked about; one bookmarked
        // since was a folder when its own probe asked.
        QStringList asked;
        // The mount points of offline volumes that are there now.
        QSet<QString> presentVolumeRoots;
        // The root paths of mounted volumes and offline volumes' mount points
        // that refuse new files.
        QSet<QString> readOnlyRoots;
        // Which add this is, so that a removal made after it was asked for
        // is not undone by its late answer.
        quint64 request = 0;
    };

    // `source` (not owned) lists the mounted volumes and must outlive the
    // probes; null means the system's.
    explicit VolumeManager(QObject* parent = nullptr, IVolumeSource* source = nullptr);
    ~VolumeManager() override;

    void init(DiskArrivalHelper* notifier, AbstractFolderItemsModel* model, bool quarantine);

    // Probes the disk here and adds; for callers off the user's way.
    QModelIndex addRootFolder(QString path);
    // The probe of `path` as a job for any thread: it holds copies of what it
    // needs, and the volume source, which must outlive it.
    std::function<RootFolderProbe()> rootFolderProbe(const QString& path) const;
    // Adds the probed folder without touching the disk; refused when the
    // folder's bookmark was removed after the probe was made.
    QModelIndex addRootFolder(const RootFolderProbe& probe);
    // Whether the probed folder's bookmark was removed after the probe was
    // made; its late answer must not bring it back.
    bool isOvertaken(const RootFolderProbe& probe) const;
    // Asks the disk about `path` on the volume probes' thread, behind the
    // manager's own asks, and gives `answer` the probe here, in the order
    // asked; never once the manager is gone. Returns the probe's request.
    quint64 probe(const QString& path, std::function<void(const RootFolderProbe& probe)> answer);
    // Whether answers from the disk are still on their way.
    bool isProbing() const { return pendingProbes_ > 0; }
    // Waits for the stored root folder list to reach its file.
    void waitForSettingsWritten();
    bool removeRootFolder(const QModelIndex& index, bool confirm);
    void removeAllRootFolders();
    // Every bookmarked root folder leaves the model and the stored list;
    // nothing happens when there are none.
    void removeAllBookmarks();
    void restoreQuarantinedFolder(const QString& path);
    void removeQuarantinedFolder(const QString& path);
    // Restores the held bookmarks of the folder and of the folders that
    // hold it: one the user names (a folder on the command line, say) is
    // shown, safe mode or not.
    void restoreQuarantinedFoldersOf(const QString& path);

    bool hasRootFolders() const { return !rootFolders_.isEmpty(); }
    QStringList rootFolders() const { return rootFolders_; }
    QString volumeNameOf(const QString& rootFolder) const { return volumeNames_.value(rootFolder); }
    QStringList quarantinedFolders() const { return quarantined_.keys(); }

    QList<VolumeInfo*> volumes() const { return volumes_; }
    QList<VolumeInfo*> otherVolumes() const { return otherVolumes_; }

    // Replaces the question box shown by removeRootFolder (a folder view with
    // its own message box, or tests).
    void setRemovalConfirmation(RemovalConfirmation confirmation);

    static void splitVolumePath(const QString& path, QString& name, QString& root);
    static bool isSameVolume(const QString& a, const QString& b);
    static bool volumeNameLess(const VolumeInfo* a, const VolumeInfo* b);

signals:
    void folderQuarantined(const QString& folder);
    // A held bookmark was restored.
    void quarantineLifted(const QString& folder);
    void hasRootFoldersChanged(bool hasRootFolders);

public slots:
    // Asks the disk on the volume probes' thread and shows its answer.
    void updateVolumes();
    void onRequestAddRootFolder(const QString& path);
    void onRequestRemoveRootFolder(const QModelIndex& index);

private:
    void loadSettings();
    void saveSettings() const;
    using ProbeAnswer = std::function<void(const RootFolderProbe& probe)>;
    // The disk work of a probe as a job; an empty path asks about the stored
    // root folders only.
    std::function<RootFolderProbe()> probeJob(const QString& path) const;
    // Runs the job on the volume probes' thread; answers arrive here in the
    // order they were asked for, unless the manager is gone.
    void probeThen(std::function<RootFolderProbe()> job, ProbeAnswer answer);
    void mergeProbedVolumes(const RootFolderProbe& probe);
    bool folderIsPresent(const QString& folder) const;
    bool folderAwaitsItsMount(const QString& folder) const;
    VolumeInfo* offlineVolume(const QString& folder) const;
    // Gives the volume the probe's read-only answer, when there is one.
    void keepReadOnlyAnswer(VolumeInfo* volume) const;
    // A re-add asked for before this removal must not bring the folder back.
    void recordRemoval(const QString& folder);
    void mergeVolumes();
    QList<StorageVolume> mountedVolumes() const;
    QList<VolumeInfo*> computeVolumes();
    void insertVolume(int row, VolumeInfo* volume);
    void showRootFolder(const QString& folder, const QModelIndex& volumeIndex);
    void showArrivedRootFolders(int row);
    void forgetRootFolders(const QStringList& folders);
    void removeVolumeAt(int row);
    void refreshVolumeAt(int row, const VolumeInfo& fresh);
    int insertionRow(const VolumeInfo* volume) const;
    void notifyIfEmptinessChanged(bool wasEmpty);
    bool confirmRemoval() const;

    bool quarantineMode_ = false;
    QHash<QString, QPersistentModelIndex> quarantined_;
    DiskArrivalHelper* notifier_ = nullptr;
    AbstractFolderItemsModel* model_ = nullptr;
    QList<VolumeInfo*> volumes_;
    QList<VolumeInfo*> otherVolumes_;
    QStringList rootFolders_;
    QHash<QString, QString> volumeNames_;
    IVolumeSource* source_ = nullptr;
    RemovalConfirmation confirmation_;
    // Set while a probed folder is added: its answers stand in for the disk.
    const RootFolderProbe* probe_ = nullptr;
    // One writer, so the stored lists land in the order they were made.
    mutable QThreadPool settingsWriter_;
    int pendingProbes_ = 0;
    mutable quint64 addRequests_ = 0;
    // The last add request made before each removal.
    QHash<QString, quint64> removedAfter_;
};
