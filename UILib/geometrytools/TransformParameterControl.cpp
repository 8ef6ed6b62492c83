#include "TransformParameterControl.h"

#include "AspectRatioDialog.h"
#include "AspectRatioPreset.h"
#include "AspectRatioPresetManager.h"
#include "CanvasSizeDialog.h"
#include "DoubleSliderControl.h"
#include "PartialPreset.h"
#include "TransformPresetManager.h"
#include "EditParameterKeys.h"
#include "ImageMediaItem.h"
#include "MediaItemsModel.h"
#include "MediaParams.h"
#include "TransformGeometry.h"
#include "TransformPreviewControl.h"
#include "TransformRenderer.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The preset an action stands for: its own action holds the preset, a menu's
// copy holds its uuid. Null for one the manager does not hold.
Preset* presetOf(PresetManager* manager, QAction* action)
{
    if (!manager || !action)
        return nullptr;
    if (auto* preset = action->data().value<Preset*>())
        return manager->indexOf(preset) >= 0 ? preset : nullptr;
    return manager->findPreset(action->data().toUuid());
}

bool layerShown(const QVariant& value)
{
    return value.isValid() && value.toBool();
}

} // namespace

TransformParameterControl::TransformParameterControl(MediaItemsModel* itemsModel, bool cropEnabled, QWidget* parent)
    : ParameterControl(parent), model(itemsModel), withCrop(cropEnabled)
{
    setObjectName(QStringLiteral("TransformParameterControl"));
    overlay = new TransformPreviewControl(this, cropEnabled);
    connect(overlay, &TransformPreviewControl::slideInProgressChanged, this,
            &TransformParameterControl::setSlideInProgress);
    // Requests within one pass of the event loop make one render.
    renderTimer = new QTimer(this);
    renderTimer->setSingleShot(true);
    renderTimer->setInterval(0);
    connect(renderTimer, &QTimer::timeout, this, &TransformParameterControl::renderPreview);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    const struct {
        QString label;
        int decimals;
        double minimum, maximum, step;
    } rows[SliderCount] = {
        {tr("Horizontal Stretch"), 2, 0.5, 2, 0.01},
        {tr("Vertical Stretch"), 2, 0.5, 2, 0.01},
        {tr("Vertical Keystone"), 2, -0.6, 0.6, 0.01},
        {tr("Horizontal Keystone"), 2, -0.6, 0.6, 0.01},
        {tr("Rotation"), 1, -60, 60, 0.1},
        {tr("Horizontal Position"), 2, -2, 2, 0.01},
        {tr("Vertical Position"), 2, -2, 2, 0.01},
    };
    int labelWidth = 0;
    for (const auto& row : rows)
        labelWidth = std::max(labelWidth, fontMetrics().horizontalAdvance(row.label) + 6);
    for (int i = 0; i < SliderCount; ++i) {
        if (!withCrop && (i == XOffset || i == YOffset)) {
            sliders[i] = nullptr;
            continue;
        }
        sliders[i] = new DoubleSliderControl(0, rows[i].label, QString(), labelWidth, rows[i].decimals, rows[i].minimum,
                                             rows[i].maximum, rows[i].step);
        sliders[i]->setObjectName(QStringLiteral("transformSlider%1").arg(i));
        layout->addWidget(sliders[i]);
        connect(sliders[i], &ParameterControl::ValueChanged, this,
                [this, i](int, const QVariant& value) { onSliderValue(i, value.toDouble()); });
        connect(sliders[i], &SliderControl::mouseWasReleased, this, &TransformParameterControl::endSlide);
    }

    auto* buttons = new QHBoxLayout;
    levelToolButton = new QToolButton(this);
    levelToolButton->setText(tr("Level"));
    levelToolButton->setToolTip(tr("Draw a line along the horizon to straighten (hold Ctrl)"));
    levelToolButton->setCheckable(true);
    buttons->addWidget(levelToolButton);
    drawCropToolButton = new QToolButton(this);
    drawCropToolButton->setText(tr("Draw Crop"));
    drawCropToolButton->setToolTip(tr("Draw a new crop rectangle (hold Shift)"));
    drawCropToolButton->setCheckable(true);
    drawCropToolButton->setVisible(withCrop);
    buttons->addWidget(drawCropToolButton);
    auto* resetButton = new QToolButton(this);
    resetButton->setText(tr("Reset"));
    buttons->addWidget(resetButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(resetButton, &QToolButton::clicked, this, &TransformParameterControl::reset);
    connect(levelToolButton, &QToolButton::toggled, overlay, [this] { overlay->update(); });
    connect(drawCropToolButton, &QToolButton::toggled, overlay, [this] { overlay->update(); });

    // Presets, the aspect ratio, the crop's turn and the canvas.
    auto* sizes = new QHBoxLayout;
    presetButton = new QToolButton(this);
    presetButton->setObjectName(QStringLiteral("transformPresets"));
    presetButton->setText(tr("Presets"));
    presetButton->setPopupMode(QToolButton::InstantPopup);
    transformPresetMenu = new QMenu(presetButton);
    presetButton->setMenu(transformPresetMenu);
    connect(transformPresetMenu, &QMenu::aboutToShow, this, &TransformParameterControl::presetMenuAboutToShow);
    connect(transformPresetMenu, &QMenu::aboutToHide, this, &TransformParameterControl::presetMenuAboutToHide);
    sizes->addWidget(presetButton);
    aspectButton = new QToolButton(this);
    aspectButton->setObjectName(QStringLiteral("aspectRatio"));
    aspectButton->setToolTip(tr("Select an aspect ratio"));
    aspectButton->setPopupMode(QToolButton::InstantPopup);
    ratioMenu = new QMenu(aspectButton);
    aspectButton->setMenu(ratioMenu);
    defaultRatioGroup = new QActionGroup(this);
    createRatioAction = new QAction(tr("Create Custom Aspect Ratio..."), this);
    connect(createRatioAction, &QAction::triggered, this, &TransformParameterControl::createAspectRatio);
    connect(ratioMenu, &QMenu::aboutToShow, this, &TransformParameterControl::aspectRatioMenuAboutToShow);
    connect(ratioMenu, &QMenu::aboutToHide, this, &TransformParameterControl::aspectRatioMenuAboutToHide);
    connect(defaultRatioGroup, &QActionGroup::triggered, this, [this](QAction* action) {
        if (ratioPresets)
            ratioPresets->setDefaultAspectRatio(action->data().toUuid());
    });
    sizes->addWidget(aspectButton);
    auto* transposeButton = new QToolButton(this);
    transposeButton->setObjectName(QStringLiteral("transposeButton"));
    transposeButton->setText(tr("Swap"));
    transposeButton->setToolTip(tr("Switch crop region orientation between portrait and landscape"));
    connect(transposeButton, &QToolButton::clicked, this, &TransformParameterControl::swapOrientation);
    sizes->addWidget(transposeButton);
    sizes->addStretch();
    layout->addLayout(sizes);
    auto* canvas = new QHBoxLayout;
    auto* canvasChange = new QToolButton(this);
    canvasChange->setObjectName(QStringLiteral("canvasChangeButton"));
    canvasChange->setText(tr("Canvas..."));
    connect(canvasChange, &QToolButton::clicked, this, &TransformParameterControl::onCanvasChangeClicked);
    canvas->addWidget(canvasChange);
    auto* canvasReset = new QToolButton(this);
    canvasReset->setObjectName(QStringLiteral("canvasResetButton"));
    canvasReset->setText(tr("Whole Image"));
    connect(canvasReset, &QToolButton::clicked, this, &TransformParameterControl::onCanvasResetClicked);
    canvas->addWidget(canvasReset);
    canvas->addStretch();
    for (QToolButton* b : {aspectButton, transposeButton, canvasChange, canvasReset})
        b->setVisible(withCrop);
    layout->addLayout(canvas);

    constrainBox = new QCheckBox(tr("Constrain Crop"), this);
    constrainBox->setToolTip(tr("Keep the crop on image pixels"));
    constrainBox->setVisible(withCrop);
    layout->addWidget(constrainBox);
    connect(constrainBox, &QCheckBox::clicked, this, &TransformParameterControl::onConstrainClicked);
    layout->addStretch();

    if (!withCrop)
        params.setConstrained(false);
    updateControls();
}

TransformParameterControl::~TransformParameterControl()
{
    // Nothing the preview hid may stay hidden.
    if (expanded)
        expandedChanged(false);
    delete overlay.data();
}

QVector<int> TransformParameterControl::GetParameterKeys() const
{
    return {EditKey::Transform};
}

void TransformParameterControl::SetValueWithKey(int, QVariant)
{
    // The panel reads the transform from the items itself.
}

bool TransformParameterControl::repairPreviewTransform(MediaParams& edit)
{
    const int layer = edit.findLayerWithKey(EditKey::Transform);
    if (layer < 0)
        return false;
    TransformParameters stored;
    if (!stored.fromJsonString(edit.value(EditKey::Transform, layer).toString()) || !stored.isPreviewOnly())
        return false;
    TransformParameters repaired;
    if (stored.hasReferenceParameters())
        stored.referenceParameters(repaired);
    else
        repaired.copyFrom(stored);
    repaired.setPreviewOnly(false);
    repaired.clearReferenceParameters();
    edit.setValue(layer, EditKey::Transform, repaired.toJsonString());
    return true;
}

void TransformParameterControl::setToolAction(QAction* action)
{
    if (toolAction || !action)
        return;
    toolAction = action;
    connect(action, &QAction::toggled, this, &TransformParameterControl::expandedChanged);
}

QModelIndexList TransformParameterControl::selectedIndexes() const
{
    if (!model || !model->selectionModel())
        return {};
    return model->selectionModel()->selectedIndexes();
}

void TransformParameterControl::applyToSelection()
{
    applyToItems(params, selectedIndexes(), false, false);
}

void TransformParameterControl::hideLayersAbove(MediaParams& edit, int transformLayer, const QUuid& item)
{
    QStringList& list = hidden[item];
    for (int i = transformLayer + 1; i < edit.layerCount(); ++i) {
        if (!layerShown(edit.value(EditKey::LayerVisible, i)))
            continue;
        MediaParams::Layer record = edit.layer(i);
        if (record.uuid.isEmpty()) {
            // Found again by identifier: indexes shift when layers come and go.
            record.uuid = QUuid::createUuid().toString();
            edit.setLayer(i, record);
        }
        edit.setValue(i, EditKey::LayerVisible, false);
        if (!list.contains(record.uuid))
            list.append(record.uuid);
    }
    if (list.isEmpty())
        hidden.remove(item);
}

void TransformParameterControl::restoreHiddenLayers(MediaParams& edit, const QUuid& item)
{
    const QStringList list = hidden.take(item);
    for (int i = 0; i < edit.layerCount(); ++i)
        if (list.contains(edit.layer(i).uuid))
            edit.setValue(i, EditKey::LayerVisible, true);
}

void TransformParameterControl::applyToItems(const TransformParameters& p, const QModelIndexList& indexes,
                                             bool commit, bool fromPreset)
{
    if (!model)
        return;
    const bool suppressed = model->undoableChangeSuppressed();
    model->setUndoableChangeSuppressed(true);
    const QString layerId = QUuid::createUuid().toString();
    const QModelIndex currentOfSelection = model->selectionModel() ? model->selectionModel()->currentIndex() : QModelIndex();
    MediaList changed;
    for (const QModelIndex& index : indexes) {
        const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
        if (!item)
            continue;
        MediaParams edit = index.data(MediaItemsModel::RenderParamsRole).value<MediaParams>();
        const int o = std::max(1, index.data(MediaItemsModel::OrientationRole).toInt());
        const QSize size = index.data(MediaItemsModel::OrientedSizeRole).toSize();
        int layer = edit.findLayerWithKey(EditKey::Transform);

        TransformParameters next;
        next.copyFrom(p);
        if (!withCrop)
            next.setConstrained(false);
        if (next.isConstrained() && !size.isEmpty()) {
            transformerObject.constrainParameters(next, o, size);
            if (fromPreset && index == currentOfSelection)
                params.copyFrom(next);
        }
        if (layer >= 0 && next.isPreviewOnly()) {
            TransformParameters old;
            old.fromJsonString(edit.value(EditKey::Transform, layer).toString());
            old.setPreviewOnly(false);
            if (old.hasReferenceParameters()) {
                TransformParameters reference;
                old.referenceParameters(reference);
                next.setReferenceParameters(reference);
            } else {
                old.clearReferenceParameters();
                next.setReferenceParameters(old);
                hideLayersAbove(edit, layer, item->id());
            }
        }

        if (next == TransformParameters::defaults()) {
            edit.removeValueFromAllLayers(EditKey::Transform);
            restoreHiddenLayers(edit, item->id());
            if (layer > 0)
                edit.removeLayer(layer);
        } else {
            if (layer < 0) {
                edit.insertLayer(edit.layerCount(), false);
                layer = edit.layerCount() - 1;
                MediaParams::Layer record = edit.layer(layer);
                record.name = withCrop ? tr("Crop and Transform") : tr("Transform");
                record.autoName = false;
                record.uuid = layerId;
                edit.setLayer(layer, record);
            }
            if (commit && !fromPreset) {
                next.clearReferenceParameters();
                restoreHiddenLayers(edit, item->id());
            }
            edit.setValue(layer, EditKey::Transform, next.toJsonString());
        }
        model->setData(index, QVariant::fromValue(edit), MediaItemsModel::RenderParamsMode1Role);
        if (commit)
            changed.append(item);
    }
    model->setUndoableChangeSuppressed(suppressed);
    if (commit && !changed.isEmpty())
        model->setItemsRenderParams(changed, QStringLiteral("%1;;%2").arg(tr("Transform"), tr("Changed")), false);
    updateControls();
    emit transformChanged();
}

void TransformParameterControl::setCropAspectRatio(QSize ratio)
{
    const int o = std::max(1, currentOrientation);
    if (ratio.width() < 0 || ratio.height() < 0) {
        params.setAspectRatio(o, ratio);
        return;
    }
    if (ratio.width() == 0 || ratio.height() == 0) {
        params.setAdjustedSize(o, QSize(-1, -1));
        params.setAspectRatio(o, ratio);
        return;
    }
    const QSize bound = currentSize.isEmpty() ? QSize(20000, 20000) : currentSize;
    const QSize size = TransformGeometry::sizeForRatio(params.adjustedSizeWithin(o, bound), ratio, bound);
    params.setAspectRatio(o, ratio);
    params.setAdjustedSize(o, size == currentSize ? QSize(-1, -1) : size);
    if (params.isConstrained())
        constrainToImage();
}

void TransformParameterControl::constrainToImage()
{
    if (!currentSize.isEmpty())
        transformerObject.constrainParameters(params, std::max(1, currentOrientation), currentSize);
}

void TransformParameterControl::updateControls()
{
    updatingControls = true;
    currentOrientation = 1;
    currentSize = QSize(-1, -1);
    if (current.isValid()) {
        currentOrientation = std::max(1, current.data(MediaItemsModel::OrientationRole).toInt());
        currentSize = current.data(MediaItemsModel::OrientedSizeRole).toSize();
        if (!currentSize.isValid())
            currentSize = QSize(-1, -1);
    }
    const int o = currentOrientation;
    const double values[SliderCount] = {params.xScale(o), params.yScale(o), params.verticalKeystone(o),
                                        params.horizontalKeystone(o), params.rotation(o), params.offset(o).x(),
                                        params.offset(o).y()};
    for (int i = 0; i < SliderCount; ++i)
        if (sliders[i])
            sliders[i]->SetValueWithKey(0, values[i]);
    constrainBox->setChecked(params.isConstrained());
    aspectButton->setText(aspectRatioText());
    if (overlay)
        overlay->transformParametersChanged();
    updatingControls = false;
}

void TransformParameterControl::onSliderValue(int which, double value)
{
    if (updatingControls)
        return;
    const int o = std::max(1, currentOrientation);
    const double shown[SliderCount] = {params.xScale(o), params.yScale(o), params.verticalKeystone(o),
                                       params.horizontalKeystone(o), params.rotation(o), params.offset(o).x(),
                                       params.offset(o).y()};
    if (value == shown[which])
        return;
    if (!slideInProgress) {
        setSlideInProgress(true);
        if (overlay && (which == Rotation || which == VerticalKeystone || which == HorizontalKeystone))
            overlay->setAlignmentGuideActive(true);
    }
    switch (which) {
    case XScale:
        params.setXScale(o, value);
        break;
    case YScale:
        params.setYScale(o, value);
        break;
    case VerticalKeystone:
        params.setVerticalKeystone(o, value);
        break;
    case HorizontalKeystone:
        params.setHorizontalKeystone(o, value);
        break;
    case Rotation:
        params.setRotation(o, value);
        break;
    case XOffset:
    case YOffset: {
        QPointF offset = params.offset(o);
        (which == XOffset ? offset.rx() : offset.ry()) = value;
        if (params.isConstrained() && !currentSize.isEmpty())
            params.constrainOffset(o, currentSize, transformerObject.transformedOutline(params, o, currentSize),
                                   slideStart.offset(o), offset);
        params.setOffset(o, offset);
        break;
    }
    default:
        break;
    }
    if (which <= Rotation && params.isConstrained()) {
        // From the slide's start size, so the crop does not shrink step by step.
        params.setAdjustedSize(o, slideStart.adjustedSize(o));
        constrainToImage();
    }
    applyToSelection();
}

void TransformParameterControl::setSlideInProgress(bool sliding)
{
    if (sliding == slideInProgress)
        return;
    slideInProgress = sliding;
    if (sliding)
        slideStart.copyFrom(params);
    else
        slideStart.copyFrom(TransformParameters::defaults());
    emit slideInProgressChanged(sliding);
    if (!sliding && overlay)
        overlay->transformParametersChanged();
}

void TransformParameterControl::endSlide()
{
    if (!slideInProgress)
        return;
    setSlideInProgress(false);
    if (overlay)
        overlay->setAlignmentGuideActive(false);
}

void TransformParameterControl::onConstrainClicked(bool checked)
{
    if (updatingControls || checked == params.isConstrained())
        return;
    params.setConstrained(checked);
    if (checked)
        constrainToImage();
    applyToSelection();
}

void TransformParameterControl::reset()
{
    levelToolButton->setChecked(false);
    drawCropToolButton->setChecked(false);
    params.copyFrom(TransformParameters::defaults());
    if (!withCrop)
        params.setConstrained(false);
    params.setPreviewOnly(true);
    applyToSelection();
}

void TransformParameterControl::invalidate()
{
    updateControls();
}

void TransformParameterControl::swapOrientation()
{
    const int o = std::max(1, currentOrientation);
    if (currentSize.isEmpty())
        return;
    QSize size = params.adjustedSizeWithin(o, currentSize);
    size.transpose();
    if (size.width() > currentSize.width() || size.height() > currentSize.height())
        size = size.scaled(currentSize, Qt::KeepAspectRatio);
    QSize ratio = params.aspectRatio(o);
    if (ratio.width() > 0 && ratio.height() > 0)
        params.setAspectRatio(o, ratio.transposed());
    params.setAdjustedSize(o, size == currentSize ? QSize(-1, -1) : size);
    if (params.isConstrained())
        constrainToImage();
    applyToSelection();
}

void TransformParameterControl::onEnter()
{
    if (levelToolButton->isChecked()) {
        levelToolButton->setChecked(false);
        return;
    }
    if (drawCropToolButton->isChecked()) {
        drawCropToolButton->setChecked(false);
        return;
    }
    if (overlay && overlay->isQuadEditing()) {
        overlay->setQuadEditing(false);
        return;
    }
    if (toolAction)
        toolAction->trigger();
    else
        expandedChanged(false);
}

void TransformParameterControl::onQuitApp()
{
    if (expanded)
        expandedChanged(false);
}

void TransformParameterControl::expandedChanged(bool open)
{
    if (open == expanded)
        return;
    expanded = open;
    if (open) {
        connectModelSignals();
        updateControls();
        return;
    }
    levelToolButton->setChecked(false);
    drawCropToolButton->setChecked(false);
    disconnectModelSignals();
    params.copyFrom(TransformParameters::defaults());
    if (!withCrop)
        params.setConstrained(false);
    if (overlay)
        overlay->setToolActive(false);
    updateControls();
}

void TransformParameterControl::connectModelSignals()
{
    if (!model || !modelConnections.isEmpty())
        return;
    onModelReset();
    QItemSelectionModel* selection = model->selectionModel();
    modelConnections << connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                                &TransformParameterControl::onModelAboutToBeReset)
                     << connect(model, &QAbstractItemModel::modelReset, this, &TransformParameterControl::onModelReset);
    if (selection)
        modelConnections << connect(selection, &QItemSelectionModel::selectionChanged, this,
                                    &TransformParameterControl::onSelectionChanged)
                         << connect(selection, &QItemSelectionModel::currentChanged, this,
                                    &TransformParameterControl::onCurrentChanged);
    modelConnections << connect(model, &QAbstractItemModel::dataChanged, this,
                                &TransformParameterControl::onDataChanged);
}

