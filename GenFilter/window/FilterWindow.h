#pragma once

#include "CommandFile.h"
#include "EditWindowServices.h"
#include "SecondaryWindowHost.h"
#include "MediaItem.h"
#include "MediaList.h"
#include "MediaParams.h"
#include "MigrationCommand.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfoList>
#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QItemSelection>
#include <QList>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMap>
#include <QModelIndex>
#include <QPointF>
#include <QPointer>
#include <QPair>
#include <QPersistentModelIndex>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

namespace Brackenfold {
class FileSystemWatcher;
}
class CameraProfileManager;
class BannerWidget;
class CenterGrid;
class GPUManager;
class VolumeManager;
class PerformanceReporter;
class MaskDisplaySettings;
class QTextEdit;
class CollectionManager;
class ExportPresetManager;
class PreferencesManager;
class SettingsWidget;
class DiskArrivalHelper;
class DisplayColourService;
class FileManager;
class IHostAdapter;
class LayersTableModel;
class MainWidget;
class MediaItemsModel;
class AutoSelector;
class ProgressNotification;
class FolderView;
class MediaItemsSelectionModel;
class MetadataEditBar;
class PanelMaster;
class SecondaryWindow;
class StandardGroupBox;
class BFRollUpControl;
class DebugConsole;
struct RollUpOptions;
class ToolbarControlPanel;
class WindowConfiguration;
class NotificationManager;
class ParameterControl;
class QCloseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QMimeData;
class QDropEvent;
class QAction;
class QKeyEvent;
class QMoveEvent;
class QResizeEvent;
class QShowEvent;
class QStackedWidget;
class QTextStream;
class QTimer;
class ScanningStatus;
class SettingsManager;
class SidecarUpdater;
class ThumbnailGroupView;
class ThumbnailWidget;
class TipManager;
class Undoer;
class UndoRedoModel;

// The main window of every launch with a user interface: the hub between the
// parameter controls and the edit of the selected images. Control changes
// are written into every selected item at once with one undo step; whenever
// the current image or its edit changes wholesale the values are pushed back
// into every control. Components that are not built yet are null members,
// checked at every use. The application reaches Init, reject,
// cancelAllProcessingNoWait, isProcessing, batchImportFiles, wasRejected and
// the mainWindowClosed signal by name.
class FilterWindow : public QMainWindow, public EditWindowServices, public SecondaryWindowHost
{
    Q_OBJECT

public:
    // What OpenCV makes of a video file: the report text, and its first
    // frame when it opened and a frame could be read.
    struct VideoDiagnosis
    {
        QString report;
        bool opened = false;
        QImage frame;
    };
    FilterWindow(QWidget* parent, std::shared_ptr<QObject> shared);
    ~FilterWindow() override;

    std::shared_ptr<QObject> sharedObject() const { return m_shared; }
    const MediaParams& currentParams() const { return m_currentParams; }
    bool isSettingModified() const { return m_settingModified; }
    bool isInitialised() const { return m_initialised; }

    // The browser's item model and the catalog-wide undo. The window follows
    // the model's current item and selection from then on; the model and the
    // undoer stay owned by the caller and must outlive the window's use.
    void setMediaItemsModel(MediaItemsModel* model);
    MediaItemsModel* mediaItemsModel() const { return m_model; }
    // The first item of the model is to be selected and shown as soon as
    // it can be: the launches whose host hands the images over.
    void setSelectFirstPending(bool pending) { m_selectFirstPending = pending; }
    bool selectFirstPending() const { return m_selectFirstPending; }
    void setUndoer(Undoer* undoer);
    Undoer* undoer() const { return m_undoer; }
    // True while an undo or a redo is replayed and the controls reload it.
    bool undoRedoInProgress() const override { return m_undoReplay; }
    // The per-item undo used instead of the catalog-wide one (not owned;
    // cleared when it goes). Undo and Redo step the selected items with it
    // while no undoer is set.
    void setUndoRedoModel(UndoRedoModel* model);
    UndoRedoModel* undoRedoModel() const { return m_undoRedoModel; }
    void setNotificationManager(NotificationManager* manager);
    void setTipManager(TipManager* tips);

    // Made by Init: the file operations (every kind in a standalone launch,
    // else only writing), the volumes coming and going and, in a standalone
    // launch only, the folder watcher, the sidecar updater and the first
    // scan's status. Null before Init and where the launch has none.
    FileManager* fileManager() const { return m_fileManager; }
    DiskArrivalHelper* diskArrivalHelper() const { return m_diskArrival; }
    SidecarUpdater* sidecarUpdater() const { return m_sidecarUpdater.get(); }
    ScanningStatus* scanningStatus() const { return m_scanningStatus; }
    std::shared_ptr<Brackenfold::FileSystemWatcher> fileSystemWatcher() const { return m_watcher; }
    bool isStandaloneLaunch() const { return m_standaloneLaunch; }
    // The steps (of start-up and of commands) passed over because their
    // component is not built yet, in the order they came; each is logged
    // once.
    QStringList passedOverSteps() const { return m_skippedSteps; }
    // Writes the items' pending sidecar changes before their files change,
    // waiting at most the bound; false (and a log line) when the writer did
    // not finish in time. On the writer's own thread it writes there and
    // then, since waiting would hold up the very thread that writes.
    bool flushSidecarsAndWait(const MediaList& items, int boundMs = DefaultSidecarFlushBoundMs);
    static constexpr int DefaultSidecarFlushBoundMs = 5000;

    // The shared setting of the last used edit, in the group "FilterDialog".
    static QString lastUsedKey();
    // Where damaged sidecars go ("CorruptedSidecarBackupPath"; by default a
    // folder in the user's data). Created by the removal when absent; a
    // sidecar whose backup fails stays where it is.
    static QString corruptedSidecarBackupFolder();
    // Whether the camera or the lens profiles changed since the last run (a
    // missing manager is no change). Both are asked, whatever the first one
    // answers.
    static bool profilesChanged(const std::function<bool()>& cameras, const std::function<bool()>& lenses);
    // Replaces the report of the start-up timing test (title, text).
    void setInformationShower(std::function<void(const QString&, const QString&)> shower)
    {
        m_informationShower = std::move(shower);
    }

    // What a card offer does with the camera folders found (by default the
    // copy-from-card dialog), and how a volume is known to be removable (by
    // default the system's answer). Tests give their own.
    void setCardOffer(std::function<void(const QStringList&)> offer) { m_cardOffer = std::move(offer); }
    void setRemovableTest(std::function<bool(const QString&)> test) { m_removableTest = std::move(test); }

    // The keystroke log for debugging: every key pressed, repeated and
    // released, and every shortcut, one line each, in the file (emptied at
    // the first line of a run). Keys typed into password fields are left out.
    void setKeystrokeLog(bool on, const QString& path);
    bool logsKeystrokes() const { return m_logKeystrokes; }
    // The console log's name with "_key.log" for ".log".
    static QString defaultKeystrokeLogPath();
    // True for 150 ms after each key typed into a line edit.
    bool isTyping() const;
    // An in-preview tool in the middle of a drag (crop frame, brush stroke,
    // selection points, transform overlay) keeps Space and Backslash from
    // showing the original; the base window has none of those tools.
    virtual bool isInPreviewToolBusy() const { return false; }
    // The transform overlay is being dragged: its keys are its own, as a
    // text field's are.
    virtual bool isTransformDragRunning() const { return false; }
    // A brush stroke is being painted over the preview.
    virtual bool isBrushStrokeRunning() const { return false; }

