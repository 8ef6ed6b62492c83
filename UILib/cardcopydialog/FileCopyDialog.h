#pragma once

#include "MediaItem.h"

#include <QDialog>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QStringList>

#include <functional>

class BusyWidget;
class CollapsableSection;
class CollectionManager;
class CustomSlider;
class CustomTreeView;
class DNGConversionManager;
class DNGConverter;
class DestinationPresetManager;
class DestinationWidget;
class DiskArrivalHelper;
class FileCopySettings;
class FileGraphicsView;
class FileItemsProxyModel;
class FileNamingPresetManager;
class FileNamingWidget;
class FilePrecopier;
class FileSingleGraphicsView;
class FileSystemProxyModel;
class FolderItemsModel;
class IngestRunProgress;
class KeywordManager;
class MetadataWidget;
class Picklist;
class PreferencesManager;
class PresetEditor;
class PresetManager;
class QAction;
class QActionGroup;
class QCheckBox;
class QFileSystemModel;
class QItemSelection;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QWindow;
class RequestServer;

// "Copy Photos From Card": the user picks source folders (normally the
// camera folders of a memory card), reviews and ticks their photos in a
// grid or one at a time, chooses the destination, renaming and metadata and
// what happens to the card, and starts the copy with OK. While the user
// reviews, the precopier copies the ticked files ahead into the
// destination. At most one exists at a time. It edits the file list model
// and the copy settings that its entry, copyFromCard, owns.
class FileCopyDialog : public QDialog
{
    Q_OBJECT

public:
    // What the dialog and its entry work with; every member may be null,
    // and all of them outlive the dialog.
    struct Services
    {
        PreferencesManager* preferences = nullptr;
        DNGConversionManager* dngConversion = nullptr;
        DNGConverter* dngConverter = nullptr;
        DestinationPresetManager* destinationPresets = nullptr;
        FileNamingPresetManager* namingPresets = nullptr;
        PresetManager* metadataPresets = nullptr;
        PresetManager* workspacePresets = nullptr;
        PresetEditor* presetEditor = nullptr;
        KeywordManager* keywords = nullptr;
        CollectionManager* collections = nullptr;
        // Null: the media cache.
        RequestServer* requestServer = nullptr;
        FolderItemsModel* folderItems = nullptr;
        IngestRunProgress* progress = nullptr;
        DiskArrivalHelper* diskArrival = nullptr;
        FilePrecopier* precopier = nullptr;
    };

    FileCopyDialog(const Services& services, FileItemsProxyModel* items, FileCopySettings* settings,
                   QWidget* parent = nullptr);
    // The form without precopier, metadata presets or converter.
    FileCopyDialog(DestinationPresetManager* destinationPresets, FileNamingPresetManager* namingPresets,
                   PresetManager* workspacePresets, FileItemsProxyModel* items, FileCopySettings* settings,
                   QWidget* parent = nullptr);
    ~FileCopyDialog() override;

    // True while a copy dialog exists.
    static bool isOpen();
    static FileCopyDialog* current();

    // Runs the dialog for the folders (or, without any, the camera folders
    // of the drives the helper lists) and starts each accepted copy; the
    // dialog comes back after a copy that the user stopped at a conflict.
    // After each run the chosen workspace, if any, becomes the window's.
    // While a dialog is open the folders are only selected in it.
    static void copyFromCard(const QStringList& sources, const Services& services, QWidget* parent);
    static void copyFromCard(const QStringList& sources, DestinationPresetManager* destinationPresets,
                             FileNamingPresetManager* namingPresets, PresetManager* workspacePresets,
                             CollectionManager* collections, DiskArrivalHelper* diskArrivalHelper,
                             IngestRunProgress* progress, QWidget* parent);
    // The DCF camera folders ("DCIM/100CANON") of a removable volume.
    static QStringList findCameraFolders(const QFileInfo& volume,
                                         const std::function<bool(const QString&)>& isRemovable = {});

