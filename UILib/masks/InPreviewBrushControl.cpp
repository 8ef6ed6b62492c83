// The brush control's state: what it loads from the current image, how it
// reports the mask back, and the whole-mask commands.
#include "InPreviewBrushControl.h"


#include "PreviewItem.h"

#include "Analytics.h"
#include "BrushManager.h"
#include "BrushPin.h"
#include "BrushResponseCurve.h"
#include "BrushStroke.h"
#include "ColorEdit.h"
#include "CoordinatePolygon.h"
#include "ConstraintChooserWidget.h"
#include "ContextGrabber.h"
#include "PolygonPreviewControl.h"
#include "SegmentationPanel.h"
#include "SegmentationRegion.h"
#include "QuadRangeParameterControl.h"
#include "QuadWheelParameterControl.h"
#include "LCHpod.h"
#include "EditParameterKeys.h"
#include "EditWindowServices.h"
#include "FillMaskSolid.h"
#include "FourCharCode.h"
#include "DoubleSliderControl.h"
#include "GraphicsBrushCursorItem.h"
#include "InPreviewRegionsControl.h"
#include "SingleRegion.h"
#include "ImageMediaItem.h"
#include "LayersTableModel.h"
#include "LogToConsole.h"
#include "MediaCacheActiveItems.h"
#include "MainScene.h"
#include "MainView.h"
#include "MediaItemsModel.h"
#include "ParameterRegistry.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTimer>
#include <QtMath>

std::atomic<bool> InPreviewBrushControl::brushPanelActive { false };

// The flag is static and so shared by every instance. SetValueWithKey() and onCurrentChanged() do
// nothing while it is false, and the media cache is told in the same place so that the two agree.
void InPreviewBrushControl::markBrushPanelActive(bool open)
{
    brushPanelActive.store(open);
    MediaCacheActiveItems::setBrushToolActive(open);
}

namespace {

const int kStrokes = fourCharCode("BRst");
const int kLassoSensitivity = fourCharCode("BRls");
const int kLinkedMask = fourCharCode("BRlm");
const int kLinkedMaskInverted = fourCharCode("BRli");
// The preview's display mode that shows a layer's mask, and the plain one.
const int kMaskDisplayMode = MediaItemsModel::LayerMaskDisplayMode;

// Builds the text of an undo step from two translated parts joined by two semicolons, for example
// "Brushing;;Reset" when untranslated.
QString brushingStep(const char* change)
{
    return InPreviewBrushControl::tr("%1;;%2").arg(InPreviewBrushControl::tr("Brushing"),
                                                    InPreviewBrushControl::tr(change));
}

} // namespace

InPreviewBrushControl::~InPreviewBrushControl()
{
    resumeWindowUpdates();
    removePins();
    // A panel closed with the window still active must not leave the flag.
    if (isActive())
        markBrushPanelActive(false);
    persistPanel();
    // The items are held by QPointer because they may already have been destroyed elsewhere.
    // Disconnecting before the delete keeps signals sent during their destruction from reaching
    // this half-destroyed object.
    for (const QPointer<QObject>& item : qAsConst(previewItems))
        if (item) {
            disconnect(item, nullptr, this, nullptr);
            delete item.data();
        }
}

void InPreviewBrushControl::setWindowHooks(const WindowHooks& windowHooks)
{
    hooks = windowHooks;
}

QVector<int> InPreviewBrushControl::GetParameterKeys() const
{
    return parameterKeys;
}

void InPreviewBrushControl::ResetToDefaults()
{
    InPreviewParameterControl::ResetToDefaults();
    emit AddUndoStep(brushingStep("Reset"));
}

// The margin of 1000 units on each side lets the cursor and pins go past the picture's edge.
// Without a parent there is no picture, and the rectangle is empty.
QRectF InPreviewBrushControl::boundingRect() const
{
    const QGraphicsItem* parent = parentItem();
    return parent ? parent->boundingRect().adjusted(-1000, -1000, 1000, 1000) : QRectF();
}

void InPreviewBrushControl::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Only the child items (cursor, pins) draw.
}

// Rounds the two edges and subtracts, instead of rounding the width. A picture from 0.4 with a
// width of 10.2 ends at 10.6, so its edges round to 0 and 11 and the size is 11, where the rounded
// width would be 10.
QSize InPreviewBrushControl::imagePixelSize() const
{
    const QGraphicsItem* parent = parentItem();
    if (!parent)
        return QSize(0, 0);
    const QRectF r = parent->boundingRect();
    const auto round = [](double v) { return int(qFloor(v + 0.5)); };
    return QSize(round(r.x() + r.width()) - round(r.x()), round(r.y() + r.height()) - round(r.y()));
}

// Maps the width through the response curve onto 1% to 99% of d, which is 0.66 of the scene's
// diagonal. For the fallback area of 1000 by 800 the diagonal is about 1281 and d about 845, so a
// curve value of 0 gives about 8.5 and a value of 1 about 837.
float InPreviewBrushControl::brushDiameterInPreview(double width) const
{
    QSizeF area(1000, 800);
    if (QGraphicsScene* s = QGraphicsItem::scene())
        area = s->sceneRect().size();
    const float d = 0.66f * float(qSqrt(area.width() * area.width() + area.height() * area.height()));
    const float lo = 0.01f * d;
    const float y = float(BrushResponseCurve::size().map(width));
    return (0.99f * d - lo) * y + lo;
}

// The distance between dabs is a share of the brush diameter that shrinks as the flow grows: 25%
// at flow 0 and 5% at flow 100. On a 4000 by 3000 image the diagonal is 5000, so a stroke width of
// 0.1 is 500 pixels across and the spacing goes from 125 down to 25. It is rounded up to a whole
// number, and a negative width counts as zero.
float InPreviewBrushControl::strokeSpacing(int w, int h, double strokeWidth, int flow)
{
    const double diagonal = qSqrt(double(w) * w + double(h) * h);
    return float(qCeil((0.25f - 0.2f * float(flow) / 100.0f) * 2.0f * float(qMax(0.0, diagonal * strokeWidth * 0.5))));
}

