/*
 * Turns strokes painted on the preview into spot fixes of the current image, and edits the stored
 * ones through pins and sliders. A stroke runs from mouse press to release and then to
 * finishStroke: with a picked source it joins the list at once, otherwise it queues for the finder
 * and joins in onSearchDone. publish writes the list into the image's edit and, outside a slider
 * gesture, makes the undo step. Pin edits come back through the spot model and takeModelList. The
 * flags syncing, publishing and showingSpot keep these paths from answering their own changes.
 */
#include "SpotFixControl.h"

#include "Analytics.h"
#include "Brush.h"
#include "BrushStroke.h"
#include "ContextGrabber.h"
#include "DoubleSliderControl.h"
#include "EditParameterKeys.h"
#include "ImageMediaItem.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "MediaParams.h"
#include "BrushResponseCurve.h"
#include "SpotFinder.h"
#include "SpotFixModel.h"
#include "SharedSettings.h"
#include "SpotPinManager.h"
#include "SpotRegionGraphicsObject.h"
#include "StrokeOutlinePath.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QApplication>
#include <QCursor>
#include <QGraphicsView>
#include <QMenu>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QItemSelectionModel>
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

SpotFixControl::SpotFixControl(MediaItemsModel* itemsModel, SpotFinder* spotFinder, QWidget* parent)
    : InPreviewParameterControl(parent), model(itemsModel), finder(spotFinder ? spotFinder : SpotFinder::instance())
{
    setObjectName(QStringLiteral("SpotFixControl"));
    {
        SharedSettings settings;
        settings.beginGroup(QLatin1String(SettingsKey::FilterDialog));
        // Read once here, and on when the setting is absent; eventFilter tests it before the wheel
        // may resize the brush.
        wheelSizes = settings.value(QLatin1String(SettingsKey::ScrollForBrushSizingEnabled), true).toBool();
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    const auto divider = [this, layout] {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setProperty("HorizontalDivider", true);
        layout->addWidget(line);
    };
    auto* outlinesRow = new QHBoxLayout;
    outlinesRow->setSpacing(4);
    outlinesRow->addWidget(new QLabel(tr("Show Outlines:"), this));
    outlinesBox = new QComboBox(this);
    outlinesBox->setObjectName(QStringLiteral("showRegionsPolicyPicklist"));
    outlinesBox->setToolTip(tr("Specify when to show spot fix region outlines"));
    // The rows must stay in the order of ShowRegionsPolicy: the connections further down cast the
    // row index to the policy and back, and do not use the item data.
    outlinesBox->addItem(tr("Auto"), 0);
    outlinesBox->addItem(tr("Always"), 1);
    outlinesBox->addItem(tr("Active"), 2);
    outlinesBox->addItem(tr("Never"), 3);
    outlinesRow->addWidget(outlinesBox, 1);
    layout->addLayout(outlinesRow);
    divider();

    // The widest of the three captions plus 6 pixels, passed to all six sliders so that both
    // groups get the same caption width in any language.
    int width = 0;
    for (const QString& text : {tr("Size"), tr("Feather"), tr("Opacity")})
        width = std::max(width, fontMetrics().horizontalAdvance(text) + 6);
    const auto blendPicklist = [this](const char* name) {
        auto* box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->setToolTip(tr("Blend mode"));
        // The mode travels as item data and is read with currentData and found with findData, so
        // here the row order is free.
        box->addItem(tr("Heal"), int(SpotFixInfo::Heal));
        box->addItem(tr("Clone"), int(SpotFixInfo::Clone));
        return box;
    };

    // The spot the pins made active: its mode, its Delete, its values.
    activeSpotGroup = new QWidget(this);
    activeSpotGroup->setObjectName(QStringLiteral("activeSpotGroup"));
    auto* group = new QVBoxLayout(activeSpotGroup);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(0);
    auto* spotRow = new QHBoxLayout;
    spotRow->setSpacing(4);
    spotRow->addWidget(new QLabel(tr("Active Spot:"), activeSpotGroup));
    spotBlendBox = blendPicklist("spotFixBlendModePicklist");
    spotRow->addWidget(spotBlendBox);
    spotRow->addStretch();
    auto* deleteButton = new QToolButton(activeSpotGroup);
    deleteButton->setObjectName(QStringLiteral("deleteSpotButton"));
    deleteButton->setText(tr("Delete"));
    deleteButton->setToolTip(tr("Delete the active spot fix"));
    spotRow->addWidget(deleteButton);
    group->addLayout(spotRow);
    spotSizeSlider = new DoubleSliderControl(0, tr("Size"), tr("Decrease or increase brush stroke size of active spot"),
                                             width, 2, 0, 100, 1);
    spotFeatherSlider = new DoubleSliderControl(0, tr("Feather"), tr("Decrease or increase feathering of active spot"),
                                                width, 0, 0, 100, 1);
    spotOpacitySlider = new DoubleSliderControl(0, tr("Opacity"), tr("Decrease or increase opacity of active spot"),
                                                width, 0, 0, 100, 1);
    spotSizeSlider->setObjectName(QStringLiteral("spotSizeSlider"));
    spotFeatherSlider->setObjectName(QStringLiteral("spotFeatherSlider"));
    spotOpacitySlider->setObjectName(QStringLiteral("spotOpacitySlider"));
    spotSizeSlider->setFallbackDefault(20);
    spotFeatherSlider->setFallbackDefault(0);
    spotOpacitySlider->setFallbackDefault(100);
    for (DoubleSliderControl* slider : {spotSizeSlider, spotFeatherSlider, spotOpacitySlider}) {
        slider->setValueQuietly(slider->fallbackDefault());
        group->addWidget(slider);
    }
    layout->addWidget(activeSpotGroup);
    divider();

    auto* brushRow = new QHBoxLayout;
    brushRow->setSpacing(4);
    brushRow->addWidget(new QLabel(tr("Brush:"), this));
    blendBox = blendPicklist("brushBlendModePicklist");
    brushRow->addWidget(blendBox);
    brushRow->addStretch();
    layout->addLayout(brushRow);
    sizeSlider = new DoubleSliderControl(0, tr("Size"), tr("Decrease ([) or increase (]) brush size"), width, 2, 0,
                                         100, 1);
    featherSlider = new DoubleSliderControl(0, tr("Feather"), tr("Decrease or increase feathering"), width, 0, 0, 100, 1);
    opacitySlider = new DoubleSliderControl(0, tr("Opacity"), tr("Decrease or increase opacity"), width, 0, 0, 100, 1);
    sizeSlider->setObjectName(QStringLiteral("brushSizeSlider"));
    featherSlider->setObjectName(QStringLiteral("brushFeatherSlider"));
    opacitySlider->setObjectName(QStringLiteral("brushOpacitySlider"));
    // The spot brush as it was left; the sliders show and set its values.
    brush = new Brush(QStringLiteral("Spot Fix"), tr("Spot Fix"), tr("Spot Fix"), 20, 0, 100, false, this);
    // The sliders take the brush's values before their signals are connected, so this first fill
    // is not written back into the brush.
    sizeSlider->SetValueWithKey(0, brush->width());
    featherSlider->SetValueWithKey(0, brush->feathering());
    opacitySlider->SetValueWithKey(0, brush->pressure());
    connect(sizeSlider, &ParameterControl::ValueChanged, brush,
            [this](int, const QVariant& value) { brush->setWidth(value.toDouble()); });
    connect(featherSlider, &ParameterControl::ValueChanged, brush,
            [this](int, const QVariant& value) { brush->setFeathering(value.toInt()); });
    connect(opacitySlider, &ParameterControl::ValueChanged, brush,
            [this](int, const QVariant& value) { brush->setPressure(value.toInt()); });
    // The brush and its sliders are bound both ways. A slider sets the brush, whose change signal
    // comes back through showBrushValue; the comparison there ends the round trip.
    connect(brush, &Brush::widthChanged, this, [this](double width) { showBrushValue(sizeSlider, width); });
    connect(brush, &Brush::featheringChanged, this, [this](int feathering) { showBrushValue(featherSlider, feathering); });
    connect(brush, &Brush::pressureChanged, this, [this](int pressure) { showBrushValue(opacitySlider, pressure); });
    layout->addWidget(sizeSlider);
    layout->addWidget(featherSlider);
    layout->addWidget(opacitySlider);
    // Window managers often take Alt-clicks: the button arms the next click instead.
    auto* sourceRow = new QHBoxLayout;
    pickSourceButton = new QToolButton(this);
    pickSourceButton->setObjectName(QStringLiteral("pickSourceButton"));
    pickSourceButton->setText(tr("Pick Source"));
    pickSourceButton->setCheckable(true);
    pickSourceButton->setToolTip(tr("The next click on the image picks the source of the next spot (or Alt-click)"));
    sourceRow->addWidget(pickSourceButton);
    sourceRow->addStretch();
    layout->addLayout(sourceRow);
    auto* hint = new QLabel(tr("Alt-click to pick a source, or drag the source region of a spot"), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    divider();
    auto* endRow = new QHBoxLayout;
    endRow->setContentsMargins(0, 0, 0, 0);
    auto* resetButton = new QToolButton(this);
    resetButton->setObjectName(QStringLiteral("resetSpotsButton"));
    resetButton->setText(tr("Reset"));
    resetButton->setToolTip(tr("Reset all fixes"));
    endRow->addWidget(resetButton);
    endRow->addStretch();
    auto* closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("closeSpotPanelButton"));
    closeButton->setText(tr("Close"));
    closeButton->setToolTip(tr("Close spot fix panel"));
    endRow->addWidget(closeButton);
    layout->addLayout(endRow);
    layout->addStretch();
    connect(resetButton, &QToolButton::clicked, this, &SpotFixControl::reset);
    connect(closeButton, &QToolButton::clicked, this, &SpotFixControl::close);
    connect(deleteButton, &QToolButton::clicked, this, [this] {
        if (pins)
            pins->deleteActiveLayer();
    });

    QGraphicsItem::setZValue(10);
    QGraphicsItem::setAcceptHoverEvents(true);
    // Without this flag the item cannot take keyboard focus, and keyPressEvent would never be
    // reached.
    QGraphicsItem::setFlag(QGraphicsItem::ItemIsFocusable, true);
    if (finder)
        connect(finder, &SpotFinder::sourceFound, this, &SpotFixControl::onSearchDone);
    if (model && model->selectionModel()) {
        connect(model->selectionModel(), &QItemSelectionModel::currentChanged, this, &SpotFixControl::onCurrentChanged);
        // currentChanged reports later changes alone, so the image that is already current, and
        // its stored spots, are taken here by hand.
        current = model->selectionModel()->currentIndex();
        const MediaParams edit = current.data(MediaItemsModel::RenderParamsRole).value<MediaParams>();
        list = edit.value(EditKey::SpotHeal).value<SpotFixInfoList>();
    }
    // The spots are shown as pins in image pixels over the shown image; an
    // empty path item draws nothing itself.
    layer = new QGraphicsPathItem(this);
    spotList = std::make_unique<SpotFixModel>();
    pins = new SpotPinManager(this);
    // The model is filled before the pins receive it and before its change signals are connected,
    // so loading the stored spots is not mistaken for an edit and makes no undo step.
    showList();
    pins->setModel(spotList.get());
    connect(spotList.get(), &QAbstractItemModel::dataChanged, this,
            [this] { takeModelList(QStringLiteral("%1;;%2").arg(tr("Spot Heal"), tr("Changed"))); });
    // The description joins the tool's name and the kind of change with two semicolons, as in
    // "Spot Heal;;Removed"; the other edits of the list use the same form.
    connect(spotList.get(), &QAbstractItemModel::rowsRemoved, this,
            [this] { takeModelList(QStringLiteral("%1;;%2").arg(tr("Spot Heal"), tr("Removed"))); });
    for (DoubleSliderControl* slider : {sizeSlider, featherSlider, opacitySlider}) {
        connect(slider, &SliderControl::mouseWentDown, this, &SpotFixControl::onBrushSliderPressed);
        connect(slider, &SliderControl::mouseWasReleased, this, &SpotFixControl::onBrushSliderReleased);
        // The brush shown (under the pointer or while a slider is dragged) follows the value.
        connect(slider, QOverload<double>::of(&SliderControl::valueChanged), this, [this] { QGraphicsItem::update(); });
    }
    connect(pins, &SpotPinManager::regionHoverChanged, this, &SpotFixControl::onRegionHoverChanged);
    connect(pins, &SpotPinManager::activeLayerChanged, this, &SpotFixControl::onActiveLayerChanged);
    connect(pins, &SpotPinManager::layerDataChanged, this, &SpotFixControl::onLayerDataChanged);
    for (DoubleSliderControl* slider : {spotSizeSlider, spotFeatherSlider, spotOpacitySlider}) {
        connect(slider, &SliderControl::mouseWentDown, this, &SpotFixControl::onSpotSliderPressed);
        connect(slider, &SliderControl::mouseWasReleased, this, &SpotFixControl::onSpotSliderReleased);
    }
    connect(spotSizeSlider, &ParameterControl::ValueChanged, this, [this](int, const QVariant& value) {
        // A spot's size is stored as a share of the shown image's diagonal, so it does not depend
        // on the zoom. With the image shown at 800 x 600 the diagonal is 1000, and a brush size of
        // 50 scene units is stored as 0.05. An empty image rectangle gives a diagonal of 0 and
        // would divide by zero.
        const double diagonal = std::hypot(shownRect.width(), shownRect.height());
        if (showingSpot || !pins || pins->activeLayer() < 0 || diagonal <= 0)
            return;
        const QSizeF scene = QGraphicsItem::scene() ? QGraphicsItem::scene()->sceneRect().size() : QSizeF();
        pins->setLayerSize(pins->activeLayer(),
                           BrushResponseCurve::sizeFromSlider(value.toDouble(), scene) / diagonal);
    });
    connect(spotFeatherSlider, &ParameterControl::ValueChanged, this, [this](int, const QVariant& value) {
        if (!showingSpot && pins && pins->activeLayer() >= 0)
            pins->setLayerFeather(pins->activeLayer(), BrushResponseCurve::featherFromSlider(value.toDouble()));
    });
    connect(spotOpacitySlider, &ParameterControl::ValueChanged, this, [this](int, const QVariant& value) {
        if (!showingSpot && pins && pins->activeLayer() >= 0)
            pins->setLayerOpacity(pins->activeLayer(), BrushResponseCurve::opacityFromSlider(value.toDouble()));
    });
    // activated fires when the user picks a row, not on setCurrentIndex, so showing a spot's mode
    // from code does not write it back.
    connect(spotBlendBox, QOverload<int>::of(&QComboBox::activated), this, &SpotFixControl::onSpotBlendModeChanged);
    // Run once by hand to bring the group to its starting state, since the signal reports later
    // changes alone. With no active spot the group shows its defaults and is disabled.
    onActiveLayerChanged(pins->activeLayer());
    outlinesBox->setCurrentIndex(int(pins->showRegionsPolicy()));
    connect(outlinesBox, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { pins->setShowRegionsPolicy(SpotPinManager::ShowRegionsPolicy(index)); });
    connect(pins, &SpotPinManager::showRegionsPolicyChanged, this,
            [this](SpotPinManager::ShowRegionsPolicy policy) { outlinesBox->setCurrentIndex(int(policy)); });
    connect(pins, &SpotPinManager::resetRequested, this, &SpotFixControl::reset);
    // The window hands its Delete and arrow keys to the holder of their
    // context; without it Delete would go to the image itself.
    deleteGrabber = new ContextGrabber(nullptr, QStringLiteral("Delete"), this);
    arrowsGrabber = new ContextGrabber(nullptr, QStringLiteral("Arrows"), this);
    // Held for as long as the tool is open, unlike the arrow keys, so the handler must itself cope
    // with there being no active spot.
    connect(deleteGrabber, &ContextGrabber::actionRequested, this, [this] {
        if (pins && pins->activeLayer() >= 0)
            pins->deleteActiveLayer();
    });
    connect(arrowsGrabber, &ContextGrabber::actionRequested, this, [this](int key, Qt::KeyboardModifiers modifiers) {
        if (pins && pins->activeLayer() >= 0)
            pins->nudgeActiveLayer(key, modifiers);
    });
}

// Removes the fixes of the current image as one undo step; an empty list makes none.
void SpotFixControl::reset()
{
    // Must come before the clearing: it commits a slider gesture still open and drops the waiting
    // strokes and the running search, whose late result would otherwise be added to the emptied
    // list.
    onQuitApp();
    if (list.isEmpty())
        return;
    list.clear();
    publish(QStringLiteral("%1;;%2").arg(tr("Spot Heal"), tr("Reset")));
}

void SpotFixControl::close()
{
    // Triggering a checkable action toggles it, so an unchecked one must be left alone or this
    // would open the panel.
    if (panelAction && panelAction->isChecked())
        panelAction->trigger();
}

void SpotFixControl::ResetToDefaults()
{
    InPreviewParameterControl::ResetToDefaults();
    emit AddUndoStep(QVariant(QString()));
}

// Opens or closes the tool. Closing first settles open work through onEnteringPushedParameters,
// while the tool still counts as active, and then gives the window its keys back.
void SpotFixControl::setToolActive(bool on)
{
    // Closing drops the strokes waiting for a source and the running search.
    if (!on)
        onEnteringPushedParameters();
    if (on) {
        // Delete is taken for the whole time the tool is open. The arrow keys are taken just while
        // a spot is active, and are otherwise left to the window; onActiveLayerChanged keeps that
        // up to date afterwards.
        deleteGrabber->grab();
        if (pins && pins->activeLayer() >= 0)
            arrowsGrabber->grab();
    } else {
        deleteGrabber->release();
        arrowsGrabber->release();
    }
    setActive(on);
}

void SpotFixControl::onIsGridChanged(bool isGrid)
{
    if (isGrid && InPreviewParameterControl::isActive())
        close();
}

// Follows the pins' choice of active spot, where a negative index means none. The arrow keys
// change hands just while the tool is open, so a change made while it is closed cannot take them
// from the window.
void SpotFixControl::onActiveLayerChanged(int activeLayer)
{
    if (InPreviewParameterControl::isActive()) {
        if (activeLayer >= 0)
            arrowsGrabber->grab();
        else
            arrowsGrabber->release();
    }
    if (activeLayer < 0) {
        // With showingSpot set, the sliders' ValueChanged handlers return early, so putting the
        // defaults (20, 0 and 100) on show edits no spot.
        showingSpot = true;
        for (DoubleSliderControl* slider : {spotSizeSlider, spotFeatherSlider, spotOpacitySlider})
            slider->SetValueWithKey(0, slider->fallbackDefault());
        spotBlendBox->setCurrentIndex(spotBlendBox->findData(int(SpotFixInfo::Heal)));
        showingSpot = false;
    } else {
        onLayerDataChanged(activeLayer);
    }
    activeSpotGroup->setEnabled(activeLayer >= 0);
}

// Copies a spot's values to its sliders if it is the active one. It is also called with the active
// index when the scene or the shown image changes size, because the size slider's position depends
// on both.
void SpotFixControl::onLayerDataChanged(int layer)
{
    if (!pins || layer != pins->activeLayer() || layer < 0)
        return;
    // The sliders show the spot; what they report back is not an edit.
    showingSpot = true;
    const QSizeF scene = QGraphicsItem::scene() ? QGraphicsItem::scene()->sceneRect().size() : QSizeF();
    const double diagonal = std::hypot(shownRect.width(), shownRect.height());
    // The reverse of the size slider's handler: the stored share times the diagonal gives scene
    // units, which the curve turns into a slider position. Without a shown image the slider keeps
    // its old value.
    if (diagonal > 0)
        spotSizeSlider->SetValueWithKey(0, BrushResponseCurve::sliderFromSize(pins->layerSize(layer) * diagonal, scene));
    spotFeatherSlider->SetValueWithKey(0, BrushResponseCurve::sliderFromFeather(pins->layerFeather(layer)));
    spotOpacitySlider->SetValueWithKey(0, BrushResponseCurve::sliderFromOpacity(pins->layerOpacity(layer)));
    const int index = spotBlendBox->findData(pins->layerBlendMode(layer));
    // findData gives -1 for a mode the list does not offer; the box then keeps its row instead of
    // going blank.
    if (index >= 0)
        spotBlendBox->setCurrentIndex(index);
    showingSpot = false;
}

// Opens a gesture, so that the values passed while dragging are written to the edit at once but
// without an undo step each; onSpotSliderReleased makes the single step for the drag. The outlines
// are shown meanwhile, although the pointer is on the panel.
void SpotFixControl::onSpotSliderPressed()
{
    beginGesture();
    if (pins)
        pins->setAutoShow(true);
}

void SpotFixControl::onSpotSliderReleased()
{
    // The press forced the outlines on; from here they depend again on whether the pointer is over
    // the view.
    if (pins)
        pins->setAutoShow(pointerInsideView());
    endGesture(QStringLiteral("%1;;%2").arg(tr("Spot Heal"), tr("Changed")));
}

void SpotFixControl::onSpotBlendModeChanged()
{
    if (pins && pins->activeLayer() >= 0)
        pins->setLayerBlendMode(pins->activeLayer(), spotBlendBox->currentData().toInt());
}

// Moves a brush value by step within 0 to 100: at 98.5 a step of 3 gives 100, and a further step
// up changes nothing. The new value goes to the brush rather than the slider, so keys, wheel and
// sliders share one path. Feathering and pressure are rounded because the brush takes whole
// numbers for them.
void SpotFixControl::stepSlider(DoubleSliderControl* slider, double step)
{
    const double now = slider->currentValue();
    const double next = std::clamp(now + step, 0.0, 100.0);
    if (next == now)
        return;
    // The brush's change signal updates the slider and the cursor.
    if (slider == sizeSlider)
        brush->setWidth(next);
    else if (slider == featherSlider)
        brush->setFeathering(qRound(next));
    else
        brush->setPressure(qRound(next));
}

void SpotFixControl::showBrushValue(DoubleSliderControl* slider, double value)
{
    // The test stops the echo: when the slider itself caused the brush's change it already shows
    // the value, and setting it again could start another round.
    if (slider->currentValue() != value)
        slider->SetValueWithKey(0, value);
    // The brush cursor shows the new value.
    QGraphicsItem::update();
}

// Moves the stored spots along when the image's geometry changes from one size to another. The
// result holds the spot list and no other value of the edit; without stored spots it is an empty
// MediaParams.
MediaParams SpotFixControl::transformSpotFixes(const MediaParams& params, const QTransform& transform, QSize from,
                                               QSize to, double scale)
{
    // Held in the current layer or the edit's own values; a default does not count.
    if (!params.currentLayer().values.contains(EditKey::SpotHeal) &&
        !params.global().values.contains(EditKey::SpotHeal))
        return MediaParams();
    const QVariant stored = params.value(EditKey::SpotHeal);
    SpotFixInfoList list = stored.value<SpotFixInfoList>();
    SpotFixInfoList::transform(list, transform, from, to, scale);
    MediaParams moved;
    moved.setValue(EditKey::SpotHeal, QVariant::fromValue(list));
    return moved;
}

int SpotFixControl::wheelSteps(int delta, bool inverted, int scrollLines)
{
    // Deltas that are multiples of 40 count as wheel notches, others as fine scrolling. With 3
    // lines a notch of 120 gives 3 steps and one of -120 gives -3, while a fine delta of 50 gives
    // 16. Integer division drops the remainder, so a fine delta of 2 gives 0.
    const int step = delta % 40 != 0 ? delta / 3 : scrollLines * delta / 120;
    return inverted ? -step : step;
}

// Keeps the event filters and signal connections on the scene the item is in, and tidies the
// tool's state when it is shown or hidden.
QVariant SpotFixControl::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSceneHasChanged) {
        if (filteredScene)
            filteredScene->removeEventFilter(this);
        // The connections are kept in a list so that those to the old scene can be cut; otherwise
        // its size changes would still act on this control.
        for (const QMetaObject::Connection& connection : sceneConnections)
            disconnect(connection);
        sceneConnections.clear();
        filteredScene = QGraphicsItem::scene();
        if (filteredScene)
            filteredScene->installEventFilter(this);
        // The brush's size is in scene units of the visible preview.
        if (filteredScene)
            sceneConnections << connect(filteredScene, &QGraphicsScene::sceneRectChanged, this, [this] {
                // The active spot's size slider and the brush are in scene units.
                if (pins)
                    onLayerDataChanged(pins->activeLayer());
                QGraphicsItem::update();
            });
        if (auto* preview = qobject_cast<MainScene*>(filteredScene.data())) {
            sceneConnections << connect(preview, &MainScene::originalSizeChanged, this,
                                        &SpotFixControl::onOriginalSizeChanged);
        }
        // Also runs when the item has left its scene: no view is found then, and the filters on
        // the old views are removed.
        hookViews();
    } else if (change == ItemVisibleHasChanged) {
        if (value.toBool()) {
            // Views attached after the item came in are watched from here on.
            hookViews();
            // The pointer may already rest over the image when the tool opens, with no hover event
            // to tell of it.
            updateCursorVisibility();
        } else {
            // A closed tool keeps no armed source for its next run.
            cancelStroke();
            // Needed besides cancelStroke, which returns early and leaves the source armed when no
            // stroke is under way.
            disarmSource();
            pointerOver = false;
            pressureShown = false;
            sliderShowing = false;
            regionHovered = false;
        }
    }
    return InPreviewParameterControl::itemChange(change, value);
}

