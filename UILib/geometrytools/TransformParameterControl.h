#pragma once

#include "ColorManager.h"
#include "MediaParams.h"
#include "ParameterControl.h"
#include "TransformParameters.h"
#include "Transformer.h"

#include <QHash>
#include <QIcon>
#include <QItemSelection>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QUuid>

#include <memory>

class AspectRatioPresetManager;
class MainWidget;
class DoubleSliderControl;
class IntSliderControl;
class DynamicColorControl;
class ImageMediaItem;
class QActionGroup;
class QMenu;
class TransformPresetManager;
class MediaParams;
class MediaItemsModel;
class QAction;
class QCheckBox;
class PicklistWidget;
class QLabel;
class QTimer;
class QToolButton;
class RenderManager;
class TransformPreviewControl;
class TransformRenderer;

// The "Crop and Transform" panel: stretch, keystone, rotation and move of
// every selected image's transform ("CrTx"), with the overlay that draws and
// drags it on the preview. While the tool is open the images hold the edit
// as a preview; it is committed, as one undo step for all of them, when
// they leave the selection, the tool closes, the model resets or the
// application quits. Layers above the transform layer are hidden during the
// preview and shown again on every commit, image by image.
class TransformParameterControl : public ParameterControl
{
    Q_OBJECT

public:
    // cropEnabled: the crop may be sized and constrained (standalone runs).
    TransformParameterControl(MediaItemsModel* model, bool cropEnabled, QWidget* parent = nullptr);
    ~TransformParameterControl() override;

    QVector<int> GetParameterKeys() const override;

    TransformParameters& parameters() { return params; }
    const TransformParameters& parameters() const { return params; }
    int orientation() const { return currentOrientation; }
    QSize imageSize() const { return currentSize; }
    const Transformer& transformer() const { return transformerObject; }
    bool cropEnabled() const { return withCrop; }
    bool isExpanded() const { return expanded; }
    bool isSlideInProgress() const { return slideInProgress; }
    TransformPreviewControl* previewControl() const { return overlay.data(); }
    QToolButton* levelButton() const { return levelToolButton; }
    QToolButton* drawCropButton() const { return drawCropToolButton; }
    QPersistentModelIndex currentIndex() const { return current; }
    // The layer identifiers the preview hid in an item, to be shown again.
    QStringList hiddenLayers(const QUuid& item) const { return hidden.value(item); }

    // A transform left as a preview by a run that ended inside the tool:
    // the committed transform it began from comes back (or the preview is
    // simply committed). True when the edit changed.
    static bool repairPreviewTransform(MediaParams& edit);

    void setToolAction(QAction* action);
    // The tool bar's picture of the tool: normal, active, and checked.
    static QIcon toolIcon();
    // Where the preview picture the overlay warps comes from; without one
    // the overlay shows only what it is given.
    void setRenderManager(RenderManager* manager);
    TransformRenderer* previewRenderer() const;
    // The preview's colour profile and device pixel ratio; a change renders
    // the picture again.
    void setDisplay(const ColorManager::ColorProfilePtr& profile, double devicePixelRatio);
    // The preview area: while the tool is open it zooms no further than one
    // to one, and opening brings a closer zoom back to one to one.
    void setPreviewArea(MainWidget* area);
    // The transform presets ("CrTx" alone) and the crop's aspect ratios.
    void setPresetManagers(TransformPresetManager* transforms, AspectRatioPresetManager* ratios);
    QMenu* presetMenu() const { return transformPresetMenu; }
    QMenu* aspectRatioMenu() const { return ratioMenu; }
    QToolButton* aspectRatioButton() const { return aspectButton; }
    // "Free", "Original", a preset's name in either orientation, or "w x h".
    QString aspectRatioText() const;
    // The overlay's picture size for the current image: the displayed image
    // in device-independent pixels, never above the image's output size.
    QSize previewTargetSize() const;
    void applyToSelection();
    void applyToItems(const TransformParameters& p, const QModelIndexList& indexes, bool commit, bool fromPreset);
    void setCropAspectRatio(QSize ratio);
    void constrainToImage();
    void updateControls();
    QLabel* cropWidthLabel() const { return widthLabel; }
    QLabel* cropHeightLabel() const { return heightLabel; }

signals:
    void AddUndoStep(QString description);
    void transformChanged();
    void presetApplied();
    void slideInProgressChanged(bool slideInProgress);

public slots:
    void SetValueWithKey(int key, QVariant value) override;
    void expandedChanged(bool open);
    // The grid taking the preview's place closes the tool through its action.
    void onIsGridChanged(bool isGrid);
    void onEnter();
    void reset();
    void invalidate();
    void swapOrientation();
    // Commits every edit before the sidecar writer stops.
    void onQuitApp();
    void setSlideInProgress(bool sliding);
    void triggerRenderTimer();
    void applyPreset(QAction* action);
    void saveExistingPreset();
    // The preset editor named a new preset of the transform family: it takes
    // the current image's transform and becomes the selected preset.
    void saveNewPreset(const QString& identifier, const QString& name, const QString& category,
                       const QString& description);
    void applyAspectRatio(QAction* action);
    void createAspectRatio();
    void onCanvasChangeClicked();
    void onCanvasResetClicked();

private slots:
    void onModelAboutToBeReset();
    void onModelReset();
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void onCurrentChanged(const QModelIndex& now, const QModelIndex& previous);
    void onConstrainClicked(bool checked);
    void onSliderValue(int which, double value);
    void endSlide();
    void renderPreview();
    void presetMenuAboutToShow();
    void presetMenuAboutToHide();
    void aspectRatioMenuAboutToShow();
    void aspectRatioMenuAboutToHide();
    void onRenderCompleted(const QImage& image, bool wasFromThumbnail);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);

