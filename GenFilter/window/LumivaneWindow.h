#pragma once

#include "FilterWindow.h"
#include "MediaParams.h"

#include <QMap>
#include <QPair>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class ActionCatalogue;
class BFRollUpControl;
class BFRollUpMonitor;
class BasicPanel;
class AutoManager;
class ScanPrioritizer;
class ThumbnailScanPriorityView;
class InPreviewRegionsControl;
class KernelControl;
class TextureBrowser;
class TransformMinder;
class ThumbnailControlMaster;
class CenterGrid;
class PreCacheSpeculator;
class VideoPlayer;
class CameraPresetManager;
class ControlPanel;
class PanelBuildQueue;
class NoiseReductionPanel;
class ParameterControl;
class ParameterControlSignaller;
class PicklistParameterControl;
class PixelPickHandler;
class PicklistWidget;
class PresetGroupbox;
class StandardGroupBox;
class PreferencesPane;
class QSlider;
class QVBoxLayout;
class RenderManager;
class SharpeningPanel;
class SplitToning;
class ThumbnailControlState;
class ThumbnailRenderer;
class ToneCurveControl;
class VignettePanel;
struct RollUpOptions;
class BrowserServices;
class CollectionManager;
class CachePurger;
class KeywordManager;
class ListedItemSelector;
class MetadataPanel;
class PrintManager;
class DockMaster;
class ExportProgress;
class IngestProgress;
class MainButtonBar;
class NotificationManager;
class PanelMaster;
class QLabel;
class TipManager;
class FileRenameUndoable;
class Undoer;
class WindowConfiguration;
class SecondaryWindow;
class LayersPanel;
class GetStartedWidget;
class WindowExportServices;
struct ThumbnailPageServices;
class WindowPresets;
class WindowPreferences;
class WorkspacePresetManager;
class FoldersPanel;
class FolderOpener;
class FolderView;
class DCPPresetManager;
// The thumbnail grid's commands (LumivaneWindowGrid.cpp).
class CopyPaster;
class FilmstripDock;
class FilterSortDock;
class DisplayModeCoordinator;
class HistogramPanel;
class HistogramRenderer;
class FilterSortBar;
class ThumbnailWidget;
class FolderMonitor;
class DNGConversionManager;
class FilePrecopier;
class UDisksArrivalWatcher;
// The preset browser and the camera presets page.
class SettingsWidget;
class CropAndRotateControl;
class SpotFixControl;
class InPreviewBrushControl;
class PolygonPreviewControl;
class ColorPanel;
class ToolbarControlPanel;
class TransformParameterControl;
class TransformPanel;
class QAction;
class QGraphicsItem;
class HistoryPanel;

// The editing window of the full edit, the window the program opens in
// every launch. Its InitControls assembles the window's components as a
// list of steps, in order: a component whose class is not built yet is a
// null member, passed over once with a log line, and its commands and menu
// entries are absent. Components given before Init (a model, an undo, the
// notifications) are kept; the rest are made here.
class LumivaneWindow : public FilterWindow
{
    Q_OBJECT

public:
    LumivaneWindow(QWidget* parent, std::shared_ptr<QObject> shared);
    ~LumivaneWindow() override;

    // The four-character code of the current filter mode.
    int currentFilterMode() const { return m_filterMode; }
    BFRollUpMonitor* rollUpMonitor() const { return m_rollUpMonitor; }

    // Made by Init; null before.
    WindowPresets* presets() const { return m_presets; }
    // The camera profiles the Basic panel offers besides the standard one.
    DCPPresetManager* dcpPresetManager() const override;
    // The camera-profile browser the Basic panel's "Browse" opens, over the
    // window's profiles (LumivaneWindowCameraProfiles.cpp).
    bool offersCameraProfileBrowser() const override;
    int browseCameraProfiles(const ImageMediaItem& image, QWidget* parent, QUuid& chosen,
                             bool& importRequested) override;
    // Several camera-profile files reviewed before they are imported.
    bool offersProfileImportReview() const override { return true; }
    bool reviewProfileImports(const QStringList& categories, const QStringList& paths, QWidget* parent,
                              ProfileImportReview& review) override;
    // The launch's host colours (a plug-in's host passes its own); black
    // and white without a host.
    BFColor foregroundColor() const override;
    BFColor backgroundColor() const override;
    WindowConfiguration* windowConfiguration() const { return m_windowConfiguration; }
    NotificationManager* notificationManager() const { return m_notificationManager; }
    TipManager* tipManager() const { return m_tipManager; }
    IngestProgress* ingestProgress() const { return m_ingestProgress; }
    DockMaster* dockMaster() const { return m_dockMaster; }
    PanelMaster* panelMaster() const { return m_panelMaster; }
    WorkspacePresetManager* workspacePresetManager() const { return m_workspaces; }
    ActionCatalogue* actions() const { return m_actions; }
    WindowPreferences* preferences() const { return m_preferences; }
    MainButtonBar* mainButtons() const { return m_mainButtons; }
    // Made the first time an export needs it; kept for the window's life.
    std::shared_ptr<ExportProgress> exportProgress();
    // The status line's note of the first scan into a fresh catalog; empty
    // outside it.
    QString scanningText() const;
    // What the window says of catalog files that could not be used: those
    // set aside at this start (with why) and those found damaged since.
    static QString catalogFullText(const QString& file);
    static QString catalogNoticeText(const QStringList& backups, const QStringList& reasons,
                                     const QStringList& damaged);
    QString catalogNotice() const { return m_catalogNotice; }
    // What the window says of a sidecar that was not written as asked, or
    // was set aside (SidecarWriter::sidecarTrouble), and the kind of notice
    // it shows it under.
    static QString sidecarTroubleText(int trouble, const QString& photo, const QString& file, int error);
    static QString sidecarTroubleKind(int trouble);
    // What the window says of settings files set aside as damaged at this
    // start; empty when none was.
    static QString damagedSettingsText(const QStringList& files, const QStringList& backups);
    // What the window says of the program's own files set aside as links or
    // another user's files, one line each from OwnFile; empty for none.
    static QString setAsideOwnFilesText(const QStringList& lines);
    // Replaces the system browser for the help pages (tests).
    void setUrlOpener(std::function<void(const QString&)> opener);
    void copyPhotosFromCard(const QStringList& folders) override;
    // Copying photos from a card: made by createCardCopy, null before.
    FilePrecopier* precopier() const { return m_precopier; }
    DNGConversionManager* dngConversionManager() const { return m_dngConversion; }

