// The mask turned into one selection polygon: the current layer's mask is
// rendered by the media cache, its outline traced, and the traced polygon
// replaces the mask as its selection. A result is taken only for the image,
// layer and request it was asked for.
#include "InPreviewBrushControl.h"

#include "CoordinatePolygon.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "LayerMaskMap.h"
#include "LogToConsole.h"
#include "MaskSegmentation.h"
#include "MediaCache.h"
#include "MediaCacheRequest.h"
#include "MediaItemsModel.h"
#include "RequestServer.h"
#include "SegmentationRegion.h"

#include <QAction>
#include <QItemSelectionModel>

#include <algorithm>
#include <cmath>

namespace {

const int kStrokes = fourCharCode("BRst");
// The render request's entry that asks for layer masks.
constexpr int kLayerMasks = 1;
// The longest side the mask is rendered at for tracing.
constexpr int kTraceSize = 1000;

std::shared_ptr<ImageMediaItem> currentImage(MediaItemsModel* model)
{
    if (!model || !model->selectionModel())
        return nullptr;
    const QModelIndex current = model->selectionModel()->currentIndex();
    auto item = std::dynamic_pointer_cast<ImageMediaItem>(current.isValid() ? model->mediaItem(current)
                                                                            : MediaItemPtr());
    return item && !item->isNull() ? item : nullptr;
}

} // namespace

RequestServer* InPreviewBrushControl::conversionServer() const
{
    // As the preview does: the media cache unless the window names another.
    return hooks.requestServer ? hooks.requestServer : MediaCache::existingInstance();
}

void InPreviewBrushControl::cancelConversion()
{
    if (!conversionPending)
        return;
    conversionPending = false;
    if (RequestServer* server = conversionServer())
        server->cancelRequests(this);
}

void InPreviewBrushControl::maskToPolygon()
{
    const auto item = currentImage(itemModel);
    const int layer = params.currentLayerIndex();
    if (!QGraphicsItem::isEnabled() || !parentItem() || !item || layer < 0) {
        LogToConsole(QStringLiteral("InPreviewBrushControl: no image or layer to convert"));
        return;
    }
    RequestServer* server = conversionServer();
    if (!server) {
        LogToConsole(QStringLiteral("[Warning] - InPreviewBrushControl: no media cache to render the mask for its "
                                    "polygon"));
        return;
    }
    // An earlier conversion's result would land on a mask that changed since.
    cancelConversion();
    attachServer(server);
    MediaCacheRequest request;
    request.kind = MediaCacheRequest::FullResPreview;
    const QSize size = item->croppedSize().isValid() ? item->croppedSize() : imagePixelSize();
    request.targetSize = size.scaled(QSize(kTraceSize, kTraceSize), Qt::KeepAspectRatio).boundedTo(size);
    request.wholeImage = true;
    request.applyCurrentEdit = true;
    request.countsAsPrecache = false;
    request.noStageCache = true;
    request.options.insert(kLayerMasks, QVariant::fromValue(QSet<int>{ layer }));
    ++conversionGeneration;
    conversionItem = item->id();
    conversionLayer = layer;
    conversionPending = server->submitRequest(item, DisplayParams(), request, this,
                                                           QVariant(conversionGeneration), nullptr);
    if (!conversionPending)
        LogToConsole(QStringLiteral("[Warning] - InPreviewBrushControl: the mask of %1 could not be rendered")
                         .arg(item->fileName()));
}

void InPreviewBrushControl::requestFinished(const QVariant&, const QVariant& identifier, const QVariant& information)
{
    if (!conversionPending || identifier.toInt() != conversionGeneration)
        return;
    conversionPending = false;
    const auto item = currentImage(itemModel);
    // The user moved on to another image or layer while the mask rendered.
    if (!item || item->id() != conversionItem || item->params().currentLayerIndex() != conversionLayer) {
        LogToConsole(QStringLiteral("InPreviewBrushControl: a mask render for another image or layer is dropped"));
        return;
    }
    const QMap<int, QVariant> facts = information.value<QMap<int, QVariant>>();
    const BFImageBufferPtr mask = facts.value(kLayerMasks).value<LayerMaskMap>().value(conversionLayer);
    if (!mask || mask->area.Width() <= 0 || mask->area.Height() <= 0) {
        LogToConsole(QStringLiteral("[Warning] - InPreviewBrushControl: the render brought no mask to convert"));
        return;
    }
    MaskSegmentation tracer;
    tracer.outlinePointStep = 35;
    if (!tracer.Mask_to_Points(mask) || tracer.outlinePoints.size() < 3) {
        LogToConsole(QStringLiteral("[Warning] - InPreviewBrushControl: the mask's outline could not be traced"));
        return;
    }
    SegmentationRegion region(activeConstraint);
    region.setErasing(false);
    CoordinatePolygon* polygon = region.addPolygon(CoordinatePolygon::PolygonType);
    polygon->setBaseWidth(1);
    const double w = mask->area.Width();
    const double h = mask->area.Height();
    for (const auto& p : tracer.outlinePoints)
        polygon->appendCoordinate(CoordinateData(QPointF(2.0 * (p.first - mask->area.left) / w - 1.0,
                                                         2.0 * (p.second - mask->area.top) / h - 1.0)));
    polygon->setPolygonComplete(true);
    // The mask is replaced; its colour constraints stay with it.
    const ColorConstraintSet constraints = strokes.colorConstraints();
    StrokeList converted(false);
    converted.colorConstraints() = constraints;
    converted.addStroke(region);
    converted.colorConstraints().setSensitivity(1.5);
    strokes = converted;
    params.setValue(params.currentLayerIndex(), kStrokes, QVariant::fromValue(strokes));
    emitStrokes(true, tr("%1;;%2").arg(tr("Convert"), tr("To Polygon")));
    if (!selectionSubPanel->isChecked())
        selectionSubPanel->trigger();
    reloadFromItem();
}
