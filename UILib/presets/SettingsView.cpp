/*
 * Fits the view's height to its scene, passes the scene's scroll requests on in the parent's
 * coordinates, and decides when Delete may act on the selected preset. Deletion comes in through
 * the grabbed Delete context or through the key handler, and both end in onDeleteContextTriggered,
 * which checks focus, flag, library and selection itself. The view does not watch the selection,
 * so its owner has to call setDeleteEnabled when that changes.
 */
#include "SettingsView.h"

#include "ContextGrabber.h"
#include "SettingsManager.h"
#include "SettingsScene.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <cmath>

SettingsView::SettingsView(SettingsScene* scene, SettingsManager* library, QWidget* parent)
    : QGraphicsView(scene, parent)
    , browser_(scene)
    , library_(library)
    , deleteGrabber_(new ContextGrabber(nullptr, QStringLiteral("Delete"), this))
{
    connect(deleteGrabber_, &ContextGrabber::actionRequested, this, &SettingsView::onDeleteContextTriggered);
    setObjectName(QStringLiteral("SettingsView"));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    connect(scene, &QGraphicsScene::sceneRectChanged, this, &SettingsView::onSceneRectChanged);
    connect(scene, &SettingsScene::requestScrollIntoView, this, &SettingsView::onRequestScrollIntoView);
    // sceneRectChanged reports later changes only, so the height the scene already has is taken
    // here.
    onSceneRectChanged(scene->sceneRect());
}

void SettingsView::onSceneRectChanged(const QRectF& rect)
{
    // Rounded up so that a part of a pixel is not cut off: a scene 300.2 high gives 301.
    sizeHint_ = QSize(0, int(std::ceil(rect.height())));
    setFixedHeight(sizeHint_.height());
    updateGeometry();
}

void SettingsView::onRequestScrollIntoView(const QRectF& rect, int margin)
{
    // mapFromScene gives viewport coordinates; adding pos() turns them into the parent's.
    emit requestScrollIntoView(mapFromScene(rect).boundingRect().translated(pos()), margin);
}

void SettingsView::setDeleteEnabled(bool on)
{
    deleteEnabled_ = on;
    updateDeleteContext();
}

void SettingsView::updateDeleteContext()
{
    // Runs on changes of focus and of the flag, since either can end the right to hold the
    // context.
    if (hasFocus() && deleteEnabled_)
        deleteGrabber_->grab();
    else if (deleteGrabber_->isGrabbing())
        deleteGrabber_->release();
}

// Neither handler passes the event on: the browser's tiles take their focus
// from their own clicks and keys, not from the view's.
void SettingsView::focusInEvent(QFocusEvent*)
{
    updateDeleteContext();
}

void SettingsView::focusOutEvent(QFocusEvent*)
{
    deleteGrabber_->release();
}

void SettingsView::onDeleteContextTriggered()
{
    if (hasFocus() && deleteEnabled_ && library_ && !browser_->selectedKey().isEmpty())
        library_->deleteSelectedSetting();
}

void SettingsView::wheelEvent(QWheelEvent* event)
{
    // Not for the view: the panel around it scrolls.
    event->ignore();
}

void SettingsView::keyPressEvent(QKeyEvent* event)
{
    // With deletion off both keys go on to QGraphicsView like other keys.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && deleteEnabled_) {
        onDeleteContextTriggered();
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void SettingsView::enterEvent(QEvent* event)
{
    // Entering starts the 700 ms after which resting on a tile previews.
    browser_->startHoverPreview(QString());
    QGraphicsView::enterEvent(event);
}

void SettingsView::leaveEvent(QEvent* event)
{
    browser_->endHoverPreview();
    QGraphicsView::leaveEvent(event);
}