    // The catalog program's collections; null in other launches.
    CollectionManager* collectionManager() const override { return m_collections; }

    // The Folders panel of the left dock and the folder monitor; null outside
    // the catalog program.
    FoldersPanel* foldersPanel() const { return m_foldersPanel; }
    VolumeManager* volumeManager() const override;
    FolderView* importFolderView() const override;
    FolderMonitor* folderMonitor() const { return m_folderMonitor; }
    // File > Open Folder...: asks for a folder without holding up the window
    // and bookmarks it (or shows it, when it is bookmarked already), as the
    // command line's folder does.
    void openFolder();
    FolderOpener* folderOpener() const { return m_folderOpener; }
    // The Delete command: a panel holding the "Delete" context deletes its
    // own selection; else the browser's selected images go to the Trash, or
    // out of the collection the browser shows.
    void deleteSelected();
    // Replaces the question before images of a smart collection go to the
    // Trash (true: move them); tests answer it.
    void setSmartCollectionTrashAsker(std::function<bool()> asker) { m_smartCollectionTrashAsker = std::move(asker); }
    // Replaces the migration report's question (true: migrate); tests answer it.
    void setMigrationConfirmer(std::function<bool(const QStringList&, const QSet<VirtualPath>&)> confirmer)
    {
        m_migrationConfirmer = std::move(confirmer);
    }
    // Copy, cut and paste of the grid's files; null outside the catalog program.
    CopyPaster* copyPaster() const { return m_copyPaster; }
    // The filter and sort bar under the grid, and the filmstrip (hidden until
    // the window's layout shows it); null outside the catalog program.
    FilterSortDock* filterSortDock() const { return m_filterSortDock; }
    FilmstripDock* filmstripDock() const { return m_filmstripDock; }
    // The navigator, following the current image and the preview's visible
    // part; shown in the Navigator panel.
    ThumbnailWidget* navigator() const { return m_navigator; }
    // The preference pages, by key name, built over this window's objects
    // (LumivaneWindowPreferences.cpp). Null when no builder is listed for
    // the name, or the window lacks what the page edits (said in the log).
    PreferencesPane* createPreferencesPane(const QString& name);
    static bool hasPreferencesPaneBuilder(const QString& name);
    // Imports an earlier version's presets without showing the preferences,
    // as the first start does; the preset library then rescans its folders.
    void importEarlierUserSettings();
    void runUserSettingsImport() override { importEarlierUserSettings(); }
    // At the first start (the shared "User Settings Imported" still false),
    // the import, 200 ms after the controls are built.
    void createPreferenceObjects();
    // The preferences' pages, first, so that every part can open them.
    void createPreferencesManager();

    // The identifiers of the adjustment panels in their fixed order, and
    // those made so far (a panel whose class is absent is never made).
    static const QStringList& panelCatalogue();
    // The commands a panel of the catalogue registers once made.
    static QStringList panelCommands(const QString& identifier);
    QStringList builtPanels() const;
    // Makes the panels still waiting for an idle turn now. The accessors of
    // panels and their controls below do it first.
    void buildPendingPanels() const;
    bool hasPendingPanels() const;
    // What the right dock needs to show its widest panel whole.
    int panelsWidth() const;
    ControlPanel* panel(const QString& identifier) const;
    // The same without making a panel still to come: null then.
    ControlPanel* builtPanel(const QString& identifier) const;
    BasicPanel* basicPanel() const
    {
        buildPendingPanels();
        return m_basicPanel;
    }
    ToneCurveControl* grayToneCurveControl() const
    {
        buildPendingPanels();
        return m_grayToneCurveControl;
    }
    ToneCurveControl* colorToneCurveControl() const
    {
        buildPendingPanels();
        return m_colorToneCurveControl;
    }
    PicklistWidget* processVersionPicklist() const { return m_processVersionPicklist; }
    PicklistParameterControl* blendBaseControl() const { return m_blendBaseControl; }
    ParameterControl* sharpenBrightnessOnlyControl() const
    {
        buildPendingPanels();
        return m_sharpenBrightnessOnlyControl;
    }
    ParameterControl* grainColorVariationControl() const
    {
        buildPendingPanels();
        return m_grainColorVariationControl;
    }
    QList<PresetGroupbox*> presetGroupboxes() const
    {
        buildPendingPanels();
        return m_presetGroupboxes;
    }
    RenderManager* renderManager() const { return m_renderManager; }
    // The preview's eyedropper, once the preview area exists.
    PixelPickHandler* pixelPickHandler() const override { return m_pixelPickHandler; }
    // The parameter key of a four-character text read at run time.
    static int parameterKey(const char* code);
    // "2017 (v1)" to "2021 (v4)" for 1 to 4.
    static QString processVersionText(int version);

    // Ctrl+W: the Basic panel's white-balance eyedropper (null when its
    // identifier was taken).
    QAction* whiteBalancePickerAction() const
    {
        buildPendingPanels();
        return m_whiteBalancePickerAction;
    }
    // Builds the panels the window opens with; the others wait for an idle
    // turn once it is shown, in catalogue order, or for the first need.
    void InitParameterControls();
    // How long the first part took, in milliseconds (for the start-up report).
    double panelConstructionMs() const { return m_panelConstructionMs; }
    ControlPanel* CreateToolbarPanel();
    BFRollUpControl* CreateToneTab();
    // Null unless the developer switch "Debug/ShowStripTab" is on.
    BFRollUpControl* CreateStripTab();
    BFRollUpControl* CreateFocusTab();
    BFRollUpControl* CreateGrainTab();
    BFRollUpControl* CreateIRTab();
    // Enables, shows and hides the controls that follow another value.
    void updateDependentControls(int key, const QVariant& value);
    bool isGrainEnabled() const;
    // The "Disable Grain" preference changed: the renders and the Grain
    // panel follow it (LumivaneWindowEditing.cpp).
    void onDisableGrainChanged();
    // The developer Strips panel's "Parameter Range" (20..100 %).
    void ParaRangeControls(int percent);
    // The metadata panel's crop button opens whichever crop tool the
    // process version offers.
    void onMetadataPanelCropRotateClicked();
    void OnEnterKey();

