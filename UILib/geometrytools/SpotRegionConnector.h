#pragma once

#include <QGraphicsObject>
#include <QPen>
#include <QPointer>
#include <QRegion>

class SpotRegionGraphicsObject;

// The line from a spot's source region to its target region, black under
// white dashes, left out where it runs inside either region. It sits at the
// source's position and is moved by whoever moves an end.
class SpotRegionConnector : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit SpotRegionConnector(QGraphicsItem* parent = nullptr);

    // Nothing changes when either end is null.
    void setEnds(SpotRegionGraphicsObject* from, SpotRegionGraphicsObject* to);
    void clearEnds();
    void setActiveShown(bool shown);
    void setPolicyShown(bool shown);
    bool hasEnds() const { return endsSet; }
    QPointF endDelta() const { return delta; }
    const QRegion& drawnRegion() const { return clipRegion; }

    QRectF boundingRect() const override { return bounds; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void updateClipRegion();

private:
    void updateShown();

    QPen solidPen;
    QPen dashPen;
    QPointer<SpotRegionGraphicsObject> from;
    QPointer<SpotRegionGraphicsObject> to;
    QPointF delta;
    QRectF bounds;
    QRegion clipRegion;
    bool endsSet = false;
    bool activeShown = false;
    bool policyShown = false;
};
