#pragma once

#include "InPreviewParameterControl.h"
#include "ColorConstraintPresetManager.h"
#include "LayersTableModel.h"
#include "MediaParams.h"
#include "QuadWheelDialog.h"
#include "RequestClient.h"
#include "StrokeList.h"

#include <QAction>
#include <QPointF>
#include <QHash>
#include <QMap>
#include <QUuid>
#include <QPointer>

#include <atomic>
#include <functional>
#include <limits>

class BrushManager;
class ContextGrabber;
class BrushPin;
class ConstraintChooserWidget;
class DrawingTool;
class InPreviewRegionsControl;
class Picklist;
class PolygonPreviewControl;
class SegmentationPanel;
class SegmentationRegion;
class QuadParameterControl;
class RequestServer;
struct QuadValues;
class BrushPreset;
class BrushPresetManager;
class DoubleSliderControl;
class GraphicsBrushCursorItem;
class IntSliderControl;
class LCHPickerCoordinator;
class ColorRangeTools;
class ColorConstraintSet;
class RangePresetManager;
class MaskTools;
class PicklistWidget;
class QMenu;
class QToolButton;
class QCheckBox;
class QVBoxLayout;
class MainScene;
class MediaItemsModel;
class PresetEditor;
class QActionGroup;
class QCheckBox;
class QMenu;
class QGraphicsSceneMouseEvent;
class QLabel;
class QModelIndex;
class QTimer;
class QToolButton;
class QWheelEvent;

// The brush and eraser with which the mask of the current layer is painted
// on the preview. One object is the "Brush" side panel (the widget part) and
// an item over the preview image (the item part, a child of the preview
// item). Every change of the mask leaves as ValueChanged("BRst", strokes)
// under the own-change guard, followed by an undo description where a step
// ends; changes made elsewhere come back through SetValueWithKey and the
// control reloads from the current image.
class InPreviewBrushControl : public InPreviewParameterControl, public RequestClient
{
    Q_OBJECT

public:
    // What the control needs of the editing window, which sits above it.
    struct WindowHooks
    {
        // The window: event filter for Alt and M, frozen updates.
        QPointer<QWidget> window;
        // True while a popup's closing click must not paint.
        std::function<bool()> clickGuardActive;
        // True while the preview shows the original image.
        std::function<bool()> showsOriginal;
        // True while the window's eyedropper picks a colour from the preview.
        std::function<bool()> pixelPicking;
        // A tip by identifier ("NeutralBrush").
        std::function<void(const QString&)> showTip;
        // True while the window replays an undo or a redo.
        std::function<bool()> undoRedoInProgress;
        // Where the mask is rendered for a conversion (the media cache).
        RequestServer* requestServer = nullptr;
        // Brings a view that hosts the tool items forward when the preview
        // area shows none (a compare layout opened on its thumbnails).
        std::function<void()> settleActiveView;
    };

    // rangePresets: the window's saved colour ranges, shared with the colour
    // editor; without it the panel keeps a store of its own.
    InPreviewBrushControl(MediaItemsModel* itemModel, PresetEditor* presetEditor, BrushPresetManager* brushPresets,
                          QWidget* parent = nullptr, RangePresetManager* rangePresets = nullptr);
    ~InPreviewBrushControl() override;

    void setWindowHooks(const WindowHooks& hooks);
    // The layers of the current image: the brush paints the current one,
    // and a pin's click makes its layer current. Taken once.
    void setLayersModel(LayersTableModel* model);
    LayersTableModel* layersModel() const { return layers; }
    bool isLayerSwitchPending() const { return layerSwitchPending; }

    // Set while the brush panel is open; read by the window's brush steps.
    static bool isBrushPanelActive() { return brushPanelActive.load(); }