    // Export commands (LumivaneWindowExport.cpp).
    ExportPresetManager* exportPresetManager() const override;
    PreferencesManager* preferencesManager() const override;
    // Stops the folder monitor when it is monitoring (before files of the
    // monitored folder are renamed or exported, and as a close starts); a
    // cancelled export leaves it running.
    void stopFolderMonitoring() override;
    void resumeFolderMonitoring() override;
    // A resumed start that waits for its folder lock tells a failure in
    // the window's notice, as a refused start does.
    void tellIfResumeFails(FolderMonitor* monitor);
    // The Export page of the preferences, in the launches that have it.
    PreferencesPane* exportPreferencesPane();
    // The crop, transform and spot-fix tools of the tool bar; null until the
    // tool bar is built.
    TransformParameterControl* transformControl() const { return m_transformControl; }
    CropAndRotateControl* cropAndRotateControl() const { return m_cropAndRotateControl; }
    SpotFixControl* spotFixControl() const { return m_spotFixControl; }
    QAction* cropAndTransformAction() const { return m_cropAndTransformAction; }
    // The older "Transform" panel, available only while the current edit
    // needs the older crop handling.
    TransformPanel* legacyTransformPanel() const;
    QAction* cropAndRotateAction() const { return m_cropAndRotateAction; }
    QAction* spotHealAction() const { return m_spotHealAction; }
    // "Scroll wheel adjusts brush size" changed in the preferences: the
    // brush tools, open or not, follow at once (LumivaneWindowGeometry.cpp).
    void setScrollForBrushSizing(bool on);

protected:
    void InitControls() override;
    // The pointer leaving the window ends a preset's hover preview, which
    // the browser's own view may not see go when the pointer leaves fast.
    void leaveEvent(QEvent* event) override;
    // Bookmarks, collections and keywords of a "migrate" command file, after
    // the user confirmed them (LumivaneWindowFolders.cpp).
    void runMigrateCommand(const QString& file, const MigrationCommand* taken) override;
    bool takesMigrations() const override { return importFolderView() != nullptr; }
    void parameterPushedToControls(int key, const QVariant& value) override;
    bool applyCameraPresets(const QModelIndexList& indexes) override;
    bool hasCameraPresets() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // "Paste Settings from Previous" takes only the adjustments its page of
    // the preferences chose; other pastes take the whole edit
    // (LumivaneWindowPreferences.cpp).
    void prepareParametersForPaste(const MediaParams& source, MediaParams& target) override;
    // While the Overlays panel picks a texture at random, each other
    // selected image gets a random texture of its own
    // (LumivaneWindowOverlays.cpp).
    void adjustPastedParameters(const MediaParams& source, MediaParams& target) override;
    bool valuesDifferPerImage() const override;
    // The filmstrip's grid (LumivaneWindowSecondary.cpp).
    ThumbnailGroupView* filmstripView() const override;
    // The Navigator panel's thumbnail (LumivaneWindowPreferences.cpp).
    ThumbnailWidget* navigatorThumbnail() const override;

signals:
    // Camera presets earned by arriving images, applied a turn of the
    // event loop later.
    void queuedSelectCameraPreset(const QPersistentModelIndex& modelIndex, const QString& settingId);
    void queuedSelectPartialPreset(const QPersistentModelIndex& modelIndex, int partialPresetType,
                                   const QString& settingId);
    void queuedSelectCameraDCP(const QPersistentModelIndex& modelIndex, const QString& dcpPresetId);
    void queuedSelectLUT(const QPersistentModelIndex& modelIndex, const QString& lutPresetId);

protected slots:
    void onQueuedSelectCameraPreset(const QPersistentModelIndex& modelIndex, const QString& settingId);
    void onQueuedSelectPartialPreset(const QPersistentModelIndex& modelIndex, int partialPresetType,
                                     const QString& settingId);
    void onQueuedSelectCameraDCP(const QPersistentModelIndex& modelIndex, const QString& dcpPresetId);
    void onQueuedSelectLUT(const QPersistentModelIndex& modelIndex, const QString& lutPresetId);
    void onProcessEngineVersionSignalled();
    void onProcessEngineVersionEdited(int currentIndex);

private:
    void createPresets();
    CameraPresetManager* cameraPresetManager() const;
    void connectCameraPresets();
    // Emits the queued selection of each image's rule for camera; true
    // when a rule fits one of them.
    bool queueCameraPresets(const QList<QPair<QPersistentModelIndex, QUuid>>& images, const QString& camera);
    void makeRoomForCameraPreset(const QPersistentModelIndex& index);
    void applyCameraPresetFile(const QPersistentModelIndex& index, const QString& store, const QString& presetId,
                               int key, const QString& undoText, const QString& event);
    void createNotifications();
    void createWorkspaces();
    void createBanners();
    void createExportCommands();
    // The print dialog's "Edit Watermarks..." runs the watermark editor.
    void createWatermarkEditorHosts();
    void createUndo();
    void createModel();
    // The catalog's collections and keywords and the file copy-paster,
    // made once for the panels, the grid and the menus that share them.
    void createLibraryManagers();
    void createActions();
    void applyZoomToolTips();
    void createMainButtons();
    void installServices();
    void createMenus();
    void createBrowserViews();
    // The Folders panel and folder monitoring, wired to the browser.
    void createFoldersPanel();
    void handFoldersTheirServices();
    // The Delete command's action, with its keys (LumivaneWindowDelete.cpp).
    void createDeleteCommand();
    // The layers panel's new-layer presets refresh the controls from the
    // new layer (LumivaneWindowLayers.cpp).
    void connectLayerPresets();
    void createCardCopy();
    void createDngConversion();
    // A card copy has ended: the monitoring its start stopped goes on,
    // unless a later stop took the monitoring over since.
    void resumeAfterCardCopy();
    // The grid's remembered columns, its copy and paste of files (LumivaneWindowGrid.cpp).
    void createGridCommands();

