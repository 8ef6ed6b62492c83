/*
 * Computes composition guides for a rectangle as plain lines and arcs in that rectangle's own
 * coordinates, with y pointing down. Each function depends on its arguments alone. The triangle
 * and the spiral are first laid out around the origin and then moved to the rectangle's centre, so
 * that mirroring and flipping turn them about that centre.
 */
#include "CompositionGuides.h"

#include <QTransform>

#include <cmath>

namespace {

int rnd(double v)
{
    return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

} // namespace

QVector<QLineF> CompositionGuides::thirds(const QRectF& e)
{
    const double x = e.x(), y = e.y(), w = e.width(), h = e.height();
    return {QLineF(x + w / 3, y, x + w / 3, y + h), QLineF(x + 2 * w / 3, y, x + 2 * w / 3, y + h),
            QLineF(x, y + h / 3, x + w, y + h / 3), QLineF(x, y + 2 * h / 3, x + w, y + 2 * h / 3)};
}

QVector<QLineF> CompositionGuides::alignmentGrid(const QRectF& g, double gridSize)
{
    QVector<QLineF> lines;
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(gridSize > 0))
        return lines;
    // The cell count is rounded and the cells are then stretched to fit: width 100 with grid size
    // 30 gives 3 cells, with lines at 33.3 and 66.7. Fewer than two cells leave no inner line.
    const int n = rnd(g.width() / gridSize), m = rnd(g.height() / gridSize);
    if (n >= 2)
        for (int i = 1; i < n; ++i)
            lines.append(QLineF(g.x() + i * g.width() / n, g.top(), g.x() + i * g.width() / n, g.bottom()));
    if (m >= 2)
        for (int j = 1; j < m; ++j)
            lines.append(QLineF(g.left(), g.y() + j * g.height() / m, g.right(), g.y() + j * g.height() / m));
    return lines;
}

QVector<QLineF> CompositionGuides::goldenRatio(const QRectF& e)
{
    const double x = e.x(), y = e.y(), w = e.width(), h = e.height();
    return {QLineF(x, y + h / kPhi, x + w, y + h / kPhi), QLineF(x, y + h - h / kPhi, x + w, y + h - h / kPhi),
            QLineF(x + w / kPhi, y, x + w / kPhi, y + h), QLineF(x + w - w / kPhi, y, x + w - w / kPhi, y + h)};
}

QVector<QLineF> CompositionGuides::goldenTriangle(const QRectF& e, bool mirror)
{
    const double w = e.width(), h = e.height();
    const QPointF tl(-w / 2, -h / 2), br(w / 2, h / 2), bl(-w / 2, h / 2), tr(w / 2, -h / 2);
    QPointF p;
    // The direction (h, -w) is at right angles to the main diagonal, so p is the foot of the
    // perpendicular from the bottom left corner. By symmetry -p is the foot from the top right.
    // For 400 x 300, p is (-56, -42).
    QLineF(tl, br).intersects(QLineF(bl, bl + QPointF(h, -w)), &p);
    QTransform t = QTransform::fromTranslate(e.center().x(), e.center().y());
    if (mirror)
        t = QTransform::fromScale(-1, 1) * t;
    return {t.map(QLineF(tl, br)), t.map(QLineF(bl, p)), t.map(QLineF(-p, tr))};
}

QVector<QLineF> CompositionGuides::diagonal(const QRectF& e)
{
    const QPointF tl = e.topLeft(), br = e.bottomRight(), bl = e.bottomLeft();
    // Long enough for the 45 degree line to cross the whole rectangle before it is cut.
    const double length = 2 * std::hypot(e.width(), e.height());
    QLineF l1 = QLineF::fromPolar(length, -45).translated(tl);
    QPointF cut;
    // A wide rectangle is cut at its bottom edge, a tall one at its right edge: 300 x 200 ends at
    // (200, 200), and so does 200 x 300.
    if (l1.intersects(QLineF(bl, br), &cut) == QLineF::BoundedIntersection)
        l1.setP2(cut);
    else if (l1.intersects(QLineF(e.topRight(), br), &cut) != QLineF::NoIntersection)
        l1.setP2(cut);
    // l2 and l4 are l1 and l3 turned half a circle about the centre, which is what subtracting a
    // point from tl + br does.
    const QLineF l2(tl + br - l1.p2(), br);
    const QLineF l3 = QLineF::fromPolar(l2.length(), 45).translated(bl);
    const QLineF l4(tl + br - l3.p1(), tl + br - l3.p2());
    return {l1, l2, l3, l4};
}