// A delta that is a multiple of 40 is taken as wheel notches: 120 with 3 scroll lines gives 3
// steps. Other deltas are divided by 3, so 50 gives 16. The integer division drops the remainder,
// so a delta of 2 gives no step at all.
int InPreviewBrushControl::wheelSteps(int delta, int scrollLines, bool natural)
{
    int n = delta % 40 != 0 ? delta / 3 : delta * scrollLines / 120;
    return natural ? -n : n;
}

void InPreviewBrushControl::setScrollForBrushSizing(bool scrollForBrushSizing)
{
    wheelSizing = scrollForBrushSizing;
}

// Sends the strokes out with ownChange set, so that SetValueWithKey() ignores them if they come
// straight back while the signal is being handled. The undo step follows the value, so that it is
// recorded after the change it describes.
void InPreviewBrushControl::emitStrokes(bool addUndo, const QString& description)
{
    ownChange = true;
    emit ValueChanged(kStrokes, QVariant::fromValue(strokes));
    ownChange = false;
    if (addUndo)
        emit AddUndoStep(description);
}

// Takes values pushed from outside, by key. A changed link refreshes the linked mask, a changed
// sensitivity may trace the lasso again, and changed strokes reload the whole control from the
// current item. Other keys are ignored.
void InPreviewBrushControl::SetValueWithKey(int key, QVariant value)
{
    if (!brushPanelActive.load() || ownChange)
        return;
    if (key == kLinkedMask || key == kLinkedMaskInverted) {
        // An undo, or the layers panel, changed the link.
        if (itemModel && itemModel->selectionModel())
            if (const auto item = std::dynamic_pointer_cast<ImageMediaItem>(
                    itemModel->mediaItem(itemModel->selectionModel()->currentIndex())))
                params = item->params();
        refreshLinkedMask();
        return;
    }
    if (key == kLassoSensitivity) {
        // A standing lasso is traced again with the new sensitivity; an
        // undo brings its traced polygon back by itself.
        if (hooks.undoRedoInProgress && hooks.undoRedoInProgress())
            return;
        // The window hands every value on after each change; only a new
        // sensitivity asks for a new trace (a trace's own step comes back too).
        bool isNumber = false;
        const double sensitivity = value.toDouble(&isNumber);
        if (isNumber && sensitivity == lassoSensitivitySeen)
            return;
        // A value that is not a number is remembered as NaN. NaN equals nothing, itself included,
        // so the next number that arrives counts as new.
        lassoSensitivitySeen = isNumber ? sensitivity : std::numeric_limits<double>::quiet_NaN();
        const int at = strokes.indexOfFirst(Stroke::SegmentationKind);
        const QList<CoordinatePolygon*> marks =
            at >= 0 ? static_cast<const SegmentationRegion*>(strokes.strokes().at(at))->polygons()
                    : QList<CoordinatePolygon*>();
        const auto isLasso = [](const CoordinatePolygon* mark) {
            return mark->type() == CoordinatePolygon::MarkerType && mark->subType() == CoordinatePolygon::Lasso;
        };
        // The lasso counts as standing when it is the last entry, or when exactly one entry
        // follows it. With more entries after it, a new sensitivity leaves it alone.
        if ((!marks.isEmpty() && isLasso(marks.last())) || (marks.size() >= 2 && isLasso(marks.at(marks.size() - 2))))
            lassoToPolygon();
        return;
    }
    if (key != kStrokes)
        return;
    if (!itemModel || !itemModel->selectionModel() || !itemModel->selectionModel()->currentIndex().isValid())
        return;
    if (strokeInProgress) {
        // Said even while the window pushes with our signals blocked: the
        // window follows the stroke state.
        const bool blocked = blockSignals(false);
        setStrokeInProgress(false);
        blockSignals(blocked);
    }
    reloadFromItem();
}

// Makes the item the source of truth again: params and strokes are replaced by what it holds, and
// the controls follow. An edit that has not been sent to the item is lost here, so callers send
// theirs first. The params, strokes and active constraint have to be in place before the pins,
// regions and panels are rebuilt from them.
void InPreviewBrushControl::reloadFromItem()
{
    if (!itemModel || !itemModel->selectionModel())
        return;
    const QModelIndex current = itemModel->selectionModel()->currentIndex();
    const auto item = std::dynamic_pointer_cast<ImageMediaItem>(current.isValid() ? itemModel->mediaItem(current)
                                                                                  : MediaItemPtr());
    const bool editable = item && !item->isNull();
    removePins();
    if (!editable) {
        params = MediaParams();
        strokes = StrokeList(true);
        // The class is both a widget and a graphics item, and each base keeps its own enabled
        // state, so both are switched.
        QWidget::setEnabled(false);
        QGraphicsItem::setEnabled(false);
        return;
    }
    params = item->params();
    strokes = StrokeList::fromVariant(params.value(kStrokes, params.currentLayerIndex()));
    // The active constraint may not exist in the newly loaded layer. The first id takes its place,
    // or 1 when the list has none.
    if (!strokes.colorConstraints().ids().contains(activeConstraint))
        activeConstraint = strokes.colorConstraints().ids().value(0, 1);
    QWidget::setEnabled(true);
    QGraphicsItem::setEnabled(true);
    reloading = true;
    regionActive = false;
    rebuildPins();
    rebuildRegions();
    reloading = false;
    loadSelectionPanel();
    refreshConstraintControls();
    refreshLinkedMask();
    refreshLayerThumbnail();
    updateOverlayVisibility();
    syncMaskDisplay();
}