    // Panel construction.
    // The widget a panel of the right dock's top or bottom group is made
    // under: a panel styled where it will live is not restyled when placed.
    QWidget* panelParent(bool top) const;
    void placePanel(ControlPanel* panel, bool top);
    BFRollUpControl* createRollUp(const QString& title, const QString& identifier, const RollUpOptions& options);
    // A roll-up whose header carries an on/off toggle of the key.
    BFRollUpControl* createToggledRollUp(const QString& title, const QString& identifier, int toggleKey,
                                         const QString& toggleToolTip);
    ControlPanel* addRollUpPanel(const QString& title, const QString& identifier, BFRollUpControl* rollUp,
                                 bool expanded, bool restore);
    // A titled section of the roll-up's rows, after a rule when it follows
    // a group; its rows sit 2 px apart.
    StandardGroupBox* addSection(const QString& title, BFRollUpControl* rollUp);
    PresetGroupbox* addPresetGroupbox(const char* key, const QString& title, const QString& toolTip,
                                      const QString& identifier, BFRollUpControl* rollUp);
    // The catalogue's panels with their builders, and their number.
    struct PanelSpec;
    static const PanelSpec* panelSpecs(int& count);
    // One panel of the catalogue (by its index), kept in catalogue order.
    void buildCataloguePanel(int index);
    // The same after the window's edit reached its controls: the panel's
    // controls then take it.
    void buildLatePanel(int index);
    // Whether the place a later panel goes to is in view: its idle turn has
    // come then.
    bool isPlaceInView(const QString& identifier);
    // The later panels still to come that register a command the user gave
    // keys to (a command of no panel of this window brings none).
    QSet<QString> panelsAwaitedByUserKeys() const;
    // Places the later panels made so far; all: none are left to come.
    void placeLatePanels(bool all);
    // The right dock opens as wide as its widest panel asks, once for the
    // panels there: again only when a panel made later is wider.
    void widenDockForPanels();
    ControlPanel* createOverallIntensityPanel();
    ControlPanel* createBasicPanel();
    ControlPanel* createSharpeningPanel();
    ControlPanel* createNoiseReductionPanel();
    ControlPanel* createVignettePanel();
    ControlPanel* createTonePanel();
    ControlPanel* createStripPanel();
    ControlPanel* createFocusPanel();
    ControlPanel* createGrainPanel();
    ControlPanel* createIRPanel();
    ControlPanel* createTestPanel();
    // The colour, LUT, lens-correction and defringe panels.
    ControlPanel* createColorPanel();
    ControlPanel* createLUTPanel();
    ControlPanel* createLensCorrectionPanel();
    ControlPanel* createDefringePanel();
    // The Overlays panel; its overlay browser is handed in once it exists.
    ControlPanel* createOverlayPanel();

    // Editing.
    MediaParams currentItemParams() const;
    int removeTransformLayers();
    // Whether a selected image holds a crop-and-transform layer.
    bool selectionHasTransformLayer() const;
    void onFilterModeChanged(const QVariant& value);
    void setFilterMode(int mode);
    // Shows the controls of the current filter mode, hides the others.
    void showControlsOfFilterMode();
    ParameterControl* firstControl(const char* key) const;
    void enableControls(std::initializer_list<const char*> keys, bool enabled);
    void followFirstScan();
    void followCatalogDamage();
    void showCatalogNotice();
    // Once for a catalog file whose disk is full.
    void showCatalogFullNotice();
    // Failures of the library's files that no dialog tells: shown over the window.
    void followLibraryFailures();
    // The same for the photographs' sidecars.
    void followSidecarTroubles();
    // A window without its catalog says so, and why, rather than scanning.
    void tellCatalogUnavailable();
    // A window over a catalog it may only read says so, and why: nothing
    // changed in it is kept.
    void tellCatalogReadOnly();
    static QString catalogReadOnlyText(const QString& folder, int cause, bool logLeftUnread);
    // Once for the settings files set aside as damaged at this start.
    void tellDamagedSettings();
    // For the program's own files set aside as links or another user's
    // files, at this start and later.
    void tellSetAsideOwnFiles();
    void noteSetAsideOwnFile(const QString& line);
    void showSetAsideOwnFiles();
    // The catalog its disk had no room for at start opened: the window
    // shows and scans the folders as at a start with the catalog.
    void catalogOpenedLate();
    void showCatalogContents();
    void onVirginScanChanged(bool virginScan);
    void fillWorkspaceMenu(QMenu* menu);
    void showAbout();
    // Help's "What's New..." and "Check for Updates".
    void ShowWhatsNew();
    void OnHelpMenuCheckUpdates();
    // Opens a web page in the desktop's browser; when it cannot be opened,
    // `otherwise` runs with the reason, or the user is told.
    void openAddress(const QString& address, std::function<void(const QString& why)> otherwise = {});
    // Help's "Keyboard Shortcuts" when the online list cannot be opened:
    // Preferences > Shortcuts, after saying why.
    void showOwnShortcutList(const QString& why);

    int m_filterMode = 0;
    QWidget* m_currentPanel = nullptr;
    QObject* m_controller = nullptr;
    std::vector<QWidget*> m_panels;
    QMap<QString, QWidget*> m_panelsByName;
    BFRollUpMonitor* m_rollUpMonitor = nullptr;

    WindowPresets* m_presets = nullptr;
    WindowPreferences* m_preferences = nullptr;
    WindowConfiguration* m_windowConfiguration = nullptr;
    NotificationManager* m_notificationManager = nullptr;
    QStringList m_setAsideOwnFiles;
    TipManager* m_tipManager = nullptr;
    IngestProgress* m_ingestProgress = nullptr;
    QAction* m_customizeWorkspaces = nullptr;
    DockMaster* m_dockMaster = nullptr;
    PanelMaster* m_panelMaster = nullptr;
    WorkspacePresetManager* m_workspaces = nullptr;
    CollectionManager* m_collections = nullptr;
    ActionCatalogue* m_actions = nullptr;
    MainButtonBar* m_mainButtons = nullptr;
    BrowserServices* m_browserServices = nullptr;
    FileRenameUndoable* m_renameUndo = nullptr;
    WindowExportServices* m_exportServices = nullptr;
    QLabel* m_scanningLabel = nullptr;
    QString m_catalogNotice;
    QString m_catalogFullNoticeFile;
    // The window told that it runs without its catalog.
    bool m_catalogUnavailable = false;
    // The catalog was held by another process at start (not its disk full).
    bool m_catalogWaitedForLock = false;
    std::function<void(const QString&)> m_urlOpener;

    RenderManager* m_renderManager = nullptr;
    ThumbnailRenderer* m_thumbnailRenderer = nullptr;
    ThumbnailControlState* m_gridControlState = nullptr;
    PixelPickHandler* m_pixelPickHandler = nullptr;
    QAction* m_whiteBalancePickerAction = nullptr;