private:
    enum Slider { XScale, YScale, VerticalKeystone, HorizontalKeystone, Rotation, XOffset, YOffset, SliderCount };

    void connectDisplayOptions();
    // Marking the perspective quad on the preview, and the buttons that say so.
    void setQuadEditing(bool on);
    void showQuadState();
    // Leaves quad editing with the quad applied, the crop constrained.
    void applyQuad();
    // The background fill: stored in the selection, shown as a grey level or
    // a colour.
    void setFill(const QColor& fill);
    void showFill();
    void restoreSettings();
    void saveSettings() const;
    void connectModelSignals();
    void disconnectModelSignals();
    void loadCurrentItemParameters();
    // An untouched crop takes the ratio the user chose as default.
    void applyDefaultAspectRatio();
    void hideLayersAbove(MediaParams& edit, int transformLayer, const QUuid& item);
    // The strokes of the layers above the transform layer, moved from the
    // geometry the edit began with to next's.
    void remapMasksAbove(MediaParams& edit, int layer, const TransformParameters& next, int orientation,
                         const QSize& size) const;
    void restoreHiddenLayers(MediaParams& edit, const QUuid& item);
    QModelIndexList selectedIndexes() const;
    void showCachedImage();
    std::shared_ptr<ImageMediaItem> currentImage() const;
    void stopPreviewRender();
    static MediaParams withoutTransform(MediaParams edit);

    QPointer<MediaItemsModel> model;
    QPointer<MainWidget> previewArea;
    bool withCrop;
    Transformer transformerObject;
    // The scene it is shown in may delete it first.
    QPointer<TransformPreviewControl> overlay;
    QPersistentModelIndex current;
    QList<QMetaObject::Connection> modelConnections;
    QPointer<QAction> toolAction;
    bool expanded = false;
    bool updatingControls = false;
    TransformParameters params;
    int currentOrientation = 0;
    QSize currentSize{-1, -1};
    bool slideInProgress = false;
    TransformParameters slideStart;
    // A slider's handle held down with the mouse: its release ends the slide.
    bool sliderHeld = false;
    // Ends a slide of typed, key or wheel steps once they pause.
    QTimer* slideEndTimer = nullptr;
    // Item id to the identifiers of the layers its preview hid.
    QHash<QUuid, QStringList> hidden;
    QPointer<TransformRenderer> renderer;
    QTimer* renderTimer = nullptr;
    // The current image's edit without its transform, as last rendered.
    MediaParams renderParameters;
    bool allowThumbnail = true;
    bool renderAgain = false;
    ColorManager::ColorProfilePtr displayProfile;
    double displayRatio = 1.0;

    DoubleSliderControl* sliders[SliderCount] = {};
    QCheckBox* constrainBox = nullptr;
    QToolButton* levelToolButton = nullptr;
    QToolButton* drawCropToolButton = nullptr;
    QPointer<TransformPresetManager> transformPresets;
    QPointer<AspectRatioPresetManager> ratioPresets;
    QToolButton* presetButton = nullptr;
    QMenu* transformPresetMenu = nullptr;
    QList<QMetaObject::Connection> presetMenuConnections;
    QToolButton* aspectButton = nullptr;
    QMenu* ratioMenu = nullptr;
    QActionGroup* defaultRatioGroup = nullptr;
    QAction* createRatioAction = nullptr;
    QMetaObject::Connection ratioMenuConnection;
    PicklistWidget* perspectivePicklist = nullptr;
    PicklistWidget* fillPicklist = nullptr;
    DynamicColorControl* fillColorControl = nullptr;
    IntSliderControl* greyscaleSlider = nullptr;
    QWidget* keystoneHolder = nullptr;
    QWidget* quadHolder = nullptr;
    QToolButton* quadEditButton = nullptr;
    QToolButton* quadApplyButton = nullptr;
    QLabel* quadInfoLabel = nullptr;
    QLabel* widthLabel = nullptr;
    QLabel* heightLabel = nullptr;
    QToolButton* canvasResetButton = nullptr;
    QToolButton* stretchLockButton = nullptr;
    QToolButton* displayOptionsButton = nullptr;
    QWidget* displayOptions = nullptr;
    PicklistWidget* cropRectanglePicklist = nullptr;
    PicklistWidget* alignmentGuidePicklist = nullptr;
    QCheckBox* stretchCheckBox = nullptr;
    QCheckBox* mirrorCheckBox = nullptr;
    QCheckBox* flipCheckBox = nullptr;
    IntSliderControl* gridSizeSlider = nullptr;
    // The overlay's alignment option while the grid size is dragged.
    int savedAlignmentGuide = 1;
};
