/*
 * Draws a fixed 143-pixel disc that shows either an enlarged pixel sample or a spinning busy
 * symbol. setImage() stores a sample and renderMagnified() turns it into a finished pixmap at
 * once, so paintEvent() only copies a prepared picture and draws the rim. setBusy() switches
 * between the two pictures. The animation timer runs only while the widget is both busy and
 * visible, which setBusy(), showEvent() and hideEvent() keep true between them.
 */
#include "PixelPicker.h"

#include "StyleManager.h"

#include <HiDpiPixmap.h>

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTimer>

namespace {

// Milliseconds per tick and degrees per tick: 360 / 20 = 18 ticks, so one turn takes about 0.9 s.
constexpr int kBusyInterval = 50;
constexpr double kBusyStep = 20;

// Falls back to a fixed grey when there is no style manager or it yields an invalid colour.
QColor discGrey()
{
    const QColor styled = StyleManager::instance() ? StyleManager::instance()->color(QStringLiteral("COLOR14")) : QColor();
    return styled.isValid() ? styled : QColor(0x77, 0x77, 0x77);
}

}  // namespace

PixelPicker::PixelPicker(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("PixelPicker"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kSize, kSize);
    // Without a compositor the translucent corners would show black.
    applyMask();

    m_checkerboard = QPixmap(kSize, kSize);
    {
        QPainter painter(&m_checkerboard);
        const int cell = 8;
        for (int y = 0; y < kSize; y += cell)
            for (int x = 0; x < kSize; x += cell)
                painter.fillRect(x, y, cell, cell, ((x + y) / cell) % 2 ? QColor(0xcc, 0xcc, 0xcc) : Qt::white);
    }
    // A plain grey sample gives renderMagnified() something to draw before the first setImage().
    m_sample = QImage(kSampleSize, kSampleSize, QImage::Format_ARGB32);
    m_sample.fill(discGrey());
    m_busyDisc = QPixmap(kSize, kSize);
    m_busyDisc.fill(discGrey());
    // The style's activity picture at half its pixel size; where no image
    // folder is set up a ring is drawn instead.
    const QPixmap activity = loadHiDpiPixmap(QStringLiteral("res:activity.png"));
    if (!activity.isNull()) {
        m_activity = activity.scaledToHeight(activity.height() / 2, Qt::FastTransformation);
        // The ratio is carried over so that paintEvent() can turn pixels into logical size.
        m_activity.setDevicePixelRatio(activity.devicePixelRatio());
    }
    m_busyTimer = new QTimer(this);
    m_busyTimer->setInterval(kBusyInterval);
    connect(m_busyTimer, &QTimer::timeout, this, &PixelPicker::stepBusyAnimation);
    renderMagnified();
}

void PixelPicker::applyMask()
{
    setMask(QRegion(0, 0, kSize, kSize, QRegion::Ellipse));
}

void PixelPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyMask();
}

void PixelPicker::setImage(const QImage& image)
{
    // The deep copy keeps the sample valid even if the caller's image only wraps a buffer that is
    // freed later.
    m_sample = image.copy();
    renderMagnified();
    update();
}

QImage PixelPicker::centreSample() const
{
    // 3 + 5 + 3 = 11, so this is the middle only for a sample of kSampleSize.
    return m_sample.copy(3, 3, 5, 5);
}

void PixelPicker::renderMagnified()
{
    m_magnified = m_sample.hasAlphaChannel() ? m_checkerboard.copy() : QPixmap(kSize, kSize);
    QPainter painter(&m_magnified);
    // Fast transformation keeps each source pixel a flat 13 x 13 block. The centre pixel, index 5,
    // covers 65 to 78, and its middle is 71.5, where the crosshair is drawn.
    painter.drawPixmap(rect(), QPixmap::fromImage(m_sample).scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QPointF c(width() * 0.5, height() * 0.5);
    painter.drawLine(QPointF(c.x() - 3, c.y()), QPointF(c.x() + 3, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - 3), QPointF(c.x(), c.y() + 3));
}

void PixelPicker::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // While hidden only the flag changes; showEvent() starts the timer later.
    if (!isVisible())
        return;
    if (busy)
        m_busyTimer->start();
    else
        m_busyTimer->stop();
    update();
}

bool PixelPicker::isAnimating() const
{
    return m_busyTimer->isActive();
}

void PixelPicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_busy)
        m_busyTimer->start();
}

void PixelPicker::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_busyTimer->stop();
}

void PixelPicker::stepBusyAnimation()
{
    m_angle += kBusyStep;
    if (m_angle >= 360)
        m_angle -= 360;
    update();
}

void PixelPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPainterPath disc;
    disc.addEllipse(QRectF(1, 1, width() - 2, height() - 2));
    painter.setClipPath(disc);
    painter.drawPixmap(0, 0, m_busy ? m_busyDisc : m_magnified);
    // The rim is drawn unclipped, so the disc's clip path cannot cut into its stroke.
    painter.setClipping(false);
    painter.setPen(QPen(Qt::black, 1));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawEllipse(QRectF(QPointF(1, 1), QPointF(width() - 2, height() - 2)));
    if (!m_busy)
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // With the origin in the centre, the rotation turns the symbol on the spot.
    painter.translate(width() * 0.5, height() * 0.5);
    painter.rotate(m_angle);
    if (!m_activity.isNull()) {
        const qreal w = m_activity.width() / m_activity.devicePixelRatio();
        const qreal h = m_activity.height() / m_activity.devicePixelRatio();
        painter.drawPixmap(QPointF(-0.5 * w, -0.5 * h), m_activity);
        return;
    }
    painter.setPen(QPen(QColor(0xd8, 0xd8, 0xd8), 3, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree; the missing quarter makes the turning visible.
    painter.drawArc(QRectF(-12, -12, 24, 24), 0, 270 * 16);
}