    // The central pages: 0 the library grid, 1 the preview, 2 getting
    // started. The grid and the preview show their views once those exist.
    enum CentralPage { GridPage = 0, PreviewPage = 1, GetStartedPage = 2 };
    int centralPage() const;
    // The page's widget, where the library grid and the preview area go.
    QWidget* pageWidget(int page) const;
    // The centre grid and the preview area, once the window has them; the
    // pages and zoom commands reach them from then on. Null before. The
    // grid page shows page, which holds view somewhere inside it (null: the
    // view alone, with no picture of it for the zoom animations).
    void setGridView(ThumbnailGroupView* view, CenterGrid* page = nullptr);
    ThumbnailGroupView* gridView() const { return m_gridView; }
    void setPreviewArea(MainWidget* area);
    MainWidget* previewArea() const { return m_mainWidget; }
    // "Fit" and "1:1" (one of them checked at most) and "Grid"; Escape backs
    // out of the innermost open state.
    QAction* fitAction() const { return m_fitAction; }
    QAction* oneToOneAction() const { return m_oneToOneAction; }
    QAction* gridAction() const { return m_gridAction; }
    QAction* backOutAction() const { return m_backOutAction; }
    // Leaves the preview for the grid; false when the window was not on the
    // preview page.
    bool switchToGrid();
    // Shows the preview page.
    void activatePreview();

    // The popup menu whose showing and hiding the window reports (menuShown,
    // menuHidden); the pointer leaves with the menu.
    void trackMonitoredMenu(QMenu* menu);
    QMenu* monitoredMenu() const { return m_monitoredMenu; }

    // Whether presets are being auditioned in the active preview area.
    bool isAuditioningInPreview() const;
    // Whether a folder change may go ahead: while presets are auditioned the
    // user is asked, and on yes the auditioning ends.
    bool confirmEndAuditioning();
    void auditionSetting(const QString& settingId);
    // The point under the screen position, relative to the image shown
    // there; (-1, -1) where no image is shown.
    QPair<double, double> imagePointAtGlobalPosition(bool flag, double x, double y);

    // The widest size hint of a slider label showing each text, with its
    // margins, plus 3: the common width of a panel's slider labels.
    static int maxLabelWidth(const QStringList& texts);
    bool outOfMemoryShown() const { return m_outOfMemoryShown; }
    // Answers the restart question (true: restart now); tests give their own.
    void setRestartQuestion(std::function<bool()> question) { m_restartQuestion = std::move(question); }

    // The window's six tips, once its tip manager is set.
    void registerTips();
    // Replaces the warning boxes (title, text); tests answer them.
    void setWarningShower(std::function<void(const QString&, const QString&)> shower)
    {
        m_warningShower = std::move(shower);
    }
    bool rawWarningShown() const { return m_rawWarningShown; }
    // Replaces the yes/no questions (title, text; true for yes); tests
    // answer them.
    void setQuestionAsker(std::function<bool(const QString&, const QString&)> asker)
    {
        m_questionAsker = std::move(asker);
    }
    bool psdWarningShown() const { return m_psdWarningShown; }

    // "Lumivane X7 | IMG_0042.CR2 | Warm Fade (modified)".
    QString titleText() const;
    void updateWindowTitle();
    // The secondary display's title for the main window's: "Secondary
    // Display | IMG_0042.CR2 | Warm Fade (modified)".
    static QString secondaryTitleText(const QString& title);

    // The selected items, the current one first.
    MediaList selectedMediaItems() const;
    // The current item, or a new empty image item without a current index.
    MediaItemPtr currentMediaItem() const;
    // The current item's thumbnail as the page shown draws it: the grid's
    // on the grid page, the filmstrip's on the preview page, else none.
    QPixmap currentViewPixmap() const;
    // A titled section appended to the roll-up (see StandardGroupBox::addTo).
    StandardGroupBox* addGroupBox(const QString& title, BFRollUpControl* rollUp, bool collapsible,
                                  bool dividerAfterGroupBox, bool openByDefault);
    // A roll-up of the window, registered beside any earlier control of its
    // keys.
    BFRollUpControl* addRollUp(const QString& title, const QString& identifier, const RollUpOptions& options);
    // Registers the control (duplicate: beside an earlier control of its
    // keys rather than in its place) and appends it to the roll-up's rows or
    // to the group's content.
    ParameterControl* addParameterControl(ParameterControl* control, BFRollUpControl* rollUp, bool duplicate);
    ParameterControl* addParameterControlToGroup(ParameterControl* control, StandardGroupBox* group, bool duplicate);

    // --- EditWindowServices ---
    void registerParameterControl(ParameterControl* control, bool primary) override;
    // The controls registered between the two calls, for a part of the
    // window made after its edit reached the controls.
    void beginCollectingControls();
    QList<ParameterControl*> endCollectingControls();
    // A control that is handed every parameter change, whatever its key
    // (an in-preview tool that follows values it does not own).
    void addBroadcastControl(ParameterControl* control);
    bool isBroadcastControl(const ParameterControl* control) const;
    // Gives controls made late what the others show: the current edit's
    // values (defaults for keys it lacks) and the states that follow them.
    // Nothing when no edit has reached the controls yet.
    void bringControlsUpToDate(const QList<ParameterControl*>& controls);
    void beginParameterPreview() override;
    void endParameterPreview() override;
    void acceptParameterPreview() override;
    MediaParams currentParameters() const override { return m_currentParams; }
    void setSettingModified(bool modified) override;
    void showUIActionNotification(const QString& text, int milliseconds) override;
    QPointF imagePositionAt(const QPoint& global) const override;

    // The stored display preferences (group "FilterDialog"), each with its
    // default; a stored value outside its range reads as the default. The
    // clipping thresholds are on the 0..255 scale: black 0.5 in 0..127,
    // white 254.5 in 128..255.
    static bool grainEnabledPreference();
    static bool outputOnNewLayerPreference();
    static float clipBlackThresholdPreference();
    static float clipWhiteThresholdPreference();
    // The edit history's length per image, 0 (no limit) to 1000.
    static int historyMaxLinesPreference();
    // The mask (brush panel) and overlay (colour editor) display options:
    // hue and grey level 0..1 (defaults 0 and 1), greyscale off, mode 0..4
    // (0), hue opacity 0.3 and grey opacity 1, each 0..1.
    static float maskHuePreference();
    static float maskGreyscalePreference();
    static bool maskIsGreyscalePreference();
    static int maskModePreference();
    static float maskHueOpacityPreference();
    static float maskGreyscaleOpacityPreference();
    static float overlayHuePreference();
    static float overlayGreyscalePreference();
    static bool overlayIsGreyscalePreference();
    static int overlayModePreference();
    static float overlayHueOpacityPreference();
    static float overlayGreyscaleOpacityPreference();
    // Store the option, write it into the global display part and repaint
    // the previews; a value out of its range changes nothing.
    void setMaskHue(float hue);
    void setMaskGreyscale(float level);
    void setMaskIsGreyscale(bool greyscale);
    void setMaskMode(int mode);
    void setMaskHueOpacity(float opacity);
    void setMaskGreyscaleOpacity(float opacity);
    void setOverlayHue(float hue);
    void setOverlayGreyscale(float level);
    void setOverlayIsGreyscale(bool greyscale);
    void setOverlayMode(int mode);
    void setOverlayHueOpacity(float opacity);
    void setOverlayGreyscaleOpacity(float opacity);
    // The histogram's thresholds: stored and announced unless the change is
    // under 0.005.
    float clipBlackThreshold() const override { return clipBlackThresholdPreference(); }
    float clipWhiteThreshold() const override { return clipWhiteThresholdPreference(); }
    void setClipBlackThreshold(float threshold) override;
    void setClipWhiteThreshold(float threshold) override;
    // The current item's thumbnails are drawn again (the navigator, the grid
    // and the filmstrip), after a change only the display shows.
    void refreshCurrentThumbnail() override;
    // Whether a finished edit goes to the host on a layer of its own (the
    // General preferences' "Output in New Layer").
    bool outputOnNewLayer() const { return m_displayParams.outputOnNewLayer(); }
    // The window's display parameters: their global part is the one every
    // edit shares, filled from the display preferences at assembly and kept
    // up to date by the preference setters and reactions.
    const DisplayParams& displayParams() const { return m_displayParams; }
    // The preview's clipping display: shadows, highlights, both or neither,
    // for the current image (false without a model).
    bool setClipOverlays(bool black, bool white) override;