// What is still open on the previous image, a stroke or a region move, is finished before
// reloadFromItem() replaces the params and strokes with those of the new image.
void InPreviewBrushControl::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (!brushPanelActive.load())
        return;
    // A conversion asked for on the image left behind is of no use.
    cancelConversion();
    endStrokeWithoutStep();
    if (previous.isValid() && regions)
        regions->flushPendingMove();
    // A hover preview belongs to the image left behind.
    if (EditWindowServices* services = EditWindowServices::installed())
        services->endParameterPreview();
    reloadFromItem();
    if (current.isValid() && colorPresets)
        colorPresets->clearSelection();
}

// Keeps the mask button in step when the display mode is changed from elsewhere. The button's
// signals are blocked meanwhile, so that the correction is not sent back to the model as a new
// request.
void InPreviewBrushControl::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                          const QVector<int>& roles)
{
    if (!itemModel || !showMask || !roles.contains(MediaItemsModel::DisplayModeRole))
        return;
    const QModelIndex current = itemModel->selectionModel() ? itemModel->selectionModel()->currentIndex()
                                                            : QModelIndex();
    if (!current.isValid() || current.row() < topLeft.row() || current.row() > bottomRight.row())
        return;
    const bool shown = itemModel->displayParamValue(MediaItemsModel::ShowsLayerMaskRole).toBool();
    if (shown != showMask->isChecked()) {
        const bool blocked = showMask->blockSignals(true);
        showMask->setChecked(shown);
        showMask->blockSignals(blocked);
    }
}

// Compares what the button asks for with what the model shows and sends just the differences. With
// layer 2 current, the button checked and the model showing layer 0 in plain mode, it sends the
// layer first and then the mask mode. Without a current layer (index -1) the mask counts as not
// wanted, whatever the button says.
void InPreviewBrushControl::syncMaskDisplay()
{
    if (!itemModel || !showMask)
        return;
    const int layer = params.currentLayerIndex();
    const bool wanted = layer != -1 && showMask->isChecked();
    QList<QPair<int, QVariant>> changes;
    if (wanted && itemModel->displayParamValue(MediaItemsModel::LayerToShowRole).toInt() != layer)
        changes << qMakePair(int(EditKey::LayerToShow), QVariant(layer));
    const bool shown = itemModel->displayParamValue(MediaItemsModel::ShowsLayerMaskRole).toBool();
    // The display mode is carried as its number: the mask's mode or plain.
    if (wanted != shown)
        changes << qMakePair(int(EditKey::DisplayMode), QVariant(wanted ? kMaskDisplayMode : 0));
    // Both differences were worked out before the first one is sent, so the handling of the first
    // cannot alter the second. The flag keeps the values from coming back in through
    // SetValueWithKey().
    ownChange = true;
    for (const auto& change : qAsConst(changes))
        emit ValueChanged(change.first, change.second);
    ownChange = false;
}

void InPreviewBrushControl::onShowMaskTriggered(bool)
{
    syncMaskDisplay();
}

// Replaces everything the current constraint has in the mask by one solid fill; the strokes of
// other constraints stay. The strokes have to be sent out before reloadFromItem(), which reads
// them back from the item.
void InPreviewBrushControl::fillMaskWith(bool addUndo)
{
    const int k = currentConstraintId();
    strokes.removeStrokesWithPod(k);
    FillMaskSolid fill;
    fill.setPodIndex(k);
    fill.setDensity(100);
    strokes.addStroke(fill);
    params.setValue(params.currentLayerIndex(), kStrokes, QVariant::fromValue(strokes));
    emitStrokes(addUndo, brushingStep("Fill Mask"));
    reloadFromItem();
    // After a fill the user erases.
    if (!brushes->eraser())
        brushes->toggleEraser();
}

void InPreviewBrushControl::onFillMaskTriggered()
{
    if (!QGraphicsItem::isEnabled())
        return;
    fillMaskWith(true);
}

void InPreviewBrushControl::onInvertMaskTriggered()
{
    if (!QGraphicsItem::isEnabled())
        return;
    // The layers model inverts the same layer of every selected image, the
    // link's inversion with it, as one step.
    if (!layers || layers->currentLayer() < 0) {
        qWarning("Invert Mask: no layers to invert");
        return;
    }
    if (layers->invertLayerMask(layers->currentLayer()))
        reloadFromItem();
    // An empty mask that is inverted covers the whole picture, so the eraser is the useful tool
    // there, and the brush on one that is not. The eraser is toggled when it does not match that
    // state.
    if (strokes.isEmpty() && brushes->eraser() != strokes.isInverted())
        brushes->toggleEraser();
}

// Clears the link and its inversion along with the strokes. The two link values go out first and
// without a step of their own; the one undo step is recorded by emitStrokes(), once the link and
// the strokes have been reset.
void InPreviewBrushControl::resetMask()
{
    if (!QGraphicsItem::isEnabled())
        return;
    // No colour preset shows as applied to a mask that no longer has it.
    if (colorPresets)
        colorPresets->clearSelection();
    const ParameterRegistry& registry = ParameterRegistry::instance();
    emit ValueChanged(kLinkedMask, registry.defaultValue(kLinkedMask));
    emit ValueChanged(kLinkedMaskInverted, registry.defaultValue(kLinkedMaskInverted));
    strokes = StrokeList(true);
    params.setValue(params.currentLayerIndex(), kStrokes, QVariant::fromValue(strokes));
    clearRegions();
    emitStrokes(true, brushingStep("Reset"));
    refreshConstraintControls();
    loadSelectionPanel();
    rebuildPins();
    updateOverlayVisibility();
}

void InPreviewBrushControl::rotateShowPinsPolicy()
{
    setShowPinsPolicy((pinsPolicy + 1) % 4);
}

