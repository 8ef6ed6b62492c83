/*
 * Paints a scene without any scaling of its own and lays the info overlay's finished pixmap on
 * top. Model, index and crop control are handed through to the overlay, whose needsUpdate signal
 * brings a repaint of the viewport, and show and hide events switch it active and inactive. A
 * wheel event first leaves its delta and direction with the MainScene, then takes Qt's normal way
 * to it.
 */
#include "MainGraphicsView.h"

#include "InfoOverlay.h"
#include "MainScene.h"
#include "SharedSettings.h"

#include <QPainter>
#include <QWheelEvent>

MainGraphicsView::MainGraphicsView(bool withInfoOverlay, QWidget* parent)
    : QGraphicsView(parent), m_withInfoOverlay(withInfoOverlay)
{
    setAcceptDrops(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With no anchor Qt does not scroll the view by itself on a transform or a resize, so
    // placement stays with the scene.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setMouseTracking(true);
    // Around the image the view stays dark, as the style's COLOR5.
    setBackgroundBrush(QColor(0x1d, 0x1d, 0x1d));
    if (withInfoOverlay) {
        // Never shown itself: its pixmap is painted over the image.
        m_infoOverlay = new InfoOverlay;
        connect(m_infoOverlay, &InfoOverlay::needsUpdate, viewport(), QOverload<>::of(&QWidget::update));
    }
}

MainGraphicsView::~MainGraphicsView()
{
    // The overlay was made without a parent, so Qt's object tree does not delete it.
    delete m_infoOverlay;
}

void MainGraphicsView::setModel(QAbstractItemModel* model)
{
    m_model = model;
    if (m_infoOverlay)
        m_infoOverlay->setModel(model);
}

void MainGraphicsView::setIndex(const QModelIndex& index)
{
    m_index = index;
    if (m_infoOverlay)
        m_infoOverlay->setIndex(index);
}

void MainGraphicsView::setCropAndRotateControl(QObject* control)
{
    if (m_infoOverlay)
        m_infoOverlay->setCropAndRotateControl(control);
}

void MainGraphicsView::paintEvent(QPaintEvent* event)
{
    QGraphicsView::paintEvent(event);
    if (!m_infoOverlay || m_infoOverlay->text().isEmpty())
        return;
    // The base class has finished with the scene by now, so this lands on top of it. Painting on
    // the viewport keeps (8, 8) in viewport pixels, whatever the zoom.
    QPainter painter(viewport());
    painter.drawPixmap(8, 8, m_infoOverlay->renderedPixmap());
}

void MainGraphicsView::showEvent(QShowEvent* event)
{
    QGraphicsView::showEvent(event);
    if (m_infoOverlay)
        m_infoOverlay->setActive(true);
}

void MainGraphicsView::hideEvent(QHideEvent* event)
{
    QGraphicsView::hideEvent(event);
    if (m_infoOverlay)
        m_infoOverlay->setActive(false);
}

QString MainGraphicsView::reverseSteppingKey()
{
    return QStringLiteral("Preview/Reverse Shift+wheel image stepping");
}

void MainGraphicsView::wheelEvent(QWheelEvent* event)
{
    // Shift+wheel often arrives on the horizontal axis.
    const QPoint angle = event->angleDelta();
    // The vertical axis wins when both moved: (30, -120) gives -120, while (120, 0) gives 120.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    const bool reversed = SharedSettings().value(reverseSteppingKey(), false).toBool();
    // This has to come before the base call, which is what delivers the event to the scene.
    if (auto* mainScene = qobject_cast<MainScene*>(scene()))
        mainScene->noteWheel(delta, event->inverted() || reversed);
    QGraphicsView::wheelEvent(event);
}
