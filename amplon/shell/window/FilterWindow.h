#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QMap>
#include <QRect>
#include <QList>
#include <QMainWindow>
#include <QSizePolicy>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <memory>

#include "FilterParameters.h"
#include "PreviewPane.h"

class QAction;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QGraphicsScene;
class QGroupBox;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;

namespace amplon {

class ComboNoWheel;
class InPreviewParameterControl;
class MultipleThumbnailsWidget;
class Filter;
class ControlLayoutWidget;
class CustomButton;
class ParameterControl;
class TabWidget;
class PreferencesDialog;
class PreviewPane;

// Why the preview may need its steps again: a tick of the redraw timer (1),
// a changed view (2: zoom, scroll or size), a pipeline that must run again
// (3). Other values do nothing.
using RedrawReason = int;

// The main window's base: OK stores the settings of the current image and
// closes, Cancel (or any other way of closing) counts as cancelled.
// mainWindowClosed is emitted while the window is still visible.
class FilterWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit FilterWindow(QWidget* parent = nullptr);
    ~FilterWindow() override;

    static Qt::WindowFlags mainWindowFlags();

    bool cancelled() const { return wasCancelled; }
    // Closed for want of any image to work on (none of them could be
    // read): a cancel that did not come from the user.
    bool nothingToWorkOn() const { return noImages; }
    // The last set-up before the window is first shown.
    virtual void prepareToShow();
    // The window's place and the screens it was on, kept at every close.
    // With saveLastUsed also the filter's name as the last mode and the
    // current setting as its last used one.
    void SaveWindowState(bool saveLastUsed);
    // The kept place when every screen it was measured on is still there
    // and holds it; otherwise the first start's place. False then.
    bool RestoreWindowState();
    // 800 x 600 at (100, 100), or what of it the screen holds.
    void placeAtFirstStart();
    // A setting asked for before the window existed is selected in its
    // list, once.
    void applyPendingSettingSelection();

    // The parameter sets the user stepped through, newest last, and how
    // many steps are undone.
    int undoSize() const { return undoStack.size(); }
    int undoPosition() const { return position; }
    // The step the window shows (empty before the first).
    FilterParameters undoEntryShown() const
    {
        return position >= 0 && position < undoStack.size() ? undoStack.at(undoStack.size() - 1 - position) : FilterParameters();
    }
    // The step before the newest (empty with fewer than two).
    FilterParameters undoEntryBeforeNewest() const
    {
        return undoStack.size() >= 2 ? undoStack.at(undoStack.size() - 2) : FilterParameters();
    }
    // An undo or redo step is pushing its values to the controls.
    bool isUndoing() const { return undoing; }

