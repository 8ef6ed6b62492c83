#include "QuadWheel.h"

#include "CIELABColorWheel.h"

#include <QApplication>
#include <QConicalGradient>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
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

QuadWheel::QuadWheel(QWidget* parent) : QWidget(parent), wheelTimer_(new QTimer(this))
{
    qRegisterMetaType<QuadValues::Handle>();
    for (QuadHandle handle : handles())
        values_.insert(handle, 0.0);
    wheelTimer_->setSingleShot(true);
    wheelTimer_->setInterval(0);
    connect(wheelTimer_, &QTimer::timeout, this, &QuadWheel::processWheelEvent);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setMouseTracking(true);
}

double QuadWheel::value(QuadHandle handle) const
{
    if (!values_.contains(handle))
        return std::numeric_limits<double>::quiet_NaN();
    return values_.value(handle);
}

QuadValues QuadWheel::quadValues() const
{
    return { values_.value(QuadValues::LeftFeather), values_.value(QuadValues::Left),
             values_.value(QuadValues::Right), values_.value(QuadValues::RightFeather) };
}

void QuadWheel::setPeriod(double period)
{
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
    background_ = QPixmap();
    update();
}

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

void QuadWheel::setValue(QuadValues::Handle handle, double value)
{
    if (handle == QuadValues::WholeRange)
        handle = QuadValues::Left;
    if (!values_.contains(handle))
        return;
    normalizeValue(handle, value);
    if (value == values_.value(handle))
        return;
    values_.insert(handle, value);
    emit valueChanged(handle, value);
    update();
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
    if (l != rr) {
        if (d >= r / 2 + 2)
            order = { H::Right, H::Left, H::RightFeather, H::LeftFeather };
        else
            order = { H::RightFeather, H::LeftFeather, H::Right, H::Left };
    } else if (wrapped(v - l) <= period_ / 2) {
        order = { H::Right, H::Left, H::RightFeather, H::LeftFeather };
    } else {
        order = { H::Left, H::Right, H::LeftFeather, H::RightFeather };
    }
    QuadHandle best = QuadValues::NoHandle;
    double bestDistance = std::numeric_limits<double>::max();
    for (H::Handle candidate : order) {
        const double gapValue = std::fabs(v - values_.value(candidate));
        const double gap = std::min(gapValue, period_ - gapValue) * 360.0 / period_;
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

void QuadWheel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QuadHandle hit = handleAt(event->localPos());
    wheelTarget_ = hit;
    armed_ = hit != QuadValues::NoHandle;
    if (!armed_)
        return;
    setCursor(Qt::ClosedHandCursor);
    dragged_ = hit;
    double v = 0;
    double d = 0;
    valueAt(event->localPos(), v, d);
    grabOffset_ = v - values_.value(hit == QuadValues::WholeRange ? QuadValues::Left : hit);
    dragStarted_ = false;
}

void QuadWheel::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton) {
        updateHoverCursor(event->localPos());
        return;
    }
    if (!(event->buttons() & Qt::LeftButton) || dragged_ == QuadValues::NoHandle)
        return;
    const auto handle = QuadHandle(dragged_);
    if (!dragStarted_) {
        dragStarted_ = true;
        emit dragStarted(handle, event->modifiers());
    }
    double v = 0;
    double d = 0;
    valueAt(event->localPos(), v, d);
    v -= grabOffset_;
    normalizeValue(handle, v);
    emit valueChangeRequested(handle, v, event->modifiers(), false);
}

void QuadWheel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool doubled = doubleClicked_;
    doubleClicked_ = false;
    if (dragged_ == QuadValues::NoHandle)
        return;
    if (dragStarted_) {
        dragStarted_ = false;
        if (doubled)
            emit dragCancelled(QuadHandle(dragged_));
        else
            emit dragFinished(QuadHandle(dragged_));
    }
    updateHoverCursor(event->localPos());
    dragged_ = QuadValues::NoHandle;
    grabOffset_ = 0.0;
}

void QuadWheel::mouseDoubleClickEvent(QMouseEvent* event)
{
    doubleClicked_ = true;
    emit doubleClicked(handleAt(event->localPos()));
}