// With policies 1 and 2 the overlays show wherever the pointer is, with 0 while the preview is
// hovered, and with 3 the pins stay hidden. Values outside 0 to 3 are ignored, and an unchanged
// policy sends no signal.
void InPreviewBrushControl::setShowPinsPolicy(int policy)
{
    if (policy < 0 || policy > 3 || policy == pinsPolicy)
        return;
    pinsPolicy = policy;
    updateOverlayVisibility();
    emit showPinsPolicyChanged(pinsPolicy);
}

// The width stays within 0 to 100: a step of 1 from 99.5 ends at 100. At the limit nothing is
// written, so holding the shortcut down there does not keep setting the same width. The feathering
// and pressure steps below work the same way in whole numbers.
void InPreviewBrushControl::stepWidth(double delta)
{
    const double next = qBound(0.0, brushes->width() + delta, 100.0);
    if (next != brushes->width())
        brushes->setWidth(next);
}

void InPreviewBrushControl::decreaseBrushSize()
{
    stepWidth(-1.0);
}

void InPreviewBrushControl::increaseBrushSize()
{
    stepWidth(1.0);
}

void InPreviewBrushControl::decreaseBrushFeathering()
{
    const int next = qBound(0, brushes->feathering() - 1, 100);
    if (next != brushes->feathering())
        brushes->setFeathering(next);
}

void InPreviewBrushControl::increaseBrushFeathering()
{
    const int next = qBound(0, brushes->feathering() + 1, 100);
    if (next != brushes->feathering())
        brushes->setFeathering(next);
}

void InPreviewBrushControl::decreaseBrushPressure()
{
    const int next = qBound(0, brushes->pressure() - 1, 100);
    if (next != brushes->pressure())
        brushes->setPressure(next);
}

void InPreviewBrushControl::increaseBrushPressure()
{
    const int next = qBound(0, brushes->pressure() + 1, 100);
    if (next != brushes->pressure())
        brushes->setPressure(next);
}

void InPreviewBrushControl::prepareConstraintMask()
{
    // An untouched mask covers everything: a colour range alone is to
    // define it, so it starts filled for the constraint.
    if (strokes.indexOfFirst(Stroke::BrushKind, activeConstraint) != -1)
        return;
    // Any kind of stroke counts here, not just brush strokes: a region or an earlier fill already
    // defines the constraint's mask and must not be covered by a new fill.
    bool used = false;
    for (const Stroke* stroke : strokes.strokes())
        used = used || stroke->podIndex() == activeConstraint;
    if (used)
        return;
    // The inversion was what made the empty mask cover everything. The fill takes over that job,
    // so the inversion is dropped before it is added.
    if (strokes.isEmpty() && strokes.isInverted())
        strokes.setInverted(false);
    strokes.removeStrokesWithPod(activeConstraint);
    FillMaskSolid fill;
    fill.setPodIndex(activeConstraint);
    fill.setDensity(100);
    strokes.addStroke(fill);
    if (!brushes->eraser())
        brushes->toggleEraser();
}

// Turns the source range of a colour edit into a colour constraint on the current layer. The panel
// is opened first, because the check that follows refuses the edit while the brush panel is
// inactive.
void InPreviewBrushControl::addColorConstraint(const QString& colorEditJson)
{
    if (collapse && !collapse->isChecked())
        collapse->trigger();
    if (!brushPanelActive.load() || !QGraphicsItem::isEnabled()) {
        LogToConsole(QStringLiteral("[Warning] - InPreviewBrushControl: no editable image: the colour edit does not "
                                    "become a mask"));
        return;
    }
    ColorEdit edit;
    edit.fromJson(colorEditJson);
    ColorConstraintSet& set = strokes.colorConstraints();
    // This is a reference into strokes, so the changes made through it below are already part of
    // what emitStrokes() sends.
    const bool pristine = set.constraints().isEmpty() && set.sensitivity() == 0 && set.feathering() == 0;
    const QList<int> ids = set.ids();
    const LCHpod first = set.constraint(ids.value(0, 1));
    const bool unrestricted = ids.size() == 1 && !first.hue.isRestricting() && !first.sat.isRestricting()
        && !first.lum.isRestricting();
    // A constraint that restricts nothing is reused instead of leaving it beside the new one. As
    // soon as one of its three axes is restricted, or there are several constraints, a new one is
    // added.
    if (pristine || unrestricted) {
        prepareConstraintMask();
        set.setConstraint(activeConstraint, edit.from);
    } else {
        // The new id has to be active before prepareConstraintMask() runs, since the fill is made
        // for the active constraint.
        activeConstraint = set.addConstraint(std::make_shared<LCHpod>(edit.from));
        prepareConstraintMask();
    }
    params.setValue(params.currentLayerIndex(), kStrokes, QVariant::fromValue(strokes));
    emitStrokes(true, tr("%1;;%2").arg(tr("Color Constraint"), tr("Added")));
    rebuildPins();
    refreshConstraintControls();
    updateOverlayVisibility();
    // prepareConstraintMask() may have just switched to the eraser; here the user is left with the
    // painting brush.
    if (brushes->eraser())
        brushes->toggleEraser();
}

void InPreviewBrushControl::onCopyToColorEdit()
{
    const LCHpod constraint = strokes.colorConstraints().constraint(activeConstraint);
    ColorEdit edit;
    edit.from = constraint;
    edit.to = constraint;
    emit addColorEdit(edit.toJson());
}

// Deletes the pins and empties the list with them, as it holds bare pointers that the loops over
// layerPins would otherwise still follow.
void InPreviewBrushControl::removePins()
{
    for (const auto& hash : qAsConst(layerPins))
        for (BrushPin* pin : hash) {
            pin->hide();
            pin->setParentItem(nullptr);
            delete pin;
        }
    layerPins.clear();
}

