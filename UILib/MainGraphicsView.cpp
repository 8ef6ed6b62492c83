/*
 * Shows a scene with no scroll bars, pinned to the top left corner and without anchors that would
 * shift it on a resize. Wheel turns go to the scene's noteWheel first, so the delta and direction
 * are known there before the base class delivers the wheel event.
 */
#include "MainGraphicsView.h"

#include "MainScene.h"
#include "SharedSettings.h"

#include <QWheelEvent>

MainGraphicsView::MainGraphicsView(bool withInfoOverlay, QWidget* parent)
    : QGraphicsView(parent), m_withInfoOverlay(withInfoOverlay)
{
    setAcceptDrops(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setMouseTracking(true);
    // Around the image the view stays dark, as the style's COLOR5.
    setBackgroundBrush(QColor(0x1d, 0x1d, 0x1d));
}

QString MainGraphicsView::reverseSteppingKey()
{
    return QStringLiteral("Preview/Reverse Shift+wheel image stepping");
}

void MainGraphicsView::wheelEvent(QWheelEvent* event)
{
    // Shift+wheel often arrives on the horizontal axis.
    const QPoint angle = event->angleDelta();
    // The vertical axis wins when both are set: (120, -120) gives -120, while (120, 0) gives 120.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    const bool reversed = SharedSettings().value(reverseSteppingKey(), false).toBool();
    // The two flags do not cancel out: with both set the turn still counts as reversed.
    if (auto* mainScene = qobject_cast<MainScene*>(scene()))
        mainScene->noteWheel(delta, event->inverted() || reversed);
    QGraphicsView::wheelEvent(event);
}
