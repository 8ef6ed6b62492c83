/*
 * Carries out what the scene asks for and follows the display the widget is on. Zoom and pan
 * requests arrive as scene signals, are applied to that same scene and then announced with
 * viewChangedByUser. The display side hangs on the top-level window's QWindow, looked up on show
 * and on reparenting, which yields the colour profile, the hover transform and the pixel ratio.
 * Until that handle exists hover moves are dropped; afterwards the newest position is kept and a
 * zero timer renders one small patch around it.
 */
#include "MainWidget.h"

#include "HoverColourSampler.h"
#include "MainScene.h"
#include "MainView.h"
#include "SharedSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QDebug>
#include <QEvent>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

// The application-wide pixel ratio serves until updateColorProfile() can read the window's own.
MainWidget::MainWidget(QWidget* parent, RequestServer* server)
    : QWidget(parent), m_devicePixelRatio(qApp ? qApp->devicePixelRatio() : 1.0)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new MainView(0, this, server);
    layout->addWidget(m_view);
    MainScene* scene = m_view->scene();
    connect(scene, &MainScene::hoverMoved, this, &MainWidget::onHoverMoved);
    connect(scene, &MainScene::hoverLeft, this, &MainWidget::onHoverLeft);
    // The scene asks; the area answers (for one view, until views are linked).
    connect(scene, &MainScene::zoomAtRequested, this, [this, scene](QPointF at, double factor) {
        scene->zoomAt(at, factor);
        emit viewChangedByUser();
    });
    connect(scene, &MainScene::zoomFitRequested, this, [this, scene] {
        scene->zoomFit();
        scene->animationDone();  // the click's fit is not animated
        emit viewChangedByUser();
    });
    connect(scene, &MainScene::zoomOneToOneRequested, this, [this, scene](QPointF pos) {
        scene->zoomOneToOneAt(pos);
        emit viewChangedByUser();
    });
    connect(scene, &MainScene::moveRequested, this, [this, scene](QPointF pos) {
        scene->movePreviewTo(pos);
        emit viewChangedByUser();
    });
    // Any stored number but 0 selects the average, so 7 loads as 1, and the destructor writes that
    // 1 back.
    const int saved = SharedSettings().value(QStringLiteral("MainWidget/sampleSize"), 1).toInt();
    m_sampleSize = saved == 0 ? 0 : 1;
    m_sampleSizeGroup = new QActionGroup(this);
    m_sampleSizeGroup->setExclusive(true);
    const QList<QPair<QString, int>> sizes = {{tr("Single Pixel"), 0}, {tr("5x5 Weighted Average"), 1}};
    for (const auto& size : sizes) {
        QAction* action = m_sampleSizeGroup->addAction(size.first);
        action->setCheckable(true);
        action->setData(size.second);
        action->setChecked(size.second == m_sampleSize);
    }
    // The triggered signal comes from user activation, not from setChecked(), so the loop in
    // setSampleSize() cannot call itself back through here.
    connect(m_sampleSizeGroup, &QActionGroup::triggered, this,
            [this](QAction* action) { setSampleSize(action->data().toInt()); });
}

MainWidget::~MainWidget()
{
    SharedSettings().setValue(QStringLiteral("MainWidget/sampleSize"), m_sampleSize);
}

bool MainWidget::isZoomedToFit() const
{
    return m_view->scene()->isInZoomFitMode();
}

QPointF MainWidget::viewCenter() const
{
    return m_view->scene()->viewCenter();
}

void MainWidget::recenterView(const QPointF& imagePoint)
{
    MainScene* scene = m_view->scene();
    if (!scene->isShowing()) {
        qWarning() << "MainWidget: no preview view to centre on" << imagePoint;
        return;
    }
    scene->recenterView(imagePoint.x(), imagePoint.y());
    emit viewChangedByUser();
}

bool MainWidget::scrollToZoom() const
{
    return SharedSettings().value(QStringLiteral("FilterDialog/scrollToZoom"), true).toBool();
}

void MainWidget::setDisplayState(int state)
{
    // Unchanged values stop here, so a listener that writes the state back does not start a signal
    // loop.
    if (state < 0 || state > 2 || state == m_displayState)
        return;
    m_displayState = state;
    emit displayStateChanged(state);
}

QList<QGraphicsItem*> MainWidget::takeToolItems(MainView* view)
{
    // The old view lets go before the list is handed on, because a QGraphicsItem can be in one
    // scene at a time. Asking again from the same view just returns the list.
    if (m_toolView && m_toolView != view)
        m_toolView->releaseToolItems();
    m_toolView = view;
    return m_toolItems;
}