    ControlPanel* m_toolbarPanel = nullptr;
    BasicPanel* m_basicPanel = nullptr;
    SharpeningPanel* m_sharpeningPanel = nullptr;
    NoiseReductionPanel* m_noiseReductionPanel = nullptr;
    VignettePanel* m_vignettePanel = nullptr;
    PicklistParameterControl* m_blendBaseControl = nullptr;
    PicklistWidget* m_processVersionPicklist = nullptr;
    ParameterControlSignaller* m_processVersionSignaller = nullptr;
    ParameterControlSignaller* m_filterModeSignaller = nullptr;
    ToneCurveControl* m_grayToneCurveControl = nullptr;
    ToneCurveControl* m_colorToneCurveControl = nullptr;
    SplitToning* m_splitToningControl = nullptr;
    QSlider* m_parameterRangeSlider = nullptr;
    ParameterControl* m_sharpenBrightnessOnlyControl = nullptr;
    ParameterControl* m_grainColorVariationControl = nullptr;
    QList<PresetGroupbox*> m_presetGroupboxes;
    bool m_grainPanelDisabled = false;
    double m_panelConstructionMs = 0;
    double m_latePanelsMs = 0;
    PanelBuildQueue* m_panelQueue = nullptr;
    int m_dockWidenedTo = 0;
    // The stored layout's place of each later panel, read once.
    QHash<QString, int> m_latePanelPlaces;
    bool m_latePanelPlacesRead = false;
    // The later panels not made yet, and those among them due on the idle
    // turns wherever their place is.
    QSet<QString> m_latePanelsToCome;
    QSet<QString> m_panelsForUserKeys;

    FoldersPanel* m_foldersPanel = nullptr;
    FolderMonitor* m_folderMonitor = nullptr;
    // The folders the last stopFolderMonitoring ended, by monitor.
    QList<QPair<QPointer<FolderMonitor>, QString>> m_stoppedMonitoring;
    // Counts the stops; the card copy under way notes the one it made.
    int m_monitoringStops = 0;
    int m_cardCopyStop = -1;
    FolderOpener* m_folderOpener = nullptr;
    std::function<bool()> m_smartCollectionTrashAsker;
    std::function<bool(const QStringList&, const QSet<VirtualPath>&)> m_migrationConfirmer;
    // Migrate command files accepted and not yet removed or failed.
    QSet<QString> m_migrationsInFlight;
    CopyPaster* m_copyPaster = nullptr;
    FilterSortDock* m_filterSortDock = nullptr;
    FilmstripDock* m_filmstripDock = nullptr;
    ThumbnailWidget* m_navigator = nullptr;
    FilePrecopier* m_precopier = nullptr;
    DNGConversionManager* m_dngConversion = nullptr;
    UDisksArrivalWatcher* m_udisksWatcher = nullptr;
    // The preset browser: its side panel, the current image it renders on,
    // the library's presets applied to the selected images.
public:
    SettingsWidget* presetBrowser() const { return m_presetBrowser; }
    ControlPanel* presetBrowserPanel() const { return m_presetBrowserPanel; }
    // A new "Camera Presets" page of the preferences, over the window's
    // managers, offering the current image's camera and lens to new rules.
    PreferencesPane* createCameraPresetsPane();

private:
    void createPresetBrowser();
    // Auditions in the preview area and the layers panel's preset drops
    // and new layers reach the browser.
    void connectPresetBrowserToPreview();
    // A new empty layer for the preset that follows at once; the preset's
    // own undo step covers it.
    void appendLayerForPreset();
    void connectPresetBrowserToLayers();
    SettingsWidget* m_presetBrowser = nullptr;
    ControlPanel* m_presetBrowserPanel = nullptr;
    // Geometry tools.
    void addGeometryTools(ToolbarControlPanel* toolbar);
    void showGeometryTool(QGraphicsItem* overlay);
    // A compare layout showing only other items has nowhere for an opening
    // in-preview tool: one of its views takes the current item.
    void settlePreviewForTool();
    void followLegacyCropHandling();
    // What the open crop, transform and spot tools hold is written.
    void finishGeometryTools();
    // A total reset in crop mode: crop mode ends on the reset values.
    void afterTotalReset() override;

    // Resets (LumivaneWindowResets.cpp).
public:
    // The preview and the current thumbnail draw their alignment grid.
    bool alignmentGridVisible() const;
    void afterParametersReset();
    void LoadNeutralSettings(bool addUndo = true) override;

protected:
    void afterReset() override;
    void afterRenderingReset() override;

private:
    void followAlignmentGrid();
    TransformParameterControl* m_transformControl = nullptr;
    CropAndRotateControl* m_cropAndRotateControl = nullptr;
    SpotFixControl* m_spotFixControl = nullptr;
    QAction* m_cropAndTransformAction = nullptr;
    QAction* m_cropAndRotateAction = nullptr;
    QPointer<TransformPanel> m_legacyTransformPanel;
    // The older panel's straightening gridlines over the preview.
    void followStraightenGridlines();
    ControlPanel* createLegacyTransformPanel();
    QAction* m_spotHealAction = nullptr;
    // The brush mask tool (LumivaneWindowMasks.cpp).
public:
    InPreviewBrushControl* brushControl() const { return m_brushControl; }
    QAction* brushPanelAction() const { return m_brushPanelAction; }
    // Registers a window action with the shortcut manager under the
    // identifier, or says why not (null).
    static QAction* registerWindowShortcut(QWidget* window, const QString& identifier, const QString& title,
                                           const QList<QKeySequence>& keys, const QStringList& categories,
                                           bool toolTip);

    // The brush steps ([ and ], with Shift and Ctrl): they change the brush
    // whose panel is open, the Brush's first, else Spot Heal's; else nothing.
    void decreaseBrushSize();
    void increaseBrushSize();
    void decreaseBrushFeathering();
    void increaseBrushFeathering();
    void decreaseBrushPressure();
    void increaseBrushPressure();

private:
    void addBrushTool(ToolbarControlPanel* toolbar);
    void onBrushPanelToggled(bool open);
    void stepBrush(void (InPreviewBrushControl::*brushStep)(), void (SpotFixControl::*spotStep)());
    void connectColorPanelToBrush(ColorPanel* panel);
    // Shows the layer mask the items model asks for on the preview.
    void followMaskDisplay();
    bool m_maskShownOnPreview = false;
    InPreviewBrushControl* m_brushControl = nullptr;
    QAction* m_brushPanelAction = nullptr;
    // Context of the mask tools' connections to the window.
    QObject m_brushControlGuard;


