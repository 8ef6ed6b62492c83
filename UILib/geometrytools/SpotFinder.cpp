/*
 * Runs the source search for one spot at a time on a worker thread. findSource stores the request,
 * and run reads the pixels and searches them; onSearchDone then reports the result in the thread
 * that made the finder. The request fields need no lock, because busy stays set from findSource
 * until onSearchDone. One abort flag refuses new work while suspended, the other stops the running
 * search.
 */
#include "SpotFinder.h"

#include "ActiveItemRenderCacheInterface.h"
#include "MediaCacheInterface.h"
#include "MediaCacheRequest.h"
#include "ProgressAbortDelegate.h"
#include "SpotFixSearchPipeline.h"

#include <QPointer>

namespace {

QPointer<SpotFinder> processFinder;

// The search works on the image at this size at most: sources are found in
// normalised coordinates, and a 24-megapixel read would cost seconds.
constexpr int kWorkingSide = 2048;

} // namespace

SpotFinder::SpotFinder(MediaCacheInterface* mediaCache, QObject* parent)
    : QThread(parent), cache(mediaCache), suspendTester(std::make_shared<ProgressAbortDelegate>()),
      cancelTester(std::make_shared<ProgressAbortDelegate>())
{
    qRegisterMetaType<SpotFixInfo>("SpotFixInfo");
    // QThread emits finished from the worker, but this object belongs to the thread that made it,
    // so the slot is queued there.
    connect(this, &QThread::finished, this, &SpotFinder::onSearchDone);
}

SpotFinder::~SpotFinder()
{
    // Qt aborts when a running thread is destroyed.
    suspend();
    wait();
}

SpotFinder* SpotFinder::instance()
{
    if (!processFinder)
        processFinder = new SpotFinder();
    return processFinder.data();
}

void SpotFinder::shutdown()
{
    if (!processFinder)
        return;
    processFinder->suspend();
    processFinder->wait();
    delete processFinder.data();
}

bool SpotFinder::findSource(const SpotFixInfo& spot, const ImageMediaItemPtr& item, const MediaParams& params)
{
    // The suspend test comes first: a refused call then leaves busy untouched, whereas the
    // exchange would set it with no run to clear it.
    if (suspendTester->AbortRequested() || busy.exchange(true))
        return false;
    request = spot;
    image = item;
    edit = params;
    cancelTester->SetAbortRequested(false);
    start(QThread::InheritPriority);
    return true;
}

void SpotFinder::suspend()
{
    suspendTester->SetAbortRequested(true);
    cancelTester->SetAbortRequested(true);
}

void SpotFinder::resume()
{
    // The cancel flag stays set, so a search dropped by suspend stays dropped; findSource clears
    // it for the next one.
    suspendTester->SetAbortRequested(false);
}

bool SpotFinder::isSuspended() const
{
    return suspendTester->AbortRequested();
}

void SpotFinder::cancelSearch()
{
    cancelTester->SetAbortRequested(true);
}

void SpotFinder::run()
{
    SpotFixInfo spot = request;
    if (spot.hasSource())
        return;
    MediaCacheInterface* source = cache ? cache : MediaCacheInterface::instance();
    BFImageBufferPtr pixels;
    IntRect area;
    if (source && image) {
        const QSize full = image->croppedSize();
        // For example, 6000 x 4000 is read at 2048 x 1365, while 1500 x 1000 stays as it is.
        const QSize size = full.width() > kWorkingSide || full.height() > kWorkingSide
            ? full.scaled(kWorkingSide, kWorkingSide, Qt::KeepAspectRatio)
            : full;
        area = IntRect(0, 0, size.width(), size.height());
        if (!area.IsEmpty())
            // A background read: one decoding thread, beside the preview's renders.
            source->readRawImageFromDisk(*image, edit, area, area, MediaCacheRequest::BatchThumbnail, pixels,
                                         cancelTester.get(), false, PixelOrganization(), 255, false);
    }
    if (!pixels || cancelTester->AbortRequested()) {
        spot.clearSources();
    } else {
        ActiveItemRenderCacheInterface nothingCached;
        const BFResult result = SpotFixSearchPipeline::FindSources(pixels, pixels->area, QThread::idealThreadCount(), spot,
                                                                 nothingCached, cancelTester);
        if (result != 0)
            spot.clearSources();
    }
    request = spot;
}

void SpotFinder::onSearchDone()
{
    // Cleared before the signal, so a receiver can start the next search from its slot.
    busy.store(false);
    if (cancelTester->AbortRequested() || suspendTester->AbortRequested())
        return;
    emit sourceFound(request, image ? image->id() : QUuid());
}