    QToolButton* helpButton = nullptr;
    QMenu* helpMenu = nullptr;
    // The tool bar's preview tools: the hand, the zoom and, when the filter
    // has controls over the preview, the in-preview tool; the split of
    // original and result; "Before", held to see the original.
    QToolBar* toolBar = nullptr;
    CustomButton* handButton = nullptr;
    CustomButton* zoomButton = nullptr;
    CustomButton* inPreviewButton = nullptr;
    ComboNoWheel* splitModeBox = nullptr;
    QToolButton* beforeButton = nullptr;
    QAction* zoomInAction = nullptr;
    QAction* zoomOutAction = nullptr;
    // The separator after the zoom controls, which a window puts before it.
    QAction* zoomControlsEnd = nullptr;
    // The controls pane, in the window's layout mode, made with its first
    // page.
    ControlLayoutWidget* controlLayout = nullptr;
    virtual int ControlLayoutMode() const { return 0; }
    // Builds the window in its seventeen steps, in this order; a window of
    // its own kind overrides a step to add to it or to lay it out its way.
    // The settings lists and then the controls are made in the controls
    // pane's step, so every control is registered before a setting loads.
    virtual void SetupWindow();
    // The built-in list over the custom one, in a splitter filling the
    // settings pane; a subclass may lay them out its own way after.
    virtual void CreateSettingsLists();
    // The window's own controls, registered as they are placed.
    virtual void CreateParameterControls() {}
    // Whether the custom list's properties offer the auto-rotate option.
    virtual bool CustomSettingsListOption() const { return false; }
    // A new scrolling page of the controls pane under that title.
    TabWidget* AddPage(QString const& title);
    virtual QString InPreviewToolTip() const;
    // The panes the toggles fold, set by the window that lays them out,
    // and their toggles: each shows an arrow towards where its pane folds.
    QWidget* leftPane = nullptr;
    QWidget* rightPane = nullptr;
    QToolButton* leftPaneToggle = nullptr;
    QToolButton* rightPaneToggle = nullptr;
    // A toggle with its tip, 10 x 10 arrows and no border.
    QToolButton* CreatePaneToggle(QString const& tip, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical);
    // The stored flags ("LeftPane Visible", "RightPane Visible") applied.
    void RestorePaneVisibility();
    // The batch area: the image list under the rest in "mainSplit", its
    // toggle below, and the buttons that step through it. The window that
    // lays them out sets them.
    QSplitter* mainSplit = nullptr;
    QWidget* batchArea = nullptr;
    QToolButton* batchToggle = nullptr;
    QList<QWidget*> batchButtons;
    // Between the built-in and the custom settings list, and between the
    // settings and the batch, when the window has them.
    QSplitter* settingsListsSplitter = nullptr;
    QSplitter* filterAreaVsBatchSplitter = nullptr;
    // The built-in settings and the user's own.
    class SettingsTreeWidget* factorySettings = nullptr;
    class SettingsTreeWidget* userSettings = nullptr;
    // The settings pane's width.
    static constexpr int kSettingsPaneWidth = 255;
    // What SetupWindow makes: the preview and its container, the tool-bar
    // row, the settings pane in its container with the navigator, the
    // buttons and their bar, the image list, and the grid that holds them.
    std::unique_ptr<PreviewPane> previewPane;
    QWidget* previewWidget = nullptr;
    QWidget* previewContainer = nullptr;
    QHBoxLayout* toolBarRow = nullptr;
    QWidget* leftColumn = nullptr;
    QWidget* navigator = nullptr;
    QWidget* settingsPane = nullptr;
    QWidget* settingsPaneContainer = nullptr;
    QWidget* rightColumn = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QToolButton* previousButton = nullptr;
    QToolButton* selectAllButton = nullptr;
    QToolButton* nextButton = nullptr;
    QWidget* buttonBar = nullptr;
    QPushButton* saveSettingButton = nullptr;
    MultipleThumbnailsWidget* imageList = nullptr;
    QWidget* gridContainer = nullptr;
    QGridLayout* mainGrid = nullptr;
    // The four pane arrows (Qt's arrow types: left, right, up, down).
    QIcon leftArrow, rightArrow, upArrow, downArrow;
    // The host's images changed to this many: the batch controls show
    // only for more than one, the list then as "BatchWidget Visible" says,
    // and OK reads "Finish Batch" from two on.
    void ShowBatchControls(int imageCount);
    // OK's text and tip for a batch of that many images.
    static QString okText(int imageCount);
    static QString okToolTip(int imageCount);
    // A window's own entries in its tool bar; made with the window's own
    // controls, so called by the window that has them (nothing here).
    virtual void AddToolBarItems(QToolBar*) {}
    virtual bool HasUploadButton() const { return true; }

    static constexpr RedrawReason RedrawTick = 1;
    static constexpr RedrawReason ViewChanged = 2;
    static constexpr RedrawReason PipelineRerun = 3;
    // After a view change the quick step waits this long, the full one
    // that: a burst of zooms or scrolls starts one render.
    int step1Delay = 10;
    int step2Delay = 500;
    // Ticks every 10 ms for as long as the window is there.
    QTimer redrawTimer;
    // Milliseconds of a steady clock; tests set a clock of their own.
    std::function<qint64()> redrawClock;
    // The last pass started is finished.
    bool previewDone() const { return previewProcessingDone; }
    // Since the last view change; 0 before the first one.
    qint64 sinceLastChange() const;
    // The preview runs the window's steps and tells it of its view's
    // changes, the reruns it needs and its finished passes.
    void attachPreview(PreviewPane* pane);

