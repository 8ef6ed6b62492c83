#pragma once

#include "IntRect.h"
#include "PreCacheEntry.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <functional>

class ImageMediaItem;
class MainWidget;
class MediaCache;
class QAbstractItemModel;
class QItemSelectionModel;
class QTimer;
class SpeculationView;
class ThumbnailModel;

// Keeps the media cache busy rendering the images the user is likely to
// open next: the selection around the current image, the visible
// thumbnails and the ten after them, each at the geometry the preview asks
// for first. A first pass may answer from thumbnail data, a second renders
// in full. Bursts of triggers merge behind one countdown.
class PreCacheSpeculator : public QObject
{
    Q_OBJECT

public:
    static constexpr int kShortDelay = 500;
    static constexpr int kLongDelay = 4000;
    using AreaProvider = std::function<bool(const ImageMediaItem& item, IntRect& fullImageScaled, IntRect& desiredArea)>;
    using HandOver = std::function<void(const QList<PreCacheEntry>& plan)>;

    // cache: where plans go (null: only to the hand-over hook).
    PreCacheSpeculator(MediaCache* cache, QAbstractItemModel* itemsModel, QItemSelectionModel* selection,
                       QObject* parent = nullptr);
    ~PreCacheSpeculator() override;

    bool isEnabled() const { return enabled_; }
    // Stored ("Debug/speculationEnabled"); counts from the next plan.
    void setEnabled(bool enabled);
    // The preview's first geometry for an item, and its display profile.
    void setAreaProvider(AreaProvider provider) { areas_ = std::move(provider); }
    void setDisplayProfile(ColorManager::ColorProfilePtr profile) { profile_ = std::move(profile); }
    // The preview whose first geometry and display profile entries take.
    void setPreviewArea(MainWidget* area);
    // Plans also go here (tests, and the hit-ratio benchmark).
    void setHandOver(HandOver handOver) { handOver_ = std::move(handOver); }

    void attachGridView(SpeculationView* view);
    void attachFilmstripView(SpeculationView* view);
    void detachFromView();
    // The view whose reveals the plans follow; null when none.
    SpeculationView* followedView() const { return activeView_; }

    const QList<PreCacheEntry>& queue() const { return queue_; }
    bool isRendering() const { return rendering_; }
    bool isPaused() const { return pauseCount_ > 0; }
    QTimer* adjustTimer() const { return adjustTimer_; }

public slots:
    void batchAdjustQueue();
    void setPaused(bool paused);
    void onItemInvalidated(QUuid itemID);
    void delayAdjustQueue();
    void longDelayAdjustQueue();
    // From the attached view.
    void onReadyForSpeculation();
    void onThumbnailRevealChanged(ThumbnailModel* thumbnailModel, bool revealed);
    // From the cache.
    void adjustQueue();
    void onPreCacheJobDone();
    void onPreCacheJobDoneForItem(QUuid ID, bool fromThumbnail);
    void onPreCacheJobInterrupted();

signals:
    void renderingChanged(bool rendering);
    void detailedRenderingCompleteForItem(QUuid ID);

private:
    void attach(SpeculationView* view);
    void announceRendering();
    void endRendering();
    void startTimer(int interval);
    void handOver(const QList<PreCacheEntry>& plan);
    void addNeighbourhood(const QList<ThumbnailModel*>& thumbnails, int anchor, bool nearCurrent);
    void addEntry(ThumbnailModel* thumbnail, bool nearCurrent);
    void track(ThumbnailModel* thumbnail);
    void untrack(ThumbnailModel* thumbnail);

    MediaCache* cache_ = nullptr;
    SpeculationView* activeView_ = nullptr;
    AreaProvider areas_;
    HandOver handOver_;
    ColorManager::ColorProfilePtr profile_;
    bool enabled_ = true;
    QSet<ThumbnailModel*> revealedSet_;
    QHash<ThumbnailModel*, QMetaObject::Connection> destroyedConnections_;
    ThumbnailModel* lastRevealed_ = nullptr;
    bool revealTracking_ = false;
    int pauseCount_ = 0;
    bool adjustPending_ = false;
    bool firstPass_ = true;
    bool rendering_ = false;
    bool revealedSetEmptied_ = true;
    bool longDelayed_ = false;
    QList<PreCacheEntry> queue_;
    QTimer* adjustTimer_ = nullptr;
};
