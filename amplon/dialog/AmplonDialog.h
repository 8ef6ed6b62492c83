#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSizeF>
#include <QSize>
#include <QFuture>
#include <QImage>
#include <QPointer>

#include <memory>

#include "FilterWindow.h"
#include "ImageMeasure.h"
#include "ImageSize.h"
#include "IntRect.h"
#include "LowPriorityAbort.h"
#include "MultipleThumbnailsWidget.h"
#include "SaveOptions.h"
#include "SizeChoice.h"
#include "StripFileVerdict.h"
#include "ValueUpdateTrigger.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidgetItem;
template <typename T>
class Image;

namespace amplon {

class AmplonModeSwitchView;
class AmplonSizeView;
class IntSliderControl;
class PresetGroupbox;
class AmplonOutputSharpenView;
class AmplonResizeReportView;
class CropPreview;
class InPreviewCropRectangle;
class SettingsTreeWidget;
class ZoomLineEdit;

class AmplonComboNoWheel;
class ComboBox;
class SizeLineEdit;
class PreviewPane;

// The enlargement dialog: the images of the run, the output size in pixels
// or percent with a linked aspect, how results are saved (beside the
// original under a suffix, or over it once confirmed; JPEG quality), and
// OK / Cancel. The choices apply to every image.
class AmplonDialog : public FilterWindow
{
    Q_OBJECT

public:
    // Files added within this of the last addition join its burst.
    static constexpr int BatchLoadBurstMs = 3000;

    explicit AmplonDialog(QWidget* parent = nullptr);
    ~AmplonDialog() override;
    // The program's main window from now on.
    static void install();

    SizeChoice sizeChoice() const;
    // The size the other images of the batch get: the panel's, or each its
    // own at "Original Size".
    SizeChoice batchSizeChoice() const;
    // An image asked for is still being read.
    bool isLoadingImage() const { return pendingImage >= 0; }
    bool isDrawingThumbnails() const { return thumbnailRunning; }
    // Image id's file failed a read once and is to be read again before it
    // may leave the batch.
    bool foundDamagedOnce(int id) const { return damageSeen.contains(id); }
    // Its thumbnail waits for the host to hand its pixels over.
    bool awaitsHostPixels(int id) const { return awaitingHost.contains(id); }
    SaveOptions saveOptions() const;