void QuadWheel::wheelEvent(QWheelEvent* event)
{
    if (!armed_ || !underMouse()) {
        event->ignore();
        return;
    }
    int amount = event->angleDelta().y();
    if (amount == 0 && event->modifiers() == Qt::AltModifier)
        amount = event->angleDelta().x();
    const int steps = amount % 40 == 0 ? amount * QApplication::wheelScrollLines() / 120 : amount / 3;
    // Natural scrolling reaches us as already inverted deltas.
    wheelAccumulator_ += event->inverted() ? -steps : steps;
    wheelModifiers_ = int(event->modifiers());
    if (!wheelTimer_->isActive())
        wheelTimer_->start();
    event->accept();
}

void QuadWheel::processWheelEvent()
{
    if (wheelAccumulator_ == 0) {
        wheelModifiers_ = 0;
        return;
    }
    if (!isEnabled() || wheelTarget_ == QuadValues::NoHandle || std::abs(wheelAccumulator_) < 3)
        return;
    const int groups = wheelAccumulator_ / 3;
    double delta = groups;
    if (wheelModifiers_ == Qt::ShiftModifier)
        delta *= 10;
    else if (wheelModifiers_ == Qt::AltModifier)
        delta /= 10;
    const bool whole = wheelTarget_ == QuadValues::WholeRange;
    const QuadHandle target = whole ? QuadValues::Left : QuadHandle(wheelTarget_);
    wheelAccumulator_ -= 3 * groups;
    wheelModifiers_ = 0;
    emit valueChangeRequested(whole ? QuadValues::WholeRange : target, values_.value(target) + delta,
                              whole ? Qt::ShiftModifier : Qt::NoModifier, true);
}

void QuadWheel::leaveEvent(QEvent* event)
{
    clearFocus();
    armed_ = false;
    wheelTarget_ = QuadValues::NoHandle;
    QWidget::leaveEvent(event);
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
    const auto fraction = [&](double value) {
        double f = (value - l) / period_;
        return f < 0 ? f + 1 : f;
    };
    const QColor clear(192, 192, 192, 0);
    const QColor grey(192, 192, 192, 192);
    painter.translate(pixels / 2.0, pixels / 2.0);
    painter.rotate(-360.0 * l / period_);
    QConicalGradient cover(0, 0, 0);
    cover.setColorAt(0, clear);
    const double a = fraction(values_.value(QuadValues::Right));
    if (a != 0 && a < 0.999) {
        const double edge = a - 0.0005;
        const double e = fraction(values_.value(QuadValues::RightFeather)) - 0.0005;
        const double f = fraction(values_.value(QuadValues::LeftFeather));
        cover.setColorAt(edge, clear);
        cover.setColorAt(e > edge ? e : edge + 0.000001, grey);
        cover.setColorAt(f > edge ? f : 0.999999, grey);
    }
    cover.setColorAt(1, clear);
    painter.setBrush(cover);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawEllipse(QPointF(0, 0), pixels / 2.0, pixels / 2.0);
    painter.resetTransform();
    painter.translate(pixels / 2.0, pixels / 2.0);
    for (QuadHandle handle : handles()) {
        painter.save();
        painter.rotate(-360.0 * values_.value(handle) / period_);
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(0, 0), QPointF(pixels / 2.0, 0));
        const bool range = handle == QuadValues::Left || handle == QuadValues::Right;
        const double t = pixels * (range ? 0.5 : 0.25) - 10 * ratio;
        const double sigma = handle == QuadValues::LeftFeather || handle == QuadValues::Left ? 1 : -1;
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(QColor(128, 128, 128));
        const QPointF triangle[3] = { { t, 1.5 * ratio * sigma },
                                      { t + 4 * ratio, 10 * ratio * sigma },
                                      { t - 4 * ratio, 10 * ratio * sigma } };
        painter.drawPolygon(triangle, 3);
        painter.restore();
    }
    painter.resetTransform();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawEllipse(QRectF(0.5, 0.5, pixels - 1, pixels - 1));
    painter.end();
    overlay_ = QPixmap::fromImage(image);
    overlay_.setDevicePixelRatio(ratio);
}

void QuadWheel::paintEvent(QPaintEvent*)
{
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