    QVector<int> GetParameterKeys() const override;
    void ResetToDefaults() override;
    QRectF boundingRect() const override;
    // The brush outline follows the preview's new scale while the brush is active.
    void previewZoomChanged() override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    const StrokeList& strokeList() const { return strokes; }
    const MediaParams& loadedParams() const { return params; }
    bool isStrokeInProgress() const { return strokeInProgress; }
    BrushManager* brushManager() const { return brushes; }
    GraphicsBrushCursorItem* brushCursor() const { return cursor; }
    ConstraintChooserWidget* constraintChooser() const { return chooser; }
    DrawingTool* drawingTool() const { return palette; }
    PolygonPreviewControl* polygonControl() const { return polygons; }
    SegmentationPanel* selectionPanel() const { return selection; }
    InPreviewRegionsControl* regionsControl() const { return regions; }
    // How the shown mask looks (colour, opacity, mode).
    MaskTools* maskDisplayOptions() const { return maskTools; }
    QActionGroup* gradientTypes() const { return gradientTypeGroup; }
    Picklist* activeGradientPicklist() const { return gradientPicklist; }
    QAction* collapseGradientAction() const { return collapseGradient; }
    QAction* deleteGradientAction() const { return deleteGradient; }
    QWidget* activeRegionOptions() const { return regionOptions; }
    QCheckBox* eraseRegionCheckBox() const { return eraseRegion; }
    // Saved colour constraints: the gear menu of the Color Constraints section.
    void setColorPresetManager(ColorConstraintPresetManager* manager);
    ColorConstraintPresetManager* colorPresetManager() const { return colorPresets; }
    QToolButton* colorPresetsButton() const { return colorPresetsGear; }
    QMenu* colorPresetsMenu() const { return colorMenu; }
    QAction* convertToColorEditAction() const { return convertToColorEdit; }
    QAction* copyToColorEditAction() const { return copyToColorEdit; }
    // The Link Mask section: the layer's mask taken from a layer below.
    QCheckBox* linkedMaskCheckBox() const { return linkMask; }
    PicklistWidget* linkedMaskPicklist() const { return linkMaskLayers; }
    QCheckBox* linkedMaskInvertedCheckBox() const { return linkMaskInverted; }
    IntSliderControl* regionOpacitySlider() const { return regionOpacity; }
    bool isRegionActive() const { return regionActive; }
    // The pointer is over the preview (or left it less than half a second ago).
    bool isPreviewHovered() const { return pinsHovered; }
    // Where each mirrored gradient region stands in the stroke list.
    struct RegionStrokeEntry
    {
        int strokeIndex = -1;
        // The region as last written into the list.
        QVariant lastValue;
    };
    const QMap<QUuid, RegionStrokeEntry>& regionStrokeEntries() const { return regionStrokes; }
    QToolButton* drawingToolPopOutButton() const { return popOut; }
    ContextGrabber* deleteContextGrabber() const { return deleteGrabber; }
    QuadParameterControl* rangeControl(int axis) const { return axis >= 0 && axis < 3 ? ranges[axis] : nullptr; }
    // Eyedropper picks into colour ranges, for the constraint's range tools.
    LCHPickerCoordinator* pickerCoordinator() const { return picker; }
    // The presets, eyedropper and invert strip of a range (axis as above).
    ColorRangeTools* rangeTools(int axis) const { return axis >= 0 && axis < 3 ? rangeStrips[axis] : nullptr; }
    RangePresetManager* rangePresets() const { return rangePresetStore; }
    // The Color Constraints section: its disclosure, and the pop-out window
    // its controls move into (null while they are in the panel).
    QToolButton* colorConstraintsDisclosureButton() const { return colorConstraintsDisclosure; }
    QToolButton* colorConstraintsPopoutToggle() const { return colorConstraintsPopoutButton; }
    QuadWheelDialog* colorConstraintsWindow() const { return colorConstraintsPopout; }
    QWidget* colorConstraintsControls() const { return colorConstraintsContent; }
    QToolButton* maskOptionsDisclosureButton() const { return maskOptionsDisclosure; }
    // The mask actions row: the layer's thumbnail (shows the mask) and the
    // "Actions" menu of the whole-mask commands.
    QToolButton* layerThumbnail() const { return layerThumbnailButton; }
    QMenu* maskActionsMenu() const { return maskActionMenu; }
    // Processing Options: the mask's noise suppression and edge feathering.
    DoubleSliderControl* sensitivityControl() const { return sensitivitySlider; }
    DoubleSliderControl* maskFeatheringControl() const { return maskFeatheringSlider; }
    // The colour constraint new strokes belong to: the layer's first, or
    // the one a colour edit added last.
    int currentConstraintId() const { return activeConstraint; }