    // 0 hand, 1 the in-preview tool, 2 zoom.
    int toolMode() const { return currentTool; }
    // Where the in-preview controls draw, set by the window that has one.
    QGraphicsScene* previewScene = nullptr;
    // The parameters Ctrl+C took, for Ctrl+V over the image list.
    FilterParameters copiedParameters;

    // What a batch thumbnail was last drawn from: the source at thumbnail
    // size, the part of it a render reads (its source area), the area the
    // result fills, and the part of the image the output keeps (its crop,
    // in fractions). The picture drawn goes with it, and the parameters it
    // was rendered with.
    struct ThumbnailRenderState
    {
        QImage source;
        QRect sourceArea;
        QRect destinationArea;
        QRectF keptPart;
        QImage drawn;
        FilterParameters drawnWith;
        // The parameters that shape its pixels besides that geometry (a
        // window of its own kind leaves out those that only name or place).
        FilterParameters look;
        // The same picture would be drawn again.
        bool drawsAs(ThumbnailRenderState const& other) const
        {
            return source.cacheKey() == other.source.cacheKey() && sourceArea == other.sourceArea &&
                   destinationArea == other.destinationArea && keptPart == other.keptPart && look == other.look;
        }
    };
    // Kept only for an image of the run: one that left it has no entry.
    virtual void StoreThumbnailRender(int imageIndex, ThumbnailRenderState const& state);
    // The last one kept, or an empty state.
    virtual ThumbnailRenderState ThumbnailRender(int imageIndex) const;
    // The host's image at thumbnail size into the state; false when the
    // host has none for it.
    virtual bool FetchThumbnailSource(int imageIndex, ThumbnailRenderState& state);
    // A thumbnail's geometry for a source of sourceSize in a square item of
    // side itemSize: the output's shape fills nine tenths of the item
    // (destinationArea), drawn from sourceArea of the source at scale; a
    // source is never enlarged (scale 1 then). The output is measured for
    // the image's own size ("SSow" x "SSoh" when stored) and brought to the
    // source's scale.
    static void ComputeThumbnailGeometry(Filter const& filter, QSize const& sourceSize, int itemSize,
                                         FilterParameters const& parameters, QRect& sourceArea, QRect& destinationArea,
                                         double& scale);

