#pragma once

#include <QDialog>
#include <QFileInfo>
#include <QStringList>

#include <functional>

class CollectionManager;
class DestinationPresetManager;
class DestinationWidget;
class DiskArrivalHelper;
class FileItemsProxyModel;
class FileNamingPresetManager;
class FileNamingWidget;
class FileCopySettings;
class FileSystemProxyModel;
class IngestRunProgress;
class PresetManager;
class QAbstractProxyModel;
class QActionGroup;
class QCheckBox;
class QFileSystemModel;
class QItemSelection;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeView;

// "Copy Photos From Card": the user picks source folders (normally the
// camera folders of a memory card), reviews and ticks their photos, chooses
// the destination, renaming and what happens to the card, and starts the
// copy with OK. At most one exists at a time. It edits the file list model
// and the copy settings that its entry, copyFromCard, owns.
class FileCopyDialog : public QDialog
{
    Q_OBJECT

public:
    FileCopyDialog(DestinationPresetManager* destinationPresets, FileNamingPresetManager* namingPresets,
                   PresetManager* workspacePresets, FileItemsProxyModel* items, FileCopySettings* settings,
                   QWidget* parent = nullptr);
    ~FileCopyDialog() override;

    // True while a copy dialog exists.
    static bool isOpen();

    // Runs the dialog for the folders (or, without any, the camera folders
    // of the drives the helper lists) and starts each accepted copy; the
    // dialog comes back after a copy that the user stopped at a conflict.
    // After each run the chosen workspace, if any, becomes the window's.
    static void copyFromCard(const QStringList& sources, DestinationPresetManager* destinationPresets,
                             FileNamingPresetManager* namingPresets, PresetManager* workspacePresets,
                             CollectionManager* collections,
                             DiskArrivalHelper* diskArrivalHelper, IngestRunProgress* progress, QWidget* parent);
    // The DCF camera folders ("DCIM/100CANON") of a removable volume.
    static QStringList findCameraFolders(const QFileInfo& volume,
                                         const std::function<bool(const QString&)>& isRemovable = {});

    void selectSourceFolder(const QString& path);
    void setPendingSources(const QStringList& sources) { pendingSources = sources; }
    // Set when the user asked to configure the DNG converter, which closes
    // the dialog.
    bool dngConfigurationRequested() const { return dngConfigurationRequested_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void updateStatusLabel();
    void updateOkEnabled();
    void onOkClicked();

private:
    void buildForm();
    void setUpWorkspaces();
    void fillLocationsMenu();
    void updateRecents();
    void readState();
    void writeState() const;
    QString folderOf(const QModelIndex& treeIndex) const;

    QStringList pendingSources;
    QStringList recents;
    bool dngConfigurationRequested_ = false;
    QActionGroup* sourceActions;
    QFileSystemModel* dirModel;
    FileSystemProxyModel* dirProxyModel;
    DestinationPresetManager* destinationPresetManager;
    FileNamingPresetManager* fileNamingPresetManager;
    PresetManager* workspacePresetManager;
    FileItemsProxyModel* itemsProxyModel;
    QAbstractProxyModel* checkMarks_;
    FileCopySettings* settings;

    QToolButton* recentsButton_ = nullptr;
    QCheckBox* recursiveCheckBox_ = nullptr;
    QTreeView* dirTreeView_ = nullptr;
    QCheckBox* workspaceCheckBox_ = nullptr;
    QToolButton* workspacePicklist_ = nullptr;
    QCheckBox* deleteOriginalsCheckBox_ = nullptr;
    QCheckBox* ejectDeviceCheckBox_ = nullptr;
    QCheckBox* onlyNewCheckBox_ = nullptr;
    QTreeView* fileListView_ = nullptr;
    QToolButton* checkAllButton_ = nullptr;
    QToolButton* uncheckAllButton_ = nullptr;
    DestinationWidget* destinationWidget_ = nullptr;
    QCheckBox* renameCheckBox_ = nullptr;
    FileNamingWidget* fileNamingWidget_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
};