    // The document-size presets over the size panel, which owns the size
    // model: width, height, resolution and their units.
    PresetGroupbox* documentSizePresetBox;
    AmplonSizeView* sizeView;
    QRadioButton* suffixButton;
    QLineEdit* suffixEdit;
    QRadioButton* replaceButton;
    QSpinBox* qualityBox;
    // Where and how the results are saved: standalone only.
    class QGroupBox* saveGroup = nullptr;
    // "Reset All Controls": the neutral setting.
    QPushButton* resetButton = nullptr;
    AmplonModeSwitchView* modeSwitch;
    AmplonOutputSharpenView* sharpenView;
    // "Enlargement Tuning": on only while the output is larger.
    IntSliderControl* sharpenEdges;
    IntSliderControl* addGrain;
    AmplonResizeReportView* report;
    // The photograph under the crop, the window's view where no progressive
    // preview is installed; null beside that preview.
    CropPreview* cropPreview = nullptr;
    // The crop frame: over the progressive preview, whose scene is the
    // whole image at the output's scale, or the crop preview's own item.
    QPointer<InPreviewCropRectangle> cropRectangle;
    QComboBox* zoomBox = nullptr;
    // Open... in the tool bar, standalone only (a host hands its own image).
    QAction* openAction = nullptr;
    // The photo-sharing upload of the selected images, in the tool bar.
    class QToolButton* uploadButton = nullptr;
    ZoomLineEdit* zoomField = nullptr;
    // The preview's context menu, made without a parent.
    std::unique_ptr<class QMenu> previewContextMenu;
    // The controls pane and its one page, which scrolls on a short screen.
    class TabWidget* controlsPage = nullptr;
    // The page's one column, which holds every control.
    QWidget* controlsColumn = nullptr;
    class QGroupBox* tuningGroup = nullptr;
    class QGroupBox* sharpenGroup = nullptr;
    // The page's least height where the screen has room for it.
    static constexpr int kControlsPageHeight = 600;
    static constexpr int kLeastPageHeight = 200;
    // The preview's least width, what 800 px leave beside the panes.
    static constexpr int kLeastPreviewWidth = 136;
    // The tool bar, image strip, buttons and frame below and above it.
    static constexpr int kRowsBesideThePage = 280;

public slots:
    void OnOk() override;
    void filesAdded(QList<int> ids) override;
    void updateImagesFromHost() override;
    void OnNewSettingLoaded() override;
    // The size fields into the current parameters, then the user's list
    // saves them as a setting.
    void SaveCurrentSettings() override;
    // The current parameters to the other selected images, each keeping
    // its own size, centre and crop.
    void CopyParametersToSelection() override;
    // A setting picked in the user's list: the size panel reads it, and a
    // size of its own proportions refits the crop.
    void UserSettingLoaded();
    // The photo-sharing upload of the selected images (all of them when
    // none is), rendered with the current setting.
    void OnToFlickrClicked(bool checked = false);
    // Open... (Ctrl+O): the desktop's file chooser, for JPEG and TIFF
    // images to add to a standalone run.
    void OpenImages();
    // Images chosen or dropped: files and the JPEG files of folders join
    // the run; other files are named in a message.
    void addImageFiles(QStringList const& paths);
    void moveToPreviousSetting() override;
    void moveToNextSetting() override;
    // A size change that changed nothing of the output: the size box shows
    // its preset again and the image's setting is no longer modified.
    void ResetModifiedFlags();
    // A side changed in the size panel: a typed size, a loaded setting or
    // the linked side refit the crop; a typed size makes the size box
    // custom, a resolution change too, keeping its name.
    void WidthUIChanged(amplon::ImageSize const& size, amplon::ValueUpdateTrigger::source_type reason);
    void HeightUIChanged(amplon::ImageSize const& size, amplon::ValueUpdateTrigger::source_type reason);
    // The reasons a side's change refits the crop for.
    static bool ShouldCropReset(ValueUpdateTrigger::source_type reason);
    // The crop shows while the crop mode is on and the in-preview tool is
    // chosen.
    void ManageinPreviewControlVisibility() override;
    // Image id's pixels were read and it is shown; previous was shown
    // before. True when it is now the one shown.
    bool UpdateForNewImageLoaded(int previous, int id);
    // The base's paste, then the controls show the shown image's share.
    void BatchPasteOperation(FilterParameters p_PasteParameters) override;
    // The control at a control's least width, registered with the window,
    // told when the group box's preset finished loading, and placed in the
    // group box (always shown, or disclosed with it).
    ParameterControl* AddParameterControlToPresetGroupBox(ParameterControl* control, PresetGroupbox* groupbox,
                                                          bool always_visible);

signals:
    // The strip shows a newly drawn thumbnail of the image.
    void thumbnailDrawn(int id);
    // Another image is shown: the size panel re-reads its size afresh.
    void currentImageChanged();
    // The image shown again, or the host's image: the panel re-reads it as
    // it stands.
    void initialImageLoad();
    // Connected to the panel for a subclass; the dialog itself never sends
    // it.
    void newImageLoaded();

protected slots:
    // A crop corner or edge was dragged: the preview's scene takes the new
    // output size, zoomed so that what was in sight stays in sight.
    void UpdateZoomAfterCropRectangleSizeChanged();
    // The run starts from the parameters the host stored: the size box
    // shows "Original Size", unchanged.
    void ParametersFromHostLoaded();
    // A document-size preset was loaded: the crop takes its proportions
    // around the centre of interest, the preview its size, and the image's
    // setting is the preset's, unchanged.
    void PresetGroupboxFinishedLoading(int key, bool userSetting);

public:
    // The crop of p ("Sscl" .. "Sscb") refit to the output's proportions
    // around the shown image's centre of interest, and shown; "Sscb" then
    // goes the way of a control's change.
    void FixUpCropRectangle(FilterParameters& p);
    // The centre of interest of image id, as fractions, cached in p
    // ("CCcx", "CCcy"); the middle with "Center Crop". It is measured on
    // the pool (an image not shown from its file, the shown one from its
    // reduced copy), and the middle stands in until it arrives.
    Vector2<double> smartCropCenter(int id, FilterParameters& p);
    // The filter the batch thumbnails render with; null before the first.
    Filter const* thumbnailsFilter() const { return thumbnailFilter.get(); }
    // Another selected image's share of a change (target is its stored
    // parameters, changed in place): its own size, centre and crop, its
    // output size from the size chosen and, for a size of fixed
    // proportions in the crop mode, a crop of those proportions. An image
    // whose size is not known yet gets the rest now and its size-dependent
    // part once its file has been measured.
    void CopyParametersToImage(FilterParameters const& source, FilterParameters& target, int id) override;
    // The original sizes of the images not shown yet, as measured.
    QHash<int, QSize> originalSizeCache;

