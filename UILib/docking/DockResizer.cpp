/*
 * Turns a left-button drag on the grip into a start, a series of distances and an end. The press
 * stores a screen position, moves subtract it along the side's axis and report only changed
 * distances, and the release clears both values for the next drag.
 */
#include "DockResizer.h"

#include <QMouseEvent>
#include <QPixmapCache>

#include <cmath>

namespace {

// Each grip image is read once per process.
QPixmap gripImage(const QString& name)
{
    QPixmap pixmap;
    if (!QPixmapCache::find(name, &pixmap)) {
        pixmap.load(name);
        QPixmapCache::insert(name, pixmap);
    }
    return pixmap;
}

} // namespace

DockResizer::DockResizer(DockSide side, QWidget* parent) : QLabel(parent), side_(side)
{
    setAlignment(Qt::AlignCenter);
    setProperty("DockResizer", true);
    setProperty("DockResizerSide", dockSideName(side));
    setPixmap(gripImage(isVerticalSide(side) ? QStringLiteral("res:resizer-horizontal.png")
                                             : QStringLiteral("res:resizer-vertical.png")));
}

void DockResizer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Screen coordinates, so the distance stays right even if the grip itself moves under the
    // pointer while dragging.
    pressPosition_ = QPoint(int(std::lround(event->screenPos().x())), int(std::lround(event->screenPos().y())));
    emit beginResize();
}

void DockResizer::mouseMoveEvent(QMouseEvent* event)
{
    if (pressPosition_.isNull())
        return;
    const int x = int(std::lround(event->screenPos().x()));
    const int y = int(std::lround(event->screenPos().y()));
    // One axis counts: on a left or right dock a press at x 400 and a move to 385 give -15.
    const int delta = isVerticalSide(side_) ? x - pressPosition_.x() : y - pressPosition_.y();
    if (delta != lastDelta_) {
        lastDelta_ = delta;
        emit deltaChanged(delta);
    }
}

void DockResizer::mouseReleaseEvent(QMouseEvent*)
{
    emit endResize();
    pressPosition_ = QPoint();
    lastDelta_ = 0;
}