void TransformParameterControl::disconnectModelSignals()
{
    if (modelConnections.isEmpty())
        return;
    for (const QMetaObject::Connection& c : qAsConst(modelConnections))
        disconnect(c);
    modelConnections.clear();
    onModelAboutToBeReset();
}

void TransformParameterControl::onModelAboutToBeReset()
{
    QItemSelectionModel* selection = model ? model->selectionModel() : nullptr;
    onCurrentChanged(QModelIndex(), current);
    if (selection)
        onSelectionChanged(QItemSelection(), selection->selection());
}

void TransformParameterControl::onModelReset()
{
    QItemSelectionModel* selection = model ? model->selectionModel() : nullptr;
    if (!selection)
        return;
    if (selection->hasSelection())
        onSelectionChanged(selection->selection(), QItemSelection());
    if (selection->currentIndex().isValid())
        onCurrentChanged(selection->currentIndex(), QModelIndex());
}

void TransformParameterControl::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (!deselected.isEmpty()) {
        TransformParameters committed;
        committed.copyFrom(params);
        committed.setPreviewOnly(false);
        committed.clearReferenceParameters();
        const int o = std::max(1, currentOrientation);
        if (withCrop) {
            TransformParameters free;
            free.copyFrom(committed);
            free.setAspectRatio(o, QSize(-1, -1));
            if (committed.aspectRatio(o) == QSize(0, 0) && free == TransformParameters::defaults())
                committed.setAspectRatio(o, QSize(-1, -1));
        } else {
            committed.setConstrained(false);
        }
        applyToItems(committed, deselected.indexes(), true, false);
    }
    if (!selected.isEmpty() && current.isValid()) {
        params.setPreviewOnly(true);
        if (!withCrop)
            params.setConstrained(false);
        applyToSelection();
    }
}