    // The output size unknown: no original or output width and height.
    static void clearImageSizeParameters(FilterParameters& p);
    // The parameters of an image added to the run: the current setting,
    // without the shown image's own size, centre and crop.
    void FillNewImageParameters(FilterParameters& p) const override;
    // Image id's pixels were read: area is its whole rectangle (never a
    // thumbnail's), which its stored parameters keep as its original size.
    void storeLoadedImage(int id, IntRect const& area);
    // The preview's scene is the output's size; the view fits it anew when
    // that changed.
    void fitSceneToOutputSize();
    // Whether the run starts from the last setting rather than from the
    // parameters the host stored: always standalone; in the host when they
    // are not valid ("SSpv") or the filter is run again ("RndR").
    bool ShouldLoadLastSettings() const;

protected:
    // Files and folders dragged anywhere onto the window (the views and
    // lists included, which take other drags of their own) join a
    // standalone run when dropped.
    bool eventFilter(QObject* watched, QEvent* event) override;
    PreferencesDialog* CreatePreferencesDialog() override;
    // The crop edges, the unit, the original size and the run's flags need
    // no new preview.
    bool IsPreviewParameter(int key) const override;
    void toolKey(int key) override;
    void spaceHeld(bool held) override;
    // The size and resolution fields take no blank.
    bool spaceShowsOriginalIn(QWidget const* field) const override;
    // The batch's size and saving choices, and the shown image's
    // parameters, for the render after the window.
    void PrepareForOk() override;
    // The enlargement's three columns need more than the base's.
    // The enlargement's controls are one page, in a pane wider than the
    // base's.
    int ControlLayoutMode() const override;
    int ControlPaneWidth() const override { return 340; }
    // The zoom steps act on the view in sight, the preview or the crop.
    void ZoomIn() override;
    void ZoomOut() override;
    // Open... (standalone), the zoom field, 1:1 and Fit, and the upload
    // button.
    void AddToolBarItems(QToolBar* bar) override;
    // The window's steps, added to: the crop over the preview (over the
    // photograph where no preview is installed), OK and Cancel with their
    // keys, Save under the lists, an image list of several choices, the
    // panes side by side under the tool bar with the buttons below, and the
    // zoom field following the window's view.
    void SetupToolBarAndPreview() override;
    void SetupButtons() override;
    void SetupImageList() override;
    void SetupMainSplit() override;
    void SetupControlsPane() override;
    void SetupPreviewConnections() override;
    // Both lists, of which the pane shows only the user's, reached by
    // Alt+Y.
    void CreateSettingsLists() override;
    // The mode, the size with its presets, the tuning, the output
    // sharpening and the crop, each registered; then the saving choices.
    void CreateParameterControls() override;
    bool CustomSettingsListOption() const override { return true; }
    // The strip's nearest queued thumbnail, drawn on the pool unless its
    // picture would not change; a source not read yet is read first.
    void RefreshCurrentThumbnail() override;
    // The source the pool read for the image, once.
    bool FetchThumbnailSource(int imageIndex, ThumbnailRenderState& state) override;

private:
    void makeCurrent(int row);
    // A host plug-in's image id made the host's current one, its pixels
    // handed over; false (logged) when the host refuses, the image shown
    // staying current there and in the strip.
    bool makeCurrentAtHost(int id);
    void imageReady(int id, bool loaded);
    // A host plug-in's pixels of the image asked for came on a worker, or
    // the host did not hand them over.
    void hostImageFetched(int id, bool handedOver);
    // The host refused image id: the image it keeps current stays shown
    // with its controls, its preview starts over and the settings lists
    // show its setting again.
    void keepHostImage(int id);
    // An upload or a render reads the host's current image on workers: a
    // switch still on its way is dropped and the strip shows the image
    // shown again.
    void dropHostSwitch();
    // The strip's row of image id made current without switching to it.
    void selectStripRowOf(int id);
    // The file of image id, or the pixels its host handed over, brought to
    // thumbnail size on the pool; false when the host has none yet.
    bool readThumbnailSource(int id);
    // The host sent image id anew: its next thumbnail is drawn from its
    // new pixels.
    void dropThumbnailSource(int id);
    // Image id's file gave the strip no picture: read again later, or,
    // damaged twice over, taken out of the batch with its message.
    void stripFileUnread(int id, StripFileVerdict::Verdict verdict, QString const& damage,
                         StripFileVerdict::Stamp const& stamp);
    // The host refused image id itself: asked again once, it leaves the
    // batch where the host lets images go.
    void dropRefusedImage(int id);
    void showImage(int id);
    // Fits the crop to a fixed output aspect, around the centre of interest
    // or the middle by the "Crop Mode" preference.
    void fitCropToOutput();
    // The zoom field with its levels, "1:1" and "Fit", in the tool bar.
    void addZoomControls(QToolBar* bar);
    void connectZoomControls();
    QWidget* viewInSight() const override;
    void zoomShownTo(double zoom);
    QAction* fitAction = nullptr;
    QAction* oneToOneAction = nullptr;
    void addUploadButton(QToolBar* bar);
    void addOpenAction(QToolBar* bar);
    // A run of image files (not a host's), which may take more of them.
    bool takesFiles() const;
    // Its results go to files, not back to a host.
    bool savesFiles() const;
    // A change of the user's own: the setting shown is now modified and no
    // list entry stands for it.
    void markModified() override;
    void restartPreviewSteps() override;
    // Reads image id's size (and centre) on the pool, once at a time.
    void measureImage(int id);
    // A thumbnail's whole read of a TIFF measured it as well.
    void wholeReadMeasured(int id, ImageMeasure const& measure);
    void imageMeasured(int id, ImageMeasure const& measure);
    // A loaded setting of a size of its own proportions brings them to the
    // crop; one in percent follows the crop and leaves it.
    void refitCropToLoadedSetting();
    // The shown image at most 1024 pixels a side; null when it has none.
    std::shared_ptr<Image<unsigned char> const> currentPixels() const;
    // The centre of interest of image id measured on the pool from pixels
    // (its reduced copy), once at a time; applied when it arrives.
    void measureShownCentre(int id, std::shared_ptr<Image<unsigned char> const> pixels);
    // Kept with the image when it is still in the run; when it is shown, a
    // crop still where the wait placed it (around the middle) goes around it.
    void shownCentreMeasured(int id, Vector2<double> const& centre);
    void showResult();
    // Why an output of that size of the current image cannot be made:
    // a file of its format cannot hold it, the machine's memory cannot hold
    // its render, or (from a host) it does not fit the host's layer; empty
    // when it can. Shown under the size fields, OK off meanwhile.
    QString outputRefusal(Vector2<int> output) const;
    void checkOutputSize(Vector2<int> output);
    void updateOkButton();
    void sideChangedInPanel(ValueUpdateTrigger::source_type reason);
    // Every image at its own size and whole: no output size, no crop,
    // "Original Size".
    void resetToOriginalSize();
    void OnLastSettingsLoaded() override;
    // The setting the run was started with, loaded at the window's start.
    void loadRunSetting();
    // The first image is being read, still in the batch, and none is shown
    // yet.
    bool readingFirstImage() const;
    // Keeps a side typed while the first image is read, for that image.
    void keepTypedSide(bool heightSide, ValueUpdateTrigger::source_type reason);
    // The kept sides typed again, then the OK asked for, once it is shown.
    void replayInputAwaitingImage();
    void forgetInputAwaitingImage();
    void showWaitNote();
    void OnNeutralSettingsLoaded() override;
    void OnNeutralSettingsAsked() override;
    // The mode shows or hides the crop and sizes the preview; a size or
    // crop edge decides whether the tuning sliders act.
    void OnParameterValueChanged(int key, QVariant const& value) override;
    // The crop mode enables the in-preview tool and takes it up; the other
    // modes disable it and take up the hand.
    void followModeWithTools(int mode);
    // The host's stored parameters of the current image as the current
    // ones; false (logged) when they name a setting that cannot be read.
    bool loadParametersFromHost();
    // The crop frame shows the crop of p.
    void showCropOf(FilterParameters const& p);
    // The panel re-reads the size; what it stores meanwhile is no edit.
    void syncSizePanel(void (AmplonSizeView::*update)());
    // A value the size panel or its preset box reports: a control's change,
    // from the end of the start-up's load on.
    void sizeReported(int key, QVariant const& value);
    bool startUpLoaded = false;
    void sizeFreshImage(FilterParameters& parameters) const;
    void updateTuningControlsEnabled();
    Vector2<int> currentSize() const;
    // The part of the image that is enlarged: the crop in the crop mode,
    // else the whole image.
    Vector2<int> keptSize() const;
    // The image at most 1024 pixels a side, for the crop preview and its
    // centre of interest.
    void showPreviewOfCurrentImage();
    // The crop preview's picture of pixels, corrected off the GUI thread
    // where the host allows.
    void showCropPicture(std::shared_ptr<Image<unsigned char> const> const& pixels,
                         PixelOrganization const& organization);
    // The host's current pixels of image id, when it holds them.
    std::shared_ptr<BFImageBuffer const> heldHostPixels(int id) const;
    // Scales the host's held pixels of the shown image id to preview size
    // on the pool; shown (with show) and measured when they come, if id is
    // still shown from the same pixels. False with no pixels held.
    bool scaleHostPixels(int id, bool show);
    void hostPixelsScaled(int id, bool show, std::shared_ptr<BFImageBuffer const> const& source,
                          std::shared_ptr<Image<unsigned char> const> const& pixels);
    // Asks the host plug-in's adapter for the pixels of the shown image id,
    // which it does not hold, on its worker; once they came they are held
    // and scaled as scaleHostPixels does. False for another adapter, another
    // image or a switch on its way.
    bool fetchHostPixels(int id, bool show);
    void hostPixelsFetched(int id, bool handedOver);
    // A switch's read takes the adapter's worker over: no answer comes.
    void dropHostFetch();
    // The current parameters with the size fields applied, as the current
    // image keeps them.
    FilterParameters parametersForImage() const;
    void showSharpeningFrom(FilterParameters const& parameters);
    // The size box and the controls show what the image shown now keeps:
    // its setting's name ("SEna"), changed or not ("SEmo"), its mode and
    // its sliders.
    void showSettingOfImage(int previous, int id);
    // The preset chosen before the first image came, loaded as picked.
    void loadPresetAwaitingImage();
    // The name the size box stands for, also while it shows a change.
    QString presetBoxName() const;

