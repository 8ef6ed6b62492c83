/*
 * Paints a colour or brush swatch with a frame for selection and hover, and builds gradient fills
 * for such swatches from the range of a curve. The setters store a value and schedule a repaint
 * only if it changed; paintEvent() then draws from the stored state alone. A click is decided at
 * the release, by button, modifiers and position. The gradient helpers are static and share the
 * cached style colours with the painting.
 */
#include "ClickableColorWidget.h"

#include "CIELABColorWheel.h"
#include "StyleManager.h"
#include "TrapazoidPoints.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace {

// Looked up once; later style changes are not followed.
const QColor& styleColor(const char* name)
{
    // Filled on demand and kept until the program ends, so a reference to an entry can be
    // returned.
    static QHash<QByteArray, QColor> colours;
    auto found = colours.find(name);
    if (found == colours.end()) {
        // Without the style the colours are the palette's, and looked up
        // again once it exists.
        StyleManager* style = StyleManager::instance();
        if (!style) {
            // Static only so that the returned reference outlives the call; the next call without
            // a style overwrites it.
            static QColor fallback;
            fallback = QPalette().color(QPalette::Highlight);
            return fallback;
        }
        found = colours.insert(name, style->color(QLatin1String(name)));
    }
    return found.value();
}

QLinearGradient leftToRight()
{
    // In object bounding mode the coordinates run from 0 to 1 across the filled shape, so one
    // gradient fits a swatch of any size.
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    return gradient;
}

} // namespace

ClickableColorWidget::ClickableColorWidget(QWidget* parent)
    : ClickableColorWidget(Qt::white, parent)
{
}

ClickableColorWidget::ClickableColorWidget(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , color_(color)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

void ClickableColorWidget::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

void ClickableColorWidget::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    update();
}

void ClickableColorWidget::setBrush(const QBrush& brush)
{
    if (brush == brush_)
        return;
    brush_ = brush;
    update();
}

void ClickableColorWidget::setMargin(int margin)
{
    if (margin == margin_)
        return;
    margin_ = margin;
    update();
}

void ClickableColorWidget::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    update();
}

void ClickableColorWidget::mousePressEvent(QMouseEvent* event)
{
    // Accepted, so that the release comes here.
    event->accept();
}

void ClickableColorWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // The press is not checked, only the release: letting go outside the widget, or with Shift or
    // Ctrl held, gives no click.
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier
        && rect().contains(event->localPos().toPoint()))
        emit clicked();
}

void ClickableColorWidget::enterEvent(QEvent*)
{
    hovered_ = true;
    update();
}

void ClickableColorWidget::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

void ClickableColorWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    const QRect whole = rect();
    // A disabled widget shows no frame; on an enabled one selection wins over hover.
    if (isEnabled()) {
        if (selected_)
            painter.fillRect(whole, styleColor("COLOR24"));
        else if (hovered_)
            painter.fillRect(whole, styleColor("COLOR12"));
    }
    // The frame is what stays uncovered around this area. At the hinted 24 by 24 with the margin
    // of 4, the fill is 16 by 16.
    const QRect area = whole.adjusted(margin_, margin_, -margin_, -margin_);
    // A brush set earlier hides the colour until a brush with the style NoBrush is set again.
    if (brush_.style() != Qt::NoBrush)
        painter.fillRect(area, brush_);
    else
        painter.fillRect(area, color_);
    painter.setPen(styleColor("Action"));
    // The caption is inset twice the margin at the sides, so 8 pixels for a margin of 4, which
    // keeps it off the edge of the fill.
    painter.drawText(whole.adjusted(2 * margin_, margin_, -2 * margin_, -margin_), Qt::AlignCenter, text_);
}

QLinearGradient ClickableColorWidget::hueRangeGradient(const TrapazoidPoints& points, bool reversed)
{
    // Turns the bounds into fractions of the full hue circle: with a top of 2 pi, a low of pi/2
    // gives 0.25. The top must not be zero.
    const float top = points.innerHigh();
    const float start = points.low() / top;
    const float end = points.high() / top;
    QLinearGradient gradient = CIELABColorWheel::instance().hueGradient(reversed, start, end);
    // Only the colour stops of the wheel's gradient are wanted; its geometry is replaced by left
    // to right.
    gradient.setStart(0, 0);
    gradient.setFinalStop(1, 0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    return gradient;
}

QLinearGradient ClickableColorWidget::saturationRangeGradient(const TrapazoidPoints& points, bool reversed)
{
    const float top = points.innerHigh();
    // With a top of 0.7 a low of 0.35 gives a saturation of 0.5. QColor takes saturations from 0
    // to 1, so both bounds have to lie between 0 and the top.
    float s0 = points.low() / top;
    float s1 = points.high() / top;
    if (reversed)
        std::swap(s0, s1);
    // The hue is read on the first call and kept from then on.
    static const QColor base = QColor::fromHsvF(styleColor("Action").hsvHueF(), 1, 1, 1);
    QLinearGradient gradient = leftToRight();
    gradient.setColorAt(0, QColor::fromHsvF(base.hsvHueF(), s0, base.valueF(), 1));
    gradient.setColorAt(1, QColor::fromHsvF(base.hsvHueF(), s1, base.valueF(), 1));
    return gradient;
}

QLinearGradient ClickableColorWidget::luminanceRangeGradient(const TrapazoidPoints& points, bool reversed)
{
    const double top = points.innerHigh();
    // With a top of 1, a low of 0.25 gives 63.75 and so grey 64, and a high of 0.75 gives 191.25
    // and so 191. Reversing swaps the two ends.
    int g0 = int(std::round(255.0 * points.low() / top));
    int g1 = int(std::round(255.0 * points.high() / top));
    if (reversed)
        std::swap(g0, g1);
    QLinearGradient gradient = leftToRight();
    gradient.setColorAt(0, QColor(g0, g0, g0));
    gradient.setColorAt(1, QColor(g1, g1, g1));
    return gradient;
}