    void selectSourceFolder(const QString& path);
    void setPendingSources(const QStringList& sources) { pendingSources = sources; }
    // Set when the user asked to configure the DNG converter, which closes
    // the dialog.
    bool dngConfigurationRequested() const { return dngConfigurationRequested_; }
    // The remembered widths of the three columns (a collapsed side column
    // gets its entry back when reopened).
    QList<int> panelWidths() const { return panelWidths_; }
    FileGraphicsView* gridView() const { return fileGraphicsView_; }
    FileSingleGraphicsView* singleView() const { return previewGraphicsView_; }
    CollapsableSection* section(const QString& identity) const { return sections_.value(identity); }

public slots:
    void toggleGridSingle();
    void onToggleLeft();
    void onToggleRight();
    void updateLatches();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void onCurrentMediaItemChanged(const QString& filename, bool toCopy);
    void onCurrentToCopyChanged(bool toCopy);
    void onCurrentIndexTotalChanged(int index, int total);
    void onCurrentMediaItemLoaded(const MediaItemPtr& mediaItem, const QPixmap& starterPixmap);
    void onCurrentMediaItemCleared();
    void applyPreset(QAction* action);
    void saveExistingPreset();
    void saveNewPreset(const QString& identifier, const QString& name, const QString& category,
                       const QString& description);
    void metadataActionMenuAboutToShow();
    void updateStatusLabel();
    void updatePrecopier();
    void updateOkEnabled();
    void updateSectionSummaries();
    void onOkClicked();

private:
    void buildForm();
    QWidget* buildReviewColumn(QWidget* parent);
    QWidget* buildOptionsColumn(QWidget* parent);
    void buildSections(QWidget* holder, const QList<QWidget*>& contents);
    void wireReviewColumn();
    void wireOptionsColumn();
    void setUpWorkspaces();
    void fillLocationsMenu();
    void toggleSideColumn(int side);
    void addDockShortcut(const QString& identifier, void (FileCopyDialog::*slot)());
    void updateLatchIcons();
    void updateRecents();
    void readState();
    void writeState() const;
    QString folderOf(const QModelIndex& treeIndex) const;
    // Where the tree opens when no folder is chosen for it: the last source,
    // else the folder the desktop mounts cards in while one is mounted,
    // else Pictures, else home.
    QString startFolder() const;
    // Opens the tree at the start folder and makes it current without
    // choosing it, so that the keys and typed letters start there.
    void revealStartFolder();
    bool singlePageShown() const;

    Services services_;
    QStringList pendingSources;
    QStringList recents;
    bool dngConfigurationRequested_ = false;
    QList<int> panelWidths_;
    QHash<QString, CollapsableSection*> sections_;
    QActionGroup* sourceActions;
    QMenu* metadataPresetsMenu;
    QFileSystemModel* dirModel;
    FileSystemProxyModel* dirProxyModel = nullptr;
    FileItemsProxyModel* itemsProxyModel;
    FileCopySettings* settings;
    QWindow* windowHandle_ = nullptr;
    // Kept in view while the folders above it are still being listed, until
    // the user chooses a folder.
    QPersistentModelIndex startIndex_;

    QToolButton* leftLatchButton_ = nullptr;
    QToolButton* rightLatchButton_ = nullptr;
    QSplitter* copyControls_ = nullptr;
    QToolButton* recentsButton_ = nullptr;
    QCheckBox* recursiveCheckBox_ = nullptr;
    CustomTreeView* dirTreeView_ = nullptr;
    QCheckBox* workspaceCheckBox_ = nullptr;
    Picklist* workspacePicklist_ = nullptr;
    QCheckBox* deleteOriginalsCheckBox_ = nullptr;
    QCheckBox* ejectDeviceCheckBox_ = nullptr;
    QCheckBox* onlyNewCheckBox_ = nullptr;
    BusyWidget* singleRenderBusyWidget_ = nullptr;
    QToolButton* gridSingleButton_ = nullptr;
    QStackedWidget* gridSingleStack_ = nullptr;
    QWidget* gridPage_ = nullptr;
    QWidget* singlePage_ = nullptr;
    FileGraphicsView* fileGraphicsView_ = nullptr;
    QToolButton* checkAllButton_ = nullptr;
    QToolButton* uncheckAllButton_ = nullptr;
    QToolButton* increaseColumnsButton_ = nullptr;
    CustomSlider* columnSlider_ = nullptr;
    QToolButton* decreaseColumnsButton_ = nullptr;
    FileSingleGraphicsView* previewGraphicsView_ = nullptr;
    QCheckBox* singleIncludeCheckBox_ = nullptr;
    QLabel* navLabel_ = nullptr;
    QToolButton* prevButton_ = nullptr;
    QToolButton* nextButton_ = nullptr;
    DestinationWidget* destinationWidget_ = nullptr;
    QCheckBox* renameCheckBox_ = nullptr;
    FileNamingWidget* fileNamingWidget_ = nullptr;
    QCheckBox* metadataCheckBox_ = nullptr;
    QToolButton* metadataActionButton_ = nullptr;
    MetadataWidget* metadataWidget_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    BusyWidget* recursiveBusyWidget_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
};