// The pin's signals carry a layer but no constraint, so the constraint's id travels as the "key"
// property and the handlers read it from the sender.
BrushPin* InPreviewBrushControl::makePin(int layer, int key)
{
    auto* pin = new BrushPin(this);
    pin->setLayer(layer);
    pin->setProperty("key", key);
    pin->setActive(layer == params.currentLayerIndex());
    pin->setHighlighted(pin->isActive() && key == activeConstraint);
    if (layers)
        connect(pin, &BrushPin::activateLayer, layers.data(), &LayersTableModel::setCurrentLayer);
    connect(pin, &BrushPin::pressed, this, &InPreviewBrushControl::layerPressed);
    connect(pin, &BrushPin::moveLayer, this, &InPreviewBrushControl::layerMoved);
    connect(pin, &BrushPin::moveCommitLayer, this, &InPreviewBrushControl::layerMoveCommitted);
    return pin;
}

// Adds one hash per layer, so that the position in layerPins is the layer's index; the move
// handlers check a layer against its size. The current layer is taken from strokes, which may hold
// edits not yet in params.
void InPreviewBrushControl::rebuildPins()
{
    removePins();
    const QSize size = imagePixelSize();
    for (int t = 0; t < params.layerCount(); ++t) {
        const StrokeList list = t == params.currentLayerIndex()
            ? strokes
            : StrokeList::fromVariant(params.value(kStrokes, t));
        QHash<int, BrushPin*> hash;
        for (int id : list.colorConstraints().ids()) {
            BrushPin* pin = makePin(t, id);
            // Stroke points are fractions of the picture. A first point of (0.5, 0.25) on 4000 by
            // 3000 pixels puts the pin at (2000, 750). A constraint without a brush stroke keeps
            // (-1, -1), just off the corner.
            QPointF at(-1, -1);
            const int first = list.indexOfFirst(Stroke::BrushKind, id);
            if (first != -1) {
                const auto* stroke = static_cast<const BrushStroke*>(list.strokes().at(first));
                if (!stroke->points().isEmpty())
                    at = QPointF(stroke->points().first().x() * size.width(),
                                 stroke->points().first().y() * size.height());
            }
            pin->setPos(at);
            hash.insert(id, pin);
        }
        layerPins << hash;
    }
}

// Decides afresh what is visible from the pin policy, the hover state and the open panel, so it
// has to be called after a change to one of these and after the pins are rebuilt. Of the pins,
// those of the active layer can show, and just while the brush panel is open.
void InPreviewBrushControl::updateOverlayVisibility()
{
    const bool policyShows = pinsPolicy == 1 || pinsPolicy == 2 || (pinsPolicy == 0 && pinsHovered);
    const bool brushing = QGraphicsItem::isEnabled() && brushSubPanel && brushSubPanel->isChecked();
    for (const auto& hash : qAsConst(layerPins))
        for (BrushPin* pin : hash)
            pin->setToolVisible(brushing && policyShows && pin->isActive());
    // The regions and polygons show with the pointer over the preview (or
    // always, by the policy); away from it the polygons stay only while the
    // panel's menu is open or a width is dragged there, so that the change
    // can be seen.
    const bool overPreview = pinsPolicy == 1 || pinsPolicy == 2 || pinsHovered;
    // The visibility meant is that of the graphics item, not of a widget, so the base class is
    // named in the call.
    if (regions)
        regions->QGraphicsItem::setVisible(regions->QGraphicsItem::isEnabled() && overPreview);
    if (polygons) {
        const bool menuOpen = qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
        polygons->setRunning(polygonsShown);
        polygons->QGraphicsItem::setVisible(
            polygonsShown && (overPreview || polygonPopupInProgress || scrubInProgress || menuOpen));
    }
}

void InPreviewBrushControl::onPolygonPopupInProgressChanged(bool popupInProgress)
{
    polygonPopupInProgress = popupInProgress;
    updateOverlayVisibility();
}

void InPreviewBrushControl::onScrubInProgressChanged(bool scrub)
{
    if (scrub == scrubInProgress)
        return;
    scrubInProgress = scrub;
    updateOverlayVisibility();
}

// Makes the pressed pin's constraint the active one. The pin is found through sender(), so this
// has to be reached through a signal; a direct call returns at once.
void InPreviewBrushControl::layerPressed(int)
{
    auto* pin = qobject_cast<BrushPin*>(sender());
    if (!pin)
        return;
    // The active gradient gives up its handles to the pin.
    if (collapseGradient && collapseGradient->isEnabled())
        collapseGradient->trigger();
    // Delete now clears this constraint's strokes.
    if (isActive())
        deleteGrabber->grab();
    activeConstraint = pin->property("key").toInt();
    refreshConstraintControls();
}

// During the drag just the pin follows the pointer. The strokes are moved once, in
// layerMoveCommitted(), which keeps a drag to a single undo step.
void InPreviewBrushControl::layerMoved(int layer, QPointF scenePos)
{
    auto* pin = qobject_cast<BrushPin*>(sender());
    if (!pin || layer < 0 || layer >= layerPins.size() || !QGraphicsItem::isEnabled())
        return;
    pin->setPos(mapFromScene(scenePos));
}