    // The thumbnails' controls and the thumbnail menu of the grid and the
    // preview (LumivaneWindowPreview.cpp).
public:
    ThumbnailControlMaster* thumbnailControlMaster() const { return m_thumbnailControlMaster; }

private:
    void createThumbnailControls();
    ThumbnailControlMaster* m_thumbnailControlMaster = nullptr;
    // The window's one video player and the preview's pre-cache speculator
    // (LumivaneWindowPreview.cpp).
public:
    VideoPlayer* videoPlayer() const { return m_videoPlayer; }
    PreCacheSpeculator* preCacheSpeculator() const { return m_preCacheSpeculator; }
    ThumbnailRenderer* thumbnailRenderer() const { return m_thumbnailRenderer; }

private:
    void createPreviewServices();
    // Printing and brush strokes hold the pre-caching while they run.
    void pausePreCacheForOtherWork();
    // The edit bar's "Customize Workspaces..." opens the window's preferences.
    void handPreferencesToTheBars();
    // The strip's master answers the window's questions as the grid's does;
    // services the thumbnail menus lack in this launch are said once.
    void handThumbnailsTheirServices();
    // The filter and sort dock's bar and the filmstrip's, those that exist.
    QList<FilterSortBar*> filterSortBars() const;
    // Ctrl+K and Ctrl+M: the filter bar of the surface shown takes the
    // keyword filter or the text filter (LumivaneWindowGrid.cpp).
    void createFilterCommands();
    // A filter bar's popup latches the bottom dock open (LumivaneWindowGrid.cpp).
    void latchBottomDockOpen();
    // The library page, its docks and their wiring (LumivaneWindowGrid.cpp).
    ThumbnailGroupView* createCenterGrid();
    void connectCopyPaster(MediaItemsModel* model);
    void createDocks(MediaItemsModel* model);
    // The centre grid and the filmstrip get the same services, once all
    // of them exist.
    ThumbnailPageServices thumbnailPageServices(MediaItemsModel* model);
    void initializeThumbnailPages(MediaItemsModel* model);
    void connectGridAndDocks();
    void connectGroupView(ThumbnailGroupView* view, ThumbnailControlMaster* master);
    void placeEditBarInTopDock();
    // Selects the item alone, makes it current and scrolls the grid to it
    // once the model lists it (the folder view's choice may list it later).
    void selectAloneWhenListed(const QUuid& id);
    QPointer<ListedItemSelector> m_pendingJump;
    CenterGrid* m_centerGrid = nullptr;

public:
    CenterGrid* centerGrid() const { return m_centerGrid; }
    void onAboutToMove();
    void onJumpToFolder(const QModelIndex& modelIndex);
    void onJumpToMaster(const QModelIndex& modelIndex);
    void onAudition(const QModelIndex& modelIndex);
    void onCreateVirtualCopy(const QModelIndex& modelIndex, const QString& settingId);
    void onConvertToDNG(const QModelIndex& modelIndex);
    void onGridThumbnailActivated();

private:
    // The launch, editors, preferences, exporter and player a thumbnail menu needs.
    void giveThumbnailMasterItsServices(ThumbnailControlMaster* master);
    VideoPlayer* m_videoPlayer = nullptr;
    PreCacheSpeculator* m_preCacheSpeculator = nullptr;
    // The layout: panels where the user left them, the window configuration's
    // full-screen and secondary-display actions carried out.
public:
    SecondaryWindow* secondaryWindow() const { return m_secondaryWindow; }
    QWidget* secondaryDisplay() const override;
    LayersPanel* layersPanel() const { return m_layersPanel; }
    LayersTableModel* layersModel() const override;
    bool isBrushStrokeInProgress() const override;
    void dockFilmstripForPreview() override;
    void dockFilterBarForGrid() override;
    GetStartedWidget* getStartedPage() const { return m_getStarted; }

private:
    void deployLayout();
    void showSecondaryDisplay(bool shown);
    void showGetStartedWhileNoFolder();
    SecondaryWindow* m_secondaryWindow = nullptr;
    // The pre-cache pause the open brush holds.
    bool m_brushPausesPreCache = false;
    LayersPanel* m_layersPanel = nullptr;
    GetStartedWidget* m_getStarted = nullptr;

    // Metadata, keywords and printing (LumivaneWindowMetadata.cpp).
public:
    KeywordManager* keywordManager() const { return m_keywords; }
    MetadataPanel* metadataPanel() const { return m_metadataPanel; }
    PrintManager* printManager() const { return m_printManager; }
    // The caches of every version, for the performance preferences'
    // CachePurgerWidget.
    CachePurger* cachePurger() const { return m_cachePurger; }

private:
    void createMetadata();
    KeywordManager* m_keywords = nullptr;
    MetadataPanel* m_metadataPanel = nullptr;
    PrintManager* m_printManager = nullptr;
    CachePurger* m_cachePurger = nullptr;

    // The bokeh panel and its focus regions over the preview
    // (LumivaneWindowBokeh.cpp).
public:
    BFRollUpControl* CreateBokehTab();
    void OnBokehRollUpToggled(bool expanded);
    InPreviewRegionsControl* bokehRegionsControl() const { return m_bokehRegionsControl; }
    ParameterControl* invertSelectionControl() const
    {
        buildPendingPanels();
        return m_invertSelectionControl;
    }
    // Offered only for a host's image sent with a selection.
    void followHostSelection(const MediaItemPtr& currentImage);
    KernelControl* apertureShapeControl() const { return m_apertureShapeControl; }
    // Inverting by hand needs the host's selection with the image.
    void currentImageChanged(const MediaItemPtr& currentImage) override;

private:
    ControlPanel* createBokehPanel();
    void updateBokehDependentControls(int key, const QVariant& value);
    ControlPanel* m_bokehPanel = nullptr;
    InPreviewRegionsControl* m_bokehRegionsControl = nullptr;
    ParameterControl* m_invertSelectionControl = nullptr;
    KernelControl* m_apertureShapeControl = nullptr;

    // The overlays panel (LumivaneWindowOverlays.cpp).
public:
    TextureBrowser* textureBrowser() const { return m_textureBrowser; }

private:
    TextureBrowser* createTextureBrowser();
    void placeOverlaysWithHandle(TextureBrowser* browser);
    TextureBrowser* m_textureBrowser = nullptr;

