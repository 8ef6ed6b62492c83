#pragma once

#include <QGraphicsView>

// The view the brush tests paint through: exactly the 400 x 300 scene,
// without frame or scroll bars, so view and scene points coincide.
inline void setUpBrushTestView(QGraphicsView& view)
{
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFixedSize(400, 300);
    view.show();
}