void MainWidget::clearToolView(MainView* view)
{
    // A late call from a view that has already lost the items must not clear the new holder.
    if (m_toolView == view)
        m_toolView = nullptr;
}

void MainWidget::showViewContextMenu(const QPoint& globalPos, const QPersistentModelIndex&, const QString&)
{
    // The view's menu comes with the thumbnail controls.
    qWarning() << "MainWidget: no view context menu yet at" << globalPos;
}

void MainWidget::setSampleSize(int size)
{
    if (size != 0 && size != 1)
        return;
    m_sampleSize = size;
    for (QAction* action : m_sampleSizeGroup->actions())
        action->setChecked(action->data().toInt() == size);
    SharedSettings().setValue(QStringLiteral("MainWidget/sampleSize"), size);
}

// ---- Display colour

void MainWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The native window may not exist before the first show, so the handle is looked up again
    // here.
    updateWindow();
}

void MainWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        updateWindow();
}

void MainWidget::updateWindow()
{
    QWindow* handle = window() ? window()->windowHandle() : nullptr;
    // Drop the old window's connection first; otherwise a move between windows would leave it
    // calling onScreenChanged() too.
    if (m_screenConnection)
        disconnect(m_screenConnection);
    m_windowHandle = handle;
    if (!handle)
        return;
    m_screenConnection = connect(handle, &QWindow::screenChanged, this, &MainWidget::onScreenChanged);
    updateColorProfile();
}

void MainWidget::onScreenChanged()
{
    // The profile has to reach the view before the scene refreshes, so that the refresh follows
    // the new screen.
    updateColorProfile();
    m_view->scene()->refreshPreview();
}

void MainWidget::updateColorProfile()
{
    if (!m_windowHandle)
        return;
    m_colorProfile = ColorManager::displayProfileForView(m_windowHandle->winId());
    m_view->setWindowColorProfile(m_colorProfile);
    // Tied to the display profile, so it is rebuilt with it; an old transform would convert hover
    // colours for the previous screen.
    m_hoverTransform = ColorManager::instance().getColorTransformSameFormat(
        m_colorProfile, ColorManager::instance().standardProfile(1000), 1, 255, false, 0, true);
    emit colorProfileChanged();
    const double ratio = m_windowHandle->devicePixelRatio();
    if (ratio != m_devicePixelRatio) {
        m_devicePixelRatio = ratio;
        emit devicePixelRatioChanged(ratio);
    }
}

void MainWidget::onHoverMoved(QPointF scenePos)
{
    if (!m_windowHandle)
        return;
    m_hoverPos = scenePos;
    // Position and scene are overwritten even while a sample is pending, so the sample uses the
    // latest. If no signal made the call, sender() is null and sampleHover() falls back to the
    // main view's scene.
    m_hoverScene = sender();
    // Pointer moves come faster than frames: one sample per event-loop turn.
    if (m_hoverPending)
        return;
    m_hoverPending = true;
    QTimer::singleShot(0, this, &MainWidget::sampleHover);
}

void MainWidget::sampleHover()
{
    // Cleared before any return, so a sample that yields no colour does not block later ones.
    m_hoverPending = false;
    auto* scene = qobject_cast<QGraphicsScene*>(m_hoverScene.data());
    if (!scene)
        scene = m_view->scene();
    const QRectF rect = scene->sceneRect();
    const QSize viewSize(int(rect.width()), int(rect.height()));
    // Only the neighbourhood is rendered, never the whole view.
    const QRect area = HoverColourSampler::neighbourhood(m_hoverPos);
    QImage patch(area.size(), QImage::Format_ARGB32);
    // A new QImage is uninitialised; with the fill, parts the scene does not paint read as black.
    patch.fill(Qt::black);
    {
        QPainter painter(&patch);
        scene->render(&painter, QRectF(0, 0, area.width(), area.height()),
                      QRectF(area.translated(rect.topLeft().toPoint())), Qt::IgnoreAspectRatio);
    }
    ++m_hoverSamples;
    QRgb colour = 0;
    if (!HoverColourSampler::sample(patch, area.topLeft(), viewSize, m_hoverPos, m_sampleSize, colour))
        return;
    // Converted in place as one pixel, then packed opaque: 255, 128, 0 goes out as 0xffff8000.
    // Without a transform the rendered colour is reported unchanged.
    uchar rgb[3] = {uchar(qRed(colour)), uchar(qGreen(colour)), uchar(qBlue(colour))};
    if (m_hoverTransform)
        ColorManager::doTransform(m_hoverTransform, rgb, rgb, 1);
    emit colorHovered(0xff000000u | (uint(rgb[0]) << 16) | (uint(rgb[1]) << 8) | uint(rgb[2]));
}

void MainWidget::onHoverLeft()
{
    emit colorHoverLeft();
}
