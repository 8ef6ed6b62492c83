#pragma once

#include "ImageMediaItem.h"
#include "MediaParams.h"
#include "SpotFixInfo.h"

#include <QThread>
#include <QUuid>

#include <atomic>
#include <memory>

class MediaCacheInterface;
class ProgressAbortDelegate;

// Finds where a spot fix takes its pixels from, one spot at a time, on a
// thread of its own: it reads the image through the media cache and runs
// the source search, then reports the spot with its sources (none when the
// search failed) on the GUI thread. Suspended, it accepts nothing and a
// running search is dropped. The process-wide finder is joined by shutdown,
// which must run before the media cache shuts down.
class SpotFinder : public QThread
{
    Q_OBJECT

public:
    // cache: where images are read (null: the process's media cache).
    explicit SpotFinder(MediaCacheInterface* cache = nullptr, QObject* parent = nullptr);
    ~SpotFinder() override;

    static SpotFinder* instance();
    // Stops and joins the process-wide finder and deletes it.
    static void shutdown();

    // Starts a search for spot in item (a private copy with its edit);
    // false while a search runs or while suspended.
    bool findSource(const SpotFixInfo& spot, const ImageMediaItemPtr& item, const MediaParams& params);
    bool isBusy() const { return busy.load(); }
    void suspend();
    void resume();
    // Between suspend and resume no search starts.
    bool isSuspended() const;
    void cancelSearch();

signals:
    // itemId: the image the search was made for, so that a late result can
    // be told from one for the image now shown.
    void sourceFound(SpotFixInfo spot, QUuid itemId);

protected:
    void run() override;

private slots:
    void onSearchDone();

private:
    MediaCacheInterface* cache;
    SpotFixInfo request;
    ImageMediaItemPtr image;
    MediaParams edit;
    std::atomic<bool> busy{false};
    std::shared_ptr<ProgressAbortDelegate> suspendTester;
    std::shared_ptr<ProgressAbortDelegate> cancelTester;
};