QGraphicsView* SpotFixControl::firstView() const
{
    const QGraphicsScene* scene = QGraphicsItem::scene();
    // value(0) gives null for a scene that has no view yet, so callers have to test the result.
    return scene ? scene->views().value(0) : nullptr;
}

void SpotFixControl::hookViews()
{
    // The preview's own view when the scene has one, else the plain view
    // showing the scene; focus lives in the graphics view itself.
    auto* preview = qobject_cast<MainScene*>(QGraphicsItem::scene());
    QGraphicsView* graphics = firstView();
    QWidget* view = preview && preview->mainView() ? static_cast<QWidget*>(preview->mainView()) : graphics;
    QWidget* window = view ? view->window() : nullptr;
    // Comparing the old and new sets makes repeated calls harmless: an object in both keeps its
    // filter. When view, focus and window are one object, Qt still holds a single filter for it,
    // so an event arrives once.
    const QList<QObject*> before{watchedView.data(), watchedFocus.data(), watchedWindow.data()};
    const QList<QObject*> after{view, graphics, window};
    for (QObject* old : before)
        if (old && !after.contains(old))
            old->removeEventFilter(this);
    for (QObject* now : after)
        if (now && !before.contains(now))
            now->installEventFilter(this);
    watchedView = view;
    watchedFocus = graphics;
    watchedWindow = window;
}