    bool renderRunning = false;
    bool uploading = false;
    bool updating = false;
    // Since the last burst of added files; unstarted until the first.
    QElapsedTimer batchLoadClock;
    bool syncingSize = false;
    int shownImage = -1;
    int pendingImage = -1;
    // A document-size preset chosen while the first image was still being
    // read: loaded again once the image is shown, as its size and crop
    // need the image. Empty when none waits.
    QString presetAwaitingImage;
    bool presetAwaitingImageIsUsers = false;
    // The fixed size of a setting loaded before any image was shown, which
    // the first image takes; empty when none waits.
    QSizeF sizeAwaitingImage;
    // The awaiting preset loads again: no new choice of the user's.
    bool replayingPreset = false;
    // Sides typed while the first image was being read (their fields' texts
    // and the unit typed in), typed again once it is shown; empty: none.
    QString typedWidthAwaitingImage;
    QString typedHeightAwaitingImage;
    int typedUnitAwaitingImage = -1;
    // OK asked for while the first image was being read: taken once it is
    // shown with the size asked for.
    bool okAwaitingImage = false;
    // OK has handed the images' parameters to the run: what reaches the
    // window after it (a key, a centre of interest measured) changes none.
    bool handedToRun = false;
    // Under the buttons' row: what the window waits for, while it does.
    QLabel* waitNote = nullptr;
    // "Crop Mode" centres the crops: read when the window is made and when
    // the preferences are saved, not for every image.
    bool centreCrop = false;
    // Sources read on the pool, taken by the next refresh; files that
    // would not read.
    QHash<int, QImage> fetchedSources;
    QSet<int> unreadableThumbnails;
    // Images the host refused once, asked for once more.
    QSet<int> refusalAskedAgain;
    // Files found damaged once, as they were then: read again before they
    // leave the batch.
    struct SeenDamage
    {
        StripFileVerdict::Stamp stamp;
        QString message;
    };
    QHash<int, SeenDamage> damageSeen;
    // Images whose pixels the host has not handed over yet: queued again
    // when its current image changes.
    QSet<int> awaitingHost;
    // Times the host sent each image anew: a source read before the last
    // one is of its old pixels.
    QHash<int, int> hostResends;
    bool thumbnailRunning = false;
    // Set when the window closes: a thumbnail render still queued or
    // reading stops.
    std::shared_ptr<LowPriorityAbort> thumbnailAbort = std::make_shared<LowPriorityAbort>();
    // Counts the crop preview's pictures asked for; only the last is shown.
    int cropPictures = 0;
    // The shown host image scaled to preview size, from the host's pixels
    // it was scaled from; the previews asked for (only the last one's
    // scale is shown) and the image being scaled (-1 none).
    struct HostScaled
    {
        std::weak_ptr<BFImageBuffer const> source;
        std::shared_ptr<Image<unsigned char> const> pixels;
    };
    HostScaled hostScaled;
    int hostScales = 0;
    int scalingImage = -1;
    // The shown image whose pixels the adapter fetches for it (-1 none),
    // shown when they come if no later preview was asked for meanwhile.
    struct HostFetch
    {
        int id = -1;
        bool show = false;
        int generation = 0;
    };
    HostFetch hostFetch;
    // Images whose file is being measured, and those that did not read.
    QSet<int> measuring;
    QSet<int> unmeasurable;
    // The last change that reached an image before its size was known, by
    // image: its measure completes that change, not whatever is current
    // when it comes.
    QHash<int, FilterParameters> changedWithoutSize;
    // Shown images whose pixels did not read for their centre of interest:
    // the middle stands for it, not asked for again at every change.
    QSet<int> centreUnread;
    // Shown images whose centre of interest is being measured on the pool.
    QSet<int> centresPending;
    // The batch thumbnails' filter: a second instance of the current one,
    // made at the first thumbnail.
    std::shared_ptr<Filter> thumbnailFilter;
    // TIFFs being read whole (for their thumbnail or size: one read gives
    // both), and the measures such a read took before they were asked for.
    QSet<int> readingWhole;
    QHash<int, ImageMeasure> keptMeasures;
};

} // namespace amplon
