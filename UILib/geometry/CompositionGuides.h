#pragma once

#include <QLineF>
#include <QPainterPath>
#include <QRectF>
#include <QVector>

// The composition guides drawn in a crop frame e, as plain geometry.
class CompositionGuides
{
public:
    enum Guide { None = 0, Thirds = 1, AlignmentGrid = 2, GoldenRatio = 3, GoldenSpiral = 4, GoldenTriangle = 5,
                 Diagonal = 6 };
    // The golden ratio as the guides use it.
    static constexpr double kPhi = 1.61803;

    static QVector<QLineF> thirds(const QRectF& e);
    // Anchored to the scene rectangle g, cells as close to gridSize as an
    // even division allows; a side of fewer than two cells has no lines.
    static QVector<QLineF> alignmentGrid(const QRectF& g, double gridSize);
    static QVector<QLineF> goldenRatio(const QRectF& e);
    static QVector<QLineF> goldenTriangle(const QRectF& e, bool mirror);
    static QVector<QLineF> diagonal(const QRectF& e);

    // The golden spiral: the outer golden rectangle (when it differs from
    // the frame), nine squares with their dividers and their quarter arcs
    // (arcs[i] belongs to dividers[i]).
    struct Spiral
    {
        bool hasOuterRect = false;
        QRectF outerRect;
        QVector<QLineF> dividers;
        QVector<QPainterPath> arcs;
    };
    static Spiral goldenSpiral(const QRectF& e, bool stretch, bool mirror, bool flip);
};