// Asks for the real cursor position instead of waiting for a mouse event, so the answer also holds
// after a menu closes, a window is activated or a slider is released.
bool SpotFixControl::pointerInsideView() const
{
    const QGraphicsView* view = firstView();
    if (!view)
        return false;
    const QWidget* port = view->viewport();
    return port->rect().contains(port->mapFromGlobal(QCursor::pos()));
}

// Brings the brush cursor in line with the real pointer at moments when no hover event arrives,
// such as the tool being shown or its window being activated.
void SpotFixControl::updateCursorVisibility()
{
    QGraphicsView* view = firstView();
    if (!QGraphicsItem::isVisible() || !view)
        return;
    const bool inside = pointerInsideView();
    if (inside == pointerOver)
        return;
    pointerOver = inside;
    if (inside) {
        QGraphicsItem::setCursor(Qt::BlankCursor);
        const QPoint at = view->viewport()->mapFromGlobal(QCursor::pos());
        // From viewport pixels to the scene and then to the item, whose origin is the image's top
        // left corner; the brush is drawn in these coordinates.
        pointerPos = QGraphicsItem::mapFromScene(view->mapToScene(at));
    } else {
        pressureShown = false;
    }
    QGraphicsItem::update();
}

void SpotFixControl::showOutlinesForPointer(bool inside)
{
    if (pins)
        pins->setAutoShow(inside);
    if (marker)
        marker->setPolicyShown(inside);
}