    QAction* showMaskAction() const { return showMask; }
    QAction* fillMaskAction() const { return fillMask; }
    QAction* invertMaskAction() const { return invertMask; }
    QAction* resetMaskAction() const { return resetMaskCommand; }
    QAction* maskToPolygonAction() const { return maskToPolygonCommand; }
    // The conversion waiting for its mask render: -1 when none.
    int pendingConversion() const { return conversionPending ? conversionGeneration : -1; }
    void requestFinished(const QVariant& result, const QVariant& identifier, const QVariant& information) override;
    QAction* brushSubPanelAction() const { return brushSubPanel; }
    QAction* gradientSubPanelAction() const { return gradientSubPanel; }
    QAction* selectionSubPanelAction() const { return selectionSubPanel; }
    QToolButton* brushButton() const { return brushToolButton; }
    QToolButton* eraserButton() const { return eraserToolButton; }
    DoubleSliderControl* sizeControl() const { return sizeSlider; }
    IntSliderControl* featheringControl() const { return featheringSlider; }
    IntSliderControl* flowControl() const { return flowSlider; }

    void setPanelActive(bool active);
    // The pins of each layer of the loaded edit, by constraint id.
    const QList<QHash<int, BrushPin*>>& pins() const { return layerPins; }
    void updateOverlayVisibility();
    void setCollapseAction(QAction* action);
    QAction* collapseAction() const { return collapse; }

    // Pins: 0 "Auto", 1 "Always", 2 "Active", 3 "Never".
    int showPinsPolicy() const { return pinsPolicy; }
    void setShowPinsPolicy(int policy);
    bool scrollForBrushSizing() const { return wheelSizing; }

    // The brush diameter in scene units for a width of 0..100.
    float brushDiameterInPreview(double width) const;
    // The integer pixel size of the image the strokes are normalised by.
    QSize imagePixelSize() const;

    void reloadFromItem();
    void emitStrokes(bool addUndo, const QString& description = QString());

