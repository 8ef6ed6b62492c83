/*
 * Draws the four handles and the bar, and maps between values and pixels for hit testing.
 * positionForValue, valueForPosition and barRect share one geometry: a handle's left edge travels
 * over the width less one handle, and the bar runs between the handle centres at the two extremes.
 * handleAt relies on the same positions as paintEvent, so a change to the geometry has to reach
 * them all.
 */
#include "QuadSlider.h"

#include "HiDpiPixmap.h"

#include <QLinearGradient>
#include <QPainter>


namespace {

// Loaded by the first slider and kept: the handle pointing down, and its
// mirror for the lower row.
QPixmap mirroredHandle(const QPixmap& handle)
{
    QPixmap mirrored = handle.transformed(QTransform::fromScale(1, -1));
    mirrored.setDevicePixelRatio(handle.devicePixelRatio());
    return mirrored;
}

const QPixmap& handleImage(bool mirrored)
{
    // At the screen's resolution: the 32-pixel twin on a high-density screen.
    static const QPixmap handle = loadHiDpiPixmap(QStringLiteral(":/res/quadHandle.png"));
    static const QPixmap images[2] = { handle, mirroredHandle(handle) };
    return images[mirrored ? 1 : 0];
}

} // namespace

QuadSlider::QuadSlider(QWidget* parent) : QuadHandleWidget(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    // Loads the shared images along with the first slider, so its first paint does not have to.
    handleImage(false);
}

QSizeF QuadSlider::handleSize() const
{
    const QPixmap& image = handleImage(false);
    // Logical size, so a 32-pixel image with ratio 2 counts as 16; without the image the layout
    // still assumes 16 by 16.
    return image.isNull() ? QSizeF(16, 16) : QSizeF(image.size()) / image.devicePixelRatio();
}

QSize QuadSlider::sizeHint() const
{
    const QSizeF size = handleSize();
    return QSize(int(2 * size.width()), int(2 * size.height()) + rowGap_);
}

void QuadSlider::setMinimum(double minimum)
{
    if (minimum == minimum_)
        return;
    minimum_ = minimum;
    update();
}

void QuadSlider::setMaximum(double maximum)
{
    if (maximum == maximum_)
        return;
    maximum_ = maximum;
    update();
}

double QuadSlider::positionForValue(double value) const
{
    // Equal bounds put every value at the left end.
    const double span = maximum_ - minimum_;
    // Gives the handle's left edge: at width 216 with a 16-pixel handle, 50 on a scale of 0 to 100
    // lies at 100.
    return span > 0 ? (value - minimum_) / span * (width() - handleSize().width()) : 0.0;
}

double QuadSlider::valueForPosition(double position) const
{
    const double travel = width() - handleSize().width();
    // Takes the handle's centre, hence the half handle subtracted: at width 216, position 108
    // gives 50 again. Positions beyond the ends give values out of bounds.
    return travel > 0 ? minimum_ + (maximum_ - minimum_) * (position - handleSize().width() / 2) / travel : minimum_;
}

QRectF QuadSlider::barRect() const
{
    const QSizeF handle = handleSize();
    // The half pixel and the height of one less leave room for the one-pixel outline within the
    // row gap.
    return QRectF(handle.width() / 2, handle.height() + 0.5, width() - handle.width(), rowGap_ - 1);
}

QuadSlider::QuadHandle QuadSlider::handleAt(const QPointF& point) const
{
    const QSizeF handle = handleSize();
    const auto on = [&](QuadHandle h) {
        const double x = positionForValue(values_.value(h));
        return x <= point.x() && point.x() <= x + handle.width();
    };
    const auto row = [&](QuadHandle left, QuadHandle right) {
        if (point.x() < positionForValue(values_.value(right)))
            return on(left) ? left : QuadValues::NoHandle;
        // A pair squeezed against an end can always be pulled apart.
        if (on(left) && on(right))
            return point.x() > width() / 2 ? left : right;
        if (on(left))
            return left;
        return on(right) ? right : QuadValues::NoHandle;
    };
    if (point.y() < handle.height())
        return row(QuadValues::Left, QuadValues::Right);
    if (point.y() <= handle.height() + rowGap_ + 1)
        return QuadValues::WholeRange;
    return row(QuadValues::LeftFeather, QuadValues::RightFeather);
}

void QuadSlider::updateHoverCursor(const QPointF& point)
{
    const QuadHandle hit = handleAt(point);
    if (hit == QuadValues::WholeRange)
        setCursor(Qt::SizeHorCursor);
    else if (hit == QuadValues::NoHandle)
        unsetCursor();
    else
        setCursor(Qt::OpenHandCursor);
}

void QuadSlider::paintEvent(QPaintEvent*)
{
    const double span = maximum_ - minimum_;
    const auto stop = [&](QuadHandle h) { return span > 0 ? (values_.value(h) - minimum_) / span : 0.0; };
    double s0 = stop(QuadValues::LeftFeather);
    double s1 = stop(QuadValues::Left);
    double s2 = stop(QuadValues::Right);
    double s3 = stop(QuadValues::RightFeather);
    if (s0 >= s1) {
        // A gradient keeps one colour per position, so a hard edge needs two stops slightly apart:
        // both at 0.2 become 0.199 and 0.2. At the very start the inner stop moves instead, to
        // 0.001.
        s0 = s1 - 0.001;
        if (s0 < 0) {
            s0 = 0;
            if (s1 == 0)
                s1 = 0.001;
        }
    }
    if (s2 >= s3) {
        // Mirror case on the right: both at 1 become 0.999 and 1.
        s3 = s2 + 0.001;
        if (s3 > 1) {
            s3 = 1;
            if (s2 == 1)
                s2 = 0.999;
        }
    }
    if (s1 > s2) {
        // Inverted, the stops run right, right feather, left feather, left along the bar; a
        // feather that has passed the opposite range end is pulled back between the two.
        if (s2 > s0)
            s0 = s2 + 0.001;
        if (s3 > s1)
            s3 = s1 - 0.001;
    }
    const QRectF bar = barRect();
    QLinearGradient gradient(bar.topLeft(), QPointF(bar.x() + bar.width() - 1, bar.y() + bar.height() - 1));
    const QColor included(216, 216, 216);
    const QColor excluded(102, 102, 102);
    const bool inverted = values_.value(QuadValues::Left) > values_.value(QuadValues::Right);
    gradient.setColorAt(0, inverted ? included : excluded);
    gradient.setColorAt(qBound(0.0, s0, 1.0), excluded);
    gradient.setColorAt(qBound(0.0, s1, 1.0), included);
    gradient.setColorAt(qBound(0.0, s2, 1.0), included);
    gradient.setColorAt(qBound(0.0, s3, 1.0), excluded);
    // Inverted, both outer ends of the bar belong to the range. This colour is set last so that it
    // replaces a feather stop lying at 1.
    gradient.setColorAt(1, inverted ? included : excluded);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(gradient);
    painter.drawRoundedRect(bar, rowGap_ / 2.0, rowGap_ / 2.0);
    const double lower = height() - handleSize().height();
    painter.drawPixmap(QPointF(positionForValue(values_.value(QuadValues::Left)), 0), handleImage(false));
    painter.drawPixmap(QPointF(positionForValue(values_.value(QuadValues::Right)), 0), handleImage(false));
    painter.drawPixmap(QPointF(positionForValue(values_.value(QuadValues::LeftFeather)), lower), handleImage(true));
    painter.drawPixmap(QPointF(positionForValue(values_.value(QuadValues::RightFeather)), lower), handleImage(true));
}