void TransformParameterControl::onCurrentChanged(const QModelIndex& now, const QModelIndex& previous)
{
    if ((previous.isValid() || current.isValid()) && overlay) {
        overlay->setQuadEditing(false);
        overlay->setToolActive(false);
    }
    if (previous.isValid() || current.isValid()) {
        stopPreviewRender();
        current = QPersistentModelIndex();
    }
    if (!now.isValid())
        return;
    current = QPersistentModelIndex(now);
    loadCurrentItemParameters();
    if (!withCrop)
        params.setConstrained(false);
    params.setPreviewOnly(true);
    applyToSelection();
    if (expanded && overlay)
        overlay->setToolActive(true);
    triggerRenderTimer();
    showCachedImage();
}

void TransformParameterControl::loadCurrentItemParameters()
{
    const MediaParams edit = current.data(MediaItemsModel::RenderParamsRole).value<MediaParams>();
    const int layer = edit.findLayerWithKey(EditKey::Transform);
    params.fromJsonString(layer >= 0 ? edit.value(EditKey::Transform, layer).toString() : QString());
    updateControls();
}

void TransformParameterControl::setRenderManager(RenderManager* manager)
{
    delete renderer.data();
    renderer = new TransformRenderer(manager, this);
    connect(renderer, &TransformRenderer::renderCompleted, this, &TransformParameterControl::onRenderCompleted);
}