    // The Debug menu's windows over the window's own components
    // (LumivaneWindowDebug.cpp).
public:
    void TogglePreCacheSpeculation() override;
    QMainWindow* ShowDockDebug() override;
    // The Debug menu's "Rendering" or "Actions" submenu, for the debug
    // banners; null when the menu is not shown in this run.
    QMenu* debugSubmenu(bool rendering) const;

protected:
    bool builtAtAssembly(const QString& step) const override;

    // A camera preset waits while the folder monitor still handles its image
    // (its file awaits its scan, or its item the monitor's renaming), looked
    // at again every 100 ms (LumivaneWindowCameraPresets.cpp).
public:
    static constexpr int MonitorRetryMs = 100;
    bool folderMonitorHolds(const QPersistentModelIndex& index) const;
    // Tests decide the hold in place of a running monitor.
    void setFolderMonitorHold(std::function<bool(const QPersistentModelIndex&)> hold) { m_monitorHold = std::move(hold); }

private:
    // True when the index is held: again runs after the retry interval.
    bool retryWhileMonitorHolds(const QPersistentModelIndex& index, std::function<void()> again);
    // The image's queued preset has been applied (or given up).
    void cameraPresetApplied(const QPersistentModelIndex& index);
    // Images whose camera preset is queued and not yet applied.
    QSet<QUuid> m_cameraPresetsQueued;
    std::function<bool(const QPersistentModelIndex&)> m_monitorHold;

    // The "Navigator" panel and its zoom bar (LumivaneWindowNavigator.cpp).
public:
    ControlPanel* navigatorPanel() const { return m_navigatorPanel; }
    QLabel* zoomLabel() const { return m_zoomLabel; }
    // The preview's scale as a percentage of screen pixels.
    void updateCurrentScale(double scale);

private:
    void createNavigatorPanel();
    QWidget* createZoomBar();
    ControlPanel* m_navigatorPanel = nullptr;
    QLabel* m_zoomLabel = nullptr;

    // Presets an import brought in reach the new-layer picker
    // (LumivaneWindowLayers.cpp).
public:
    void scanForImportedPartialPresets();

    // The secondary display's window bound to this one: its bar, rotate
    // buttons, latch keys and the filmstrip it borrows
    // (LumivaneWindowSecondary.cpp).
public:
    // A dock-latch key: true when the secondary window, active, took it.
    bool toggleSecondaryLatch(int side);

private:
    void bindSecondaryWindow(SecondaryWindow* secondary);
    QWidget* lendFilmstrip();
    void takeBackFilmstrip();
    QPointer<QWidget> m_filmstripHome;
    bool m_filmstripWasVisible = false;

    // The overlay panel's layer-bound choices follow the layers list
    // (LumivaneWindowOverlays.cpp).
private:
    void followCurrentLayer(TextureBrowser* browser);

    // The in-preview tools over the untransformed picture
    // (LumivaneWindowBokeh.cpp, LumivaneWindowOverlays.cpp).
public:
    // Made with the preview on first use; null without one.
    TransformMinder* transformMinder();
    // Ends picking the vignette centre and placing an overlay.
    void cancelInPreviewEditing();
    void onOverlayInPreviewChanged(bool inPreview);
    // Opening the toolbar closes the Bokeh panel and ends in-preview edits.
    void OnToolbarToggled(bool expanded);

private:
    TransformMinder* m_transformMinder = nullptr;

    // The mask tools the colour editor borrows (LumivaneWindowColourEditor.cpp).
private:
    void installColorEditorTools();

    // The secondary display's window, made at start-up over this window's
    // preview, panels and filmstrip (LumivaneWindowSecondary.cpp).
public:
    WindowConfiguration* secondaryDisplayConfiguration() const override { return m_windowConfiguration; }
    PanelMaster* secondaryDisplayPanels() const override { return m_panelMaster; }
    QWidget* lendFilmstripDock() override;
    void restoreFilmstripDock() override;
    void setUpSecondaryEditBar(MetadataEditBar* bar) override;

protected:
    SecondaryWindow* makeSecondaryWindow() override;
    ToolbarControlPanel* toolbarControlPanel() const override;
    void replanPreCache() override;
    void cropChanged() override;
    void refreshViewsOfCurrentItem() override;
    MetadataEditBar* previewEditBar() const override;
    void updateZoomLabel() override;

    // Slots assembly connects: the file commands wait for a running file
    // operation, and an automatic selection is brought into the grid's view
    // (LumivaneWindowMainSlots.cpp).
public:
    void onFileOperationInProgressChanged(bool inProgress);
    void onAutoSelected();
    // The selection's commands, main buttons and the bottom dock's latch
    // follow the number selected (LumivaneWindowCounts.cpp).
    void onCountChanged(int numSelected, int numFiltered, int numTotal, bool activeFilter) override;
    bool isFileOperationInProgress() const { return m_fileOperationInProgress; }

    // The brush's polygon tool while it runs in the open Brush panel; null
    // otherwise.
    PolygonPreviewControl* runningPolygonTool() const;
    // The crop frame, a brush stroke, the selection points or the transform
    // overlay being dragged (LumivaneWindowMainSlots.cpp).
    bool isInPreviewToolBusy() const override;
    // The crop tool, the brush, the spot fix or the transform overlay is open.
    bool isInPreviewToolActive() const;
    bool isTransformDragRunning() const override;
    bool isBrushStrokeRunning() const override;

private:
    void connectWindowSlots();
    bool m_fileOperationInProgress = false;

    // The History panel under the left dock's presets: the current image's
    // states, a click going back to one (LumivaneWindowHistory.cpp).
public:
    HistoryPanel* historyPanel() const { return m_historyPanel; }

private:
    void createHistoryPanel();
    HistoryPanel* m_historyPanel = nullptr;

    // The histogram's renderer, the preview's display-mode coordinator, the
    // "Histogram" panel and its three clipping keys
    // (LumivaneWindowHistogram.cpp).
public:
    HistogramRenderer* histogramRenderer() const { return m_histogramRenderer; }
    DisplayModeCoordinator* displayModeCoordinator() const { return m_displayModeCoordinator; }
    HistogramPanel* histogramPanel() const;
    // F7, F8 and "Toggle Clipping": 1 shadows, 2 highlights, 3 both.
    void toggleClipping(int sides);

private:
    void createHistogramRenderer();
    void createHistogramPanel();
    void createClippingActions();
    HistogramRenderer* m_histogramRenderer = nullptr;
    DisplayModeCoordinator* m_displayModeCoordinator = nullptr;
    QPointer<HistogramPanel> m_histogramPanel;

