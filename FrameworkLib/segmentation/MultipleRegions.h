#pragma once

#include "SingleRegion.h"

#include <QObject>
#include <QPainterPath>
#include <QPointF>

#include <vector>

class PlanarRegion;
class RadialRegion;
class QTransform;

// The gradient regions of one adjustment with the index of the active one
// (-1 for none). Stored as one line: the count, the active index, then each
// region's kind and six numbers.
class MultipleRegions : public QObject
{
    Q_OBJECT

public:
    // Most regions a stored line brings.
    static constexpr int maximumRegions = 10000;

    explicit MultipleRegions(QObject *parent = nullptr);
    ~MultipleRegions() override;

    // Kind 1 makes a radial region, 2 or 3 a planar one of that kind; the
    // region gets the next number, becomes active and is returned. Any other
    // kind makes nothing and returns null.
    SingleRegionPtr addRegion(int kind, bool inverted, int podIndex);
    void appendRegion(const RadialRegion &region);
    void appendRegion(const PlanarRegion &region);
    void removeActiveRegion();
    void clear();
    // Brings the active index into range (-1, or a region) and validates every region.
    void sanitize();
    // No range check: callers pass a valid index.
    SingleRegionPtr &region(int index) { return regions[size_t(index)]; }
    int count() const { return int(regions.size()); }
    void setActiveRegion(int index, bool clicked);
    void deselect();
    void toggleActiveInverted();
    float activeOpacity() const;
    void setActiveOpacity(float opacity);
    void clearHover();
    // The region under pos and the handle code; centre markers of other
    // regions win over the active region's handles. -1 when none answers.
    int hitTest(const QPointF &pos, const IntRect &image, int &handle, float scale) const;
    QPainterPath shape(const IntRect &image) const;
    void transformAll(const QTransform &t, double scale);
    void rotateFlipAll(bool clockwise, bool counterClockwise, bool flipX, bool flipY);
    // The area-weighted centre of the regions in pixels, or the middle of the image.
    QPointF weightedCenter(const IntRect &image) const;

    QString toString() const;
    void fromString(const QString &text);

    int activeRegionIndex = -1;
    std::vector<SingleRegionPtr> regions;
    bool centerHandleVisible = false;

signals:
    void activeRegionClicked(int activeRegionIndex);
    void activeRegionChanged(int activeRegionIndex);

private:
    bool hasActiveRegion() const { return activeRegionIndex >= 0 && activeRegionIndex < count(); }
    void appendAndActivate(const SingleRegionPtr &region);
    void setActiveIndex(int index);
};
