#pragma once

#include <QPointF>
#include <QVector>

#include "Line2.h"

namespace amplon {

// The crop rectangle's aspect-keeping geometry in fractions of the image.
class CropAspect
{
public:
    // The stretch of line (in its own length units) that lies inside the
    // unit square; both 0 when it misses the square.
    static void UnitSquareInterval(Line2<double> const& line, double& upper, double& lower);
    // Moves the dragged edge's two corners along their lines to anchor so
    // that the edge lands on the line through the moved corners, held
    // inside the unit square.
    static void ConstrainEdgeToAspect(QPointF anchor, QVector<QPointF> const& savedCorners,
                                      QVector<QPointF>& movedCorners);
};

} // namespace amplon
