/*
 * Tracks the current image, the current layer and the set of open tools, and decides from them
 * whether the image's transform is hidden. Tool and layer changes go through a zero-interval
 * timer, so several in a row cause one update, while a change of image updates at once. update()
 * leads to disableTransform(), which hides layers and records what it hid, or to
 * enableTransform(), which uses that record to restore them and then clears it. A valid `locked`
 * index marks the switched-off state throughout.
 */
#include "TransformMinder.h"

#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "MediaParams.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QTimer>

namespace {

const int kTransformKey = fourCharCode("CrTx");
const int kVisibleKey = fourCharCode("LyVi");

std::shared_ptr<ImageMediaItem> imageAt(const MediaItemsModel& model, const QModelIndex& index)
{
    // Null when the item is not an image, because the dynamic cast fails; callers check for it.
    return std::dynamic_pointer_cast<ImageMediaItem>(
        model.data(index, MediaItemsModel::MediaItemRole).value<MediaItemPtr>());
}

// A layer's identifier: its uuid, or its position where the uuid is empty or
// shared, so that every hidden layer comes back.
QString layerId(const MediaParams& params, int index)
{
    const QString uuid = params.layer(index).uuid;
    int holders = 0;
    for (int i = 0; i < params.layerCount(); ++i)
        holders += params.layer(i).uuid == uuid;
    // Layers with uuids "a", "b", "b" get the ids "a", "#1" and "#2". A position id finds its
    // layer again only while the layer order stays the same.
    return uuid.isEmpty() || holders > 1 ? QStringLiteral("#%1").arg(index) : uuid;
}

QString undoText(const QString& change)
{
    return QStringLiteral("%1;;%2").arg(QObject::tr("Transform"), change);
}

} // namespace

TransformMinder::TransformMinder(MainWidget* widget, MediaItemsModel* itemModel, QObject* parent)
    : QObject(parent), mainWidget(widget), model(itemModel), updateTimer(new QTimer(this))
{
    updateTimer->setSingleShot(true);
    updateTimer->setInterval(0);
    connect(updateTimer, &QTimer::timeout, this, &TransformMinder::update);
    if (model) {
        // A model reset invalidates persistent indexes, so the layers must come back while
        // `locked` still leads to the item. Clearing the current index makes update() do that.
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            if (current.isValid())
                onCurrentChanged(QModelIndex(), QModelIndex());
        });
        if (QItemSelectionModel* selection = model->selectionModel()) {
            connect(selection, &QItemSelectionModel::currentChanged, this, &TransformMinder::onCurrentChanged);
            // Made while an image is current: that one is minded.
            current = selection->currentIndex();
        }
    }
    // Hidden layers are stored with the edit: give them back before the
    // catalog closes.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &TransformMinder::enableTransform);
}

TransformMinder::~TransformMinder()
{
    enableTransform();
}

bool TransformMinder::isLocked() const
{
    return locked.isValid();
}

QPolygonF TransformMinder::lockedOutline() const
{
    if (!isLocked())
        return QPolygonF();
    return transformer.sourceOutline(heldParameters, lockedOrientation, lockedImageSize);
}

void TransformMinder::scheduleUpdate()
{
    if (!updateTimer->isActive())
        updateTimer->start();
}

void TransformMinder::toolActiveChanged(const QString& tool, bool active)
{
    // A repeated report changes nothing, so a tool counts once however often it says it is open,
    // and one close removes it.
    if (active == activeTools.contains(tool))
        return;
    if (active)
        activeTools.insert(tool);
    else
        activeTools.remove(tool);
    scheduleUpdate();
}

void TransformMinder::onCurrentLayerChanged(int layer, int)
{
    if (layer == currentLayer)
        return;
    currentLayer = layer;
    scheduleUpdate();
}

void TransformMinder::onCurrentChanged(const QModelIndex& index, const QModelIndex&)
{
    if (current == index)
        return;
    current = index;
    update();
}

void TransformMinder::update()
{
    if (!activeTools.isEmpty() && current.isValid()) {
        // Already off for this image and layer. Any difference goes on to disableTransform(),
        // which first restores what was hidden and then decides afresh, since the answer depends
        // on where the current layer lies.
        if (current == locked && currentLayer == lockedLayer)
            return;
        disableTransform();
    } else if (locked.isValid()) {
        enableTransform();
    }
}

