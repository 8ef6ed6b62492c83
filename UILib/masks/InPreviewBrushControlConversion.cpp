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
#include "PreviewItem.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <cmath>

namespace {

const int kStrokes = fourCharCode("BRst");
// The render request's entry that asks for layer masks.
constexpr int kLayerMasks = 1;
// The entry that renders those layers' lassos.
constexpr int kLassoLayers = 3;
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

bool InPreviewBrushControl::submitConversion(bool lasso, double scale)
{
    const auto item = currentImage(itemModel);
    const int layer = params.currentLayerIndex();
    if (!QGraphicsItem::isEnabled() || !parentItem() || !item || layer < 0) {
        LogToConsole(QStringLiteral("InPreviewBrushControl: no image or layer to convert"));
        return false;
    }
    RequestServer* server = conversionServer();
    if (!server) {
        LogToConsole(QStringLiteral("[Warning] - InPreviewBrushControl: no media cache to render the mask for its "
                                    "polygon"));
        return false;
    }
    // An earlier conversion's result would land on a mask that changed since.
    cancelConversion();
    attachServer(server);
    MediaCacheRequest request;
    const QSize size = item->croppedSize().isValid() ? item->croppedSize() : imagePixelSize();
    const QSize wanted(std::max(1, int(std::lround(size.width() * scale))),
                       std::max(1, int(std::lround(size.height() * scale))));
    // The mask is traced at the size the preview shows the image; a lasso
    // at the image's size scaled so that the lasso spans at most 500 pixels.
    const auto* preview = dynamic_cast<const PreviewItem*>(parentItem());
    if (!lasso && preview && preview->copyBackgroundRequest(request)) {
        // The masks come back as buffers, not as the preview's picture.
        request.toImage = false;
    } else {
        request.targetSize = lasso ? wanted
                                   : wanted.boundedTo(size.scaled(QSize(kTraceSize, kTraceSize), Qt::KeepAspectRatio));
    }
    request.kind = MediaCacheRequest::FullResPreview;
    request.wholeImage = true;
    request.applyCurrentEdit = true;
    request.countsAsPrecache = false;
    request.noStageCache = true;
    request.options.insert(kLayerMasks, QVariant::fromValue(QSet<int>{ layer }));
    if (lasso)
        request.options.insert(kLassoLayers, QVariant::fromValue(QSet<int>{ layer }));
    ++conversionGeneration;
    conversionItem = item->id();
    conversionLayer = layer;
    conversionLasso = lasso;
    conversionPending =
        server->submitRequest(item, DisplayParams(), request, this, QVariant(conversionGeneration), nullptr);
    if (!conversionPending)
        LogToConsole(QStringLiteral("[Warning] - InPreviewBrushControl: the mask of %1 could not be rendered")
                         .arg(item->fileName()));
    return conversionPending;
}

void InPreviewBrushControl::maskToPolygon()
{
    submitConversion(false, 1.0);
}

void InPreviewBrushControl::lassoToPolygon()
{
    const int at = strokes.indexOfFirst(Stroke::SegmentationKind);
    if (at < 0)
        return;
    const auto* region = static_cast<const SegmentationRegion*>(strokes.strokes().at(at));
    const CoordinatePolygon* lasso = nullptr;
    for (const CoordinatePolygon* polygon : region->polygons())
        if (polygon->type() == CoordinatePolygon::MarkerType && polygon->subType() == CoordinatePolygon::Lasso)
            lasso = polygon;
    const QSize size = imagePixelSize();
    if (!lasso || lasso->coordinateCount() < 2 || size.isEmpty())
        return;
    // The lasso's box is rendered at most 500 pixels across.
    const QRectF box = lasso->polygonF(QRectF(QPointF(0, 0), QSizeF(size))).boundingRect().toAlignedRect();
    const int diagonal = int(std::hypot(box.width(), box.height()));
    if (diagonal == 0)
        return;
    submitConversion(true, std::min(1.0, 500.0 / diagonal));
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
    const bool lasso = conversionLasso;
    const int selectionAt = strokes.indexOfFirst(Stroke::SegmentationKind);
    auto* selection = selectionAt >= 0 ? static_cast<SegmentationRegion*>(strokes.strokes()[selectionAt]) : nullptr;
    // The lasso went while its mask rendered: there is nothing to trace it for.
    if (lasso && (!selection || selection->lassoMarkerIndex() < 0)) {
        LogToConsole(QStringLiteral("InPreviewBrushControl: the lasso is gone; its traced polygon is dropped"));
        return;
    }
    MaskSegmentation tracer;
    tracer.outlinePointStep = lasso ? 20 : 35;
    if (!tracer.Mask_to_Points(mask) || tracer.outlinePoints.size() < 3) {
        LogToConsole(QStringLiteral("[Warning] - InPreviewBrushControl: the mask's outline could not be traced"));
        return;
    }
    // The outline's width: thin where a lasso is small beside the image.
    double width = 1;
    if (lasso) {
        width = 3;
        const QSize size = imagePixelSize();
        const QRectF image(QPointF(0, 0), QSizeF(size));
        const double imageDiagonal = std::hypot(size.width(), size.height());
        for (const CoordinatePolygon* marker : selection->polygons()) {
            if (marker->type() != CoordinatePolygon::MarkerType || marker->subType() != CoordinatePolygon::Lasso)
                continue;
            const QRect r = marker->polygonF(image).boundingRect().toAlignedRect();
            const double m = std::min(r.width(), r.height());
            const double dr = std::hypot(r.width(), r.height());
            if (m != 0 && dr != 0 && imageDiagonal * 3 * width / 100 > m)
                width = m / dr / 3;
            width = std::max(width, 0.1);
        }
    }
    auto* polygon = new CoordinatePolygon;
    polygon->setType(CoordinatePolygon::PolygonType);
    polygon->setBaseWidth(width);
    const double w = mask->area.Width();
    const double h = mask->area.Height();
    for (const auto& p : tracer.outlinePoints)
        polygon->appendCoordinate(CoordinateData(QPointF(2.0 * (p.first - mask->area.left) / w - 1.0,
                                                         2.0 * (p.second - mask->area.top) / h - 1.0)));
    polygon->setPolygonComplete(true);
    if (lasso) {
        // The lasso stays, followed by what it traced.
        const int marker = selection->lassoMarkerIndex();
        polygon->setIdentifier(selection->polygons().at(marker)->identifier());
        polygon->setInclude(selection->polygons().at(marker)->isInclude());
        while (selection->polygons().size() > marker + 1)
            selection->removePolygon(selection->polygons().size() - 1);
        selection->appendPolygon(polygon);
    } else {
        // The traced outline already holds what the colour ranges let through,
        // so the mask is replaced whole, ranges included: kept, they would
        // narrow the selection a second time.
        StrokeList converted(false);
        // The region goes under the new list's one implicit range, not an id
        // the list no longer holds.
        activeConstraint = converted.colorConstraints().ids().value(0, 1);
        SegmentationRegion region(activeConstraint);
        region.setErasing(false);
        region.appendPolygon(polygon);
        converted.addStroke(region);
        converted.colorConstraints().setSensitivity(1.5);
        strokes = converted;
    }
    params.setValue(params.currentLayerIndex(), kStrokes, QVariant::fromValue(strokes));
    emitStrokes(true, tr("%1;;%2").arg(lasso ? tr("Lasso") : tr("Convert"), tr("To Polygon")));
    if (!selectionSubPanel->isChecked())
        selectionSubPanel->trigger();
    reloadFromItem();
}