    // The spacing of stroke points in image pixels for a stroke width (a
    // fraction of the diagonal) and flow on an image of w x h pixels.
    static float strokeSpacing(int w, int h, double strokeWidth, int flow);
    // The width change of one wheel step of delta (natural: the pointer
    // device reports inverted deltas).
    static int wheelSteps(int delta, int scrollLines, bool natural);

signals:
    void drawingToolChanged(int currentDrawingTool, int previousDrawingTool);
    void AddUndoStep(QVariant description);
    // One colour edit as JSON text, for the colour editor.
    void addColorEdit(QString colorEditJson);
    void strokeInProgressChanged(bool strokeInProgress);
    void showPinsPolicyChanged(int showPinsPolicy);

public slots:
    void onLinkedMaskCheckBoxClicked(bool checked);
    void onLinkedMaskPicklistEdited(int currentIndex);
    void onLinkedMaskInvertedCheckBoxClicked(bool checked);
    void setScrollForBrushSizing(bool scrollForBrushSizing);
    void SetValueWithKey(int key, QVariant value) override;
    void decreaseBrushSize();
    void increaseBrushSize();
    void decreaseBrushFeathering();
    void increaseBrushFeathering();
    void decreaseBrushPressure();
    void increaseBrushPressure();
    void resetMask();
    // A colour edit of the colour editor limits the mask to its colours.
    void addColorConstraint(const QString& colorEditJson);
    // The active constraint as a colour edit of the colour editor.
    void onCopyToColorEdit();
    void onConvertToColorEdit();
    void colorActionMenuAboutToShow();
    void colorActionMenuAboutToHide();
    void applyColorPreset(QAction* action);
    void saveExistingColorPreset();
    void saveNewColorPreset(const QString& identifier, const QString& name, const QString& category,
                            const QString& description);
    void onAddConstraint();
    void onResetConstraint(int key);
    void onRemoveConstraint(int key);
    void onChangeActiveConstraint(int key);
    // A click on a tool of the palette (a DrawingTool::DrawingToolType).
    void onToolClicked(int tool);
    // Delete: the active region, else the active constraint's brush
    // strokes, else (with more than one layer) the current layer goes.
    void deleteActiveLayer();
    // The arrows move the active gradient region.
    void nudgeActiveLayer(int key, Qt::KeyboardModifiers modifiers);
    // The selection panel's region changed; a description asks for a step.
    void onSegmentationChanged(const QString& description);
    // A finished lasso is traced into its polygon.
    void onMarkerAdded(int markerSubType);
    // A range control's values for axis 0 luminance, 1 saturation, 2 hue
    // of the active constraint, in display units.
    void onRangeValues(int axis, const QuadValues& values);
    // The selection panel's menu is open, or one of its widths is being
    // dragged: the polygons stay shown with the pointer away from the preview.
    void onPolygonPopupInProgressChanged(bool popupInProgress);
    void onScrubInProgressChanged(bool scrubInProgress);
    void onSensitivityValueChanged(int key, QVariant value);
    void onSensitivityAddUndoStep();
    void onFeatheringValueChanged(int key, QVariant value);
    void onFeatheringAddUndoStep();
    void onShowMaskTriggered(bool checked);
    void onFillMaskTriggered();
    void onInvertMaskTriggered();
    // The mask becomes one selection polygon, traced from its render.
    void maskToPolygon();
    // The selection's lasso becomes the polygon traced from the lasso's mask.
    void lassoToPolygon();
    void rotateShowPinsPolicy();
    // The main window went over to the grid: the brush panel closes.
    void onIsGridChanged(bool isGrid);
    // The before view hides the brush circle; when it ends the circle is back
    // under the pointer at once.
    void onShowOriginalActivatedChanged(bool showOriginalActivated);
    // A brush slider held or turned: the brush shows at the middle of the
    // view (filled for the flow) until it is let go or the wheel rests.
    void onBrushSliderPressed(bool flow);
    void onBrushSliderReleased();
    void onProcessedWheelEvent(bool flow);
    void onWheelEventDone();
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
    void onWidthChanged(double width);
    void onFeatheringChanged(int feathering);
    void onPressureChanged(int pressure);
    void onEraserChanged(bool eraser);
    void onBrushSelected(const BrushPreset& brush);
    void updateBrushText();
    void onSceneRectChanged();
    // A preset chosen in the visual browser left the current layer's mask
    // covering everything: the brush becomes the eraser, to take the look
    // off where it is not wanted.
    void onSettingSelectedInVisualBrowser();
    // Writes an edit into the item model at index under role; the control
    // ignores the echo of its own write.
    void setDataInModel(const QModelIndex& index, MediaParams& param, int role);
    void updateCursorPos();
    // Whether the pointer is over the preview, asked again (a menu closed).
    void updateHover();
    void onGeometryWillChange();
    void layerPressed(int layer);
    void layerMoved(int layer, QPointF scenePos);
    void layerMoveCommitted(int layer, QPointF scenePos);
    // The layers model's current layer changed: first at once (updates held
    // back), then queued (the new layer is loaded).
    void onCurrentLayerChanged(int currentLayer, int previousLayer);
    void onQueuedCurrentLayerChanged(int currentLayer, int previousLayer);
    void onLayersReset(int row, int count);
    // Gradient regions, mirrored between the regions control and the mask.
    void onRegionValueChanged(int key, QVariant value);
    void onRegionAddUndoStep(QVariant description);
    void gradientMousePressEvent(QGraphicsSceneMouseEvent* event);
    void gradientMouseMoveEvent(QGraphicsSceneMouseEvent* event);
    void gradientMouseReleaseEvent(QGraphicsSceneMouseEvent* event);
    void onActiveRegionChanged(int activeRegion);
    void onGradientMenuAboutToShow();
    void onGradientGroupTriggered(QAction* action);
    void onRegionOpacitySliderMousePressed();
    void onRegionOpacitySliderMouseReleased();
    void onRegionOpacitySliderChanged(int key, QVariant value);
    void onEraseRegionClicked();
    void onCollapseGradient();
    void onAddRadial();
    void onAddPlanar();
    void onAddHalfPlanar();

protected:
    // The item's handlers below leave the widget's of the same names in reach.
    using QWidget::mousePressEvent;
    using QWidget::mouseMoveEvent;
    using QWidget::mouseReleaseEvent;
    using QWidget::mouseDoubleClickEvent;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void buildPanel();
    // The palette's Show Mask button: the show-mask action and the mask commands.
    void linkPaletteMaskActions(const QSize& iconSize);
    // Picked in the switcher: the palette's tool, the focus, the constraint
    // and the mask display follow the selection.
    void onSelectionSubPanelToggled(bool shown);
    void createColorConstraintsSection(QVBoxLayout* layout);
    void createProcessingOptionsSection(QVBoxLayout* layout);
    void createMaskActionsRow(QVBoxLayout* layout);
    void refreshLayerThumbnail();
    void createLinkMaskSection(QVBoxLayout* layout);
    QToolButton* createColorPresetsButton(QWidget* parent);
    // Shows the current layer's link: the layers below it, the one linked to.
    void refreshLinkedMask();
    void showLinkOptions();
    QWidget* buildGradientPanel();
    void rebuildRegions();
    void clearRegions();
    void storeStrokes();
    void removeRegionStroke(int index);
    void registerShortcuts();
    void attachScene();
    void detachScene();
    void startStroke(QGraphicsSceneMouseEvent* event);
    void extendStroke(QGraphicsSceneMouseEvent* event);
    void finishStroke();
    void endStrokeWithoutStep();
    void updateCursorVisibility();
    bool handleWheel(int delta, bool inverted, Qt::KeyboardModifiers modifiers);
    void previewEntered();
    void syncMaskDisplay();
    void fillMaskWith(bool addUndo);
    void prepareConstraintMask();
    void rebuildPins();
    // A pin of a layer that is not current was dropped at t (fractions of
    // the image): that layer's strokes of constraint key move, in every
    // selected image, as one step.
    void moveLayerOfSelection(int layer, int key, const QPointF& t);
    void refreshConstraintControls();
    void publishConstraintStep(const char* change);
    void setProcessingOption(void (ColorConstraintSet::*setter)(double), double value);
    BrushPin* makePin(int layer, int key);
    void removePins();
    void stepWidth(double delta);
    void chooseSubPanel(int subPanel);
    void showSubPanel();
    void loadSelectionPanel();
    // The entry a region newly loaded opens on.
    static int openingRow(const SegmentationRegion& region);
    void persistPanel() const;
    void connectLayers(bool on);
    void cancelConversion();
    RequestServer* conversionServer() const;
    bool submitConversion(bool lasso, double scale);
    void resumeWindowUpdates();
    bool showsOriginal() const;
    void setStrokeInProgress(bool inProgress);