    // --- SecondaryWindowHost: the base window has no secondary display ---
    WindowConfiguration* secondaryDisplayConfiguration() const override { return nullptr; }
    PanelMaster* secondaryDisplayPanels() const override { return nullptr; }
    QWidget* lendFilmstripDock() override { return nullptr; }
    void restoreFilmstripDock() override {}
    void setUpSecondaryEditBar(MetadataEditBar*) override {}
    // "Show Secondary Display" is checked.
    bool isSecondaryDisplayOn() const;
    // Whether tool tips show (the General preferences' switch).
    bool tooltipsEnabled() const { return m_tooltipsEnabled; }
    bool showToolTips() const override { return m_tooltipsEnabled; }
    // The sidecar writer's delay in seconds: 2 with "ForceQuickSidecarFlush",
    // else 60.
    static int sidecarFlushDelay();
    // What the secondary display keeps of the preview's zoom while it shows
    // the preview, to give it back when it goes.
    struct SavedZoom
    {
        bool fit = false;
        QPointF position;
        double scale = 1.0;
        bool restoreAfterGrid = false;
        bool restoreAfterFullScreen = false;
    };
    const SavedZoom& savedZoom() const { return m_savedZoom; }

    // The controls of a key in registration order, and those of the lookup
    // (primary replaces, secondary adds).
    QList<ParameterControl*> controlsForKey(int key) const { return m_controlListsByKey.value(key); }
    QList<ParameterControl*> lookupControlsForKey(int key) const { return m_controlsByKey.values(key); }
    bool isPushing() const { return m_pushing; }
    bool isPreviewing() const { return !m_previewSaved.isEmpty(); }

    // Writes a whole setting into the items of the indexes with the role,
    // adapted to each image: its relative white balance re-expressed against
    // the image's camera white, a constrained transform fitted to the image,
    // and with role 316 a new top layer for adjustments that would land under
    // the image's transform. The camera whites come from whites, by item id
    // ((0, 0): no profile gives one), else from what the item knows at once.
    // An image whose camera white is needed but not known (no profile gives
    // one, or it was not found and the profiles would be waited for) is left
    // as it is, and logged. The number of items written.
    using CameraWhites = QHash<QUuid, QPointF>;
    int applyParamsToIndexes(const QModelIndexList& indexes, const MediaParams& params, int role,
                             const CameraWhites& whites = {});

    // The colour profile of the screen that shows the window; images bound
    // for the screen are converted through it.
    DisplayColourService* displayColour() const { return m_displayColour; }

    // The parameters last copied; empty before the first copy.
    const MediaParams& copiedParams() const { return m_copiedParams; }
    // A selective copy stores only the adjustments the user chose.
    void setCopiedParams(const MediaParams& params)
    {
        m_copiedParams = params;
        ++m_copyRequests;
        m_copyAwaitingWhite = 0;
    }
    // Makes the image's edit the copy at once; its shot's white point joins
    // it when found, unless a later copy came first. A paste asked for
    // meanwhile waits for that white, and is made with it.
    void storeCopy(const QModelIndex& index, const MediaParams& edit);
    // Hands done the edit with the white point of the image's shot under its
    // camera profile ("CFbx", "CFby"), so a paste can carry the white balance
    // over to images of other cameras; not an image: the edit as it is.
    // While the profiles load, or when the profile must be read, done comes
    // later, on the interface thread (never after the window is gone); the
    // interface thread never waits for it.
    void withShotWhitePoint(const MediaItemPtr& item, const MediaParams& edit,
                            std::function<void(const MediaParams&)> done);
    const MediaParams& previousItemParams() const { return m_previousItemParams; }

    // Closing waits for background work: the bound after which the window
    // closes anyway (and logs it), and the poll interval.
    void setCloseWaitBound(int milliseconds) { m_closeWaitBoundMs = milliseconds; }
    static constexpr int CloseWaitPollMs = 75;
    static constexpr int DefaultCloseWaitBoundMs = 120000;
    static constexpr int ExitDelayNoticeMs = 10000;
    // What the window asks to stop and restart; by default the media cache
    // and the exporter. Tests give their own.
    struct BackgroundWork
    {
        std::function<void()> cancel;
        std::function<bool()> busy;
        std::function<void()> resume;
        // What a close that cannot end names as still busy.
        QString name = QString();
    };
    void setBackgroundWork(const QList<BackgroundWork>& work) { m_work = work; }
    // Work that must stop before the rest is asked to.
    void prependBackgroundWork(const BackgroundWork& work) { m_work.prepend(work); }
    // The answers of the unsaved-changes question of a close.
    enum CloseAnswer { ContinueWorking = 0, DiscardChanges = 1, SaveAndExit = 2 };
    // Whether a close outside the catalog program asks first: the edit shown
    // or that of any image the window holds has changed.
    bool holdsModifiedImages() const;
    // Replaces the question (asked outside a standalone launch when the edit
    // was changed by hand); once set it is asked on every close.
    void setCloseQuestion(std::function<int()> question) { m_closeQuestion = std::move(question); }

    // What a list of handed-over files asks for: the first real folder is
    // shown for import; otherwise the supported files in the folder of the
    // first file are imported (files of other folders are passed over), and
    // command files are run instead of any import.
    struct ImportPlan
    {
        bool isFolder = false;
        QString folder;
        QStringList files;
        QStringList commands;
        // What each of the command files holds, read whole.
        QList<CommandFile> commandFiles;
        // The migrate commands among them, by their place in commands,
        // checked and their keyword lists read: only for a window that
        // takes migrations.
        QHash<int, MigrationCommand> migrations;
        // How many entries were handed over, for the notice when none of
        // them could be taken.
        int handedOver = 0;
        // No folder, no command file and no supported file of the import
        // folder: nothing to take.
        bool takesNothing() const { return !isFolder && commands.isEmpty() && (folder.isEmpty() || files.isEmpty()); }
    };
    // Looks at the disk (a stat per entry, the command files read): runs on
    // the pool, never on the GUI thread.
    static ImportPlan importPlan(const QStringList& files, bool takeMigrations = false);
    static ImportPlan commandPlan(const QString& file, bool takeMigrations = false);
    // A drag the window takes as files to import: a standalone launch, local
    // files, and not the program's own item drag ("x-lumivane/type").
    static bool isFileDrop(const QMimeData* data);