void TransformParameterControl::setDisplay(const ColorManager::ColorProfilePtr& profile, double devicePixelRatio)
{
    if (profile == displayProfile && devicePixelRatio == displayRatio)
        return;
    displayProfile = profile;
    displayRatio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    triggerRenderTimer();
}

void TransformParameterControl::triggerRenderTimer()
{
    if (!renderTimer->isActive())
        renderTimer->start();
}

MediaParams TransformParameterControl::withoutTransform(MediaParams edit)
{
    edit.removeValueFromAllLayers(EditKey::Transform);
    return edit;
}

std::shared_ptr<ImageMediaItem> TransformParameterControl::currentImage() const
{
    return std::dynamic_pointer_cast<ImageMediaItem>(current.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>());
}

QSize TransformParameterControl::previewTargetSize() const
{
    if (!overlay)
        return QSize();
    QSize target = overlay->imageRect().toRect().size();
    const auto item = currentImage();
    // Never larger than the image as it comes out of its crop.
    if (item && item->croppedSize().isValid() && !item->croppedSize().isEmpty()
        && (target.width() > item->croppedSize().width() || target.height() > item->croppedSize().height()))
        target = target.scaled(item->croppedSize(), Qt::KeepAspectRatio);
    return target;
}

void TransformParameterControl::renderPreview()
{
    if (!overlay || !overlay->isToolActive() || !current.isValid() || !renderer)
        return;
    if (renderer->isPending()) {
        renderAgain = true;
        return;
    }
    const auto item = currentImage();
    const QSize target = previewTargetSize();
    if (!item || target.isEmpty())
        return;
    renderParameters = withoutTransform(current.data(MediaItemsModel::RenderParamsRole).value<MediaParams>());
    renderer->requestRender(item, allowThumbnail, target, displayProfile, displayRatio);
}