    // The controls pane's width and a control's least width in it (80 %).
    virtual int ControlPaneWidth() const { return 300; }
    int ControlMinimumWidth() const { return ControlPaneWidth() * 8 / 10; }
    // Registered, at the pane's width, appended to the page's column.
    void AddControlToPage(ParameterControl* control, QWidget* page);
    // The same, its graphics item on the preview scene as well.
    void AddPreviewControlToPage(ParameterControl* control, QWidget* page);
    // Registered, at a control's least width, appended to the container's
    // column (a group's, say); the second also draws on the preview scene.
    void AddControl(ParameterControl* control, QWidget* container);
    void AddPreviewControl(ParameterControl* control, QWidget* container);
    // Registered and drawn over the window's preview scene; its widget,
    // when a panel is named, appended to the panel's column.
    void AddInPreviewControl(InPreviewParameterControl* control, QWidget* panel);
    // A titled group appended to the page's column, its own column inside
    // with 5 px margins.
    QGroupBox* AddGroupToPage(QString const& title, QWidget* page);
    // A centred title between two lines, appended to the widget's column.
    void AddSectionTitle(QString const& title, QWidget* widget);
    // A sunken line 12 px high between controls.
    QFrame* CreateDivider();

signals:
    void mainWindowClosed();
    void UndoOccured();
    void RedoOccured();
    // A finished change entered the undo stack.
    void StepAdded();
    // A value pushed to every registered control.
    void CurrentParametersChanged(int key, QVariant value);
    // The preview's quick and full steps, and the stop of its running
    // render before new ones.
    void FilterStep1();
    void FilterStep2();
    void rerunFilterComingSoon();
    void InPreviewToolSelected();

public slots:
    virtual void OnOk();
    virtual void OnCancel();
    // Ends the run as cancelled: the window closes and keeps no last mode
    // or last-used setting.
    virtual void reject();
    // Closes as a cancel because no image is left to work on.
    void CloseForWantOfImages();
    // The host's pyramid is ready: the view is new, its steps wait from now,
    // and the navigator draws from the new levels.
    virtual void ForceReloadOfImages();
    virtual void filesAdded(QList<int>) {}
    // The general filter loaded a setting: the controls show it, the preview
    // runs again, it is unmodified, and the selected images take it.
    virtual void OnNewSettingLoaded();
    virtual void updateImagesFromHost() {}
    // The current parameters as a new undo step, unless they equal the step
    // shown; steps undone before are dropped.
    void AddStepToUndoStack();
    void Undo();
    void Redo();
    virtual void SaveCurrentSettings() {}
    // The Save button and Ctrl+S: the save, then the title.
    void onSaveCurrentSettings();
    // The settings lists step to their previous or next setting.
    virtual void moveToPreviousSetting() {}
    virtual void moveToNextSetting() {}
    void Help();
    void showAboutBox();
    void ShowPreferences();
    // The setting of the last run that ended with OK ("last used" of the
    // mode), or the neutral one when there is none.
    // The last used setting of the current filter (Ctrl+L).
    void LoadLastSettings();
    // The last used setting stored under that filter's name.
    void LoadLastSettings(QString const& mode);
    // The built-in "Factory Default" when there is one.
    void LoadNeutralSettings();
    // "Lumivane Software Amplon 3 | Amplon", then the setting's category,
    // its name and " (modified)" when it was changed.
    void UpdateWindowTitle();
    // A control changed a value. Unless the window is pushing values into
    // its controls, the setting is now modified and the value the current
    // image's; then the window's own reaction, the preview, and the other
    // selected images.
    void OnUIParameterChanged(int key, QVariant value);
    // A tick sends the steps that are due; a view change pushes them back
    // and restarts the clock; a rerun asks for both again.
    void TriggerRedraw(RedrawReason reason);
    void UpdateView() { TriggerRedraw(PipelineRerun); }
    void PreviewProcessingDone() { previewProcessingDone = true; }
    void UpdatePreview();
    // The in-preview controls show only with the in-preview tool.
    virtual void ManageinPreviewControlVisibility();
    // The controls pane shows another tab.
    virtual void currentTabChanged();
    // The split-mode selector's index (0 to 4, else 0) to the preview.
    void HandleSplitModeChange();
    // "Before" pressed and let go: the original shown, then the result.
    void originalPressed();
    void originalReleased();
    // The batch: the next or previous image (stopping at the ends), and
    // every image selected when one is, else only the current one.
    void MoveNext();
    // Next while a later image follows, Previous while an earlier one does.
    void updateBatchSteps();
    void MovePrevious();
    void SelectAllNone();
    // Fold or unfold a pane; the choice is kept for the next window.
    void ShowHideLeftPane();
    void ShowHideRightPane();
    // Fold or unfold the image list, kept as "BatchWidget Visible".
    void ShowHideBatchWidget();
    // Both lists to the current filter's settings, the current one
    // selected in its list.
    virtual void ReloadSettingTrees();
    // One zoom step of the preview in sight.
    virtual void ZoomIn();
    virtual void ZoomOut();
    // The preview view the user sees, which Ctrl and Alt reach wherever
    // the focus is.
    virtual QWidget* viewInSight() const;
    // The tools the letters H, Z and A choose.
    void setHandDrag();
    void setZoomTool();
    void setInPreviewTool();
    // Pasted onto every selected image, each by CopyParametersToImage;
    // then the current image's parameters are the current ones.
    virtual void BatchPasteOperation(FilterParameters p_PasteParameters);

public:
    // The control's changes go through OnUIParameterChanged and its
    // finished ones (AddUndoStep, where it has one) into the undo stack;
    // the window's pushed values reach it. Listed under each of its keys.
    void RegisterParameterControl(ParameterControl* control);
    // Every current value, in key order, to the registered controls;
    // what they report meanwhile is not the user's.
    void CopyCurrentParametersToControls();
    // Every registered control under each of its keys, the latest first; a
    // control leaves it when it goes, so a key never names a deleted one.
    QMultiHash<int, ParameterControl*> controlsByKey;

private:
    // The watches that take a gone control out of controlsByKey; ended
    // with the window, before the controls it owns go.
    QList<QMetaObject::Connection> controlWatches;

public:

protected:
    // SetupWindow's steps.
    // 1. Undo, redo, save and load keys; the pane arrows.
    virtual void SetupActionsAndIcons();
    // 2. The tool bar (its window's items last), then the preview.
    virtual void SetupToolBarAndPreview();
    // 3. The preview in a container of its own; the tool-bar row.
    virtual void SetupPreviewContainer();
    // 4. The left pane's toggle beside the settings-pane container.
    virtual void SetupLeftColumn();
    // 5. The navigator over the whole image, where the preview has one.
    virtual void SetupNavigator();
    // 6. The controls pane; the settings pane with its lists; the controls.
    virtual void SetupControlsPane();
    // 7. The navigator over the settings pane; the controls beside their
    // toggle.
    virtual void SetupSettingsPaneContainer();
    // 8. OK and Cancel, and for a batch Previous, Select all and Next.
    virtual void SetupButtons();
    // 9. The buttons in a row, aligned right.
    virtual void SetupButtonBar();
    // 10. "Save", which keeps the current setting.
    virtual void SetupSaveButton();
    // 11. The batch's image list.
    virtual void SetupImageList();
    // 12. The panes, the preview, Save, the tool-bar row and the buttons in
    // one grid.
    virtual void SetupMainGrid();
    // 13. The grid over the image list in "mainSplit", the batch toggle
    // below.
    virtual void SetupMainSplit();
    // 14. The batch controls only for more than one image.
    virtual void SetupBatchControls();
    // 15. The preview's steps and view changes to the window.
    virtual void SetupPreviewConnections();
    // 16. The in-preview tool when the filter has one, else the hand.
    virtual void SetupStartingTool();
    // 17. The panes as the stored flags say, the batch area too.
    virtual void SetupPaneVisibility();
    // Every widget of the controls pane at its point size (11 here; 0
    // keeps the desktop's font).
    virtual int ControlsPointSize() const { return 11; }
    void SetControlsFont();
    // A widget of that name whose row, without spacing, holds the widgets.
    QWidget* CreateRow(QString const& name, std::initializer_list<QWidget*> widgets);
    // A standalone run takes a batch of files.
    static bool BatchCapable();

protected slots:
    // The previous version's settings imported once, without the
    // preferences shown; the custom list shows what was added.
    virtual void runUserSettingsImport();

private slots:
    // A control's finished change, unless it came of a pushed value.
    void controlStepFinished();
    void RedrawTimerTimeout() { TriggerRedraw(RedrawTick); }

protected:
    // The filter the last run ended with OK in ("Last Mode"), whose tab,
    // split and setting the next run starts from.
    QString lastMode() const;

protected:
    // What follows a stored change in this window (nothing here).
    virtual void OnParameterValueChanged(int, QVariant const&) {}
    // Whether a key's change needs a new preview.
    virtual bool IsPreviewParameter(int) const { return true; }
    // The preview's steps are due again (from the clock of the last view
    // change).
    virtual void restartPreviewSteps() { restartSteps(); }
    // After a finished pass, on a tick: the batch list's thumbnails.
    virtual void RefreshCurrentThumbnail() {}
    // Another image's share of the parameters copied to it (target is its
    // stored parameters): all of them.
    virtual void CopyParametersToImage(FilterParameters const& current, FilterParameters& target, int imageIndex);
    // The parameters of an image added to the run: the current ones.
    virtual void FillNewImageParameters(FilterParameters& p) const;
    // The current parameters onto the other selected images.
    virtual void CopyParametersToSelection() {}
    // The setting shown is now modified: "SEmo" and the title.
    virtual void markModified();
    // No entry of either settings list is current.
    void clearSettingLists();
    // After the last used setting, or the neutral one, was loaded.
    virtual void OnLastSettingsLoaded() {}
    virtual void OnNeutralSettingsLoaded() {}
    // Reset All Controls was asked for, before its setting may load.
    virtual void OnNeutralSettingsAsked() {}
    // While the neutral setting loads.
    bool loadingNeutralSetting = false;
    // Values pushed into the controls are not changes of the user's.
    bool copyingToControls = false;

protected:
    // An image joined the run: its thumbnail starts from nothing.
    void ResetThumbnailRender(int imageIndex) { thumbnailRenders.insert(imageIndex, ThumbnailRenderState()); }
    // By image index, for the images of the run.
    QMap<int, ThumbnailRenderState> thumbnailRenders;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // The tool letters A, H and Z, and Space held and let go, typed outside
    // any field.
    virtual void toolKey(int) {}
    virtual void spaceHeld(bool) {}
    // A field that takes no blank, where Space held shows the original
    // as it does outside the fields (none here).
    virtual bool spaceShowsOriginalIn(QWidget const*) const { return false; }
    // The built-in list, where the neutral setting is looked for, and the
    // custom one.
    class SettingsTreeWidget* factorySettingsList() const { return factorySettings; }
    class SettingsTreeWidget* userSettingsList() const { return userSettings; }
    // The last step of OK before the current image's parameters go to the
    // host (nothing here).
    virtual void PrepareForOk() {}
    // The preferences dialog of this window, its settings loaded.
    virtual PreferencesDialog* CreatePreferencesDialog();
    // A choice loaded without a setting (a preset): a waiting neutral load
    // gives way to it as to a setting.
    void countSettingLoad() { ++settingLoads; }

private:
    void loadUndoEntry();
    // The current setting chosen in its own list, without loading it.
    void showCurrentSettingInLists();
    // The neutral setting, unless another setting was loaded since then;
    // retitled, the title names the setting as the hook left it.
    void loadNeutralSettingsSince(quint64 loadsBefore, bool retitled);
    // Settings loaded so far: a neutral load waiting on the factory list
    // gives way to any loaded meanwhile.
    quint64 settingLoads = 0;
    void restartSteps();
    void restartClock();
    qint64 clockMicroseconds() const;
    void setTool(int mode, int letter);
    // A control registered and appended to a column; false when there is
    // none.
    bool placeControl(ParameterControl* control, QWidget* where);
    void drawOnPreview(ParameterControl* control);
    void buildToolBar();
    void applyPaneVisibility();
    void applyBatchVisibility();
    int batchImageCount = 0;
    // The settings subgroup of the current filter's name.
    QString filterGroup() const;
    void showOriginal(bool shown);
    PreviewPane* attachedPane = nullptr;
    // Space is down: the original shows and the view lends its hand.
    bool spaceIsHeld = false;
    // The preview shows the original now.
    bool originalShown = false;

    // Both true while nothing is to be rendered.
    bool step1Sent = true;
    bool step2Sent = true;
    bool previewProcessingDone = false;
    // Invalid (-1) until the first view change; in microseconds.
    qint64 lastChange = -1;
    QElapsedTimer steadyClock;
    int currentTool = 0;

    bool wasCancelled = true;
    bool noImages = false;
    QList<FilterParameters> undoStack;
    int position = -1;
    bool undoing = false;
};

} // namespace amplon
