/*
 * Shows one image in a MainScene that exists only between initialize and release; outside that
 * span setWindow, showFitted, setMediaItem, clearMediaItem and preloadItems do nothing. The
 * scene's zoom and move requests pass through this view and straight back to the scene, while
 * double clicks, keys and the busy state leave as signals. preloadItems stamps its entries with
 * the scene's colour profile, so setWindow belongs after initialize and before the first preload.
 */
#include "FileSingleGraphicsView.h"

#include "ImageMediaItem.h"
#include "MainScene.h"
#include "MediaCache.h"

#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

FileSingleGraphicsView::FileSingleGraphicsView(QWidget* parent)
    : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("FileSingleGraphicsView"));
    // The arrows' signal crosses queued connections too.
    qRegisterMetaType<Qt::Orientation>("Qt::Orientation");
}

FileSingleGraphicsView::~FileSingleGraphicsView()
{
    release();
}

void FileSingleGraphicsView::initialize(RequestServer* server)
{
    if (scene_)
        return;
    // With a server and no sink set, preCacheSink_ stays empty and preloadItems does nothing. A
    // sink set earlier is kept, and it also survives release.
    if (!server && !preCacheSink_)
        preCacheSink_ = [](const QList<PreCacheEntry>& entries) { MediaCache::instance()->setPreCacheQueue(entries); };
    scene_ = new MainScene(objectName(), this, server);
    scene_->setFitMargin(0);
    setScene(scene_);
    scene_->setViewRect(QRect(0, 0, width(), height()));
    connect(scene_, &MainScene::zoomFitRequested, this, [this] { scene_->zoomFitFromRect(QRect(), QPixmap()); });
    connect(scene_, &MainScene::zoomOneToOneRequested, this, [this](QPointF pos) { scene_->zoomOneToOneAt(pos); });
    connect(scene_, &MainScene::zoomAtRequested, this,
            [this](QPointF scenePos, double percent) { scene_->zoomAt(scenePos, percent); });
    connect(scene_, &MainScene::moveRequested, this, [this](QPointF point) { scene_->movePreviewTo(point); });
    connect(scene_, &MainScene::doubleClicked, this, &FileSingleGraphicsView::doubleClicked);
    connect(scene_, &MainScene::presentRenderingNotification, this, [this] { emit busyChanged(true); });
    connect(scene_, &MainScene::closeRenderingNotification, this, [this] { emit busyChanged(false); });
}

void FileSingleGraphicsView::release()
{
    if (!scene_)
        return;
    // The scene lets go of its item and the view lets go of the scene before the delete; the null
    // pointer then lets initialize build a new one.
    scene_->clearMediaItem(false);
    setScene(nullptr);
    delete scene_;
    scene_ = nullptr;
}

void FileSingleGraphicsView::setWindow(QWindow* window)
{
    if (scene_ && window)
        scene_->setWindowColorProfile(ColorManager::displayProfileForView(window->winId()));
}

void FileSingleGraphicsView::showFitted()
{
    if (!scene_)
        return;
    scene_->setViewRect(QRect(0, 0, width(), height()));
    setFocus(Qt::OtherFocusReason);
    // The fit waits for the next pass of the event loop and uses the view rect as it is then.
    // release may run in between, hence the second test of scene_.
    QTimer::singleShot(0, this, [this] {
        if (scene_)
            scene_->zoomFit();
    });
}

void FileSingleGraphicsView::setMediaItem(const MediaItemPtr& item, const QPixmap& starterPixmap)
{
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    // An item that is null or not an image leaves the current picture in place; clearMediaItem is
    // the way to empty the view.
    if (scene_ && image)
        scene_->setMediaItem(image, starterPixmap);
}

void FileSingleGraphicsView::clearMediaItem()
{
    if (scene_)
        scene_->clearMediaItem(false);
}

void FileSingleGraphicsView::preloadItems(const QList<MediaItemPtr>& items)
{
    if (!scene_ || !preCacheSink_)
        return;
    QList<PreCacheEntry> entries;
    for (const MediaItemPtr& item : items) {
        const auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
        // Unsuitable items are skipped one by one: two images and one other item give two entries.
        if (!item || item->id().isNull() || item->itemType() != MediaItem::ImageItem || !image)
            continue;
        PreCacheEntry entry;
        entry.item = image;
        entry.colorProfile = scene_->windowColorProfile();
        entry.keepRequest = true;
        entry.secondFlag = true;
        entry.allowThumbnail = false;
        scene_->calculateScaledAreaAndDesiredAreaForPreCaching(*image, entry.fullImageScaled, entry.desiredArea);
        // An image the scene cannot place leaves the queue as it was.
        if (entry.fullImageScaled.IsEmpty() || entry.desiredArea.IsEmpty())
            return;
        entries.append(entry);
    }
    // The sink is called even when nothing qualified, and then receives an empty list.
    preCacheSink_(entries);
}

void FileSingleGraphicsView::resizeEvent(QResizeEvent* event)
{
    if (scene_)
        scene_->setViewRect(QRect(0, 0, width(), height()));
    QGraphicsView::resizeEvent(event);
}

// Right and Down mean forward, Left and Up backward, so Up emits (Vertical, false, false).
// Modifiers are not examined, so Shift+Left never extends the selection.
void FileSingleGraphicsView::keyPressEvent(QKeyEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        switch (event->key()) {
        case Qt::Key_Space:
            emit toggleCurrent();
            break;
        case Qt::Key_Left:
            emit moveCurrent(Qt::Horizontal, false, false);
            break;
        case Qt::Key_Up:
            emit moveCurrent(Qt::Vertical, false, false);
            break;
        case Qt::Key_Right:
            emit moveCurrent(Qt::Horizontal, true, false);
            break;
        case Qt::Key_Down:
            emit moveCurrent(Qt::Vertical, true, false);
            break;
        default:
            break;
        }
    }
    // The base class gets the handled keys as well, after the signal has gone out.
    QGraphicsView::keyPressEvent(event);
}
