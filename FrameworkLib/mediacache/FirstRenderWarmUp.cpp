/*
 * Sends one tiny picture through encoding, decoding, resizing, the creative pipeline and the
 * output conversion, purely for the setup these calls trigger. startOnce() queues the work on the
 * global thread pool, run() guards it and publishes the outcome, and waiting threads are woken
 * through a condition. The three progress flags live under stateMutex, while the stop request
 * travels separately in an abort delegate that the pipelines also receive.
 */
#include "FirstRenderWarmUp.h"

#include "ColorManager.h"
#include "FileTypes.h"
#include "ImageMediaItem.h"
#include "JpegImageIO2.h"
#include "LogToConsole.h"
#include "MediaCache.h"
#include "MediaCacheRequest.h"
#include "MediaParams.h"
#include "NoiseReductionParameters.h"
#include "PipelineRunHelpers.h"
#include "ProgressAbortDelegate.h"
#include "RenderAbortException.h"
#include "ReadImageOptions.h"
#include "RunCreativePipeline.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QMutex>
#include <QThreadPool>
#include <QUuid>
#include <QWaitCondition>

namespace {

QMutex stateMutex;
QWaitCondition ended;
bool started = false;
bool finished = false;
bool rendered = false;

// Shared with the render, which tests it between rows.
const std::shared_ptr<ProgressAbortDelegate>& stopFlag()
{
    // Built on first use by whichever thread gets here first. The flag is not lowered again, so a
    // stop requested before the start makes run() skip the render.
    static const auto flag = std::make_shared<ProgressAbortDelegate>();
    return flag;
}

bool stopRequested()
{
    return stopFlag()->AbortRequested();
}

// The size of a speculative grid thumbnail: small enough to cost nothing
// beside the setup it brings about.
const QSize kPictureSize(96, 64);
// Half the picture in both directions: the shape is kept, yet the resize has real work to do.
const QSize kCellSize(48, 32);

}  // namespace

void FirstRenderWarmUp::startOnce()
{
    {
        QMutexLocker lock(&stateMutex);
        if (started)
            return;
        // Set in the same locked step as the test, so two caches starting at once cannot both
        // queue a warm-up.
        started = true;
    }
    // The pool deletes the runnable after run(), which is why the state lives outside the object.
    QThreadPool::globalInstance()->start(new FirstRenderWarmUp);
}

void FirstRenderWarmUp::requestStop()
{
    stopFlag()->SetAbortRequested(true);
}

bool FirstRenderWarmUp::waitForEnd(int timeoutMs)
{
    QMutexLocker lock(&stateMutex);
    // Nothing would ever signal the end, so waiting would only use up the timeout.
    if (!started)
        return false;
    QElapsedTimer clock;
    clock.start();
    // A wake-up alone proves nothing, so the flag is tested again and only the remaining time is
    // waited: with 500 ms allowed and a wake-up after 200, 300 are left. A timeout of 0 just
    // polls.
    while (!finished) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || !ended.wait(&stateMutex, static_cast<unsigned long>(left)))
            break;
    }
    // False covers a timeout as well as a warm-up that ended without rendering.
    return finished && rendered;
}

bool FirstRenderWarmUp::hasEnded()
{
    QMutexLocker lock(&stateMutex);
    // Unlike in waitForEnd(), a warm-up that was not started counts as ended here.
    return !started || finished;
}

void FirstRenderWarmUp::run()
{
    QElapsedTimer clock;
    clock.start();
    bool ok = false;
    // No exception may leave a pooled thread, and the block at the end must be reached or waiters
    // would sit out their timeout. An abort is swallowed silently because the stop is logged
    // below.
    try {
        ok = !stopRequested() && renderOnce();
    } catch (const RenderAbortException&) {
    } catch (const std::exception& error) {
        LogToConsole(QStringLiteral("MediaCache: the first-render warm-up failed: %1").arg(error.what()));
    } catch (...) {
        LogToConsole(QStringLiteral("MediaCache: the first-render warm-up failed"));
    }
    if (ok)
        LogToConsole(QStringLiteral("MediaCache: first-render setup done in %1 ms").arg(clock.elapsed()));
    else if (stopRequested())
        LogToConsole(QStringLiteral("MediaCache: the first-render warm-up stopped for the quit after %1 ms")
                         .arg(clock.elapsed()));
    // Both flags change under one lock, so a waiter that sees finished also sees the matching
    // result. Several threads may be waiting, hence wakeAll().
    QMutexLocker lock(&stateMutex);
    finished = true;
    rendered = ok;
    ended.wakeAll();
}

bool FirstRenderWarmUp::renderOnce()
{
    QImage picture(kPictureSize, QImage::Format_RGB888);
    picture.fill(QColor(120, 140, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The JPEG is written to memory, so the warm-up needs no file; saving fails when Qt has no
    // JPEG writer.
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "JPEG")) {
        LogToConsole(QStringLiteral("MediaCache: the first-render warm-up could not make its picture"));
        return false;
    }
    BFImageBufferPtr decoded;
    const ReadImageResult read = JpegImageIO2::decodeJpegBytes(bytes, decoded, ReadImageOptions(), false);
    if (!read.Succeeded() || !decoded) {
        LogToConsole(QStringLiteral("MediaCache: the first-render warm-up could not decode its picture"));
        return false;
    }
    if (stopRequested())
        return false;
    // Fitted to a cell as a read is: the first resize starts the compute
    // engine, which loads the OpenCL runtime and asks it for its devices.
    const IntRect cell(0, 0, kCellSize.width(), kCellSize.height());
    const BFImageBufferPtr source = RunResizePipeline(decoded, decoded->area, cell, cell, 1, stopFlag());
    // Asked before the null test, here and after the render: a stage cut short may return nothing,
    // and that should not be logged as a failure.
    if (stopRequested())
        return false;
    if (!source) {
        LogToConsole(QStringLiteral("MediaCache: the first-render warm-up could not fit its picture"));
        return false;
    }

    // A new photograph's edit, as a job stores it before rendering.
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), fileTypeForPath(QStringLiteral("warm-up.jpg")),
                                                 1, kCellSize);
    MediaParams edit;
    NoiseReductionParameters noise;
    noise.load(*item, edit);
    noise.store(edit);
    const int kind = MediaCacheRequest::BatchThumbnail;
    const BFImageBufferPtr raster = RunCreativePipeline(stopFlag(), 1, edit, source->area, source->area, 0, kind, source,
                                                        nullptr, source->area, nullptr, item);
    if (stopRequested())
        return false;
    if (!raster) {
        LogToConsole(QStringLiteral("MediaCache: the first-render warm-up's render failed"));
        return false;
    }

    MediaCacheRequest request;
    // No job stands behind this request, so it is filled by hand; kind repeats what the render was
    // given, and 255 what the output pipeline gets.
    request.kind = kind;
    request.maxChannelValue = 255;
    request.displayProfile = ColorManager::instance().standardProfile(ColorManager::kSRGB);
    PixelOrganization organization;
    ColorManager::ColorProfilePtr profile;
    // Fills organization and profile, which the conversion below takes as its target.
    MediaCache::outputPixelOrganization(raster->organization, source->organization, request, organization, profile);
    if (!RunOutputPipeline(raster, raster->area, kind, 255, organization, profile, 1, true)) {
        LogToConsole(QStringLiteral("MediaCache: the first-render warm-up's conversion failed"));
        return false;
    }
    // Reached only when every stage gave a result; run() publishes this as rendered.
    return true;
}
