/*
 * Shows a range with soft edges as spokes over a coloured disc. Values run counterclockwise from
 * three o'clock, one period to a turn, and drawing and hit testing both depend on that. paintEvent
 * has refreshImages bring two cached pixmaps up to date, the background disc and the overlay with
 * cover and handles, then draws one on the other. handleAt and normalizeValue treat values one
 * period apart as the same direction.
 */
#include "QuadWheel.h"

#include "CIELABColorWheel.h"

#include <QConicalGradient>
#include <QLineF>
#include <QPainter>
#include <QWindow>

#include <cmath>
#include <limits>

namespace {

const QList<QuadValues::Handle>& handles()
{
    static const QList<QuadValues::Handle> list { QuadValues::LeftFeather, QuadValues::Left, QuadValues::Right,
                                                  QuadValues::RightFeather };
    return list;
}

// Buffer coordinates start at the corner of its area, the image's at 0, hence the offsets. Four
// channels of one byte are expected, in RGBA order.
QImage toQImage(const BFImageBuffer& buffer)
{
    QImage image(buffer.Width(), buffer.Height(), QImage::Format_RGBA8888);
    for (int y = 0; y < buffer.Height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < buffer.Width(); ++x)
            for (int c = 0; c < 4; ++c)
                line[4 * x + c]
                    = *static_cast<const uchar*>(buffer({ buffer.area.left + x, buffer.area.top + y }, c));
    }
    return image;
}

} // namespace

QuadWheel::QuadWheel(QWidget* parent) : QuadHandleWidget(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
}

void QuadWheel::setPeriod(double period)
{
    // Values are divided by the period throughout, so zero or less is refused.
    if (period <= 0 || period == period_)
        return;
    period_ = period;
    update();
}

void QuadWheel::setBackgroundMode(int mode)
{
    if (mode == backgroundMode_)
        return;
    backgroundMode_ = mode;
    // A null pixmap has width 0, which makes refreshImages build the background anew at the next
    // paint.
    background_ = QPixmap();
    update();
}

// Brings a value into one turn. Left handles end in 0 up to but not including the period, right
// ones above 0 up to the period: with 360, -10 becomes 350 and a right 0 becomes 360, so that 0 to
// 360 stays a full circle. Infinite and NaN values are left as they are.
void QuadWheel::normalizeValue(QuadHandle handle, double& value) const
{
    if (!std::isfinite(value))
        return;
    const bool rightSide = handle == QuadValues::Right || handle == QuadValues::RightFeather;
    value = std::fmod(value, period_);
    if (value < 0)
        value += period_;
    if (rightSide && value == 0)
        value = period_;
}

double QuadWheel::shownValue(QuadHandle handle, double value) const
{
    normalizeValue(handle, value);
    return value;
}

double QuadWheel::valueAtPoint(const QPointF& point) const
{
    double value = 0;
    double distance = 0;
    valueAt(point, value, distance);
    return value;
}

QPoint QuadWheel::centre() const
{
    return QPoint((width() - 2) / 2, (height() - 2) / 2);
}

double QuadWheel::radius() const
{
    return (std::min(width(), height()) - 1) / 2.0;
}

void QuadWheel::valueAt(const QPointF& point, double& value, double& distance) const
{
    const QLineF line(centre(), point);
    distance = line.length();
    // QLineF::angle counts degrees counterclockwise from three o'clock: straight up is 90, so with
    // a period of 100 the value is 25.
    value = period_ * line.angle() / 360.0;
}

