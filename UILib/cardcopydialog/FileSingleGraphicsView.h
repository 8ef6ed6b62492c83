#pragma once

#include "MediaItem.h"
#include "PreCacheEntry.h"

#include <QGraphicsView>
#include <QList>
#include <QPixmap>

#include <functional>

class MainScene;
class QWindow;
class RequestServer;

// The copy-from-card dialog's large view of one file: the editor's preview
// scene without a fit margin, the neighbouring files queued for pre-caching,
// and the arrows and Space turned into signals for the grid. It knows
// nothing of the grid itself.
class FileSingleGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    // Where the neighbours' pre-cache wishes go (the media cache's queue).
    using PreCacheSink = std::function<void(const QList<PreCacheEntry>&)>;

    explicit FileSingleGraphicsView(QWidget* parent = nullptr);
    ~FileSingleGraphicsView() override;

    // `server` null: the media cache, which also takes the pre-cache queue.
    void initialize(RequestServer* server = nullptr);
    void release();
    void setWindow(QWindow* window);
    void showFitted();
    void leave() {}
    void setMediaItem(const MediaItemPtr& item, const QPixmap& starterPixmap);
    void clearMediaItem();
    void preloadItems(const QList<MediaItemPtr>& items);
    void setPreCacheSink(PreCacheSink sink) { preCacheSink_ = std::move(sink); }
    MainScene* mainScene() const { return scene_; }

signals:
    void doubleClicked();
    void moveCurrent(Qt::Orientation direction, bool forward, bool extendSelection = false);
    void toggleCurrent();
    void busyChanged(bool busy);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MainScene* scene_ = nullptr;
    PreCacheSink preCacheSink_;
};