void SpotFixControl::pointerLeftView()
{
    // A popup menu took the pointer, which is still over the preview: the
    // outlines stay until the menu closes.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        // Several Leave events can come while one menu is open. Connecting once per menu keeps the
        // handler from running more than once, and a menu that replaces another takes over from
        // it.
        if (monitoredMenu != menu) {
            if (monitoredMenu)
                disconnect(monitoredMenu, &QMenu::aboutToHide, this, &SpotFixControl::onMonitoredMenuAboutToHide);
            monitoredMenu = menu;
            connect(menu, &QMenu::aboutToHide, this, &SpotFixControl::onMonitoredMenuAboutToHide);
        }
        return;
    }
    showOutlinesForPointer(false);
}

void SpotFixControl::onMonitoredMenuAboutToHide()
{
    if (monitoredMenu)
        disconnect(monitoredMenu, &QMenu::aboutToHide, this, &SpotFixControl::onMonitoredMenuAboutToHide);
    monitoredMenu = nullptr;
    // The pointer may have moved off the preview while the menu was open, so its present position
    // decides rather than the state from before.
    if (firstView())
        showOutlinesForPointer(pointerInsideView());
}

// Drops the stroke under way without making a fix, together with the source armed for it. It does
// nothing when no stroke is being drawn.
void SpotFixControl::cancelStroke()
{
    if (!drawing)
        return;
    drawing = false;
    strokePoints.clear();
    strokeOutline.reset();
    disarmSource();
    QGraphicsItem::update();
}