QuadWheel::QuadHandle QuadWheel::handleAt(const QPointF& point) const
{
    double v = 0;
    double d = 0;
    valueAt(point, v, d);
    const double r = radius();
    if (d < 10 || d > r)
        return QuadValues::NoHandle;
    const auto wrapped = [this](double x) {
        x = std::fmod(x, period_);
        return x < 0 ? x + period_ : x;
    };
    const double l = wrapped(values_.value(QuadValues::Left));
    const double rr = wrapped(values_.value(QuadValues::Right));
    using H = QuadValues;
    QList<H::Handle> order;
    // The order settles ties, as a later candidate has to be clearly nearer to win. Range
    // triangles sit near the rim and feather triangles near half the radius, so the pointer's
    // distance from the centre decides which kind goes first.
    if (l != rr) {
        if (d >= r / 2 + 2)
            order = { H::Right, H::Left, H::RightFeather, H::LeftFeather };
        else
            order = { H::RightFeather, H::LeftFeather, H::Right, H::Left };
    } else if (wrapped(v - l) <= period_ / 2) {
        // Both range ends share a spoke: the pointer's side picks the handle, Right towards
        // growing values and Left on the other side, so the pair can be pulled apart either way.
        order = { H::Right, H::Left, H::RightFeather, H::LeftFeather };
    } else {
        order = { H::Left, H::Right, H::LeftFeather, H::RightFeather };
    }
    QuadHandle best = QuadValues::NoHandle;
    double bestDistance = std::numeric_limits<double>::max();
    for (H::Handle candidate : order) {
        const double gapValue = std::fabs(v - values_.value(candidate));
        // The shorter way round in degrees: 350 and 10 in a period of 360 are 20 apart, not 340.
        const double gap = std::min(gapValue, period_ - gapValue) * 360.0 / period_;
        // Distance from the pointer to the spoke: 100 pixels out, 5 degrees off is about 8.7 and a
        // hit, while 10 degrees is about 17.4 and too far. From 90 degrees on the sine would
        // measure to the spoke's extension behind the centre, so the radius is used.
        const double distance = gap < 90 ? d * std::sin(gap * M_PI / 180.0) : r;
        if (distance < bestDistance - 0.000001) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return bestDistance < 12 ? best : QuadValues::WholeRange;
}

void QuadWheel::updateHoverCursor(const QPointF& point)
{
    switch (handleAt(point)) {
    case QuadValues::Left:
    case QuadValues::Right:
        setCursor(Qt::OpenHandCursor);
        break;
    case QuadValues::LeftFeather:
    case QuadValues::RightFeather:
        setCursor(Qt::SplitVCursor);
        break;
    case QuadValues::WholeRange:
        setCursor(Qt::SizeAllCursor);
        break;
    default:
        unsetCursor();
    }
}

void QuadWheel::refreshImages(int pixels, qreal ratio)
{
    if (background_.width() != pixels) {
        background_ = QPixmap();
        if (backgroundMode_ == 0) {
            QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            QConicalGradient hues(pixels / 2.0, pixels / 2.0, 0);
            for (int k = 0; k <= 6; ++k)
                hues.setColorAt(k / 6.0, QColor::fromHsvF(k == 6 ? 1.0 : k / 6.0, 1, 1, 1));
            painter.setPen(Qt::NoPen);
            painter.setBrush(hues);
            painter.drawEllipse(QRectF(0, 0, pixels, pixels));
            painter.end();
            background_ = QPixmap::fromImage(image);
        } else if (backgroundMode_ == 1) {
            if (const BFImageBufferPtr wheel = CIELABColorWheel::instance().makeColorWheel(pixels, false))
                background_ = QPixmap::fromImage(toQImage(*wheel));
        }
        background_.setDevicePixelRatio(ratio);
    }
    if (overlay_.width() == pixels && overlayValues_ == values_)
        return;
    overlayValues_ = values_;
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double l = values_.value(QuadValues::Left);
    // Part of a turn counterclockwise from the left handle: with a period of 360, Left 300 and
    // Right 60 give 0.333.
    const auto fraction = [&](double value) {
        double f = (value - l) / period_;
        return f < 0 ? f + 1 : f;
    };
    const QColor clear(192, 192, 192, 0);
    const QColor grey(192, 192, 192, 192);
    painter.translate(pixels / 2.0, pixels / 2.0);
    // Qt rotates clockwise for positive angles, hence the minus; afterwards the gradient and the
    // pies start at the left handle.
    painter.rotate(-360.0 * l / period_);
    QConicalGradient cover(0, 0, 0);
    cover.setColorAt(0, clear);
    const double a = fraction(values_.value(QuadValues::Right));
    if (a != 0 && a < 0.999) {
        const double edge = a - 0.0005;
        const double e = fraction(values_.value(QuadValues::RightFeather)) - 0.0005;
        const double f = fraction(values_.value(QuadValues::LeftFeather));
        // Stops must go up from edge to 1. For Left 0, Right 90, RightFeather 180 and LeftFeather
        // 270 of 360 they are 0.2495, 0.4995 and 0.75. A feather lying on its range end becomes a
        // tiny step instead, which shows as a hard edge.
        const double grey0 = e > edge ? e : edge + 0.000001;
        const double grey1 = std::max(grey0, f > edge ? f : 0.999999);
        cover.setColorAt(edge, clear);
        cover.setColorAt(grey0, grey);
        cover.setColorAt(grey1, grey);
        cover.setColorAt(1, clear);
        // The cover is clear from the left handle round to the right one and
        // solid between the feathers: only the two feathers need the
        // gradient, which costs an arc tangent a pixel. Unsmoothed, the pies
        // meet without seams; the outline drawn last smooths the rim.
        const QRectF disc(-pixels / 2.0, -pixels / 2.0, pixels, pixels);
        const auto pie = [&](double from, double to, const QBrush& brush) {
            // drawPie counts in sixteenths of a degree. A shared boundary rounds alike in both
            // pies, so neighbours meet.
            const int start = qRound(from * 360 * 16), end = qRound(to * 360 * 16);
            if (end > start) {
                painter.setBrush(brush);
                painter.drawPie(disc, start, end - start);
            }
        };
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        pie(edge, grey0, cover);
        pie(grey0, grey1, grey);
        pie(grey1, 1, cover);
        painter.setRenderHint(QPainter::Antialiasing, true);
    }
    painter.setBrush(Qt::NoBrush);
    // The image is in device pixels: every line width goes with the ratio.
    painter.setPen(QPen(Qt::black, ratio));
    painter.drawEllipse(QPointF(0, 0), pixels / 2.0, pixels / 2.0);
    painter.resetTransform();
    painter.translate(pixels / 2.0, pixels / 2.0);
    for (QuadHandle handle : handles()) {
        painter.save();
        painter.rotate(-360.0 * values_.value(handle) / period_);
        painter.setPen(QPen(Qt::white, 3 * ratio, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(0, 0), QPointF(pixels / 2.0, 0));
        const bool range = handle == QuadValues::Left || handle == QuadValues::Right;
        // At 300 pixels and ratio 1 the triangles sit at 140 for range ends and at 65 for
        // feathers.
        const double t = pixels * (range ? 0.5 : 0.25) - 10 * ratio;
        // Puts the triangle clockwise of the spoke for left handles and counterclockwise for right
        // ones, its tip towards the spoke.
        const double sigma = handle == QuadValues::LeftFeather || handle == QuadValues::Left ? 1 : -1;
        painter.setPen(QPen(Qt::white, ratio));
        painter.setBrush(QColor(128, 128, 128));
        const QPointF triangle[3] = { { t, 1.5 * ratio * sigma },
                                      { t + 4 * ratio, 10 * ratio * sigma },
                                      { t - 4 * ratio, 10 * ratio * sigma } };
        painter.drawPolygon(triangle, 3);
        painter.restore();
    }
    painter.resetTransform();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, ratio));
    // Inset by half the line width so that the outline is not cut off at the image edge.
    painter.drawEllipse(QRectF(0.5 * ratio, 0.5 * ratio, pixels - ratio, pixels - ratio));
    painter.end();
    overlay_ = QPixmap::fromImage(image);
    overlay_.setDevicePixelRatio(ratio);
}

void QuadWheel::paintEvent(QPaintEvent*)
{
    // The parent's window may have no native window yet; a ratio of 1 serves until it does.
    const qreal ratio = parentWidget() && parentWidget()->window()->windowHandle()
        ? parentWidget()->window()->windowHandle()->devicePixelRatio()
        : 1.0;
    const int side = std::min(width(), height()) - 1;
    refreshImages(int(side * ratio), ratio);
    const QPointF corner(centre().x() - radius() + 1, centre().y() - radius() + 1);
    QPainter painter(this);
    if (!background_.isNull())
        painter.drawPixmap(corner, background_);
    painter.drawPixmap(corner, overlay_);
}