    // Window state under the settings group "FilterDialog": geometry with
    // the layout of the screens it was taken on.
    virtual void SaveSettings(bool full);
    virtual void RestoreSettings();
    // The stored frame as it was when its top-left or bottom-right corner
    // lies on one of the screens, its top brought down to that screen's top
    // when it lay above; otherwise an empty rectangle. *screen is set to the
    // screen it lies on.
    static QRect placedOnScreens(const QRect& frame, const QList<QRect>& screens, QRect* screen = nullptr);
    // What turns a place stored at the scale `storedScale` (a device pixel
    // ratio; 1 when absent) into today's, at the primary screen's ratio.
    static double storedScaleFactor(const QVariant& storedScale);
    static QRect scaledRect(const QRect& rect, double factor);

    // onSelectSetting, with applied run once the settings are written (or
    // none was), however long they waited for camera whites.
    void selectSetting(const QModelIndexList& modelIndexes, const QSet<QString>& settingIds, bool asVirtualCopy,
                       bool applyName, std::function<void()> applied);

public slots:
    void Init();
    void Init2();
    // Shows the black-and-white blend base tip, once per edit of an image,
    // when these changes would blend the layer over that grey base.
    void offerBlendTip(const QList<QPair<int, QVariant>>& changes);
    // The General preferences' changes, taking effect while their dialog
    // is open: the stored tool-tip switch, wheel zoom over the preview, the
    // edit history's length (stored too) and the sidecar writer's delay.
    void onShowToolTipsChanged();
    void onScrollToZoomChanged(bool scrollToZoom);
    void onHistoryMaxLinesChanged(int historyMaxLines);
    void onSidecarFlushChanged();
    // The hover previews of the preset browser and the history follow the
    // stored switch; so does the output-on-new-layer flag.
    void onHoverPreviewChanged();
    void onOutputOnNewLayerChanged();
    // The user chose another user folder: the preset library, the shared
    // settings file and the watermark images move there.
    virtual void UserFolderPathChanged();
    // The item counts changed: the commands that need a selection follow
    // the number selected (only that number counts).
    virtual void onCountChanged(int numSelected, int numFiltered, int numTotal, bool activeFilter);
    // The central page changed: the zoom label follows, and the grid's
    // switch is announced (true exactly on the grid page).
    void onCentralLayoutCurrentChanged(int index);
    // The secondary display switched on or off: the preview area moves into
    // the secondary window (the main window keeps the grid, its zoom saved)
    // or comes back (the zoom restored). Nothing before the secondary window
    // is made in Init2.
    void onDualWindowsChanged(bool dualWindows);
    // The parameters last used, when the user keeps them from run to run;
    // rows that arrive later take them too (once).
    virtual void LoadLastSettings();
    void onSourceEjectFinished(bool success, QString sourceName);
    // Once, shortly after the window is up: safe mode, the alert after an
    // unclean run, the usage-data permission, the launch's usage events and
    // the GPU detection when due.
    void CheckStartupItems();
    void RequestPermissionForAnalytics();
    // The update check at the end of the second initialisation.
    void startAutomaticUpdateCheck();
    // The crash reports kept, in a dialog made once and shown again.
    void showCrashHistory();
    QDialog* crashHistory() const { return m_crashHistory; }
    // The compute-device manager, made on first use without running the
    // device detection (its test renders).
    GPUManager* gpuManager();
    // The start-up checks' GPU usage report.
    void reportGpuUsage();
    // The start-up checks' GPU detection, when due: once per window, only
    // with the window on screen, in the background. True when it started;
    // its end reports the GPU usage and shows a notice.
    bool detectGpusIfDue();
    void gpuDetectionFinished();
    // The Debug menu's "Remove All Bookmarks": every root folder of the
    // folder view goes; nothing without one (launches other than standalone).
    void removeAllBookmarks();
    // The comparison of the preview's first two views, made on first use.
    void showComparitron();
    // The Debug menu's profile tools for the makers of profile packs; the
    // imports, the dump and the check run off the GUI thread.
    void createBaseDCPs();
    void ImportCameraProfiles();
    void ImportLensProfiles();
    void DumpLensProfiles();
    void PackageLensProfiles();
    void PackageCameraProfile();
    void checkCameraProfileMismatches();
    // Developer windows and switches of the Debug menu.
    void ShowWidgetDebug();
    void ShowDebugConsole();
    // The preset test window over the "PresetDebug" family, run modally;
    // built apart so that it can be looked at.
    void ShowPresetDebug();
    QDialog* buildPresetDebug();
    // A simulated long action in a progress notice: half done after 2 s,
    // done after 5 s, unless cancelled first.
    ProgressNotification* NotificationDebug();
    void ToggleRenderStageProfiler();
    void ToggleShowStripTab();
    // The window that owns a pre-cache speculator switches it.
    virtual void TogglePreCacheSpeculation();
    // A free-standing test window of the docking system over the window's
    // browser services, deleted when closed; null without them.
    virtual QMainWindow* ShowDockDebug();
    // What OpenCV makes of a video file.
    static VideoDiagnosis diagnoseVideoFile(const QString& path);
    // Asks for a file, diagnoses it off the GUI thread and shows the report.
    void openCVDebug();
    // The current image's edit as text, in a window of its own; null when
    // there is no usable current image.
    QTextEdit* showCurrentItemParams();
    // The media cache's decoded rasters leave memory.
    void clearRasterFromCache();
    // The current raw image decoded again, off the GUI thread, and the
    // camera white balance and tone values the decoder derived shown in a
    // window of their own and put on the clipboard; nothing without a
    // usable current image.
    void ShowCameraProcessingXML();
    // The text of those values from a decoder's encoded colour state and
    // the image's edit; "No encoded raw info" without a state.
    static QString cameraProcessingText(const std::vector<unsigned char>& encoded, const MediaParams& params);
    // The debug menu's media cache command (it changes nothing).
    void forceCompressAndDecompress();
    // Debug menu entries kept for their places; they have no effect.
    void toggleCacheInfoInTooltip() {}
    void toggleResetDBOnStartup() {}
    void toggleEnableTreadmill() {}
    void SendMachineSpecs() {}
    // Reports the thumbnail renderer's busy spells to the background
    // activity window; null until the window has a renderer.
    PerformanceReporter* performanceReporter() const { return m_performanceReporter; }
    void setPerformanceReporter(PerformanceReporter* reporter) { m_performanceReporter = reporter; }
    QDialog* comparitron() const { return m_comparitron; }
    BannerWidget* bannerWidget() const { return m_banners; }
    // The window that lays out the central views makes the column.
    void setBannerWidget(BannerWidget* banners) { m_banners = banners; }
    // Volumes just mounted: in a standalone launch, unless copying from
    // cards is turned off, their camera folders are offered for copying.
    void OnDiskArrival(QFileInfoList fileInfoList);
    // The copy-from-card dialog for the folders (none: the camera folders of
    // the volumes present); the editing window gives it its presets.
    virtual void copyPhotosFromCard(const QStringList& folders);
    // Makes the next item current, alone selected (the tagging commands'
    // "and next").
    void stepToNextItem() { stepCurrent(Qt::Horizontal, true); }
    // Once a run: the program ran out of memory opening a file.
    void showOutOfMemoryMessage();
    // A change that takes effect at the next start: the catalog program
    // offers to restart now, other launches only say so.
    void onRestartRequired();
    // The user chose to restart already: marks the run for a restart and
    // closes the window, which ends it.
    void restartNow();
    // Rotates the selected images; a focused text field takes the request
    // as a move of its cursor to the start (left) or end (right) instead.
    void onRotateSelectedLeft();
    void onRotateSelectedRight();
    void reject();
    Q_INVOKABLE bool wasRejected() const { return m_closeResult == 1; }
    Q_INVOKABLE bool isProcessing() const;
    // The names of the background work still busy, in closing order.
    QStringList busyWork() const;
    void cancelAllProcessingNoWait();
    void resumeProcessing();
    // The notice of a quit kept waiting, which cancelAllProcessingNoWait
    // arms: an accepted launch that writes its results back stops it, as
    // that wait is the write the user asked for.
    Q_INVOKABLE void stopExitDelayTimer();
    bool isExitDelayTimerActive() const;
    // Runs a command file: a profile installed once the user agreed, a smart
    // collection added; the commands of components not built yet say so.
    // The file is read on the pool, after the lists handed over before it;
    // importSettled tells when it has run.
    void processLumivaneCommand(const QString& file);
    void batchImportFile(const QString& file);
    void batchImportFiles(const QStringList& files);
    // Takes the files to look at on the pool and returns at once: false in
    // a launch that does not import, for an empty list, for names that can
    // hold nothing to take (text files only, say; the user is told), or for
    // the files of a drop that were looked at as it entered the window and
    // hold nothing to take. What they ask for is carried out here once
    // looked at, list after list in the order they came, and importSettled
    // tells whether anything was taken; a list that took nothing is then
    // reported to the user.
    bool importFiles(const QStringList& files);
    // Whether the names alone leave something to take: a command file, a
    // supported picture, or a name no file type claims (perhaps a folder).
    // Reads nothing from the disk.
    static bool namesSomethingToImport(const QStringList& files);
    // The preset browser that shows which preset the current image took.
    void setPresetBrowserForApplied(SettingsWidget* browser);
    // A folder the user named (File > Open Folder...): as importFiles, but a
    // symbolic link to a folder is followed to it (~/Pictures often is one);
    // handed-over and dropped links are no folders.
    bool importNamedFolder(const QString& folder);
    // Imports the local files of the list; other addresses are passed over.
    bool urlsDropped(const QList<QUrl>& urls);
    void OnOk();
    void OnCancel();
    // An external editor's launch exports the selection and stays open;
    // any other launch ends with OK.
    void onExport();
    // Quick export of the selection, the profiles asked for in its dialog.
    void onQuickExport();
    // Exports the selection with export profile `profile` (an index into the
    // profiles), or with those the quick-export dialog gives for -1.
    void quickExport(int profile);
    // What every export run starts with: folder monitoring stops, so
    // exported files are not taken for new shots, and the waiting sidecars
    // are written.
    void prepareForExport();