    static std::atomic<bool> brushPanelActive;
    // Sets brushPanelActive and tells the media cache, which keeps the edited
    // item's stage results while the brush is open.
    static void markBrushPanelActive(bool open);

    QPointer<MediaItemsModel> itemModel;
    QPointer<LayersTableModel> layers;
    QPointer<ColorConstraintPresetManager> colorPresets;
    PresetEditor* presetEditorOfPanel = nullptr;
    QToolButton* colorPresetsGear = nullptr;
    QMenu* colorMenu = nullptr;
    QAction* convertToColorEdit = nullptr;
    QAction* copyToColorEdit = nullptr;
    QMetaObject::Connection colorPresetApplied;
    QMetaObject::Connection colorPresetSaved;
    bool layerSwitchPending = false;
    WindowHooks hooks;
    BrushManager* brushes = nullptr;
    GraphicsBrushCursorItem* cursor = nullptr;
    LCHPickerCoordinator* picker = nullptr;
    ConstraintChooserWidget* chooser = nullptr;
    DrawingTool* palette = nullptr;
    PolygonPreviewControl* polygons = nullptr;
    SegmentationPanel* selection = nullptr;
    QWidget* brushPage = nullptr;
    QToolButton* popOut = nullptr;
    InPreviewRegionsControl* regions = nullptr;
    // The regions and the polygons ride on the preview beside this item (the
    // window lends them its tool lists) but are this control's to free,
    // unless an item they lay on took them with it first.
    QList<QPointer<QObject>> previewItems;
    MaskTools* maskTools = nullptr;
    QCheckBox* linkMask = nullptr;
    QWidget* linkOptions = nullptr;
    PicklistWidget* linkMaskLayers = nullptr;
    QCheckBox* linkMaskInverted = nullptr;
    QWidget* gradientsPanel = nullptr;
    QActionGroup* gradientTypeGroup = nullptr;
    Picklist* gradientPicklist = nullptr;
    QMenu* gradientMenu = nullptr;
    QActionGroup* activeGradientGroup = nullptr;
    QAction* collapseGradient = nullptr;
    QAction* deleteGradient = nullptr;
    QWidget* regionOptions = nullptr;
    QCheckBox* eraseRegion = nullptr;
    IntSliderControl* regionOpacity = nullptr;
    QMap<QUuid, RegionStrokeEntry> regionStrokes;
    QPointF gradientPressPos;
    bool regionOpacityDragging = false;
    bool regionActive = false;
    bool hidingWithPanel = false;
    QuadParameterControl* ranges[3] = { nullptr, nullptr, nullptr };
    ColorRangeTools* rangeStrips[3] = { nullptr, nullptr, nullptr };
    RangePresetManager* rangePresetStore = nullptr;
    QWidget* colorConstraintsContent = nullptr;
    QPointer<QuadWheelDialog> colorConstraintsPopout;
    QToolButton* colorConstraintsPopoutButton = nullptr;
    QToolButton* colorConstraintsDisclosure = nullptr;
    QToolButton* maskOptionsDisclosure = nullptr;
    QToolButton* layerThumbnailButton = nullptr;
    QMenu* maskActionMenu = nullptr;
    QMetaObject::Connection layerThumbnailWatch;
    DoubleSliderControl* sensitivitySlider = nullptr;
    DoubleSliderControl* maskFeatheringSlider = nullptr;
    QPointer<QAction> collapse;
    // While the panel is open Delete is the mask's, never the browser's.
    ContextGrabber* deleteGrabber = nullptr;
    ContextGrabber* arrowsGrabber = nullptr;

