/*
 * Draws one image with pan, zoom and a cross at a virtual cursor, and describes the pixel there in
 * the title of the enclosing subwindow. view_ holds the scale and a pan measured as a fraction of
 * the shown image size; cursor_ is in image pixels. Mouse and wheel input changes these and emits
 * a signal, through which the viewer keeps linked views together. While fitMode_ is on, resizing
 * or a new image fits the picture again; a wheel turn or mouse press ends it.
 */
#include "DebugImageWidget.h"

#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

QString areaText(int left, int top, int right, int bottom)
{
    return QStringLiteral("{%1,%2,%3,%4}").arg(left).arg(top).arg(right).arg(bottom);
}

template <typename T>
QString values(const BFImageBuffer& buffer, int x, int y, int count)
{
    // Each sample adds a trailing comma and the last one is chopped: 12, 34 and 56 give
    // "(12,34,56)". The count must be at least 1, or the chop would take the opening bracket.
    QString text = QStringLiteral("(");
    for (int c = 0; c < count; ++c) {
        const T* sample = TypedSample<T>(buffer, x, y, c);
        if constexpr (std::is_floating_point_v<T>)
            text += QStringLiteral("%1,").arg(double(*sample), 0, 'g', -1);
        else
            text += QStringLiteral("%1,").arg(qint64(*sample));
    }
    text.chop(1);
    return text + QLatin1Char(')');
}

} // namespace

DebugImageWidget::DebugImageWidget()
{
    // Without tracking, move events arrive only while a button is held and the cross could not
    // follow the mouse. The system cursor is blank because paintEvent draws the cross in its
    // place.
    setAttribute(Qt::WA_MouseTracking);
    setCursor(Qt::BlankCursor);
}

QSizeF DebugImageWidget::shownSize() const
{
    return QSizeF(float(image_.width()) * view_.scale, float(image_.height()) * view_.scale);
}

// Integer division gives a whole pixel: widths 641 and 642 both give 320. widgetToImage and
// paintEvent both measure from this point and from imageCentre, so the two must change together.
QPointF DebugImageWidget::widgetCentre() const
{
    return QPointF((width() - 1) / 2, (height() - 1) / 2);
}

QPointF DebugImageWidget::imageCentre() const
{
    return QPointF((image_.width() - 1) / 2, (image_.height() - 1) / 2);
}

// Inverse of the cross placement in paintEvent. For a 200 by 100 image at scale 2 without pan, in
// a widget centred on 320,240, the mouse at 420,240 is 100 of 400 shown pixels right of the
// centre, so 50 image pixels: the result is 149,49.
QPointF DebugImageWidget::widgetToImage(const QPointF& m) const
{
    const QSizeF s = shownSize();
    if (s.isEmpty())
        return imageCentre();
    const QPointF origin = widgetCentre() - QPointF(view_.panX * s.width(), view_.panY * s.height());
    return imageCentre() + QPointF((m.x() - origin.x()) / s.width() * image_.width(),
                                   (m.y() - origin.y()) / s.height() * image_.height());
}

void DebugImageWidget::fit()
{
    fitMode_ = true;
    // The factor 1.1 leaves a margin, and the tighter direction decides. A 1000 by 500 image in a
    // 550 by 550 widget gives ratios 2 and 1, so the scale is 0.5. With no image or an empty
    // widget the old scale stays, which avoids dividing by zero.
    if (!image_.isNull() && width() > 0 && height() > 0)
        view_.scale = 1.0f / std::max(1.1f * float(image_.width()) / float(width()),
                                      1.1f * float(image_.height()) / float(height()));
    view_.panX = 0;
    view_.panY = 0;
    update();
    updateTitle();
}

// Emits nothing, so each view that the viewer fits keeps the scale that suits its own size.
void DebugImageWidget::onFitPressed()
{
    fit();
}

void DebugImageWidget::setImageRecord(const DebugImageRecord& record)
{
    source_ = record.source;
    display_ = record.display;
    name_ = record.name;
    image_ = record.image;
    info_ = record.info;
    mode_ = record.mode;
    // Outside fit mode the pan and zoom are kept, so successive images of one name can be compared
    // at the same spot.
    if (fitMode_)
        fit();
    updateTitle();
    update();
    if (!source_ && !image_.offset().isNull())
        info_ = QStringLiteral("Offset: (%1,%2)\n").arg(image_.offset().x()).arg(image_.offset().y()) + info_;
    setToolTip(info_);
    setMinimumWidth(100);
}

QString DebugImageWidget::titleText() const
{
    QString area;
    QString type = QStringLiteral("Invalid");
    QString value = QStringLiteral("(----)");
    QPointF p = cursor_;
    if (source_) {
        const IntRect& a = source_->area;
        area = areaText(a.left, a.top, a.right, a.bottom);
        // The cursor counts from the image's top left, so the area's origin is added: cursor 10,5
        // in an area starting at 100,50 is shown as 110,55.
        p += QPointF(a.left, a.top);
        const int x = int(p.x());
        const int y = int(p.y());
        // Right and bottom are exclusive. Samples are read only when the point is inside;
        // otherwise the value stays "(----)".
        const bool inside = x >= a.left && x < a.right && y >= a.top && y < a.bottom;
        const int channels = source_->organization.totalChannels;
        switch (source_->bytesPerSample) {
        case 1:
            type = QStringLiteral("UInt8");
            if (inside)
                value = values<uint8_t>(*source_, x, y, channels);
            break;
        case 2:
            type = QStringLiteral("UInt16");
            if (inside)
                value = values<uint16_t>(*source_, x, y, channels);
            break;
        case 4:
            type = mode_ == 2 ? QStringLiteral("Int") : QStringLiteral("Float");
            if (inside)
                value = mode_ == 2 ? values<int32_t>(*source_, x, y, 1) : values<float>(*source_, x, y, channels);
            break;
        default:
            break;
        }
    } else {
        // QRect's right and bottom are inclusive, so a 64 by 64 QImage is listed as {0,0,63,63},
        // while a buffer of that size starting at 0,0 is listed as {0,0,64,64}.
        const QRect r = image_.rect();
        area = areaText(r.left(), r.top(), r.right(), r.bottom());
        if (!image_.isNull()) {
            type = QStringLiteral("QImage");
            const QPoint pixel(qRound(p.x()), qRound(p.y()));
            if (image_.rect().contains(pixel))
                value = image_.pixelColor(pixel).name();
        }
    }
    // The arguments fill the numbered places in ascending order, not in reading order, so type and
    // value come last here but appear right after the name.
    return QStringLiteral("%1 %6 %7 Rect-%2 %3% Pos(%4,%5)  ")
        .arg(name_, area)
        .arg(int(view_.scale * 100))
        .arg(p.x(), 0, 'g', -1)
        .arg(p.y(), 0, 'g', -1)
        .arg(type, value);
}