void TransformParameterControl::onRenderCompleted(const QImage& image, bool wasFromThumbnail)
{
    // A failed render keeps the picture shown.
    if (image.isNull() || !overlay)
        return;
    overlay->setImage(image);
    if (wasFromThumbnail || renderAgain) {
        allowThumbnail = false;
        renderAgain = false;
        triggerRenderTimer();
    }
}

void TransformParameterControl::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                              const QVector<int>& roles)
{
    const bool paramsChanged = roles.contains(MediaItemsModel::RenderParamsRole);
    const bool orientationChanged = roles.contains(MediaItemsModel::OrientationRole);
    if ((!paramsChanged && !orientationChanged) || !current.isValid() || current.parent() != topLeft.parent()
        || current.row() < topLeft.row() || current.row() > bottomRight.row())
        return;
    // A change of the transform alone is drawn by the overlay itself.
    if (orientationChanged
        || !(withoutTransform(current.data(MediaItemsModel::RenderParamsRole).value<MediaParams>())
             == renderParameters))
        triggerRenderTimer();
}

void TransformParameterControl::showCachedImage()
{
    if (!overlay || !overlay->isToolActive() || !current.isValid() || !renderer)
        return;
    const auto item = currentImage();
    const QSize target = overlay->imageRect().toRect().size();
    if (!item || target.isEmpty())
        return;
    const QImage cached = renderer->cachedImage(item, allowThumbnail, target, displayProfile, displayRatio);
    if (!cached.isNull())
        overlay->setImage(cached);
}