void SpotFixControl::onBrushSliderPressed()
{
    QGraphicsView* view = firstView();
    if (!view || !QGraphicsItem::isVisible() || shownRect.isEmpty())
        return;
    const QWidget* port = view->viewport();
    const QPoint centre(port->width() / 2, port->height() / 2);
    // The pointer is on the panel during the drag, so the brush is shown at the middle of the view
    // instead.
    pointerPos = QGraphicsItem::mapFromScene(view->mapToScene(centre));
    // sender() identifies the slider, which works just for calls made by a signal; a direct call
    // would never show the opacity disc.
    if (sender() == opacitySlider)
        pressureShown = true;
    sliderShowing = true;
    QGraphicsItem::update();
}

void SpotFixControl::onBrushSliderReleased()
{
    // The press was turned away when there was no view or no shown image, so there is nothing to
    // end.
    if (!sliderShowing)
        return;
    sliderShowing = false;
    pressureShown = false;
    QGraphicsItem::update();
}

void SpotFixControl::onRegionHoverChanged(bool hovering)
{
    if (regionHovered == hovering)
        return;
    regionHovered = hovering;
    QGraphicsItem::update();
}

void SpotFixControl::onOriginalSizeChanged()
{
    if (strokeOutline)
        strokeOutline->clear();
    // The pins are laid out in image pixels: rebuilt for the new size.
    if (pins) {
        // The model is detached first, so the new size is set while no pins hang on the old one;
        // attaching it again builds them afresh.
        pins->setModel(nullptr);
        pins->updateImageSize();
        pins->setModel(spotList.get());
    }
    placeLayer();
    QGraphicsItem::prepareGeometryChange();
    QGraphicsItem::update();
}

QPainterPath SpotFixControl::strokeOutlinePath() const
{
    return strokeOutline ? strokeOutline->path() : QPainterPath();
}

bool SpotFixControl::eventFilter(QObject* watched, QEvent* event)
{
    // Wheel events of the scene are handled below. What comes from the view, its focus or its
    // window is just observed: it goes on to the base class, so those widgets still act on it.
    if (watched != filteredScene || event->type() != QEvent::GraphicsSceneWheel || !QGraphicsItem::isVisible()) {
        if (QGraphicsItem::isVisible() && watched != filteredScene)
            watchPreviewEvent(watched, event);
        return InPreviewParameterControl::eventFilter(watched, event);
    }
    // A stroke under way keeps its size.
    if (drawing)
        return true;
    // Returning false leaves the wheel to the scene, which can then use it in its own way.
    if (!wheelSizes || showsOriginal())
        return false;
    auto* wheel = static_cast<QGraphicsSceneWheelEvent*>(event);
    auto* preview = qobject_cast<MainScene*>(filteredScene.data());
    const int step = wheelSteps(wheel->delta(), preview && preview->notedWheelInverted(),
                                QApplication::wheelScrollLines());
    if (wheel->modifiers() & Qt::ShiftModifier)
        stepSlider(featherSlider, step == 0 ? 1 : step);
    else if (wheel->modifiers() & Qt::ControlModifier)
        stepSlider(opacitySlider, step == 0 ? 1 : step);
    else
        stepSlider(sizeSlider, step);
    return true;
}

void SpotFixControl::watchPreviewEvent(QObject* watched, QEvent* event)
{
    // One object can be the view, its focus and its window at once.
    const bool asView = watched == watchedView;
    const bool asFocus = watched == watchedFocus;
    const bool asWindow = watched == watchedWindow;
    switch (event->type()) {
    case QEvent::FocusOut:
        // A mouse release that goes elsewhere after the focus is lost would leave the stroke open,
        // so it is dropped here.
        if (asFocus)
            cancelStroke();
        break;
    case QEvent::Leave:
        if (asView)
            pointerLeftView();
        break;
    case QEvent::Enter:
        if (asView)
            showOutlinesForPointer(true);
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Held keys repeat: only the first press and the release count.
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(asFocus || asWindow) || key->isAutoRepeat())
            break;
        const bool down = event->type() == QEvent::KeyPress;
        if (key->key() == Qt::Key_Alt) {
            altHeld = down;
            // Letting go of Alt ends source picking unless the Pick Source button is still armed,
            // which holds it on by itself.
            sourcePicking = down || pickSourceButton->isChecked();
            QGraphicsItem::update();
        } else if (key->key() == Qt::Key_Control) {
            pressureShown = down;
            QGraphicsItem::update();
        }
        break;
    }
    case QEvent::WindowActivate:
        if (asWindow && firstView()) {
            // The pointer can have moved while another window was active, so the outlines and the
            // brush cursor are set from its real position.
            showOutlinesForPointer(pointerInsideView());
            updateCursorVisibility();
        }
        break;
    case QEvent::WindowDeactivate:
        // A key released in another window never arrives here.
        if (asWindow) {
            altHeld = false;
            sourcePicking = pickSourceButton->isChecked();
            pressureShown = false;
            QGraphicsItem::update();
        }
        break;
    default:
        break;
    }
}

void SpotFixControl::decreaseBrushSize()
{
    stepSlider(sizeSlider, -1);
}

void SpotFixControl::increaseBrushSize()
{
    stepSlider(sizeSlider, 1);
}

void SpotFixControl::decreaseBrushFeathering()
{
    stepSlider(featherSlider, -1);
}

void SpotFixControl::increaseBrushFeathering()
{
    stepSlider(featherSlider, 1);
}

void SpotFixControl::decreaseBrushPressure()
{
    stepSlider(opacitySlider, -1);
}

void SpotFixControl::increaseBrushPressure()
{
    stepSlider(opacitySlider, 1);
}

void SpotFixControl::saveBrush() const
{
    brush->persist();
}

SpotFixControl::~SpotFixControl()
{
    saveBrush();
    // Also commits a slider gesture still open, and cancels the search this control started, so
    // that no result is left to wait for.
    onQuitApp();
    // The pins go before the model they follow.
    if (pins)
        pins->setModel(nullptr);
}

// The current image's oriented size, or (-1, -1) when there is no image or its size is unknown;
// placeLayer then leaves the pins' layer as it is.
QSize SpotFixControl::imageSize() const
{
    const QSize size = current.data(MediaItemsModel::OrientedSizeRole).toSize();
    return size.isValid() && !size.isEmpty() ? size : QSize(-1, -1);
}

