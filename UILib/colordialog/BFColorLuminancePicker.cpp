/*
 * Paints a vertical gradient along the dominant component and turns mouse positions into values on
 * it. m_value is a step from 0 to 255 even for the hue, which is converted to degrees only when a
 * colour is built or newDominantValue is emitted. The gradient is cached as a pixmap that depends
 * on the component, the two companion values and the size, but not on m_value, so moving the
 * marker only repaints.
 */
#include "BFColorLuminancePicker.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest degree: step 128 gives 180.7 and so 181.
int hueFromStep(int value)
{
    return int(std::floor(double(float(value)) * ColorComponents::kDegreesPerStep + 0.5));
}

} // namespace

BFColorLuminancePicker::BFColorLuminancePicker(QWidget* parent) : QWidget(parent) {}

BFColorLuminancePicker::~BFColorLuminancePicker() = default;

int BFColorLuminancePicker::valueAtY(int y) const
{
    const int span = height() - 13;
    if (span <= 0)
        return 0;
    // At height 300 the span is 287, so y 6 gives 255 and y 293 gives 0. Below that the result
    // turns negative, and callers clamp it.
    return std::min(255, 255 - (255 * y - 1530) / span);
}

int BFColorLuminancePicker::yForValue(int value) const
{
    // Both conversions truncate, so a round trip can be one off: at height 300, value 100 lies at
    // y 180, which reads back as 101.
    return (255 - value) * (height() - 13) / 255 + 6;
}

// Puts v in the dominant channel and the companions in the remaining ones in order: with green
// dominant, v 200 and companions 10 and 20 give RGB (10, 200, 20).
QColor BFColorLuminancePicker::colorForValue(int v) const
{
    const int f = int(m_first.value);
    const int s = int(m_second.value);
    switch (m_dominant) {
    case 0: return QColor::fromHsv(hueFromStep(v), f, s);
    case 1: return QColor::fromHsv(f, v, s);
    case 2: return QColor::fromHsv(f, s, v);
    case 3: return QColor(v, f, s);
    case 4: return QColor(f, v, s);
    case 5: return QColor(f, s, v);
    default: return QColor();
    }
}

void BFColorLuminancePicker::dropCache()
{
    m_cache.reset();
}

void BFColorLuminancePicker::setDominantColorComponent(DominantComponentId new_component)
{
    m_dominant = ColorComponents::sanitized(new_component);
    m_first.component = ColorComponents::firstOf(m_dominant);
    m_second.component = ColorComponents::secondOf(m_dominant);
    // Sent after m_dominant has changed, because a direct reply through setCurrentColor reads the
    // colour by it. Until the reply, the values still belong to the previous component.
    emit needCurrentColor();
    dropCache();
    update();
}

void BFColorLuminancePicker::setDominantValue(int v)
{
    if (v == m_value)
        return;
    m_value = std::clamp(v, 0, 255);
    update();
}

void BFColorLuminancePicker::setNonDominantComponentValues(BFColorComponentValue first, BFColorComponentValue second)
{
    m_first = first;
    m_second = second;
    dropCache();
    update();
    // This is how a drag on the field becomes a full colour, since the field itself sends only its
    // two values.
    emit newColor(colorForValue(m_value));
}

void BFColorLuminancePicker::setCurrentColor(QColor color)
{
    const ColorComponents::Reading reading = ColorComponents::readingOf(color, m_dominant);
    // The strip runs along the hue on a 0..255 scale; a grey (hue -1) sits at 0.
    m_value = m_dominant == 0 ? std::clamp(int(std::floor(color.hueF() * 255.0 + 0.5)), 0, 255) : reading.value;
    m_first.value = reading.first;
    m_second.value = reading.second;
    dropCache();
    update();
}

void BFColorLuminancePicker::pickAt(int y)
{
    const int v = std::clamp(valueAtY(y), 0, 255);
    if (v != m_value) {
        m_value = v;
        update();
    }
    // Both signals go out even when the value is unchanged. The dominant value precedes the
    // colour, so the field has it before the panel hears of the change.
    emit newDominantValue(m_dominant == 0 ? hueFromStep(m_value) : m_value);
    emit newColor(colorForValue(m_value));
}

void BFColorLuminancePicker::mousePressEvent(QMouseEvent* event)
{
    pickAt(int(event->localPos().y()));
}

void BFColorLuminancePicker::mouseMoveEvent(QMouseEvent* event)
{
    pickAt(int(event->localPos().y()));
}

void BFColorLuminancePicker::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    const QSize size(std::max(1, w - 11), std::max(1, h - 10));
    // The size test makes a resize rebuild the gradient without a resize handler.
    if (!m_cache || m_cache->size() != size) {
        QImage image(size, QImage::Format_RGB32);
        for (int row = 0; row < size.height(); ++row) {
            // Row 0 is drawn at y 6, so the same offset makes each row show the value a click on
            // it picks.
            const int v = std::clamp(valueAtY(row + 6), 0, 255);
            // The hue strip shows pure hues whatever the field holds.
            const QColor colour = m_dominant == 0 ? QColor::fromHsv(hueFromStep(v), 255, 255) : colorForValue(v);
            const QRgb rgb = colour.rgb();
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
            std::fill(line, line + size.width(), rgb);
        }
        m_cache = std::make_unique<QPixmap>(QPixmap::fromImage(image));
    }
    QPainter painter(this);
    painter.drawPixmap(1, 6, *m_cache);
    qDrawShadePanel(&painter, QRect(QPoint(0, 4), QPoint(w - 10, h - 5)), palette(), true, 1, nullptr);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(Qt::white);
    const int y = yForValue(m_value);
    const QPoint triangle[] = {QPoint(w - 9, y), QPoint(w - 2, y + 7), QPoint(w - 2, y - 7)};
    painter.drawPolygon(triangle, 3);
}
