#pragma once

#include "FileNamingPresetManager.h"

#include "FileNamingSettings.h"
#include "FilePathString.h"
#include "MediaFile.h"
#include "MetaDataBatchModel.h"
#include "VirtualMediaItem.h"

#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

#include "PresetManager.h"
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

class CollectionManager;
class FileReconcilerThread;
class FolderItemsModel;
class FolderMonitorDialog;
class KeywordManager;
class MediaLock;
class PresetEditor;
class PresetManager;
class MediaItemsModel;
namespace Brackenfold {
class FileSystemWatcher;
}

// Watches one folder while the user shoots into it: each new media file is
// scanned on demand, renamed by the naming template when asked, and once its
// item shows in the browser it gets the batch metadata and is selected. Only
// the items the monitor's own scans returned are touched, each once; an
// edit of an older image triggers nothing. Main thread; the watcher's
// reports arrive by direct connection on the main thread, and scans and
// renames run in the reconciler and the file operations.
class FolderMonitor : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        bool autoSelect = true;
        bool applyMetadata = false;
        bool renameFiles = false;
        FileNamingSettings naming;
        MetaDataBatchModel metadata;
    };

    explicit FolderMonitor(QObject* parent = nullptr);
    ~FolderMonitor() override;

    void setFileSystemWatcher(std::shared_ptr<Brackenfold::FileSystemWatcher> watcher);
    void setMediaModel(MediaItemsModel* model);
    void setFolderItemsModel(FolderItemsModel* model);
    // Where the batch's collections are added to new images.
    void setCollectionManager(CollectionManager* collections);
    // The metadata presets the dialog offers for the batch (not owned).
    void setMetadataPresetManager(PresetManager* manager) { metadataPresets_ = manager; }
    PresetManager* metadataPresetManager() const { return metadataPresets_; }
    // The naming presets and their sequences, which advance with each file
    // renamed (not owned).
    void setFileNamingPresetManager(FileNamingPresetManager* manager) { namingPresets_ = manager; }
    FileNamingPresetManager* fileNamingPresetManager() const { return namingPresets_; }
    // Names a new metadata preset saved from the dialog's gear menu (not
    // owned); without one the menu saves no new preset.
    void setPresetEditor(PresetEditor* editor);
    PresetEditor* presetEditor() const;
    // What the dialog's metadata editor offers collections from; may be null.
    FolderItemsModel* folderItemsModel() const;
    CollectionManager* collectionManager() const;
    // What the dialog's keyword field completes from (not owned); may be null.
    void setKeywordManager(KeywordManager* keywords);
    KeywordManager* keywordManager() const;
    // Null: the installed scanner's reconciler at the time monitoring starts.
    void setReconciler(FileReconcilerThread* reconciler);
    // Renames an item's file inside its folder; the file operations by
    // default, which tell the user why a rename failed.
    void setRenamer(std::function<bool(const MediaItem& item, const QString& newName)> renamer);
    void setDialog(FolderMonitorDialog* dialog);
    FolderMonitorDialog* dialog() const;

    Options options() const { return options_; }
    // A bad naming template is told when a file arrives to be renamed.
    void setOptions(const Options& options);

    bool isMonitoring() const { return !folder_.isEmpty(); }
    // In folder form (trailing separator).
    QString monitoredFolder() const { return folder_; }
    // False with nothing started when the folder cannot be monitored (see
    // lastProblem); a call made while a start is under way is refused. True
    // when monitoring began, or when its start waits for the folder lock
    // (isStarting): monitoringChanged(true) follows, or startFailed.
    bool startMonitoring(const QString& folder);
    // Why the last start failed, for the user; empty after a success.
    QString lastProblem() const { return problem_; }
    // True while a start waits for the folder lock.
    bool isStarting() const { return starting_; }
    // The longest wait for the scanner to grant or release the folder lock.
    void setLockTimeout(int milliseconds) { lockTimeoutMs_ = milliseconds; }
    static constexpr int DefaultLockTimeoutMs = 10000;
    // Makes the folder lock (parent: the monitor); by default one whose only
    // target is the reconciler, none when it is not running.
    void setLockMaker(std::function<MediaLock*(FileReconcilerThread* reconciler, QObject* parent)> maker)
    {
        lockMaker_ = std::move(maker);
    }
    // The lock of the monitored folder against the reconciler's own passes;
    // null when the reconciler was not running at the start.
    MediaLock* folderLock() const { return lock_; }

    // Why the template cannot name files; empty when it can.
    static QString templateProblem(const FileNamingSettings& naming);
    // The file name the template gives for the item, with characters a name
    // cannot hold replaced. A preview (an example shown) leaves the
    // template's sequences where they are.
    static QString templateText(const FileNamingSettings& naming, const QString& originalName,
                                const std::shared_ptr<class ImageMediaItem>& item, bool preview = false);
    // Whether a name stays inside the folder as a visible file's name.
    static bool isUsableName(const QString& name);
    // templateText when it is usable; else empty.
    static QString templateName(const FileNamingSettings& naming, const QString& originalName,
                                const std::shared_ptr<class ImageMediaItem>& item, bool preview = false);
    // The name itself when free in the folder, else with "~1", "~2", ...
    // before its extension.
    static QString freeName(const QString& folder, const QString& name);

    // Files handed to the scanner and not yet answered, by exact path.
    QSet<QString> pendingFiles() const { return pending_; }
    QSet<QUuid> awaitedItems() const { return awaited_; }
    // Whether the monitor still has this row's metadata and presets to
    // apply (its file is being scanned or its row awaited); false when
    // idle. The window holds its own presets for the row back meanwhile,
    // so that they come after the monitor's.
    bool hasPendingPresets(const QPersistentModelIndex& index) const;