void InPreviewBrushControl::layerMoveCommitted(int layer, QPointF scenePos)
{
    auto* pin = qobject_cast<BrushPin*>(sender());
    if (!pin || layer < 0 || layer >= layerPins.size() || !QGraphicsItem::isEnabled())
        return;
    const QSize size = imagePixelSize();
    if (size.isEmpty())
        return;
    // The edit as it stands: another layer may have become current while
    // the pin was held.
    if (itemModel && itemModel->selectionModel())
        if (const auto item = std::dynamic_pointer_cast<ImageMediaItem>(
                itemModel->mediaItem(itemModel->selectionModel()->currentIndex())))
            params = item->params();
    // The key is read now, because the pin itself is deleted when the pins are rebuilt at the end.
    const int key = pin->property("key").toInt();
    const QPointF p = mapFromScene(scenePos);
    // Strokes are stored as fractions of the picture, so the drop position is converted: (1000,
    // 750) on 4000 by 3000 pixels becomes (0.25, 0.25). The empty size was ruled out above, as it
    // would divide by zero.
    const QPointF t(p.x() / size.width(), p.y() / size.height());
    // The member strokes holds the current layer alone, so another layer is loaded, moved and
    // written separately.
    if (layer != params.currentLayerIndex()) {
        moveLayerOfSelection(layer, key, t);
        return;
    }
    const int first = strokes.indexOfFirst(Stroke::BrushKind, key);
    if (first == -1)
        return;
    const auto* stroke = static_cast<const BrushStroke*>(strokes.strokes().at(first));
    if (stroke->points().isEmpty() || !qIsFinite(t.x()) || !qIsFinite(t.y()))
        return;
    // The shift is measured from the first point, where rebuildPins() places the pin. With that
    // point at (0.5, 0.5) and a drop at (0.6, 0.4), the constraint's brush strokes move by (0.1,
    // -0.1).
    strokes.translateBrushStrokes(t - stroke->points().first(), key);
    params.setValue(params.currentLayerIndex(), kStrokes, QVariant::fromValue(strokes));
    emitStrokes(true, brushingStep("Moved"));
    rebuildPins();
    updateOverlayVisibility();
}

void InPreviewBrushControl::moveLayerOfSelection(int layer, int key, const QPointF& t)
{
    StrokeList moved = StrokeList::fromVariant(params.value(kStrokes, layer));
    const int first = moved.indexOfFirst(Stroke::BrushKind, key);
    if (first == -1 || !qIsFinite(t.x()) || !qIsFinite(t.y()))
        return;
    const auto* stroke = static_cast<const BrushStroke*>(moved.strokes().at(first));
    if (stroke->points().isEmpty())
        return;
    moved.translateBrushStrokes(t - stroke->points().first(), key);
    // The same layer of every selected image moves with it: the layers
    // whose record carries the moved layer's uuid.
    const QVariant value = QVariant::fromValue(moved);
    const QString uuid = params.layer(layer).uuid;
    const QModelIndex current = itemModel->selectionModel()->currentIndex();
    QModelIndexList selected = itemModel->selectionModel()->selectedRows();
    // The current image is the one whose pin was dragged, so it takes part even when it is not
    // among the selected rows.
    if (!selected.contains(current))
        selected.prepend(current);
    for (const QModelIndex& index : qAsConst(selected)) {
        // The current image is written through the member params, which rebuildPins() reads
        // afterwards. The other images start from their own params, so that just the strokes of
        // the matching layer are replaced.
        if (index == current) {
            params.setValue(layer, kStrokes, value);
            setDataInModel(index, params, MediaItemsModel::ReplaceParamsRole);
            continue;
        }
        MediaParams edit = index.data(MediaItemsModel::MediaParamsRole).value<MediaParams>();
        bool any = false;
        // Layers are matched by uuid and not by position, since their order may differ from image
        // to image. An empty uuid matches nothing, so such a layer moves on the current image
        // alone.
        for (int other = 0; other < edit.layers().size(); ++other)
            if (!uuid.isEmpty() && edit.layer(other).uuid == uuid) {
                edit.setValue(other, kStrokes, value);
                any = true;
            }
        if (any)
            setDataInModel(index, edit, MediaItemsModel::ReplaceParamsRole);
    }
    itemModel->setRenderParamsAt(selected, brushingStep("Moved"), false);
    rebuildPins();
    updateOverlayVisibility();
}

void InPreviewBrushControl::setDataInModel(const QModelIndex& index, MediaParams& param, int role)
{
    if (!itemModel)
        return;
    ownChange = true;
    itemModel->setData(index, QVariant::fromValue(param), role);
    ownChange = false;
}

namespace {

// Axis 0 is lightness, 1 saturation, and any other number hue. The reference points into the
// constraint passed in, so that object has to outlive it and is changed by writing to it.
TrapazoidPoints& axisOf(LCHpod& constraint, int axis)
{
    if (axis == 0)
        return constraint.lum;
    if (axis == 1)
        return constraint.sat;
    return constraint.hue;
}

} // namespace

void InPreviewBrushControl::refreshConstraintControls()
{
    if (!chooser)
        return;
    // The wanted key is set before the constraints are handed over, and then read back: the
    // chooser has the last word on which constraint is active, and the ranges below are shown for
    // that one.
    chooser->setActiveKey(activeConstraint);
    chooser->setColorConstraints(strokes.colorConstraints());
    activeConstraint = chooser->activeKey();
    if (sensitivitySlider) {
        sensitivitySlider->showValue(strokes.colorConstraints().sensitivity());
        maskFeatheringSlider->showValue(strokes.colorConstraints().feathering());
    }
    LCHpod constraint = strokes.colorConstraints().constraint(activeConstraint);
    for (int axis = 0; axis < 3; ++axis) {
        const QuadValues values = QuadValues::displayedPoints(axisOf(constraint, axis));
        if (auto* range = qobject_cast<QuadRangeParameterControl*>(ranges[axis]))
            range->setValues(values);
        else if (auto* wheel = qobject_cast<QuadWheelParameterControl*>(ranges[axis]))
            wheel->setValues(values);
    }
    for (const auto& hash : qAsConst(layerPins))
        for (BrushPin* pin : hash)
            pin->setHighlighted(pin->isActive() && pin->property("key").toInt() == activeConstraint);
}

// Applies one slider's value while it is being changed, without an undo step. The step comes from
// the matching AddUndoStep handler, which sends the strokes once more with a description, so a
// whole drag can be undone at once.
void InPreviewBrushControl::setProcessingOption(void (ColorConstraintSet::*setter)(double), double value)
{
    if (!QGraphicsItem::isEnabled())
        return;
    (strokes.colorConstraints().*setter)(value);
    params.setValue(params.currentLayerIndex(), kStrokes, QVariant::fromValue(strokes));
    emitStrokes(false);
}