void SpotFixControl::placeLayer()
{
    const QSize size = imageSize();
    if (!layer || size.width() <= 0 || shownRect.isEmpty())
        return;
    // Scales image pixels to the shown size. An image 4000 pixels wide shown 1000 units wide gives
    // 0.25, which puts a pin at pixel 2000 at 500. The one factor serves both axes, so the shown
    // rectangle has to keep the image's proportions.
    layer->setScale(shownRect.width() / size.width());
}

void SpotFixControl::showList()
{
    // While takeModelList publishes, syncing is set and this returns, so the model is not refilled
    // in the middle of its own change signal.
    if (!spotList || syncing)
        return;
    // Filling the model can make it signal changes; with the flag set takeModelList ignores them,
    // and loading a list does not become an edit.
    syncing = true;
    if (pins)
        pins->updateImageSize();
    spotList->setSpotFixes(list, false);
    syncing = false;
    placeLayer();
}

// The way back from showList: an edit made through the pins has changed the spot model, whose list
// is taken over here and published.
void SpotFixControl::takeModelList(const QString& description)
{
    if (syncing || !spotList)
        return;
    syncing = true;
    list = spotList->spotFixes();
    publish(description);
    syncing = false;
    QGraphicsItem::update();
}

QVector<int> SpotFixControl::GetParameterKeys() const
{
    return {EditKey::SpotHeal};
}

void SpotFixControl::SetValueWithKey(int key, QVariant value)
{
    // publish writes the edit through the item model, and that write may come back here as a new
    // value. Taking it would cancel strokes and refill the pins for the control's own change.
    if (key != EditKey::SpotHeal || publishing)
        return;
    // The edit changed under a stroke: the stroke would land on another list.
    cancelStroke();
    // A value of another type is not a spot list: show none rather than guess.
    list = value.canConvert<SpotFixInfoList>() ? value.value<SpotFixInfoList>() : SpotFixInfoList();
    showList();
}

QUuid SpotFixControl::currentItemId() const
{
    const MediaItemPtr item = current.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    return item ? item->id() : QUuid();
}

// Keeps a picked source for the next stroke, in shares of the shown image from its top left
// corner. On an image shown at 800 x 600 a source of (0.5, 0.25) puts the marker at (400, 150).
void SpotFixControl::armSource(const QPointF& source)
{
    armed = true;
    manualSource = source;
    // A small marching circle shows where the next spot takes its pixels.
    delete marker;
    marker = new SpotRegionGraphicsObject(false, this);
    // Keeps the marker the same size on screen at any zoom of the view.
    marker->setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
    marker->setActive(true);
    marker->setMarchForward(true);
    marker->setInteractive(false);
    marker->setPos(source.x() * shownRect.width(), source.y() * shownRect.height());
    // With a view, the marker shows when the pointer is over it or the brush is visible; without
    // one there is no pointer to ask about, so it shows.
    marker->setPolicyShown(firstView() ? pointerInsideView() || isBrushCursorShown() : true);
}

void SpotFixControl::disarmSource()
{
    // Position and mark go together: a stroke never takes a cleared source.
    armed = false;
    // A coordinate of -1 means no source; finishStroke tests for it.
    manualSource = QPointF(-1, -1);
    delete marker;
    marker = nullptr;
}

void SpotFixControl::finishStroke(const BrushStroke& stroke, const QPointF& source)
{
    if (!current.isValid())
        return;
    SpotFixInfo spot;
    spot.setBlend(blendBox->currentData().toInt());
    // An armed source takes precedence over the one passed in.
    const QPointF picked = armed ? manualSource : source;
    const QSize size = current.data(MediaItemsModel::OrientedSizeRole).toSize();
    Analytics::track(QStringLiteral("Toolbar"), QStringLiteral("Spot Heal Added"));
    // The image size is needed to place the source, so a stroke on an image of unknown size goes
    // to the search even when a source was picked.
    if (picked.x() != -1 && picked.y() != -1 && !size.isEmpty()) {
        spot.setStroke(stroke, picked, size);
        // A picked source serves one spot. The next stroke searches for its own unless another is
        // picked.
        disarmSource();
        list.append(spot);
        publish(QStringLiteral("%1;;%2").arg(tr("Spot Heal"), tr("Added")));
        QGraphicsItem::update();
        return;
    }
    spot.setBrushStroke(stroke);
    // The spot is not in the list or the edit yet; it joins them when its search is answered, and
    // is dropped if the image changes or the tool closes first.
    pending.append(spot);
    startNextSearch();
}

void SpotFixControl::startNextSearch()
{
    // One search at a time: the finder must be idle and this control must have no answer
    // outstanding. It is called after a stroke is finished and after each accepted answer, so a
    // queue of strokes works itself off in order.
    if (pending.isEmpty() || !current.isValid() || !finder || finder->isBusy() || !awaiting.isNull())
        return;
    const MediaItemPtr item = current.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    if (!image)
        return;
    const SpotFixInfo spot = pending.takeFirst();
    // The search works on a private copy of the item and its edit.
    const auto copy = std::dynamic_pointer_cast<ImageMediaItem>(MediaItem::detachedCopy(item));
    if (!copy || !finder->findSource(spot, copy, image->params())) {
        qWarning("The spot finder is suspended: a spot waits for its source");
        // Back to the front, so the strokes keep the order they were painted in. No answer will
        // come for this one, so the queue is tried again when another stroke is finished.
        pending.prepend(spot);
        return;
    }
    // Setting these after the start loses no answer: the finder reports through the event loop,
    // which cannot run before this function returns.
    awaiting = spot.id();
    awaitingItem = image->id();
}

void SpotFixControl::onSearchDone(const SpotFixInfo& spot, const QUuid& itemId)
{
    // Only the answer to the search this control started, for the image it
    // still shows.
    if (awaiting.isNull() || spot.id() != awaiting || itemId != awaitingItem || itemId != currentItemId())
        return;
    // Cleared before the next search is started, because startNextSearch refuses to run while an
    // answer is awaited.
    awaiting = QUuid();
    awaitingItem = QUuid();
    // A spot whose search failed arrives without sources and is added like the others, so the
    // stroke stays in the list.
    list.append(spot);
    publish(QStringLiteral("%1;;%2").arg(tr("Spot Heal"), tr("Added")));
    QGraphicsItem::update();
    startNextSearch();
}

// Takes one spot out by its identifier as an undo step of its own. An unknown identifier changes
// nothing.
void SpotFixControl::removeSpot(const QUuid& id)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).id() == id) {
            list.removeAt(i);
            publish(QStringLiteral("%1;;%2").arg(tr("Spot Heal"), tr("Removed")));
            return;
        }
    }
}

// From here until endGesture, publish writes the edit without making undo steps.
void SpotFixControl::beginGesture()
{
    pendingUndo = true;
}

void SpotFixControl::endGesture(const QString& description)
{
    if (!pendingUndo)
        return;
    // Has to be cleared before publishing, since publish makes no undo step while it is set.
    pendingUndo = false;
    publish(description);
}