    // The automatic adjustments behind the Basic panel's Auto button and the
    // Edit menu's two entries (LumivaneWindowAuto.cpp).
public:
    AutoManager* autoManager() const { return m_autoManager; }

private:
    void createAutoManager();
    AutoManager* m_autoManager = nullptr;

    // Scan priorities: what the grid or, while editing, the filmstrip shows
    // is read first (LumivaneWindowScanning.cpp).
public:
    ScanPrioritizer* scanPrioritizer() const { return m_scanPrioritizer; }

private:
    void createScanPrioritizer();
    // The prioritiser's side of a thumbnail view, made once per view.
    ThumbnailScanPriorityView* scanPriorityViewOf(ThumbnailGroupView* view);
    ScanPrioritizer* m_scanPrioritizer = nullptr;

    // Assembly's last touches (LumivaneWindowLaunchFinish.cpp).
public:
    // Closes the brush when it is open.
    void collapseActiveBrush() override;

    // The window's close (LumivaneWindowClose.cpp).
    void closePanels() override;
    void closeSecondaryWindow() override;

private:
    void hideGridOutsideStandalone();

    // The catalogue's commands on the thumbnails, the presets and the
    // preview (LumivaneWindowCatalogueCommands.cpp). The active view is the
    // grid over the library page and the filmstrip over the preview page;
    // on any other page these do nothing.
public slots:
    void onFlipSelectedVertical();
    void onFlipSelectedHorizontal();
    void onFirstPage();
    void onPreviousPage();
    void onNextPage();
    void onLastPage();
    void onAuditionPresets();
    void onPreviousPreset();
    void onNextPreset();
    void onToggleLayout();
    void renameCurrentItem();
    void toggleInfoOverlay();
    // Saves the current edit as a user preset, under a name the user gives.
    void Save();
    // Shift+`: a fitted preview goes back to the grid (while its action is
    // enabled); the grid, or a preview at any other zoom, is fitted.
    void toggleGridFit();

private:
    ThumbnailGroupView* activeView() const;
    ThumbnailControlMaster* activeControlMaster() const;
    void scrollActiveView(void (ThumbnailGroupView::*scroll)());
    void stepPreset(bool forward);

    // The per-item undo when the catalog-wide one is switched off, and the
    // settings library handed the window's model and undo
    // (LumivaneWindowUndo.cpp).
private:
    void createUndoRedoModel();
    void connectUndoRedoModel();
    void handSettingsLibraryTheModels();

    // The browser's filter and sort settings: their permissions, presets and
    // the views that follow a re-sort (LumivaneWindowSort.cpp).
public slots:
    // The grid (and the filmstrip where it shows) scrolls to the current
    // item once the models have re-sorted.
    void onSortChanged();

private:
    void connectFilterSortSettings();

    // The background services every launch has (cache purger, printing),
    // the file-operation flag as it stands at start, and what joins the
    // services to the window, the preview and the views
    // (LumivaneWindowServices.cpp).
public slots:
    // The preview's "Rendering" notice, never over a modal dialog.
    void presentRenderingNotification();
    void closeRenderingNotification();

protected slots:
    // The edit bar's mode follows the secondary display's top dock.
    void onSecondaryTopDockChanged(bool secondaryTopDock);

private:
    void readFileOperationFlag();
    void handModelItsNamingPresets();
    void createCachePurger();
    void connectServices();
    void connectPreviewPauses();
    void connectPreCacheViews();
    void connectLibraryServices();
    void onFileOperationForServices(bool inProgress, const QString& operation);

    // The side panels' hook-ups: the metadata and Folders panels in every
    // launch, the layers panel's tools and the title that follows the layers
    // and the auditions (LumivaneWindowPanelsWiring.cpp).
private:
    void addUnavailableMetadataPanel();
    void followVirginScanInMetadataPanel();
    QObject* folderExporter() const;
    void addUnavailableFoldersPanel();
    void connectRootFolderRemovals(FolderView* view);
    LayersPanel* createLayersPanel(QWidget* parent);
    void connectLayersPanel();
    void scheduleTitleUpdate();
    void connectAuditionTitle(MainWidget* area);
    // The media cache's idle disk caching lists the browser's items, its
    // read-ahead cache follows the browser's current item, and its reads that
    // run out of memory reach the user.
    void connectMediaCacheToBrowser(MediaItemsModel* model);
    // Outside the catalog program the Folders panel only holds its place.
    FoldersPanel* m_unavailableFoldersPanel = nullptr;
    bool m_titleUpdatePending = false;

    // The menus' own commands and submenus: Quick Export by profile, the
    // selective copy, capture times, watermarks and sequences, the print
    // manager, and the copy and paste commands that follow the current
    // image (LumivaneWindowMenus.cpp).
public slots:
    void selectiveCopySetting();
    // Selection commands from the menus let go of the Delete key's grabber.
    void clearDeleteContext();
    void adjustCaptureTime();
    void revertCaptureTime();
    void editWatermarks();
    void editSequence();

public:
    QMenu* quickExportMenu() const { return m_quickExportMenu; }
    QMenu* selectMatchingMenu() const { return m_selectMatchingMenu; }
    QAction* watermarksAction() const { return m_watermarksAction; }
    QAction* sequenceAction() const { return m_sequenceAction; }

private slots:
    void onQuickExportMenuAboutToShow();
    void onQuickExportActionTriggered();

private:
    void createPrintManager();
    // The presets panel's scrolls, moves and panel group reach the preset
    // browser (LumivaneWindowPresetsPanel.cpp).
    void connectPresetsPanel();
    void createMenuParts();
    void connectMenuCommands();
    void followCurrentForCopyAndPaste(const QModelIndex& current, const QModelIndex& previous);

    QMenu* m_quickExportMenu = nullptr;
    QMenu* m_selectMatchingMenu = nullptr;
    QAction* m_watermarksAction = nullptr;
    QAction* m_sequenceAction = nullptr;

    // The context of the geometry tools' connections that reach the window
    // (LumivaneWindowGeometry.cpp). Declared last, it goes first of the
    // window's members: signals sent while the base classes tear the widget
    // tree down reach none of those slots.
private:
    QObject m_geometryToolsGuard;
};