void InPreviewBrushControl::onSensitivityValueChanged(int, QVariant value)
{
    setProcessingOption(&ColorConstraintSet::setSensitivity, value.toDouble());
}

void InPreviewBrushControl::onFeatheringValueChanged(int, QVariant value)
{
    setProcessingOption(&ColorConstraintSet::setFeathering, value.toDouble());
}

void InPreviewBrushControl::onSensitivityAddUndoStep()
{
    if (!QGraphicsItem::isEnabled())
        return;
    emitStrokes(true, tr("%1;;%2").arg(tr("Mask Sensitivity"), tr("Changed")));
    Analytics::track(QStringLiteral("Color Constraints"), QStringLiteral("Mask Sensitivity Changed"));
}

void InPreviewBrushControl::onFeatheringAddUndoStep()
{
    if (!QGraphicsItem::isEnabled())
        return;
    emitStrokes(true, tr("%1;;%2").arg(tr("Mask Feathering"), tr("Changed")));
    Analytics::track(QStringLiteral("Color Constraints"), QStringLiteral("Mask Feathering Changed"));
}

void InPreviewBrushControl::publishConstraintStep(const char* change)
{
    params.setValue(params.currentLayerIndex(), kStrokes, QVariant::fromValue(strokes));
    emitStrokes(true, tr("%1;;%2").arg(tr("Color Constraint"), tr(change)));
}

// A new constraint starts as a default LCHpod and becomes the active one. The strokes are
// published before the pins are rebuilt, so that the new id also gets its pin.
void InPreviewBrushControl::onAddConstraint()
{
    if (!QGraphicsItem::isEnabled())
        return;
    activeConstraint = strokes.colorConstraints().addConstraint(std::make_shared<LCHpod>());
    publishConstraintStep("Added");
    rebuildPins();
    refreshConstraintControls();
    updateOverlayVisibility();
    if (brushes->eraser())
        brushes->toggleEraser();
}

void InPreviewBrushControl::onResetConstraint(int key)
{
    if (!QGraphicsItem::isEnabled())
        return;
    strokes.colorConstraints().setConstraint(key, LCHpod());
    publishConstraintStep("Reset");
    reloadFromItem();
}

// The last constraint cannot be removed, so the list keeps at least one id. Of the ids 1 and 2,
// removing 1 makes 2 active.
void InPreviewBrushControl::onRemoveConstraint(int key)
{
    if (!QGraphicsItem::isEnabled() || strokes.colorConstraints().ids().size() < 2)
        return;
    strokes.removePod(key);
    activeConstraint = strokes.colorConstraints().ids().value(0, 1);
    publishConstraintStep("Removed");
    reloadFromItem();
}

void InPreviewBrushControl::onChangeActiveConstraint(int key)
{
    // The preset checked in the gear menu was the other constraint's.
    if (colorPresets)
        colorPresets->clearSelection();
    activeConstraint = key;
    refreshConstraintControls();
}

// Takes the four handles of one axis and writes them to the active constraint. It sends the
// strokes without an undo step, as it can run many times during a drag.
void InPreviewBrushControl::onRangeValues(int axis, const QuadValues& values)
{
    if (!QGraphicsItem::isEnabled() || axis < 0 || axis > 2)
        return;
    // This is a copy: points refers into it, and the new range reaches strokes when
    // setConstraint() puts the copy back below.
    LCHpod constraint = strokes.colorConstraints().constraint(activeConstraint);
    TrapazoidPoints& points = axisOf(constraint, axis);
    // Stored in single precision: equal within a hair is unchanged.
    const QuadValues held = QuadValues::displayedPoints(points);
    // A value such as 0.3 comes back from single precision as about 0.30000001, which is far
    // within the tolerance of 0.001. Leaving here matters, as going on would add a fill to an
    // untouched mask although nobody moved a handle.
    bool same = true;
    for (QuadValues::Handle h : { QuadValues::LeftFeather, QuadValues::Left, QuadValues::Right, QuadValues::RightFeather })
        same = same && qAbs(held[h] - values[h]) < 1e-3;
    if (same)
        return;
    if (scene)
        scene->animationStarts();
    // A colour range alone can define the mask.
    prepareConstraintMask();
    points.setDisplayPoints(float(values.leftFeather), float(values.left), float(values.right),
                            float(values.rightFeather));
    strokes.colorConstraints().setConstraint(activeConstraint, constraint);
    params.setValue(params.currentLayerIndex(), kStrokes, QVariant::fromValue(strokes));
    emitStrokes(false);
    if (chooser)
        chooser->updateActiveConstraint(strokes.colorConstraints());
    if (scene)
        scene->animationDone();
}

// For the entries box, lasso and polygon, where the polygon has the lasso's identifier, the row is
// 1, the lasso, instead of 2. Without such a pair it is the last entry, and -1 for an empty
// region.
int InPreviewBrushControl::openingRow(const SegmentationRegion& region)
{
    const QList<CoordinatePolygon*>& entries = region.polygons();
    const int lasso = region.lassoMarkerIndex();
    if (lasso >= 0 && !entries.isEmpty() && entries.last()->type() == CoordinatePolygon::PolygonType
        && entries.last()->identifier() == entries.at(lasso)->identifier())
        return lasso;
    return entries.size() - 1;
}