// Writes the list into the current image's edit, and outside a gesture makes one undo step with
// the description. Other tools' values survive because the edit is read afresh from the model and
// just the spot list in it is replaced.
void SpotFixControl::publish(const QString& description)
{
    if (!model || !current.isValid())
        return;
    publishing = true;
    MediaParams edit = current.data(MediaItemsModel::RenderParamsRole).value<MediaParams>();
    edit.setValue(EditKey::SpotHeal, QVariant::fromValue(list));
    // The earlier state is put back instead of plain false, so a caller that already suppresses
    // undoable changes keeps its suppression.
    const bool suppressed = model->undoableChangeSuppressed();
    model->setUndoableChangeSuppressed(true);
    model->setData(current, QVariant::fromValue(edit), MediaItemsModel::RenderParamsMode1Role);
    model->setUndoableChangeSuppressed(suppressed);
    // During a slider drag the method stops short of the undo step: the image follows each value,
    // and the step comes when endGesture publishes with the flag cleared.
    if (!pendingUndo) {
        const MediaItemPtr item = current.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
        if (item)
            model->setItemsRenderParams({item}, description, false);
        emit AddUndoStep(description);
    }
    publishing = false;
    // Brings the pins' model in line with the list. If the change came from that model, syncing is
    // set and the call returns at once.
    showList();
}

void SpotFixControl::onCurrentChanged(const QModelIndex& now, const QModelIndex&)
{
    // Must run while current still points to the old image: an open gesture is published to
    // current, and after the assignment it would write the old image's spots into the new one.
    onQuitApp();
    current = now;
    const MediaParams edit = current.data(MediaItemsModel::RenderParamsRole).value<MediaParams>();
    list = edit.value(EditKey::SpotHeal).value<SpotFixInfoList>();
    // Another image, other pins: the model is reset for them.
    if (spotList) {
        syncing = true;
        if (pins)
            pins->updateImageSize();
        spotList->setSpotFixes(list, true);
        syncing = false;
        placeLayer();
    }
}

// Settles unfinished work, and serves a reset, a change of image and the closing of the tool as
// well as the end of the program. Waiting strokes are dropped, whereas an open slider gesture is
// committed, since its values are already in the edit.
void SpotFixControl::onQuitApp()
{
    pending.clear();
    disarmSource();
    // The finder may be shared by the whole process, so it is stopped just when this control is
    // waiting for an answer from it.
    if (!awaiting.isNull() && finder)
        finder->cancelSearch();
    // With no identifier awaited, onSearchDone turns away an answer that was already on its way.
    awaiting = QUuid();
    awaitingItem = QUuid();
    if (pendingUndo)
        endGesture(QStringLiteral("%1;;%2").arg(tr("Spot Heal"), tr("Changed")));
}

void SpotFixControl::onEnteringPushedParameters()
{
    onQuitApp();
    // The band of a stroke still being drawn is kept; just a leftover one is cleared.
    if (!drawing && strokeOutline)
        strokeOutline->clear();
    QGraphicsItem::update();
}

void SpotFixControl::clearHoverSpot()
{
    regionHovered = false;
    onEnteringPushedParameters();
}

void SpotFixControl::setImageRect(const QRectF& sceneRect)
{
    // Must come before shownRect changes, because boundingRect is computed from it and the scene
    // has to learn of the change while the old bounds still hold.
    QGraphicsItem::prepareGeometryChange();
    shownRect = sceneRect;
    // With the origin at the image's top left corner, an item position divided by the shown size
    // gives the share of the image that strokes and sources are stored in.
    QGraphicsItem::setPos(sceneRect.topLeft());
    placeLayer();
    // The active spot's size slider is relative to the shown image.
    if (pins)
        onLayerDataChanged(pins->activeLayer());
    QGraphicsItem::update();
}

// The brush's diameter as a share of the shown image's diagonal, the unit strokes are stored in:
// 40 scene units on an image shown at 400 x 300, diagonal 500, give 0.08. Without a shown image it
// is 0.
double SpotFixControl::strokeSize() const
{
    // The slider's diameter is in scene units of the visible preview.
    const QSizeF scene = QGraphicsItem::scene() ? QGraphicsItem::scene()->sceneRect().size() : QSizeF();
    const double diagonal = std::hypot(shownRect.width(), shownRect.height());
    if (diagonal <= 0)
        return 0;
    return BrushResponseCurve::sizeFromSlider(brush->width(), scene) / diagonal;
}

QRectF SpotFixControl::boundingRect() const
{
    return QRectF(QPointF(0, 0), shownRect.size());
}

void SpotFixControl::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QSizeF size = shownRect.size();
    if (size.isEmpty())
        return;
    const double diagonal = std::hypot(size.width(), size.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The brush and the stroke's band can reach past the image's edge; the clip keeps the drawing
    // inside the bounds the item reports.
    painter->setClipRect(boundingRect());
    // The brush under the pointer: its diameter, the feather's inner edge,
    // and a cross while Alt picks a source.
    if (isBrushCursorShown()) {
        // Multiplying by the diagonal turns the share back into scene units. The radius is at
        // least 1, so the smallest brush still shows.
        const double radius = std::max(1.0, strokeSize() * diagonal / 2);
        // Ctrl shows the opacity as a filled disc.
        if (pressureShown) {
            const double opacity = BrushResponseCurve::opacityFromSlider(brush->pressure());
            painter->setPen(Qt::NoPen);
            // Turns 0 to 100 percent into an alpha of 0 to 255: an opacity of 40 gives 102.
            painter->setBrush(QColor(255, 255, 255, std::clamp(qRound(opacity * 2.55), 0, 255)));
            painter->drawEllipse(pointerPos, radius, radius);
        }
        // The inner circle marks where the feathered edge begins: a feather of 30 on a radius of
        // 50 puts it at 35. It is left out when it would nearly meet the outer circle or shrink to
        // a dot.
        const double feather = BrushResponseCurve::featherFromSlider(brush->feathering()) / 100.0;
        // Drawn twice, a wide dark line under a thin light one, so the outline stands out on
        // bright and on dark pictures.
        for (const QPen& pen : {QPen(QColor(0, 0, 0, 160), 3), QPen(QColor(255, 255, 255, 230), 1)}) {
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(pointerPos, radius, radius);
            if (feather > 0.02 && radius * (1 - feather) > 2)
                painter->drawEllipse(pointerPos, radius * (1 - feather), radius * (1 - feather));
            if (sourcePicking) {
                painter->drawLine(pointerPos - QPointF(6, 0), pointerPos + QPointF(6, 0));
                painter->drawLine(pointerPos - QPointF(0, 6), pointerPos + QPointF(0, 6));
            }
        }
    }
    // Stored spots are drawn by their pins; here only the stroke being made,
    // a faint red band with a grey edge.
    if (strokeOutline) {
        const QPainterPath band = strokeOutline->path();
        if (!band.isEmpty()) {
            painter->setBrush(QColor(255, 0, 0, 32));
            painter->setPen(QColor(128, 128, 128, 128));
            painter->drawPath(band);
        }
    }
    painter->restore();
}