void TransformParameterControl::stopPreviewRender()
{
    if (renderer)
        renderer->cancelRender();
    renderTimer->stop();
    allowThumbnail = true;
    renderAgain = false;
}

TransformRenderer* TransformParameterControl::previewRenderer() const
{
    return renderer.data();
}

void TransformParameterControl::setPresetManagers(TransformPresetManager* transforms, AspectRatioPresetManager* ratios)
{
    transformPresets = transforms;
    ratioPresets = ratios;
    presetButton->setEnabled(transforms);
    aspectButton->setText(aspectRatioText());
}

QString TransformParameterControl::aspectRatioText() const
{
    const QSize ratio = params.aspectRatio(std::max(1, currentOrientation));
    if (ratio.width() < 0 || ratio.height() < 0)
        return tr("Free");
    if (ratio.width() == 0 || ratio.height() == 0)
        return tr("Original");
    if (ratioPresets)
        for (Preset* preset : ratioPresets->presets())
            if (auto* r = qobject_cast<AspectRatioPreset*>(preset))
                if (!r->isUnset() && (r->aspectRatio() == ratio || r->aspectRatio() == ratio.transposed()))
                    return r->presetName();
    return QStringLiteral("%1 x %2").arg(ratio.width()).arg(ratio.height());
}

void TransformParameterControl::presetMenuAboutToShow()
{
    transformPresetMenu->clear();
    if (!transformPresets)
        return;
    transformPresets->addActionsTo(*transformPresetMenu);
    presetMenuConnections << connect(transformPresets->actionGroup(), &QActionGroup::triggered, this,
                                     &TransformParameterControl::applyPreset)
                          << connect(transformPresets, &PresetManager::saveExistingRequested, this,
                                     &TransformParameterControl::saveExistingPreset);
}

