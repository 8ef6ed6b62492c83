#pragma once

#include <QCursor>
#include <QPixmap>

namespace amplon {

// The preview's own tool pointers, drawn for the screen's pixel ratio so
// they stay sharp on high-density displays. Each is drawn once per ratio.
class ToolCursors
{
public:
    enum Shape
    {
        ZoomIn,
        ZoomOut,
        Arrow
    };

    static QCursor For(Shape shape, qreal ratio);
    // The drawing alone, ratio set, its logical size 16 (the arrow 17).
    static QPixmap Pixmap(Shape shape, qreal ratio);
    // Where the pointer's point lies in the pixmap, in logical pixels.
    static QPoint LogicalHotSpot(Shape shape);
};

} // namespace amplon
