/*
 * Draws a plane of two colour components at a fixed third and lets the mouse choose a point on it.
 * The choice is stored as component values, not pixels, and crossPosition derives the marker from
 * them at each paint. The plane is cached as a pixmap that depends on the dominant component, its
 * value and the size; moving the cross leaves it valid. A pick emits only the two values, and the
 * listener builds the colour.
 */
#include "BFColorPicker.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

BFColorPicker::BFColorPicker(QWidget* parent) : QFrame(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only a provisional position; the first setCurrentColor replaces the values it yields.
    setCrossPosition(QPoint(100, 100));
}

BFColorPicker::~BFColorPicker() = default;

QSize BFColorPicker::sizeHint() const
{
    return QSize(300 + 2 * frameWidth(), 300 + 2 * frameWidth());
}

int BFColorPicker::firstValueAt(int x) const
{
    const int w = contentsRect().width();
    // At a content width of 300 with the hue on this axis, x 100 gives 100 * 360 / 299 = 120. The
    // test on w avoids a division by zero.
    return w > 1 ? x * ColorComponents::firstScaleOf(m_dominant) / (w - 1) : 0;
}

int BFColorPicker::secondValueAt(int y) const
{
    const int h = contentsRect().height();
    // The axis is flipped so that the top row gives 255; at height 300, y 100 gives 255 - 85 =
    // 170.
    return h > 1 ? 255 - y * 255 / (h - 1) : 255;
}

QColor BFColorPicker::colorAt(QPoint point) const
{
    const int xv = firstValueAt(point.x());
    const int yv = secondValueAt(point.y());
    switch (m_dominant) {
    case 0: return QColor::fromHsv(m_value, xv, yv);
    case 1: return QColor::fromHsv(xv, m_value, yv);
    case 2: return QColor::fromHsv(xv, yv, m_value);
    case 3: return QColor(m_value, xv, yv);
    case 4: return QColor(xv, m_value, yv);
    case 5: return QColor(xv, yv, m_value);
    default: return QColor();
    }
}

QPoint BFColorPicker::crossPosition() const
{
    const QRect content = contentsRect();
    const float scale = float(ColorComponents::firstScaleOf(m_dominant));
    // Truncation can put the cross one pixel off the click: hue 120 at width 300 gives 99, not
    // 100. A grey's hue of -1 truncates to 0, the left edge.
    return QPoint(int(float(content.width() - 1) * m_first.value / scale),
                  int(float(content.height() - 1) * (255.0f - m_second.value) / 255.0f));
}

void BFColorPicker::setCrossPosition(QPoint point)
{
    const QRect content = contentsRect();
    // A drag may leave the widget while the button is held; clamping keeps the cross on the
    // nearest edge.
    const QPoint p(std::clamp(point.x(), 0, std::max(0, content.width() - 1)),
                   std::clamp(point.y(), 0, std::max(0, content.height() - 1)));
    const float first = float(firstValueAt(p.x()));
    const float second = float(secondValueAt(p.y()));
    if (first == m_first.value && second == m_second.value)
        return;
    m_first.value = first;
    m_second.value = second;
    update();
}

void BFColorPicker::setDominantColorComponent(DominantComponentId new_component)
{
    // The image is rebuilt when the current colour that this asks for comes.
    m_dominant = ColorComponents::sanitized(new_component);
    m_first.component = ColorComponents::firstOf(m_dominant);
    m_second.component = ColorComponents::secondOf(m_dominant);
    // Sent after the component fields are updated, because a direct reply through setCurrentColor
    // reads m_dominant.
    emit needCurrentColor();
}

void BFColorPicker::setDominantValue(int value)
{
    // Stored as given: degrees when the hue is dominant, otherwise 0..255. The companions keep
    // their values, so the cross stays put while the plane changes.
    m_value = value;
    m_cache.reset();
    update();
}

void BFColorPicker::setCurrentColor(QColor color)
{
    const ColorComponents::Reading reading = ColorComponents::readingOf(color, m_dominant);
    m_value = reading.value;
    m_first.value = reading.first;
    m_second.value = reading.second;
    m_cache.reset();
    update();
}

void BFColorPicker::pickAt(QPointF position)
{
    // Mouse positions include the frame; with a 1-pixel frame, a press at (101, 101) becomes
    // content point (100, 100).
    setCrossPosition(position.toPoint() - contentsRect().topLeft());
    emit newNonDominantValues(m_first, m_second);
}

void BFColorPicker::mousePressEvent(QMouseEvent* event)
{
    pickAt(event->localPos());
}

void BFColorPicker::mouseMoveEvent(QMouseEvent* event)
{
    pickAt(event->localPos());
}

void BFColorPicker::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_cache.reset();
    update();
}

void BFColorPicker::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const QRect content = contentsRect();
    if (content.isEmpty())
        return;
    // A 300 by 300 field takes 90,000 colorAt calls, too many to repeat for each move of the
    // cross.
    if (!m_cache || m_cache->size() != content.size()) {
        QImage image(content.size(), QImage::Format_RGB32);
        for (int y = 0; y < content.height(); ++y) {
            // Format_RGB32 stores one 32-bit QRgb per pixel, which is what makes writing through
            // this pointer valid.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < content.width(); ++x)
                line[x] = colorAt(QPoint(x, y)).rgb();
        }
        m_cache = std::make_unique<QPixmap>(QPixmap::fromImage(image));
    }
    QPainter painter(this);
    painter.drawPixmap(content.topLeft(), *m_cache);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QPoint centre = content.topLeft() + crossPosition();
    // A black ring around a white one keeps the marker visible on both light and dark colours.
    painter.setPen(QPen(Qt::black, 1));
    painter.drawEllipse(QRect(centre - QPoint(7, 7), QSize(14, 14)));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawEllipse(QRect(centre - QPoint(6, 6), QSize(12, 12)));
}