signals:
    void monitoringChanged(bool monitoring);
    // A start that waited for the folder lock did not begin: the problem
    // for the user, or empty when the start was called off.
    void startFailed(QString problem);
    // A new file's item was renamed, tagged and selected as asked.
    void fileHandled(QString path, QUuid id);
    // The batch names edit presets for the new image; the main window
    // applies them.
    void presetsRequested(QSet<QString> presetKeys, QUuid id);

public slots:
    void stopMonitoring();
    void raiseDialog();

private slots:
    void onMonitorFileAdded(const FilePathString& filePath, bool& processed);
    void onMonitorFileChanged(const FilePathString& filePath, bool& processed);
    void onScanFinished(const MediaFile& file, const VirtualMediaItem& item, bool success);
    void onModelAboutToBeReset();
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);

private:
    void handleRow(const QModelIndex& index);
    // Texts, keywords, collections, then the presets, as the options say.
    void applyMetadata(const QPersistentModelIndex& row, const QUuid& id, const QString& path);
    void checkModelFor(const QUuid& id);
    bool rename(const MediaItem& item, const QString& newName);
    // The template's own check, its messages over the dialog.
    bool namingTemplateValid();
    MediaLock* makeLock(FileReconcilerThread* reconciler);
    void beginMonitoring(const QString& target);
    void failStart();
    void dropLock();

    QString folder_;
    QString startingFolder_;
    std::shared_ptr<Brackenfold::FileSystemWatcher> watcher_;
    QPointer<MediaItemsModel> mediaModel_;
    QPointer<FolderItemsModel> folderModel_;
    QPointer<CollectionManager> collections_;
    QPointer<PresetManager> metadataPresets_;
    QPointer<FileNamingPresetManager> namingPresets_;
    QPointer<PresetEditor> presetEditor_;
    QPointer<KeywordManager> keywords_;
    QPointer<FileReconcilerThread> reconciler_;
    QPointer<FileReconcilerThread> connectedReconciler_;
    QPointer<FolderMonitorDialog> dialog_;
    std::function<bool(const MediaItem&, const QString&)> renamer_;
    Options options_;
    QSet<QString> pending_;
    QSet<QString> ownNames_;
    QSet<QUuid> awaited_;
    QHash<QUuid, QString> awaitedPaths_;
    QSet<QUuid> handled_;
    // Rows whose metadata waits for the model's notification to end.
    QSet<QUuid> metadataQueued_;
    bool starting_ = false;
    bool templateWarningOpen_ = false;
    MediaLock* lock_ = nullptr;
    std::function<MediaLock*(FileReconcilerThread*, QObject*)> lockMaker_;
    int lockTimeoutMs_ = DefaultLockTimeoutMs;
    QString problem_;
};
