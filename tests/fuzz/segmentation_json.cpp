// Segmentation regions as a layer's stroke list stores them: the bytes are
// read as a region object, written back and read again, which must give the
// same region; the marks are then measured, outlined, painted and walked
// through the item model.
#include "CoordinatePolygon.h"
#include "FuzzSupport.h"
#include "SegmentationModel.h"
#include "SegmentationRegion.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize<QGuiApplication>();
    // A painter's first state loads the font configuration for the process.
    FuzzSupport::withoutLeakChecks([] {
        QImage image(1, 1, QImage::Format_ARGB32);
        QPainter painter(&image);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(FuzzSupport::bytesOf(data, size));
    if (!document.isObject())
        return 0;
    SegmentationRegion region;
    region.fromJson(document.object());
    if (region.uuid().isNull() || region.polygons().size() > SegmentationRegion::maximumPolygons)
        std::abort();
    if (!(region.expand() >= -SegmentationRegion::maximumExpand && region.expand() <= SegmentationRegion::maximumExpand))
        std::abort();

    const QJsonDocument written = QJsonDocument::fromJson(region.toString().toUtf8());
    if (!written.isObject())
        std::abort();
    SegmentationRegion again;
    again.fromJson(written.object());
    if (again != region)
        std::abort();

    const IntRect area(0, 0, 64, 48);
    region.boundingRect(area);
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    const QRectF rect(0, 0, 64, 48);
    for (const CoordinatePolygon* polygon : region.polygons()) {
        polygon->outline(rect, false);
        polygon->paint(&painter, rect, false);
        polygon->detailedName();
    }
    painter.end();

    SegmentationModel model(&region);
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex polygon = model.index(row, 0);
        QModelIndexList anchors;
        for (int child = 0; child < model.rowCount(polygon); ++child)
            anchors.append(model.index(child, 0, polygon));
        model.groupedIndexes(anchors);
        model.removeRows(0, 1, polygon);
    }
    region.rotateRight();
    region.flipHorizontal();
    return 0;
}
