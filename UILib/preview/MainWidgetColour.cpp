/*
 * Keeps the views matched to the colour profile of the screen the window is on, and reports the
 * colour under the pointer. Showing or reparenting the widget leads to updateWindow(), which
 * follows the native window's screen and has updateColorProfile() hand the profile to the views.
 * The same step rebuilds m_hoverTransform, which sampleHover() applies to the pixel it reads.
 * Without a window handle both paths stand still.
 */
#include "MainWidget.h"

#include "HoverColourSampler.h"
#include "MainScene.h"
#include "MainView.h"

#include <QEvent>
#include <QGraphicsScene>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

void MainWidget::showEvent(QShowEvent* event)
{
    updateWindow();
    QWidget::showEvent(event);
    for (MainView* view : m_views)
        view->scene()->BoundPreviewToView();
}

void MainWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        updateWindow();
    QWidget::changeEvent(event);
}

void MainWidget::updateWindow()
{
    // The native window may not exist before the widget is shown, which is why showEvent() comes
    // here as well as a change of parent.
    QWindow* handle = window() ? window()->windowHandle() : nullptr;
    // Dropped first, or a reparented widget would go on reacting to the screen changes of its
    // former window.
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
    updateColorProfile();
    for (MainView* view : m_views)
        view->scene()->refreshPreview();
}

void MainWidget::updateColorProfile()
{
    if (!m_windowHandle)
        return;
    m_colorProfile = ColorManager::displayProfileForView(m_windowHandle->winId());
    for (MainView* view : m_views)
        view->setWindowColorProfile(m_colorProfile);
    m_hoverTransform = ColorManager::instance().getColorTransformSameFormat(
        m_colorProfile, ColorManager::instance().standardProfile(1000), 1, 255, false, 0, true);
    emit colorProfileChanged();
    const double ratio = m_windowHandle->devicePixelRatio();
    // The profile is announced on each pass, the pixel ratio only when it differs from the last
    // one.
    if (ratio != m_devicePixelRatio) {
        m_devicePixelRatio = ratio;
        emit devicePixelRatioChanged(ratio);
    }
}

void MainWidget::onHoverMoved(QPointF scenePos)
{
    if (!m_windowHandle)
        return;
    // Stored ahead of the pending check so that the sample uses the latest move: moves to x 10, 12
    // and 15 in one turn give one sample, at 15.
    m_hoverPos = scenePos;
    m_hoverScene = sender();
    // Pointer moves come faster than frames: one sample per event-loop turn.
    if (m_hoverPending)
        return;
    m_hoverPending = true;
    QTimer::singleShot(0, this, &MainWidget::sampleHover);
}

void MainWidget::sampleHover()
{
    // Cleared before anything can return early, otherwise no further move would schedule a sample.
    m_hoverPending = false;
    auto* scene = qobject_cast<QGraphicsScene*>(m_hoverScene.data());
    if (!scene)
        scene = m_views.first()->scene();
    const QRectF rect = scene->sceneRect();
    const QSize viewSize(int(rect.width()), int(rect.height()));
    // Only the neighbourhood is rendered, never the whole view.
    const QRect area = HoverColourSampler::neighbourhood(m_hoverPos);
    QImage patch(area.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; whatever the scene does not paint stays black.
    patch.fill(Qt::black);
    {
        // The painter's scope ends before the patch is read, so painting is finished by then.
        QPainter painter(&patch);
        scene->render(&painter, QRectF(0, 0, area.width(), area.height()),
                      QRectF(area.translated(rect.topLeft().toPoint())), Qt::IgnoreAspectRatio);
    }
    ++m_hoverSamples;
    QRgb colour = 0;
    if (!HoverColourSampler::sample(patch, area.topLeft(), viewSize, m_hoverPos, m_sampleSize, colour))
        return;
    uchar rgb[3] = {uchar(qRed(colour)), uchar(qGreen(colour)), uchar(qBlue(colour))};
    // Converts the one pixel in place; without a transform the rendered colour goes out unchanged.
    if (m_hoverTransform)
        ColorManager::doTransform(m_hoverTransform, rgb, rgb, 1);
    emit colorHovered(0xff000000u | (uint(rgb[0]) << 16) | (uint(rgb[1]) << 8) | uint(rgb[2]));
}

void MainWidget::onHoverLeft()
{
    emit colorHoverLeft();
}