    void ZoomIn();
    void ZoomOut();
    void ZoomFit(bool animate = true);
    void ZoomOneToOne();
    void ZoomCustom(QPointF pos, double scale);
    // Fitted goes to 1:1, anything else is fitted; from the grid the
    // preview opens at the zoom this gives.
    void TogglePreviewZoom();
    // The preview's scale changed: "1:1" stays checked only at scale 1.
    void ZoomStepped(double new_zoom);
    void ZoomGrid();
    void ensurePreview();
    bool isGrid() const { return centralPage() == GridPage; }
    // A short while after a menu over the window closed: the click that
    // closed it is no edit, so the preview's tools leave presses alone.
    bool isClickGuardActive() const;
    bool isFit() const;
    // Escape: closes the open menu or popover, leaves a plug-in launch's
    // preview zoom for fit and then the window, or goes back to the grid.
    void backOut();

    void OnUIParameterChanged(int key, QVariant value);
    void OnUIParametersChanged(QList<QPair<int, QVariant>> parameters);
    // The changes the controls report between the two calls (a panel's
    // reset, each control resetting itself) reach the selection as one
    // write at the end; their own undo steps give way to the caller's one.
    void beginControlChanges();
    void endControlChanges();
    void onPreviewParameterChanged(int key, QVariant value);
    // A display-mode code that switches the clipping display: shown through
    // setClipOverlays and answered to the key's controls; false for others.
    bool showClipOverlaysFor(int code);
    void AddStepToUndoStack(QVariant description, bool force = false);
    void setModifiedFlag(bool val);
    void Undo();
    void Redo();
    // The Undo (back) or Redo command as the Edit menu names it: with the
    // step it would move over ("Undo rating change", "Undo Exposure"), or
    // plain "Undo" when the step has no name or there is none. An ampersand
    // of the name is doubled, so that the menu shows it as it stands.
    QString undoCommandText(bool back) const;
    // "Undo %1" or "Redo %1" with a step's name, the part of its description
    // before ";;" (a panel's step by its panel, as the History panel's first
    // column); plain "Undo" or "Redo" without one. The menu and the notice
    // after the move both say this.
    static QString undoStepText(bool back, const QString& description);

    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void onSelectAllFailed(int numUnselectable);
    // Raw and PSD files cannot go back to an external editor's host: each
    // warning comes once.
    void externalEditorCheckRowsInserted(const QModelIndex& parent, int first, int last);
    void beginExternalEditorChecks();
    // Drops every render of the item and what the preview shows of it.
    void invalidateThisItem(QUuid itemID);
    void onModelAboutToBeReset();
    void onModelReset();
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles = {});
    // The selection of the last run is back: its current image is brought
    // into view, and the preview opens again when the run ended in it.
    void onCurrentRestored();
    void onNewParametersFromSettingsManager(const MediaParams& params, bool layerHandled = false,
                                            bool userSelected = false);

    // The coming series of changes redraws the preview once.
    void startBatchedChange();
    // Brings in the settings of the user's earlier versions; the catalog
    // window does, the others say they cannot.
    virtual void runUserSettingsImport();
    // The current image's whole edit, with its shot's white point, to paste.
    void copySetting();
    void pasteSetting();
    void pastePreviousSetting();

    void onTotalReset();
    void onReset();
    // Takes back what was changed by hand after a setting, keeping the crop,
    // the rotation and the spot fixes.
    void onResetRendering();

    // The pick flag (0 none, 1 pick, 2 reject; the flag every selected item
    // has already is removed), the star rating and the colour label (1 red to
    // 5 purple; likewise removed) of the selection.
    void setFlag(int flag);
    void setRating(int rating);
    void setColorLabel(int label);
    void selectByFlag(int flag);
    void selectByRating(int rating);
    void selectByColorLabel(int label);
    // Applies the named settings of the library to the items: one setting
    // goes into each item; with several settings or for items edited by hand
    // the settings go into virtual copies. One undo step a setting.
    void onSelectSetting(const QModelIndexList& modelIndexes, const QSet<QString>& settingIds,
                         bool asVirtualCopy = false, bool applyName = false);
    // A monitored folder's new image takes the batch's presets: one on a
    // layer of its own over the image's edit, several as virtual copies.
    void onSelectFolderMonitorSetting(const QModelIndex& index, const QSet<QString>& settingIds);

