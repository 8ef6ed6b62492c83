#include "PolygonPreviewControl.h"

#include "CoordinatePolygon.h"
#include "SegmentationModel.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// How near the first point a click closes the polygon, in view pixels.
constexpr double kCloseDistance = 8.0;

} // namespace

PolygonPreviewControl::PolygonPreviewControl()
{
    setObjectName(QStringLiteral("PolygonPreviewControl"));
    setFlag(QGraphicsItem::ItemIsFocusable, true);
    polygons = new SegmentationModel(&segmentation, this);
    QSettings settings;
    settings.beginGroup(objectName());
    colour = settings.value(QStringLiteral("color"), QColor(80, 200, 255)).value<QColor>();
    if (!colour.isValid())
        colour = QColor(80, 200, 255);
    bool ok = false;
    const double stored = settings.value(QStringLiteral("opacity"), 0.75).toDouble(&ok);
    opacity = ok && stored >= 0 && stored <= 1 ? stored : 0.75;
    interior = settings.value(QStringLiteral("interiorOutline"), false).toBool();
}

PolygonPreviewControl::~PolygonPreviewControl() = default;

void PolygonPreviewControl::setOverlayColor(const QColor& color)
{
    if (!color.isValid() || color.toRgb() == colour)
        return;
    colour = color.toRgb();
    QSettings().setValue(objectName() + QStringLiteral("/color"), colour);
    QGraphicsItem::update();
}

void PolygonPreviewControl::setOverlayOpacity(double value)
{
    if (!(value >= 0 && value <= 1) || value == opacity)
        return;
    opacity = value;
    QSettings().setValue(objectName() + QStringLiteral("/opacity"), opacity);
    QGraphicsItem::update();
}

void PolygonPreviewControl::setInteriorOutline(bool on)
{
    if (on == interior)
        return;
    interior = on;
    QSettings().setValue(objectName() + QStringLiteral("/interiorOutline"), interior);
    QGraphicsItem::update();
}

void PolygonPreviewControl::setRegion(const SegmentationRegion& region)
{
    polygons->setSegmentationRegion(region, -1);
    open = -1;
    const QList<CoordinatePolygon*>& list = segmentation.polygons();
    for (int i = 0; i < list.size(); ++i)
        if (!list[i]->polygonComplete())
            open = i;
    QGraphicsItem::update();
}

void PolygonPreviewControl::clear()
{
    setRegion(SegmentationRegion(segmentation.podIndex()));
}

QPointF PolygonPreviewControl::toSelection(const QPointF& p) const
{
    const QRectF image = imageRect();
    if (image.width() <= 0 || image.height() <= 0)
        return QPointF(qQNaN(), qQNaN());
    return QPointF(2.0 * p.x() / image.width() - 1.0, 2.0 * p.y() / image.height() - 1.0);
}

void PolygonPreviewControl::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    CoordinatePreviewControl::paint(painter, option, widget);
    const QRectF image = imageRect();
    if (image.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (int row = 0; row < polygons->rowCount(); ++row) {
        const QModelIndex index = polygons->index(row, 0);
        const QPolygonF shape = polygons->polygonF(index, image);
        const CoordinatePolygon* polygon = segmentation.polygons().value(row);
        // A lasso is a dashed freehand line: what it traced is the polygon.
        if (polygon && polygon->type() == CoordinatePolygon::MarkerType) {
            // Thin lines without smoothing: a freehand lasso holds thousands
            // of points and repaints at every move.
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->setBrush(Qt::NoBrush);
            QPen under(QColor(0, 0, 0, 160), 1);
            under.setCosmetic(true);
            painter->setPen(under);
            painter->drawPolyline(shape.translated(1.0 / std::max(0.001, painter->transform().m11()), 0));
            QPen dashed(Qt::white, 1, Qt::DashLine);
            dashed.setCosmetic(true);
            painter->setPen(dashed);
            painter->drawPolyline(shape);
            painter->restore();
            continue;
        }
        const bool include = polygon && polygon->isInclude();
        // What a polygon leaves out shows in the opposite hue.
        QColor colour = this->colour;
        if (!include && colour.hsvSaturation() > 0)
            colour.setHsvF(std::fmod(std::max(0.0, colour.hsvHueF()) + 0.5, 1.0), colour.hsvSaturationF(),
                           colour.valueF());
        painter->setPen(QPen(QColor(0, 0, 0, 160), 3.0));
        painter->setBrush(Qt::NoBrush);
        if (polygon && polygon->polygonComplete())
            painter->drawPolygon(shape);
        else
            painter->drawPolyline(shape);
        painter->setPen(QPen(colour, 1.5));
        if (polygon && polygon->polygonComplete()) {
            QColor fill = colour;
            fill.setAlphaF(0.3 * opacity);
            painter->setBrush(fill);
            painter->drawPolygon(shape);
            if (interior) {
                // The inner half of a wide line: an outline inside the edge.
                painter->save();
                QPainterPath inside;
                inside.addPolygon(shape);
                painter->setClipPath(inside, Qt::IntersectClip);
                painter->setBrush(Qt::NoBrush);
                painter->setPen(QPen(QColor(0, 0, 0, int(200 * opacity)), 4.0));
                painter->drawPolygon(shape);
                painter->restore();
            }
        } else
            painter->drawPolyline(shape);
        painter->setBrush(Qt::white);
        painter->setPen(QPen(Qt::black, 1.0));
        for (const QPointF& p : shape)
            painter->drawRect(QRectF(p - QPointF(3, 3), QSizeF(6, 6)));
    }
}