// Decides what the left button does until its release: pick a source, or paint a stroke. Events
// this tool does not want are ignored, so that the view or an item below can take them.
void SpotFixControl::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const QSizeF size = shownRect.size();
    // A click that closed a popup is not a stroke.
    if (!current.isValid() || size.isEmpty() || (clickGuard && clickGuard())) {
        event->ignore();
        return;
    }
    // The middle button pans the preview; the original shown is not painted on.
    const bool middle = event->button() == Qt::MiddleButton || (event->buttons() & Qt::MiddleButton);
    if (middle || showsOriginal()) {
        if (QWidget::hasFocus())
            QWidget::clearFocus();
        event->ignore();
        return;
    }
    // An accepted press makes this item the scene's mouse grabber, so the moves and the release
    // that follow come here.
    event->accept();
    if (event->button() != Qt::LeftButton) {
        // Any other button ends a stroke and fully disarms a source pick.
        drawing = false;
        picking = false;
        pickSourceButton->setChecked(false);
        strokePoints.clear();
        strokeOutline.reset();
        disarmSource();
        QGraphicsItem::update();
        return;
    }
    if ((event->modifiers() & Qt::AltModifier) || pickSourceButton->isChecked()) {
        picking = true;
        // Remembered before the button is unchecked, since the release must know which way the
        // pick began: a button pick needs no Alt key then.
        pickingByButton = pickSourceButton->isChecked();
        pickSourceButton->setChecked(false);
        return;
    }
    drawing = true;
    lastPointerPos = event->pos();
    const QPointF n(event->pos().x() / size.width(), event->pos().y() / size.height());
    strokePoints = QPolygonF({n});
    // A point every 5 % (opaque) to 25 % (transparent) of the diameter; at
    // least one unit, or a zero-size brush would never move along a segment.
    const float r = std::max(0.0f, float(std::hypot(size.width(), size.height()) * strokeSize() * 0.5));
    const int opacity = BrushResponseCurve::opacityFromSlider(brush->pressure());
    // For a radius of 50 the spacing is 5 at an opacity of 100 and 25 at 0. The lower bound of 1
    // also makes the loop in mouseMoveEvent end.
    pointSpacing = std::max(1.0f, std::ceil(2 * r * (0.25f - 0.002f * float(opacity))));
    // The band covers the stroke's feathered edge too.
    const int feather = BrushResponseCurve::featherFromSlider(brush->feathering());
    // With a radius of 50 and a feather of 20 the edge adds (0.199 + 0.005) * 50 = 10.2, and 60.2
    // is rounded up to 61.
    const double radius = std::ceil(r + std::max(0.0, (feather * 0.01 * 0.995 + 0.005) * r));
    strokeOutline = std::make_unique<StrokeOutlinePath>(
        QLine(0, 0, qRound(size.width()), qRound(size.height())), radius);
    strokeOutline->addPoint(n);
    QGraphicsItem::update();
}

void SpotFixControl::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    pointerPos = event->pos();
    if (!drawing) {
        QGraphicsItem::update();
        return;
    }
    const QSizeF size = shownRect.size();
    if (strokePoints.isEmpty() || size.isEmpty())
        return;
    const auto normalised = [&](const QPointF& q) { return QPointF(q.x() / size.width(), q.y() / size.height()); };
    // Points a spacing apart along the move; the last of them (or, after a
    // short move, the previous pointer position) ends the recorded stroke.
    QLineF segment(lastPointerPos, event->pos());
    QPointF p = normalised(lastPointerPos);
    if (segment.length() >= pointSpacing) {
        // Each pass moves the segment's start one spacing towards the pointer. A move of 12 units
        // at a spacing of 5 records points at 5 and 10, and the loop ends with 2 units left.
        while (segment.length() > pointSpacing) {
            const QPointF next = segment.pointAt(pointSpacing / segment.length());
            p = normalised(next);
            strokePoints << p;
            segment.setP1(next);
        }
    }
    strokePoints << p;
    lastPointerPos = event->pos();
    // The band drawn on screen follows the pointer itself, so it keeps up with the hand even where
    // the recorded points lag behind by less than a spacing.
    if (strokeOutline)
        strokeOutline->addPoint(normalised(event->pos()));
    QGraphicsItem::update();
}

// Ends what the left button began: a pick arms the source for the next stroke, and a painted
// stroke becomes a spot through finishStroke.
void SpotFixControl::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QSizeF size = shownRect.size();
    if (picking) {
        picking = false;
        // Alt picks at the release: let go of it first and nothing is picked.
        if (pickingByButton || (event->modifiers() & Qt::AltModifier))
            armSource(QPointF(event->pos().x() / size.width(), event->pos().y() / size.height()));
        pickingByButton = false;
        return;
    }
    if (!drawing)
        return;
    drawing = false;
    BrushStroke stroke(strokePoints);
    // The brush's values are read at the release. The wheel cannot have changed them meanwhile,
    // because eventFilter swallows it while a stroke is drawn.
    stroke.setWidth(strokeSize());
    stroke.setFeathering(BrushResponseCurve::featherFromSlider(brush->feathering()));
    stroke.setPressure(BrushResponseCurve::opacityFromSlider(brush->pressure()));
    // The points are already in the stroke. Clearing them and the band before finishStroke leaves
    // no stroke state behind when publishing the spot refreshes the control.
    strokePoints.clear();
    strokeOutline.reset();
    finishStroke(stroke);
    QGraphicsItem::update();
}

void SpotFixControl::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    // The outlines follow the view (its Enter and Leave), not the image.
    hoverMoveEvent(event);
}

void SpotFixControl::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    // The brush stands in for the pointer over the image.
    if (showsOriginal()) {
        // No brush over the original: the view's hand pans it.
        pointerOver = false;
        QGraphicsItem::setCursor(Qt::OpenHandCursor);
        if (QWidget::hasFocus())
            QWidget::clearFocus();
        QGraphicsItem::update();
        event->ignore();
        return;
    }
    pointerOver = true;
    pointerPos = event->pos();
    // The event's modifiers are asked as well, because an Alt press made while another window had
    // the keyboard never reached watchPreviewEvent.
    sourcePicking = altHeld || (event->modifiers() & Qt::AltModifier) || pickSourceButton->isChecked();
    QGraphicsItem::setCursor(Qt::BlankCursor);
    QGraphicsItem::update();
}

// Whether the preview shows the unedited original, over which neither painting nor brush sizing
// takes place. In a plain scene without a main view it is false.
bool SpotFixControl::showsOriginal() const
{
    const auto* preview = qobject_cast<const MainScene*>(filteredScene.data());
    const MainView* view = preview ? preview->mainView() : nullptr;
    return view && view->mainWidget() && view->mainWidget()->showOriginal();
}

void SpotFixControl::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    // Off the image onto the backdrop only the brush goes.
    pointerOver = false;
    pressureShown = false;
    QGraphicsItem::unsetCursor();
    QGraphicsItem::update();
}

void SpotFixControl::keyPressEvent(QKeyEvent* event)
{
    // Without an active spot the keys are passed on, so the arrows and Delete keep their usual
    // meaning elsewhere.
    if (!pins || pins->activeLayer() < 0) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        pins->nudgeActiveLayer(event->key(), event->modifiers());
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        pins->deleteActiveLayer();
        return;
    default:
        event->ignore();
    }
}

// The pins' layer is scaled again from the rectangle last given to setImageRect, and the brush and
// stroke are redrawn.
void SpotFixControl::previewZoomChanged()
{
    placeLayer();
    QGraphicsItem::update();
}
