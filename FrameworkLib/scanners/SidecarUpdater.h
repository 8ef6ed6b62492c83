#pragma once

#include "AbstractMediaItemHandler.h"
#include "FilePathString.h"
#include "MediaList.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class MediaItemsPool;
class SidecarWriter;
namespace Brackenfold {
class FileSystemWatcher;
}

// Decides which items need their XMP sidecar written and when. Listens to
// every media-item change notice; the changes the user made (through the
// browser's item model, each image's undo and redo, keyword and collection
// edits, pasting, and the catalog undo: notifiers 2, 3, 6, 7 and 8) go to
// its SidecarWriter: edit-only changes after the flush delay, all others
// after 5 s. A change waits for the next "updated" notice, of any notifier;
// quitting takes what still waits. Paths of
// items whose files are moving, being deleted or reloaded are locked in the
// writer meanwhile, one lock per item, and unlocked (old and new path) when
// the change is over. Main thread.
class SidecarUpdater : public QObject, public MediaItemHandler<-1>
{
    Q_OBJECT

public:
    // The lanes of the writer.
    static constexpr int kEditLane = 0;
    static constexpr int kOtherLane = 1;
    static constexpr int kOtherLaneMs = 5000;

    // The program's updater; flushDelaySeconds is 2 with the quick-flush
    // setting, else 60.
    SidecarUpdater(std::shared_ptr<Brackenfold::FileSystemWatcher> watcher, int flushDelaySeconds);
    // An updater over a writer made elsewhere (not started yet).
    SidecarUpdater(std::unique_ptr<SidecarWriter> writer, int flushDelaySeconds);
    ~SidecarUpdater() override;

    SidecarWriter* writer() const { return writer_.get(); }
    void setFlushDelay(int seconds);
    bool isRunning() const;
    // Hands the writer what still waits and posts its final flush; returns
    // at once.
    void quit();
    // Releases the lock flushAndLockMediaItem took.
    void unlockMediaItem(const MediaItemPtr& item);

    // The updater of the application's main window, or null without a main
    // window or an updater of it: asked through the lookup the main window
    // sets. Main thread.
    static SidecarUpdater* current();
    static void setMainWindowLookup(std::function<SidecarUpdater*()> lookup);
    static QString stateName();
    static QString stateText();
    static QStringList stateDetails();

public slots:
    void flushMediaItems(MediaList mis);
    void flushMediaItemAndWait(MediaItemPtr mi);
    void flushMediaItemsAndWait(MediaList mis);
    void flush();
    void flushAndWait();
    void flushAndLockMediaItem(MediaItemPtr mi);

protected:
    void mediaItemsBatch(int origin, const MediaList& items, int batchKind) override;
    void mediaItemPropertyChanged(int origin, const MediaItemPtr& item, int property, const QVariant& value) override;
    void mediaItemEditValueChanged(int origin, const MediaItemPtr& item, int number, const QVariant& value) override;
    void mediaItemPropertiesChanged(int origin, const MediaItemPtr& item, const QVector<int>& properties,
                                    const QVector<QVariant>& values) override;
    void mediaItemsUpdated(int origin, const MediaList& items) override;
    void mediaItemUpdated(int origin, const MediaItemPtr& item) override;
    void mediaItemsRenderParamsChanged(int origin, const MediaList& items, const MediaParams& params) override;
    void mediaItemsRenderParamChanged(int origin, const MediaList& items, int key, const QVariant& value) override;
    void mediaItemsRenderParamValuesChanged(int origin, const MediaList& items, const QVector<int>& keys,
                                            const QVector<QVariant>& values) override;
    void mediaItemsPropertyChanged(int origin, const MediaList& items, int property, const QVariant& value) override;
    void mediaItemsEditValueChanged(int origin, const MediaList& items, int number, const QVariant& value) override;
    void mediaItemsPropertyValuesChanged(int origin, const MediaList& items, int property,
                                         const QVector<QVariant>& values) override;
    void mediaItemsRenderParamsUpdated(int origin, const MediaList& items) override;

private:
    static bool accepted(int origin);
    static bool isLocation(int property);
    static bool triggersWrite(int property);
    static MediaList liveUniqueItems(const MediaList& items);

    void addPending(const MediaList& items, const QVector<int>& properties);
    int chooseLane() const;
    void queuePending(int lane);
    void queuePendingByChoice();
    void trackLocationChange(const MediaItemPtr& item, const QVector<int>& properties);
    void processLocationChange();
    void writeSoon(const MediaList& items);

    std::unique_ptr<SidecarWriter> writer_;
    // The updater's client of the media items pool.
    MediaItemsPool* pool_ = nullptr;
    QMutex mutex_;
    MediaList pendingItems_;
    QVector<int> pendingProperties_;
    // Items whose location is changing, with the path locked for each.
    QHash<QUuid, FilePathString> movingPaths_;
    QHash<QUuid, MediaItemPtr> movingItems_;
    // Paths locked by flushAndLockMediaItem, per item.
    QHash<QUuid, FilePathString> heldPaths_;
    bool quitRequested_ = false;
};