protected slots:
    // The crop and rotate tool's writes, item by item (an item the model
    // does not hold is left alone): the new crop text is merged into the
    // item's whole edit by the whole-edit filter, so that what is drawn on
    // the picture follows it, and written once; the current image's
    // controls follow. The item is then shown with the display mode.
    void onCropAndRotateChanged(QUuid id, QString value, int displayMode);
    void onCropAndRotateChanged(QUuid id, QString value);
    void onCropAndRotateAspectChanged(QUuid id, QString value);
    // The crop back to none, merged the same way.
    void onCropAndRotateSetToDefault(QUuid id);
    void onTransformChanged();
    void onClearPrevievDisplayParamFlag(QUuid id);
    void CopyCurrentParametersToControls(bool force = true);
    // The current edit back to one default base layer, pushed into every
    // control.
    void resetCurrentParametersInControls();
    // The current image's edit, read again from the model, pushed into every
    // control; nothing without a current image.
    void reloadCurrentParametersIntoControls();
    // The folder tree has the import's folder: its files are selected as
    // their items arrive.
    void onPathPreparedForImport();
    virtual void LoadNeutralSettings(bool addUndo = true);
    // The preview's mask, layer and item display back to the plain image.
    void resetPreviewDisplay();

signals:
    void mainWindowClosed();
    // The close has begun (its one cancel of the window's work): what was
    // handed over for import is no longer taken.
    void closeStarted();
    // A list of files (or a command file) handed over has been carried out:
    // taken when a folder was shown, a command run or an import started.
    void importSettled(bool taken);
    void enteringPushParameters();
    void itemInvalidated(QUuid uuid);
    // Tab outside text fields: the docks' latches open or close.
    void toggleLatches();
    void menuShown();
    void menuHidden();
    // The camera processing window is on screen, its text on the clipboard.
    void cameraProcessingShown(QTextEdit* window);
    // A profile tool has done its work (and shown what it reports).
    void profileToolFinished(const QString& tool);
    // The grid took the preview's place, or gave it back.
    void isGridChanged(bool isGrid);
    // A clipping threshold was stored (0..255 scale).
    void clipBlackThresholdChanged(float threshold);
    void clipWhiteThresholdChanged(float threshold);
    // A mask or overlay display option changed through the window's setters.
    void maskDisplayChanged();

protected:
    // The collections of the catalog program; none in the base window.
    virtual CollectionManager* collectionManager() const { return nullptr; }
    // The export profiles and the preferences the quick export offers; a
    // window without them exports nothing.
    virtual ExportPresetManager* exportPresetManager() const { return nullptr; }
    virtual PreferencesManager* preferencesManager() const { return nullptr; }
    // The volumes of the Folders panel's view; null without the panel.
    virtual VolumeManager* volumeManager() const { return nullptr; }
    // The window of the secondary display; none in the base window.
    virtual QWidget* secondaryDisplay() const { return nullptr; }
    // Init2 makes the secondary display's window once, hidden; none in the
    // base window (passed over).
    virtual SecondaryWindow* makeSecondaryWindow() { return nullptr; }
    // The toolbar whose open in-preview tool closes as the preview comes
    // back, the bar above the preview whose controls follow the page, and
    // the zoom label shown with the preview: none in the base window.
    virtual ToolbarControlPanel* toolbarControlPanel() const { return nullptr; }
    // An open brush is folded as the window closes, before the states are
    // stored; the base window has none.
    virtual void collapseActiveBrush() {}
    // Every close attempt ends folder monitoring first, a refused one too:
    // a shot arriving while the window winds down is not taken over.
    virtual void stopFolderMonitoring() {}
    // Monitoring stopped by the last stopFolderMonitoring starts again (an
    // export that stopped it did not run, or its run ended); a second call
    // does nothing.
    virtual void resumeFolderMonitoring() {}
    // The panels store their order and states, and the secondary display
    // leaves full screen and hides, before the window stores its own.
    virtual void closePanels() {}
    virtual void closeSecondaryWindow() {}
    // The speculative pre-renders are planned again after a change that hits
    // several images; a window without them has nothing to plan.
    virtual void replanPreCache() {}
    // A new crop gives the current image a new size, which the model does
    // not announce as a change of its dimensions; a window that shows them
    // shows them again.
    virtual void cropChanged() {}
    virtual MetadataEditBar* previewEditBar() const { return nullptr; }
    virtual void updateZoomLabel() {}
    // The edit bar's controls for the page shown: 1 over the preview, on
    // the grid 2 while the secondary display is on without its top dock,
    // else 0.
    void updateEditBarMode();
    // The folder tree that imports handed-over files; null without the library.
    virtual FolderView* importFolderView() const { return nullptr; }
    // A "migrate" command file: its folders become bookmarks, its
    // collections and keywords are made, and the file goes once all took.
    // Needs the Folders panel; the base window says so and leaves the file.
    // taken: the command as the plan checked it; null when this window took
    // no migrations as the plan was made.
    virtual void runMigrateCommand(const QString& file, const MigrationCommand* taken);
    // Whether migrate commands are checked while their plan is made.
    virtual bool takesMigrations() const { return false; }
    // Selects imported files once their items arrive; set with the catalog's model.
    void setAutoSelector(AutoSelector* selector) { m_autoSelector = selector; }
    AutoSelector* autoSelector() const { return m_autoSelector; }
    // Logs once that a step is passed over, and notes it.
    void passOver(const QString& step, const QString& component);
    // The host adapter's launch mode; standalone without a host.
    static int launchMode();
    // Called for every key pushed into the controls; the base keeps the
    // controls of a shared key in step, their signals blocked.
    virtual void parameterPushedToControls(int key, const QVariant& value);
    virtual void afterReset() {}
    // After a total reset's values are written, before afterReset.
    virtual void afterTotalReset() {}
    // After Reset Rendering Only has written the selection's edits.
    virtual void afterRenderingReset() {}
    // Queues the camera presets that arriving images earn; true when one
    // was found for any of them at once. Images whose camera the profiles
    // must still name get theirs queued once they do.
    virtual bool applyCameraPresets(const QModelIndexList&) { return false; }
    // Whether arriving rows have anything to earn; a reset of a large model
    // lists its rows only then.
    virtual bool hasCameraPresets() const { return false; }
    // The layers panel's model, told before a write adds a layer to the
    // current image; none in the base window.
    virtual LayersTableModel* layersModel() const { return nullptr; }
    virtual bool isBrushStrokeInProgress() const { return false; }
    // The bottom dock's contents as the pages change: the filmstrip under
    // the preview, the filter bar under the grid.
    virtual void dockFilmstripForPreview() {}
    virtual void dockFilterBarForGrid() {}
    // Whether a start-up step of Init2 was done already by the window's
    // assembly (or is made on first use), so that it is not reported as
    // missing; none in the base window.
    virtual bool builtAtAssembly(const QString& step) const
    {
        Q_UNUSED(step);
        return false;
    }
    virtual void currentImageChanged(const MediaItemPtr& currentImage);
    virtual void InitControls();
    // The controls built once the panels are deployed; none here.
    virtual void InitParameterControls2() {}
    virtual void prepareParametersForPaste(const MediaParams& source, MediaParams& target) { target = source; }
    // What one selected image gets of a paste or of a change whose values
    // are made anew for each image; the others' own values are kept.
    virtual void adjustPastedParameters(const MediaParams& source, MediaParams& target) { target = source; }
    // True while a change's values are made anew for each selected image
    // (a random pick), so that it reaches each through the hook above.
    virtual bool valuesDifferPerImage() const { return false; }
    // The filmstrip's grid, which the preview page shows; none here.
    virtual ThumbnailGroupView* filmstripView() const { return nullptr; }
    // The navigator's thumbnail of the current item; none here.
    virtual ThumbnailWidget* navigatorThumbnail() const { return nullptr; }
    // The navigator's thumbnail (and in the editing window the preset
    // previews) of the current image, drawn again after its renders went.
    virtual void refreshViewsOfCurrentItem();
    // The selected thumbnails of the grid or filmstrip turn by quarter turns.
    void rotateSelected(bool left);

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Native events go to the volume watcher first, which answers whether
    // it handled one.
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;
    void updateApplicationPixelRatio();
    // For each selected image, the values a new crop in `parameters` moves.
    QList<QPair<MediaItemPtr, MediaParams>> movedForNewCrop(const QList<QPair<int, QVariant>>& parameters) const;
    void takeMovedValues(const MediaParams& moved);
    // Writes the crop (an invalid value: none) into the item at the index
    // with what it moves, as one edit.
    void writeMergedCrop(const QModelIndex& index, const QVariant& crop);