void TransformParameterControl::presetMenuAboutToHide()
{
    // Later: the chosen action is delivered after the menu hides.
    QTimer::singleShot(0, this, [this] {
        for (const QMetaObject::Connection& c : qAsConst(presetMenuConnections))
            disconnect(c);
        presetMenuConnections.clear();
    });
}

void TransformParameterControl::applyPreset(QAction* action)
{
    if (!transformPresets || !action || selectedIndexes().isEmpty())
        return;
    auto* preset = qobject_cast<PartialPreset*>(presetOf(transformPresets, action));
    if (!preset || !preset->values().contains(quint32(EditKey::Transform)))
        return;
    params.fromJsonString(preset->values().value(quint32(EditKey::Transform)).toString());
    params.setPreviewOnly(true);
    if (!withCrop)
        params.setConstrained(false);
    applyToItems(params, selectedIndexes(), true, true);
    updateControls();
    emit presetApplied();
}

void TransformParameterControl::saveExistingPreset()
{
    if (!transformPresets || !current.isValid())
        return;
    auto* preset = qobject_cast<PartialPreset*>(transformPresets->selectedPreset());
    if (!preset)
        return;
    MediaParams edit = current.data(MediaItemsModel::RenderParamsRole).value<MediaParams>();
    const int layer = edit.findLayerWithKey(EditKey::Transform);
    if (layer >= 0)
        edit.setCurrentLayer(layer);
    transformPresets->beginUpdate();
    preset->captureValues(edit);
    transformPresets->endUpdate();
}