void TransformMinder::disableTransform()
{
    if (locked.isValid())
        enableTransform();
    hiddenLayers.clear();
    if (!model)
        return;
    const std::shared_ptr<ImageMediaItem> image = imageAt(*model, current);
    if (!image)
        return;
    MediaParams params = image->params();
    const int transformLayer = params.findLayerWithKey(kTransformKey);
    if (transformLayer < 0)
        return;
    // Tools other than spot fixes work on the layer they are in, which sees
    // the transform only when it lies after it.
    if (!activeTools.contains(QStringLiteral("SpotFix")) && transformLayer < params.currentLayerIndex())
        return;
    for (int i = transformLayer; i < params.layerCount(); ++i) {
        // Only visible layers are hidden and remembered, so a layer the user had hidden stays
        // hidden later. With the transform at 2 of five layers and layer 3 already hidden, the ids
        // of 2 and 4 are stored.
        if (params.value(kVisibleKey, i).toBool()) {
            params.setValue(i, kVisibleKey, false);
            hiddenLayers.insert(layerId(params, i));
        }
    }
    // Nothing visible was found from the transform on, so no edit is stored, no undo step is made
    // and the image is not locked.
    if (hiddenLayers.isEmpty())
        return;
    const QString transformText = params.value(kTransformKey, transformLayer).toString();

    model->setData(current, QVariant::fromValue(params), MediaItemsModel::ReplaceParamsRole);
    model->setItemsRenderParams(MediaList{image}, undoText(tr("Disabled")), false);

    locked = current;
    lockedLayer = params.currentLayerIndex();
    // Kept as they are at this moment, so that the outline and the mapping in enableTransform()
    // use the transform that was hidden.
    heldParameters.fromJsonString(transformText);
    lockedOrientation = image->orientation();
    lockedImageSize = image->imageSize();

    // At fit zoom there is no centre to keep. savedCentre then stays null, which tells
    // enableTransform() to leave the view alone as well.
    if (mainWidget && !mainWidget->isCurrentZoomFit()) {
        pendingCentre = mainWidget->currentViewCenter();
        TransformParameters transform;
        transform.fromJsonString(transformText);
        savedCentre = pendingCentre;
        // Maps in place, from the transformed image back to the untransformed one now shown.
        transformer.mapPointBack(transform, lockedOrientation, lockedImageSize, savedCentre);
        const QPointF centre = savedCentre;
        // Runs once control is back in the event loop. The point is captured by value because
        // savedCentre may have been cleared by then.
        QTimer::singleShot(0, this, [this, centre] {
            if (mainWidget)
                mainWidget->recenterView(centre);
        });
    }
    emit lockedChanged(true);
}

void TransformMinder::enableTransform()
{
    if (!locked.isValid() || hiddenLayers.isEmpty() || !model)
        return;
    const std::shared_ptr<ImageMediaItem> image = imageAt(*model, locked);
    bool changed = false;
    if (image) {
        MediaParams params = image->params();
        for (int i = 0; i < params.layerCount(); ++i) {
            const QString id = layerId(params, i);
            // A layer made visible again in the meantime is left as it is; if that holds for all
            // of them, no undo step is made.
            if (!params.value(kVisibleKey, i).toBool() && hiddenLayers.contains(id)) {
                params.setValue(i, kVisibleKey, true);
                changed = true;
                hiddenLayers.remove(id);
            }
        }
        // savedCentre serves only as a flag here. The point mapped forward is the view's present
        // centre, so panning done while a tool was open is kept.
        if (!savedCentre.isNull() && mainWidget) {
            savedCentre = QPointF();
            pendingCentre = mainWidget->currentViewCenter();
            transformer.mapPoint(heldParameters, lockedOrientation, lockedImageSize, pendingCentre);
            QTimer::singleShot(500, this, [this] {
                if (mainWidget)
                    mainWidget->recenterView(pendingCentre);
                pendingCentre = QPointF();
            });
        }
        if (changed) {
            model->setData(locked, QVariant::fromValue(params), MediaItemsModel::ReplaceParamsRole);
            model->setItemsRenderParams(MediaList{image}, undoText(tr("Enabled")), false);
        }
    }
    // Cleared even when the item is no longer an image, so no stale lock remains. The signal comes
    // last, when isLocked() already answers false.
    savedCentre = QPointF();
    locked = QPersistentModelIndex();
    lockedLayer = -1;
    hiddenLayers.clear();
    heldParameters.copyFrom(TransformParameters());
    lockedOrientation = 0;
    lockedImageSize = QSize(-1, -1);
    emit lockedChanged(false);
}