    QAction* showMask = nullptr;
    QAction* fillMask = nullptr;
    QAction* invertMask = nullptr;
    QAction* resetMaskCommand = nullptr;
    QAction* maskToPolygonCommand = nullptr;
    int conversionGeneration = 0;
    bool conversionPending = false;
    QUuid conversionItem;
    int conversionLayer = -1;
    bool conversionLasso = false;
    QAction* brushSubPanel = nullptr;
    QAction* gradientSubPanel = nullptr;
    QAction* selectionSubPanel = nullptr;
    QActionGroup* subPanels = nullptr;
    QToolButton* brushToolButton = nullptr;
    QToolButton* eraserToolButton = nullptr;
    Picklist* presetButton = nullptr;
    QToolButton* drawMaskDisclosure = nullptr;
    QToolButton* footerResetButton = nullptr;
    // The lasso sensitivity last handed in: the same value again traces nothing.
    double lassoSensitivitySeen = std::numeric_limits<double>::quiet_NaN();
    DoubleSliderControl* sizeSlider = nullptr;
    IntSliderControl* featheringSlider = nullptr;
    IntSliderControl* flowSlider = nullptr;
    QTimer* cursorUpdateTimer = nullptr;
    // Ends the brush preview a second after the last wheel step on a brush slider.
    QTimer* wheelDoneTimer = nullptr;
    QTimer* pinHoverTimer = nullptr;
    QList<QHash<int, BrushPin*>> layerPins;
    bool pinsHovered = false;
    // The polygon control has something to show (the Selection sub-panel
    // over an image); whether it is drawn follows updateOverlayVisibility.
    bool polygonsShown = false;
    bool polygonPopupInProgress = false;
    bool scrubInProgress = false;

    QVector<int> parameterKeys;
    MediaParams params;
    StrokeList strokes { true };
    QPointer<MainScene> scene;
    int pinsPolicy = 0;
    bool wheelSizing = true;
    bool strokeInProgress = false;
    bool altEraser = false;
    bool maskHeldByKey = false;
    QPointF lastPoint;
    QPointF pendingCursorPos;
    int axisLock = -1;
    float spacing = 0;
    bool ownChange = false;
    bool reloading = false;
    int activeConstraint = 1;
};