void DebugImageWidget::updateTitle()
{
    if (auto* window = qobject_cast<QMdiSubWindow*>(parentWidget()))
        window->setWindowTitle(titleText());
}

void DebugImageWidget::setPosAndScale(PosAndScale posScale, bool emitSignal)
{
    view_ = posScale;
    update();
    updateTitle();
    if (emitSignal)
        emit positionAndScaleChanged(name_, view_);
}

void DebugImageWidget::setVirtualCursorPos(QPointF pos, bool emitSignal)
{
    cursor_ = pos;
    update();
    updateTitle();
    if (emitSignal)
        emit virtualCursorChanged(name_, cursor_);
}

void DebugImageWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::darkGray);
    // Smoothing is used only when shrinking. At scale 1 and above pixels keep hard edges, so
    // single ones can be told apart.
    const bool smooth = view_.scale < 1.0f;
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    if (image_.isNull())
        return;
    const QSizeF s = shownSize();
    const QPointF topLeft = widgetCentre() - QPointF(0.5 * s.width(), 0.5 * s.height()) -
                            QPointF(view_.panX * s.width(), view_.panY * s.height());
    painter.drawImage(QRectF(topLeft, s), image_, QRectF(image_.rect()));
    const QPointF d((cursor_.x() - imageCentre().x()) / image_.width(),
                    (cursor_.y() - imageCentre().y()) / image_.height());
    const QPointF at = widgetCentre() - QPointF(view_.panX * s.width(), view_.panY * s.height()) +
                       QPointF(d.x() * s.width(), d.y() * s.height());
    // The arms run from 5 to 10 widget pixels away from the point, leaving the pixel itself
    // uncovered. White dashes over a wider black line stay visible on light and dark images.
    const QLineF arms[4] = {{at + QPointF(5, 0), at + QPointF(10, 0)},
                            {at + QPointF(0, 5), at + QPointF(0, 10)},
                            {at - QPointF(5, 0), at - QPointF(10, 0)},
                            {at - QPointF(0, 5), at - QPointF(0, 10)}};
    painter.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLines(arms, 4);
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLines(arms, 4);
}

void DebugImageWidget::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    const int notches = std::abs(delta) / 120;
    // A standard wheel notch is 120, so a delta of 240 multiplies the scale by 1.21 and -240 by
    // 0.81. The pan is relative to the shown size, so the image point at the widget's centre stays
    // put while zooming.
    const double factor = std::pow(double(delta > 0 ? 1.1f : 0.9f), notches);
    float scale = float(double(view_.scale) * factor);
    if (scale <= 0)
        scale = 0.01f;
    if (scale > 100)
        scale = 100;
    view_.scale = scale;
    fitMode_ = false;
    update();
    updateTitle();
    emit positionAndScaleChanged(name_, view_);
}

// Dragging 40 pixels right with the image shown 400 wide lowers panX by 0.1. The pan is subtracted
// when drawing, so the image moves right with the mouse.
void DebugImageWidget::panBy(const QPointF& delta)
{
    const QSizeF s = shownSize();
    if (s.isEmpty())
        return;
    view_.panX -= delta.x() / s.width();
    view_.panY -= delta.y() / s.height();
}

void DebugImageWidget::mousePressEvent(QMouseEvent* event)
{
    dragging_ = true;
    fitMode_ = false;
    lastMouse_ = event->pos();
    QWidget::mousePressEvent(event);
}

void DebugImageWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_) {
        fitMode_ = false;
        panBy(QPointF(event->pos()) - lastMouse_);
        lastMouse_ = event->pos();
        update();
        updateTitle();
        emit positionAndScaleChanged(name_, view_);
    } else {
        // Passing true emits the new position, which lets linked views move their crosses too.
        setVirtualCursorPos(widgetToImage(event->pos()), true);
    }
    QWidget::mouseMoveEvent(event);
}

void DebugImageWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging_) {
        fitMode_ = false;
        dragging_ = false;
        // Adds the movement since the last move event, so the image ends up where the button was
        // released.
        panBy(QPointF(event->pos()) - lastMouse_);
        update();
        updateTitle();
        emit positionAndScaleChanged(name_, view_);
    }
    QWidget::mouseReleaseEvent(event);
}

void DebugImageWidget::resizeEvent(QResizeEvent* event)
{
    if (fitMode_)
        fit();
    QWidget::resizeEvent(event);
}

void DebugImageWidget::closeEvent(QCloseEvent* event)
{
    // The viewer's slot only schedules this widget's deletion, so the base class call that follows
    // still has a valid object.
    emit windowClosing(name_);
    QWidget::closeEvent(event);
}