CompositionGuides::Spiral CompositionGuides::goldenSpiral(const QRectF& e, bool stretch, bool mirror, bool flip)
{
    Spiral spiral;
    const bool tall = rnd(e.height()) > rnd(e.width());
    const QSizeF base = tall ? QSizeF(1, kPhi) : QSizeF(kPhi, 1);
    // Unstretched, the spiral takes the largest area of its own proportions that fits, and may
    // leave margins.
    const QSizeF s = stretch ? e.size() : base.scaled(e.size(), Qt::KeepAspectRatio);
    QTransform t;
    if (mirror)
        t.scale(-1, 1);
    if (flip)
        t.scale(1, -1);
    t *= QTransform::fromTranslate(e.center().x(), e.center().y());
    QRectF r(-s.width() / 2, -s.height() / 2, s.width(), s.height());
    // The frame is reported only where the spiral differs from the rectangle by more than 2 units.
    if (std::fabs(s.width() - e.width()) > 2 || std::fabs(s.height() - e.height()) > 2) {
        spiral.hasOuterRect = true;
        spiral.outerRect = t.mapRect(r);
    }
    // 0 left, 1 top, 2 right, 3 bottom.
    int cut = tall ? 1 : 0;
    // Each pass cuts one piece off r and keeps the rest for the next, going round left, top,
    // right, bottom. The arc's centre is the end of the divider that makes each arc end where the
    // previous one starts. r itself stays unmirrored; t is applied only to the results.
    for (int i = 0; i < 9; ++i) {
        QRectF square;
        QLineF divider;
        QPointF centre;
        switch (cut) {
        case 0:
            square = QRectF(r.x(), r.y(), r.width() / kPhi, r.height());
            divider = QLineF(square.topRight(), square.bottomRight());
            centre = square.bottomRight();
            r = QRectF(square.right(), r.y(), r.width() - square.width(), r.height());
            break;
        case 1:
            square = QRectF(r.x(), r.y(), r.width(), r.height() / kPhi);
            divider = QLineF(square.bottomLeft(), square.bottomRight());
            centre = square.bottomLeft();
            r = QRectF(r.x(), square.bottom(), r.width(), r.height() - square.height());
            break;
        case 2:
            square = QRectF(r.x() + r.width() - r.width() / kPhi, r.y(), r.width() / kPhi, r.height());
            divider = QLineF(square.topLeft(), square.bottomLeft());
            centre = square.topLeft();
            r = QRectF(r.x(), r.y(), r.width() - square.width(), r.height());
            break;
        default:
            square = QRectF(r.x(), r.y() + r.height() - r.height() / kPhi, r.width(), r.height() / kPhi);
            divider = QLineF(square.topLeft(), square.topRight());
            centre = square.topRight();
            r = QRectF(r.x(), r.y(), r.width(), r.height() - square.height());
            break;
        }
        spiral.dividers.append(t.map(divider));
        // Only the quarter of the ellipse inside the square: the quadrant on
        // the square's side of the centre (angles counter-clockwise from 3
        // o'clock, y down on screen).
        const QPointF side = square.center() - centre;
        const double start = side.y() < 0 ? (side.x() > 0 ? 0 : 90) : (side.x() < 0 ? 180 : 270);
        // Twice the piece's size around the centre, so a quarter spans the piece exactly;
        // stretched pieces need not be square, hence an ellipse.
        const QRectF ellipse(centre.x() - square.width(), centre.y() - square.height(), 2 * square.width(),
                             2 * square.height());
        QPainterPath arc;
        // Without this move, arcTo() would first draw a line from the path's origin to the arc.
        arc.arcMoveTo(ellipse, start);
        arc.arcTo(ellipse, start, 90);
        spiral.arcs.append(t.map(arc));
        cut = (cut + 1) % 4;
    }
    return spiral;
}