void TransformParameterControl::aspectRatioMenuAboutToShow()
{
    ratioMenu->clear();
    for (QAction* action : defaultRatioGroup->actions()) {
        defaultRatioGroup->removeAction(action);
        delete action;
    }
    if (!ratioPresets)
        return;
    const QSize ratio = params.aspectRatio(std::max(1, currentOrientation));
    AspectRatioPreset* defaultPreset = ratioPresets->defaultAspectRatioPreset();
    for (Preset* preset : ratioPresets->presets()) {
        auto* r = qobject_cast<AspectRatioPreset*>(preset);
        if (!r || (ratioPresets->isPresetHidden(r) && !r->isUnset()))
            continue;
        QAction* own = r->action();
        if (own) {
            own->setCheckable(true);
            own->setChecked(r->aspectRatio() == ratio || r->aspectRatio() == ratio.transposed());
            ratioMenu->addAction(own);
        }
        auto* choice = new QAction(r->presetName(), defaultRatioGroup);
        choice->setCheckable(true);
        choice->setData(r->uuid());
        choice->setChecked(r == defaultPreset);
    }
    ratioMenu->addSeparator();
    QMenu* defaults = ratioMenu->addMenu(tr("Default Aspect Ratio"));
    defaults->addActions(defaultRatioGroup->actions());
    ratioMenu->addAction(createRatioAction);
    if (ratioPresets->manageAction())
        ratioMenu->addAction(ratioPresets->manageAction());
    ratioMenuConnection = connect(ratioPresets->actionGroup(), &QActionGroup::triggered, this,
                                  &TransformParameterControl::applyAspectRatio);
}

void TransformParameterControl::aspectRatioMenuAboutToHide()
{
    QTimer::singleShot(0, this, [this] { disconnect(ratioMenuConnection); });
}

void TransformParameterControl::applyAspectRatio(QAction* action)
{
    if (!ratioPresets || !action)
        return;
    auto* preset = qobject_cast<AspectRatioPreset*>(presetOf(ratioPresets, action));
    if (!preset)
        return;
    setCropAspectRatio(preset->aspectRatio());
    applyToSelection();
}

void TransformParameterControl::createAspectRatio()
{
    if (!ratioPresets)
        return;
    AspectRatioDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ratioPresets->beginUpdate();
    auto* preset = qobject_cast<AspectRatioPreset*>(ratioPresets->createPreset(true));
    if (preset) {
        const QString name = dialog.description().isEmpty() ? dialog.descriptionLineEdit()->placeholderText()
                                                             : dialog.description();
        preset->setPresetName(name);
        preset->setAspectRatio(dialog.aspectRatio());
    }
    ratioPresets->endUpdate();
    ratioPresets->save();
}

void TransformParameterControl::onCanvasChangeClicked()
{
    const int o = std::max(1, currentOrientation);
    CanvasSizeDialog dialog(ratioPresets, params, o, currentSize, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    params.setAdjustedSize(o, dialog.parameters.adjustedSize(o));
    params.setAspectRatio(o, dialog.parameters.aspectRatio(o));
    if (params.isConstrained() && !currentSize.isEmpty()) {
        const QSize size = params.adjustedSizeWithin(o, currentSize);
        QPointF corner((currentSize.width() - size.width()) / 2, (currentSize.height() - size.height()) / 2);
        const QPointF offset = params.offset(o);
        if (std::fabs(offset.x()) > 1e-12 || std::fabs(offset.y()) > 1e-12)
            corner -= QPointF(offset.x() * (currentSize.width() / 2), offset.y() * (currentSize.height() / 2));
        const QPolygonF outline = transformerObject.transformedOutline(params, o, currentSize);
        if (!TransformParameters::polygonContainsRect(outline, QRectF(corner, QSizeF(size))))
            params.setConstrained(false);
    }
    applyToSelection();
}

void TransformParameterControl::onCanvasResetClicked()
{
    const int o = std::max(1, currentOrientation);
    params.setAdjustedSize(o, QSize(-1, -1));
    params.setConstrained(false);
    params.setOffset(o, QPointF(0, 0));
    const QSize ratio = params.aspectRatio(o);
    if (ratio.width() >= 0 && ratio.height() >= 0)
        params.setAspectRatio(o, QSize(-1, -1));
    applyToSelection();
}