bool PolygonPreviewControl::closeOpenPolygon()
{
    if (open < 0)
        return false;
    CoordinatePolygon* polygon = segmentation.polygons().value(open);
    if (!polygon || polygon->coordinateCount() < 3)
        return false;
    polygons->setData(polygons->index(open, 0), true, SegmentationModel::SegmentationComplete);
    open = -1;
    QGraphicsItem::update();
    emit segmentationChanged(tr("Completed"), false);
    return true;
}

void PolygonPreviewControl::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    const QPointF at = event->pos();
    const QPointF c = toSelection(at);
    // Nothing shown, or a point outside the image: no point.
    if (!qIsFinite(c.x()) || !qIsFinite(c.y()) || qAbs(c.x()) > 1.0 || qAbs(c.y()) > 1.0)
        return;
    if (lassoMode && open < 0) {
        const QModelIndex made = polygons->appendPolygon(CoordinatePolygon::MarkerType);
        lassoRow = made.row();
        polygons->setData(made, CoordinatePolygon::Lasso, SegmentationModel::SegmentationSubType);
        polygons->setData(made, includeNext, SegmentationModel::SegmentationInclude);
        polygons->appendCoordinate(made, CoordinateData(c));
        lastLassoPoint = at;
        QGraphicsItem::update();
        return;
    }
    if (open >= 0) {
        const QPolygonF shape = polygons->polygonF(polygons->index(open, 0), imageRect());
        if (shape.size() >= 3 && QLineF(shape.first(), at).length() <= kCloseDistance) {
            closeOpenPolygon();
            return;
        }
    } else {
        const QModelIndex made = polygons->appendPolygon(CoordinatePolygon::PolygonType);
        open = made.row();
        polygons->setData(made, includeNext, SegmentationModel::SegmentationInclude);
    }
    polygons->appendCoordinate(polygons->index(open, 0), CoordinateData(c));
    QGraphicsItem::update();
    emit segmentationChanged(tr("Point added"), false);
}

void PolygonPreviewControl::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (lassoRow < 0) {
        event->ignore();
        return;
    }
    const QPointF at = event->pos();
    const QPointF c = toSelection(at);
    // Points a few pixels apart, kept on the image.
    if (!qIsFinite(c.x()) || !qIsFinite(c.y()) || QLineF(lastLassoPoint, at).length() < 3)
        return;
    polygons->appendCoordinate(polygons->index(lassoRow, 0),
                               CoordinateData(QPointF(qBound(-1.0, c.x(), 1.0), qBound(-1.0, c.y(), 1.0))));
    lastLassoPoint = at;
    QGraphicsItem::update();
}

void PolygonPreviewControl::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (lassoRow < 0) {
        event->ignore();
        return;
    }
    const int row = lassoRow;
    lassoRow = -1;
    const CoordinatePolygon* lasso = segmentation.polygons().value(row);
    // A click without a drag draws no lasso.
    if (!lasso || lasso->coordinateCount() < 3) {
        polygons->removePolygons(row, 1);
        QGraphicsItem::update();
        return;
    }
    polygons->setData(polygons->index(row, 0), true, SegmentationModel::SegmentationComplete);
    QGraphicsItem::update();
    emit segmentationChanged(tr("Marker added"), false);
}

void PolygonPreviewControl::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // The double click's first press added the last point.
    event->accept();
    closeOpenPolygon();
}

void PolygonPreviewControl::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && closeOpenPolygon()) {
        event->accept();
        return;
    }
    event->ignore();
}