private slots:
    void onMonitoredMenuAboutToHide();
    // From the menu's destroyed signal, when only its QObject part is left.
    void onMonitoredMenuDestroyed();
    void onApplicationStateChanged(Qt::ApplicationState state);
    // The floating dialogs hidden while another application was in front
    // come back where they were.
    void showHiddenDialogs();
    void onHiddenDialogDestroyed(QObject* object);
    // Hears importSettled: a list accepted at once but found to hold
    // nothing to take is reported to the user.
    void tellImportRefused(bool taken);

private:
    // True, with a notice saying why, while an export runs: a new run would
    // take over the running one's counters.
    bool refusesExportWhileOneRuns();
    // A minimised window comes back when files are handed to it.
    void bringBackForImport();
    // Plans the next waiting list on the pool unless one is on its way.
    void planNextImport();
    bool carryOutImportPlan(const ImportPlan& plan);
    static QString nothingImportedText(int handedOver);
    void runLumivaneCommand(const QString& file, const CommandFile& command, const MigrationCommand* migration);

    struct PreviewSavedItem
    {
        MediaItemPtr item;
        MediaParams params;
    };
    // Shows `edited` of each saved edit on its image for the hover preview,
    // without storing it; dropHoverEdits takes it off again.
    void showHoverEdits(const std::function<MediaParams(const MediaParams&)>& edited);
    void dropHoverEdits();

    // Brings the camera and the lens profiles up to date once the camera
    // profiles have loaded, and clears the disk cache when either changed
    // since the last run; returns at once.
    void refreshProfiles();
    void inspectItemsOnceProfilesLoad(CameraProfileManager* cameras);
    void createStandaloneServices();
    void runInit2Test();
    // Writes the parameters waiting for rows into the item rows and forgets
    // them.
    void applyPendingRowParams(const QModelIndexList& rows);
    // What the controls show once the window state is back: the last used
    // settings in a plug-in launch without stored parameters, else neutral.
    void loadStartSettings(IHostAdapter* host);
    // Part of every reset in a standalone launch: unread files of the
    // selection are scanned again and damaged sidecars moved to the backup
    // folder.
    void cleanUpSelectionInCatalog();
    // True when a slider took an Up or Down key.
    bool offerToSlider(QKeyEvent* key);
    bool filterKeyPress(QKeyEvent* key);
    // The debug console when it is shown and the active window; else null.
    static DebugConsole* activeDebugConsole();
    void rowsArrived(const QModelIndexList& rows);
    // Selects the model's first item, alone and current, on the next turn
    // of the event loop, then fits it in the preview; once.
    void selectFirstWhenPending();
    bool filterKeyRelease(QKeyEvent* key);
    // One line of the keystroke log for a key or shortcut event.
    void logKeystroke(QObject* watched, QEvent* event);
    // Moves the current item one step in the grid of the page shown (the
    // library or the preview's filmstrip).
    void stepCurrent(Qt::Orientation orientation, bool forward);
    void stepThroughItems(bool forward);
    MediaItemsSelectionModel* taggableSelection() const;
    void selectByRole(int role, int value);
    void warn(const QString& title, const QString& text);
    void inform(const QString& title, const QString& text);
    // A yes-or-no question; No is the default unless `yesByDefault`.
    bool ask(const QString& title, const QString& text, bool yesByDefault = false);
    void runLensProfileCommand(const QString& file, const QJsonObject& object);
    void runCameraProfileCommand(const QString& file, const QJsonObject& object);
    void runSmartCollectionCommand(const QString& file, const QJsonObject& object);
    // Edits do not reach videos: said once a run, at the first edit that
    // has one selected.
    void showVideoTipOnce();
    // Read against the edit as it was before the change.
    void showContextTips(const QList<QPair<int, QVariant>>& pairs);
    bool wantsEmptyMaskTip(const QList<QPair<int, QVariant>>& pairs) const;
    bool wantsBlendBaseTip(const QList<QPair<int, QVariant>>& pairs) const;
    void connectModelSignals();
    // Direct: the model announces file changes on the thread that makes them.
    void connectSidecarFlushes();
    void connectFileCommands();
    void disconnectModelSignals();
    void pushParameter(int key, const QVariant& value, bool force);
    void resetParameters(bool total);
    void pasteParams(const MediaParams& params, const QVariant& description);
    void writePaste(const MediaParams& prepared, const QList<QPersistentModelIndex>& targets,
                    const QVariant& description, const CameraWhites& whites);
    // Hands then the camera whites of the images when a setting's white
    // balance needs them: at once when each answers from memory, else once
    // found off this thread (on this thread, never after the window is gone).
    // A profile chosen for an image meanwhile has them sought again.
    void whenCameraWhitesReady(const QModelIndexList& indexes, const QList<MediaParams>& settings,
                               std::function<void(const CameraWhites&)> then);
    // A paste that waited: made if the image current when it was asked for
    // (taken, the count of current-item changes then) still is.
    void pasteIfStillCurrent(int taken, const MediaParams& params, const QString& description);
    // Whether the previous image still has its row, not deleted from the catalog.
    bool previousImageHeld() const;
    void tellPreviousImageGone();
    // Each selected item gets the pairs, the others through the paste hook.
    void writeEachSelected(const QList<QPair<int, QVariant>>& pairs);
    QModelIndexList selectedIndexes() const;
    void refreshFromCurrentItem();
    // The preset browser's mark goes (always, or when the current edit is
    // modified or names no preset of the library).
    void clearPresetHighlight();
    void clearPresetHighlightUnlessCarried();
    // A setting's crop size and aspect ratio unset (its transform otherwise kept).
    static void dropTransformSizing(MediaParams& params);
    // The close's poll while work still runs.
    void pollClose();
    void finishClose();
    int askAboutUnsavedChanges();

    std::shared_ptr<QObject> m_shared;
    MediaParams m_currentParams;
    MediaParams m_copiedParams;
    MediaParams m_previousItemParams;
    // The item the previous-item edit came from, and how often the current
    // item changed: a white point found late serves only the copy it was for.
    MediaItemPtr m_previousItem;
    int m_currentChanges = 0;
    int m_copyRequests = 0;
    // The copy whose white point is still coming, and the pastes waiting for
    // it: the copy they wait for and the current-item count when asked.
    int m_copyAwaitingWhite = 0;
    QVector<QPair<int, int>> m_pastesAwaitingWhite;
    bool m_settingModified = false;
    bool m_initialised = false;
    // The stay-on-top tool dialogs hidden while the application is inactive,
    // with their geometry.
    QHash<QDialog*, QByteArray> m_hiddenDialogs;

    // Not owned; each is cleared when its object goes.
    MediaItemsModel* m_model = nullptr;
    AutoSelector* m_autoSelector = nullptr;
    QPointer<SettingsWidget> m_appliedSettingBrowser;
    QStringList m_pendingAutoSelectPaths;
    Undoer* m_undoer = nullptr;
    UndoRedoModel* m_undoRedoModel = nullptr;
    // Undo (back) or Redo with the per-item undo: the current item first.
    void stepUndo(bool back);
    NotificationManager* m_notifications = nullptr;
    TipManager* m_tips = nullptr;
    QList<QMetaObject::Connection> m_lifeConnections;
    QList<QMetaObject::Connection> m_modelConnections;

    QMap<int, QList<ParameterControl*>> m_controlListsByKey;
    QMultiMap<int, ParameterControl*> m_controlsByKey;
    QHash<int, QVariant> m_pushedValues;
    QList<QPointer<ParameterControl>> m_inPreviewControls;
    QList<QPointer<ParameterControl>> m_collectedControls;
    bool m_collectingControls = false;
    bool m_editPushed = false;
    bool m_pushing = false;
    int m_controlChangesDepth = 0;
    QList<QPair<int, QVariant>> m_heldControlChanges;
    bool m_applying = false;
    bool m_resetting = false;
    bool m_selectFirstPending = false;
    bool m_undoReplay = false;
    bool m_undoRecording = true;

    QHash<QUuid, PreviewSavedItem> m_previewSaved;
    MediaParams m_previewSavedCurrent;
    bool m_previewSavedModified = false;
    QList<QPair<int, QVariant>> m_previewChanges;

    DisplayColourService* m_displayColour = nullptr;
    bool m_followsScreen = false;
    // The frame's top-left and the window's size when it last was neither
    // maximised, full screen nor minimised: what a quit while maximised
    // keeps.
    QRect m_normalPlace;
    void noteNormalPlace();

    std::function<void(const QString&, const QString&)> m_warningShower;
    std::function<bool(const QString&, const QString&)> m_questionAsker;
    QPointer<QDialog> m_crashHistory;
    QPointer<QDialog> m_safeModeDialog;
    GPUManager* m_gpuManager = nullptr;
    bool m_gpuDetectionAsked = false;
    QPointer<QDialog> m_comparitron;
    PerformanceReporter* m_performanceReporter = nullptr;
    // The strips under the central views; null until the window makes them.
    BannerWidget* m_banners = nullptr;
    bool m_videoTipShown = false;
    bool m_emptyMaskTipShown = false;
    bool m_blendBaseTipShown = false;
    bool m_rawWarningShown = false;
    bool m_psdWarningShown = false;
    QTimer* m_keyThrottle = nullptr;
    QTimer* m_typingTimer = nullptr;
    QTimer* m_clickGuardTimer = nullptr;
    bool m_logKeystrokes = false;
    // The log's path: the file, opened from its descriptor, no longer names it.
    QString m_keystrokeLogPath;
    QFile m_keystrokeLogFile;
    std::unique_ptr<QTextStream> m_keystrokeLogStream;
    bool m_keystrokeLogFailed = false;
    bool m_tooltipsEnabled = true;
    DisplayParams m_displayParams;
    bool m_historyPanelAbsenceSaid = false;

    QTimer* m_batchImportTimer = nullptr;
    QStringList m_pendingBatchImportFiles;
    // Handed-over lists wait here for the one before, so that a later drop
    // never overtakes an earlier one. The watcher is the window's child: a
    // plan that comes back after the window is gone is dropped with it.
    QList<std::function<ImportPlan()>> m_waitingImports;
    QFutureWatcher<ImportPlan>* m_importPlanning = nullptr;
    bool m_importUnderWay = false;
    // Why the list just carried out took nothing, for tellImportRefused.
    QString m_importRefusal;
    // The files of the drag over the window, looked at on the pool as it
    // entered: once known to hold nothing to take, the drag is refused.
    QStringList m_dragFiles;
    QFutureWatcher<ImportPlan>* m_dragLookup = nullptr;
    bool dragKnownToTakeNothing(const QStringList& files) const;

    // The command half of reaching the preview for a zoom; false without a
    // current item. From the grid it also hands back the current
    // thumbnail's place on the screen and a picture of the grid.
    bool reachPreview(QRect* startRect = nullptr, QPixmap* startPicture = nullptr);
    void createPages();

    // Stores a clipping threshold unless it is within the tolerance of the
    // stored one; true when stored.
    bool storeClipThreshold(const char* key, float stored, float threshold);
    // The display preferences into the global part of m_displayParams.
    void fillDisplayParams();
    void writeClipThresholdsToDisplay();
    // After a mask or overlay option was stored: the previews show it.
    void repaintMaskDisplay();
    void storeMaskFraction(bool overlay, void (MaskDisplaySettings::*setter)(float) const, float value);
    // The Grid action of the zoom bar; none in a plug-in launch.
    QAction* zoomBarGridAction() const;
    SavedZoom m_savedZoom;
    QPointer<SecondaryWindow> m_secondary;

    QStackedWidget* m_pages = nullptr;
    ThumbnailGroupView* m_gridView = nullptr;
    QPointer<CenterGrid> m_gridPage;
    MainWidget* m_mainWidget = nullptr;
    QAction* m_fitAction = nullptr;
    QAction* m_oneToOneAction = nullptr;
    QAction* m_gridAction = nullptr;
    QAction* m_backOutAction = nullptr;

    std::shared_ptr<Brackenfold::FileSystemWatcher> m_watcher;
    std::unique_ptr<SidecarUpdater> m_sidecarUpdater;
    ScanningStatus* m_scanningStatus = nullptr;
    FileManager* m_fileManager = nullptr;
    DiskArrivalHelper* m_diskArrival = nullptr;
    bool m_standaloneLaunch = true;
    QStringList m_skippedSteps;
    std::function<void(const QString&, const QString&)> m_informationShower;
    std::function<void(const QStringList&)> m_cardOffer;
    std::function<bool()> m_restartQuestion;
    QPointer<QMenu> m_monitoredMenu;
    bool m_ownsAnalytics = false;
    bool m_outOfMemoryShown = false;
    std::function<bool(const QString&)> m_removableTest;
    // A copy, never the live edit: written into the rows that arrive next.
    std::unique_ptr<MediaParams> m_pendingRowParams;

    QList<BackgroundWork> m_work;
    std::function<int()> m_closeQuestion;
    QTimer* m_closePollTimer = nullptr;
    // Armed when the close starts: a wind-down that outlasts it brings up
    // the background activity with word of the slow exit.
    QTimer* m_exitDelayTimer = nullptr;
    QElapsedTimer m_closeWaitClock;
    int m_closeWaitBoundMs = DefaultCloseWaitBoundMs;
    bool m_cancelled = false;
    bool m_closing = false;
    bool m_closed = false;
    int m_closeResult = 1;
    // Set by reject until its close is refused: a second Cancel while one
    // is under way adds nothing.
    bool m_rejectPending = false;

protected:
    // The "EmptyMask" tip may show again, for a layer made current.
    void allowEmptyMaskTipAgain() { m_emptyMaskTipShown = false; }
};
