#pragma once

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QTest>

// A view of the tools' scene that shows it pixel for pixel: no scroll bars,
// no frame, fixed size.
inline void showScene(QGraphicsView& view, QGraphicsScene& scene, const QSize& size)
{
    scene.setSceneRect(0, 0, size.width(), size.height());
    view.setScene(&scene);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFrameShape(QFrame::NoFrame);
    view.setFixedSize(size);
    view.show();
}

// A move with the left button held. QTest's own move only warps the cursor
// in Qt 5, and a drag needs the held button in the event.
inline void dragMove(QGraphicsView& view, const QPointF& scenePoint, Qt::KeyboardModifiers modifiers = {})
{
    const QPoint at = view.mapFromScene(scenePoint);
    QMouseEvent move(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(view.viewport(), &move);
}

// A left-button drag in eight steps, as a hand moves.
inline void dragInView(QGraphicsView& view, const QPointF& from, const QPointF& to,
                       Qt::KeyboardModifiers modifiers = {})
{
    QTest::mousePress(view.viewport(), Qt::LeftButton, modifiers, view.mapFromScene(from));
    for (int i = 1; i <= 8; ++i)
        dragMove(view, from + (to - from) * i / 8.0, modifiers);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, modifiers, view.mapFromScene(to));
}