void InPreviewBrushControl::loadSelectionPanel()
{
    if (!polygons)
        return;
    const int at = strokes.indexOfFirst(Stroke::SegmentationKind);
    if (at >= 0) {
        // This copy is just for the comparison. Its constraint and erasing flag are set to those
        // of the shown region, so that a difference in these two alone does not replace the
        // region; what gets loaded is the stored region itself.
        SegmentationRegion stored = *static_cast<const SegmentationRegion*>(strokes.strokes().at(at));
        // The control's own change coming back leaves its gesture and its
        // selected points alone; another region (an undo) replaces them,
        // keeping the entry being edited current.
        stored.setPodIndex(polygons->region().podIndex());
        stored.setErasing(polygons->region().isErasing());
        if (stored != polygons->region()) {
            // Another region (another layer or image) opens on its last
            // entry, or on the lasso when that entry is what it traced; an
            // undo or redo keeps the entry being edited current.
            const auto* region = static_cast<const SegmentationRegion*>(strokes.strokes().at(at));
            const bool undoing = hooks.undoRedoInProgress && hooks.undoRedoInProgress();
            polygons->setRegion(*region, undoing ? polygons->currentRow() : openingRow(*region));
        }
    } else if (!polygons->region().polygons().isEmpty() || polygons->region().podIndex() != activeConstraint) {
        polygons->setRegion(SegmentationRegion(activeConstraint));
    }
    selection->regionLoaded();
    // A lasso still waiting for what it traces: the preview shows the
    // picture without the mask while the Lasso tool is current.
    bool lassoPending = false;
    if (at >= 0) {
        const auto* region = static_cast<const SegmentationRegion*>(strokes.strokes().at(at));
        const CoordinatePolygon* last = region->polygons().isEmpty() ? nullptr : region->polygons().last();
        lassoPending = last && last->type() == CoordinatePolygon::MarkerType
            && last->subType() == CoordinatePolygon::Lasso;
    }
    // This is set on each load, also to false, so the preview gets its mask back once the lasso is
    // no longer the last entry or the region is gone.
    if (auto* image = dynamic_cast<PreviewItem*>(parentItem()))
        image->setPlainRequested(lassoPending);
}

// Copies the panel's region into the strokes. An existing one is replaced in place and keeps its
// constraint and erasing flag; a first one is added for the active constraint. An empty
// description means no undo step.
void InPreviewBrushControl::onSegmentationChanged(const QString& description)
{
    if (!QGraphicsItem::isEnabled())
        return;
    const int at = strokes.indexOfFirst(Stroke::SegmentationKind);
    if (at >= 0) {
        SegmentationRegion region = selection->segmentation();
        region.setPodIndex(strokes.strokes().at(at)->podIndex());
        region.setErasing(strokes.strokes().at(at)->isErasing());
        strokes.replaceStroke(at, region);
        // A region without entries would have no effect but still count as a stroke, so it is
        // taken out and the sensitivity that came with it goes back to 0.
        if (region.polygons().isEmpty()) {
            strokes.removeStrokes(Stroke::SegmentationKind);
            strokes.colorConstraints().setSensitivity(0);
        }
    } else {
        // This has to come before the erasing flag is chosen below. On an untouched, inverted mask
        // the first region would otherwise be added as an erasing one; with the inversion dropped
        // it adds to an empty mask.
        if (strokes.isEmpty() && strokes.isInverted())
            strokes.setInverted(false);
        SegmentationRegion region = selection->segmentation();
        region.setPodIndex(activeConstraint);
        if (!region.isErasing())
            region.setErasing(strokes.isInverted());
        strokes.addStroke(region);
        strokes.colorConstraints().setSensitivity(1.5);
    }
    params.setValue(params.currentLayerIndex(), kStrokes, QVariant::fromValue(strokes));
    emitStrokes(!description.isEmpty(), description);
    reloadFromItem();
}

// A lasso is traced as soon as it is drawn; the other markers need nothing more here.
void InPreviewBrushControl::onMarkerAdded(int markerSubType)
{
    if (markerSubType == CoordinatePolygon::Lasso)
        lassoToPolygon();
}

// What is deleted depends on the state: the active region if there is one, otherwise the active
// constraint's brush strokes, and if it has none, the whole layer.
void InPreviewBrushControl::deleteActiveLayer()
{
    if (!QGraphicsItem::isEnabled())
        return;
    if (regionActive) {
        regions->performRegionAction(InPreviewRegionsControl::DeleteActive, false, true, 0);
        return;
    }
    const int k = activeConstraint;
    // Nothing painted for the constraint: Delete means the layer itself,
    // as in the layers panel; the last one stays.
    if (strokes.indexOfFirst(Stroke::BrushKind, k) == -1) {
        if (layers && layers->rowCount() > 1)
            layers->deleteLayer(layers->currentLayer());
        return;
    }
    strokes.removeStrokes(Stroke::BrushKind, k);
    // The regions behind the removed strokes moved up.
    const QList<Stroke*>& left = strokes.strokes();
    // Each region entry remembers its stroke's place in the list. With a brush stroke at 0 and a
    // radial region at 1, removing the brush stroke moves the region to 0, and the old index would
    // point past the end.
    for (int i = 0; i < left.size(); ++i) {
        const int kind = left.at(i)->type();
        if (kind != Stroke::RadialKind && kind != Stroke::PlanarKind && kind != Stroke::HalfPlanarKind)
            continue;
        auto entry =
            regionStrokes.find(InPreviewRegionsControl::regionIdentifier(*static_cast<const SingleRegion*>(left.at(i))));
        if (entry != regionStrokes.end())
            entry->strokeIndex = i;
    }
    params.setValue(params.currentLayerIndex(), kStrokes, QVariant::fromValue(strokes));
    emitStrokes(true, brushingStep("Cleared"));
    rebuildPins();
    updateOverlayVisibility();
}

// The keys move the active region. Without one nothing happens; painted strokes are moved by their
// pin instead.
void InPreviewBrushControl::nudgeActiveLayer(int key, Qt::KeyboardModifiers modifiers)
{
    if (regions && regionActive)
        regions->nudgeActiveRegion(key, modifiers);
}
