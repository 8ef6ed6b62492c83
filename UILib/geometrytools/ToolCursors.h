#pragma once

#include <QCursor>
#include <QPixmap>
#include <QPointF>
#include <QString>

// The geometry tools' own cursors: resource images at double resolution
// where the screen asks for it, and the rotation cursor turned to face the
// frame from whichever side the pointer is on.
class ToolCursors
{
public:
    // "res:<name>.png", or its "@2x" twin on a screen of ratio above 1.
    static QPixmap image(const QString& name);
    // The image turned by degrees about its centre, hot spot at the centre;
    // the pointing hand when the image is missing.
    static QCursor turned(const QPixmap& image, double degrees);
    // How far to turn the rotation cursor for a pointer at offset (y down)
    // from the centre of a frame whose top-right corner is at corner from
    // it: 0 (upright) below the frame, -90 right of it, -180 above, -270 left.
    static double rotationTurn(const QPointF& offset, const QPointF& corner);
};
