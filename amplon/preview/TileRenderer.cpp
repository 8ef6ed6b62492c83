/*
 * Schedules the coarse and the full preview pass and picks the pixmap to paint while they run. A
 * request enters at Step1; the coarse pass's end leads on to the full pass, and lowResPending
 * remembers a coarse request that had to wait for busy tiles. setView comes before a request,
 * since it decides whether the coarse pass is used and gives both tiles their geometry. The last
 * current picture is kept with its area, zoom and output size, so that it can be placed anew when
 * the view has changed.
 */
#include "TileRenderer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <new>

#include "BFDebugUtil.h"
#include "GeneralFilter.h"
#include "RenderAbortException.h"

namespace amplon {

TileRenderer::TileRenderer()
{
    // The timer repeats, so a full pass that finds a tile busy tries again every 5 ms until both
    // are free.
    retryTimer.setInterval(5);
    connect(&lowResTile, &PreviewTile::processDone, this, &TileRenderer::LowResProcessingDone);
    connect(&fullResTile, &PreviewTile::processDone, this, &TileRenderer::FullResProcessingDone);
    connect(&lowResTile, &PreviewTile::renderingError, this, &TileRenderer::processError);
    connect(&fullResTile, &PreviewTile::renderingError, this, &TileRenderer::processError);
    connect(&lowResTile, &PreviewTile::forcePipelineRerun, this, &TileRenderer::forwardRerunRequest);
    connect(&fullResTile, &PreviewTile::forcePipelineRerun, this, &TileRenderer::forwardRerunRequest);
    connect(&retryTimer, &QTimer::timeout, this, &TileRenderer::ProcessFullRes);
    // A coarse pass waiting for the tiles starts as soon as their passes
    // end, however they end.
    connect(&lowResTile, &PreviewTile::passEnded, this, &TileRenderer::ProcessLowRes);
    connect(&fullResTile, &PreviewTile::passEnded, this, &TileRenderer::ProcessLowRes);
    connect(&lowResTile, &PreviewTile::sourcePixmapReady, this, &TileRenderer::newPixmapAvailable);
    connect(&fullResTile, &PreviewTile::sourcePixmapReady, this, &TileRenderer::newPixmapAvailable);
}

TileRenderer::~TileRenderer()
{
    // The tiles are declared before the timer and the pixmaps and so are destroyed after them.
    // Cutting the connections here keeps a late tile signal from reaching slots that use members
    // already gone.
    retryTimer.stop();
    disconnect(&lowResTile, nullptr, this, nullptr);
    disconnect(&fullResTile, nullptr, this, nullptr);
}

void TileRenderer::Step1()
{
    // Each request may report one error of its own; later ones from either tile are swallowed by
    // processError until the next Step1.
    errorShown = false;
    if (progressiveFlag)
    {
        lowResPending = true;
        ProcessLowRes();
    }
    else
        ProcessFullRes();
}

void TileRenderer::processError(PreviewErrorException e)
{
    if (errorShown)
        return;
    errorShown = true;
    emit renderingError(e);
}

void TileRenderer::forwardRerunRequest()
{
    emit forcePipelineRerun();
}

// Runs from timer and signal slots too, where an exception would escape into Qt's event loop, so
// none may leave this method.
void TileRenderer::start(PreviewTile& tile)
{
    try
    {
        tile.refreshSource();
        tile.startProcessing();
    }
    catch (std::bad_alloc const&)
    {
        processError(PreviewErrorException(BFResult::kOutOfMemory));
    }
    catch (RenderAbortException const&)
    {
        // A host read the user cancelled: nothing to tell.
    }
    catch (...)
    {
        processError(PreviewErrorException(BFResult::kFailure));
    }
}

void TileRenderer::ProcessLowRes()
{
    // passEnded calls this after full passes as well, so without a waiting request it must do
    // nothing.
    if (!lowResPending)
        return;
    // A full pass still waiting on the timer would otherwise slip in ahead of the coarse one.
    retryTimer.stop();
    fullResTile.abort();
    if (fullResTile.isBusy() || lowResTile.isBusy())
    {
        // A coarse pass under way ends and is shown: a drag sees coarse
        // previews even when its steps come faster than they.
        return;
    }
    // Cleared before the start, so that this pass's own passEnded does not launch a second one.
    lowResPending = false;
    start(lowResTile);
    emit newPixmapAvailable();
}

void TileRenderer::ProcessFullRes()
{
    if (fullResTile.isBusy() || lowResTile.isBusy())
    {
        // Only the full pass is told to stop; a coarse one is left to finish.
        fullResTile.abort();
        retryTimer.start();
        return;
    }
    retryTimer.stop();
    start(fullResTile);
}

void TileRenderer::LowResProcessingDone()
{
    // displayPixmap prefers a valid full result, so the older full picture has to be invalidated
    // before the coarse one can be seen.
    if (progressiveFlag)
        fullResTile.invalidateResult();
    emit newPixmapAvailable();
    // A coarse pass waiting starts as this one's end is told.
    if (!lowResPending)
        QTimer::singleShot(0, this, &TileRenderer::ProcessFullRes);
}

void TileRenderer::FullResProcessingDone()
{
    emit FullResCompleted();
    emit newPixmapAvailable();
}

// Works out the displayed image's size and the part of it to render, hands both to the tiles and
// returns the centring offset. The progressive setting is read on each call, so a change takes
// effect with the next view.
QPoint TileRenderer::setView(double zoom, QRectF const& exposed, QRectF const& sceneRect, QRectF const& viewport)
{
    GeneralFilter* general = GeneralFilter::instance();
    QSettings settings;
    settings.beginGroup(QStringLiteral("FilterDialog"));
    settings.beginGroup(general ? general->filter->filterName() : QStringLiteral("Amplon"));
    progressiveFlag = settings.value(QStringLiteral("Use Progressive Preview"), true).toBool() && zoom < 2.0;
    QRectF const visible = exposed.intersected(sceneRect);
    Vector2<int> const output = general ? general->outputSize() : Vector2<int>(0, 0);
    // Rounded to the nearest pixel and never below 4: an output 1001 wide at zoom 0.5 gives 501.
    int const width = std::max(4, int(std::floor(output.x * zoom + 0.5)));
    int const height = std::max(4, int(std::floor(output.y * zoom + 0.5)));
    auto axis = [zoom](int viewportSide, int imageSide, double visibleStart, double visibleSpan, double& start,
                       double& span) {
        // An image that fits is rendered whole and centred: a side of 500 in a viewport of 800
        // gives start 0, span 500 and offset 150. A larger one starts at the visible edge with
        // offset 0.
        if (viewportSide >= imageSide)
        {
            start = 0;
            span = imageSide;
            return (viewportSide - imageSide) / 2;
        }
        start = std::floor(visibleStart * zoom + 0.5);
        span = int(visibleSpan * zoom);
        return 0;
    };
    double x, y, w, h;
    int const offsetX = axis(int(viewport.width()), width, visible.x(), visible.width(), x, w);
    int const offsetY = axis(int(viewport.height()), height, visible.y(), visible.height(), y, h);
    // The running passes belong to the old geometry. This only asks them to stop and does not
    // wait.
    abortAll();
    viewZoom = zoom;
    viewOutput = QSize(output.x, output.y);
    viewStart = QPoint(int(x), int(y));
    viewOffset = QPoint(offsetX, offsetY);
    QRectF const area(x, y, w, h);
    lowResTile.setView(QSize(width, height), zoom, visible, area);
    fullResTile.setView(QSize(width, height), zoom, visible, area);
    return QPoint(offsetX, offsetY);
}

void TileRenderer::invalidateSources()
{
    // Another image or geometry: nothing of the last one is shown.
    lastShown = QPixmap();
    lowResTile.invalidateSource();
    fullResTile.invalidateSource();
}

// Tries the full result, then the coarse one, then a tile's unprocessed source. Whichever is
// chosen goes through shownAt, which falls back on the last picture if the choice is not current.
QPixmap* TileRenderer::displayPixmap(QPoint const& position)
{
    PreviewTile* tile = &fullResTile;
    QPixmap* shown = nullptr;
    if (fullResTile.resultValid())
        shown = fullResTile.renderedPixmap(position);
    else if (progressiveFlag && lowResTile.resultValid())
    {
        tile = &lowResTile;
        shown = lowResTile.renderedPixmap(position);
    }
    else
    {
        if (progressiveFlag || !lowResTile.coversView())
            tile = &lowResTile;
        QPixmap* source = tile->sourcePixmap(position);
        shownArea = tile->sourcePixmapArea();
        return shownAt(source, shownArea, tile->sourcePixmapCurrent());
    }
    shownArea = tile->pixmapArea();
    return shownAt(shown, shownArea, shown && !shown->isNull());
}

QPixmap* TileRenderer::shownAt(QPixmap* pixmap, QRect const& area, bool current)
{
    // A true current promises a non-null pixmap, as it is dereferenced here. The returned pointer
    // is to lastShown, whose content changes with later calls and is emptied by invalidateSources.
    if (current)
    {
        lastShown = *pixmap;
        lastArea = area;
        lastZoom = viewZoom;
        lastOutput = viewOutput;
    }
    if (lastShown.isNull())
    {
        target = QRect();
        return nullptr;
    }
    target = viewportRect(lastArea, lastZoom, lastOutput);
    return &lastShown;
}

QRect TileRenderer::viewportRect(QRect const& area, double zoom, QSize const& output) const
{
    // Exact comparison of doubles works because lastZoom is a plain copy of viewZoom.
    if (zoom == viewZoom && output == viewOutput)
        return QRect(viewOffset + area.topLeft() - viewStart, area.size());
    // Another zoom or output size: the same part of the picture, scaled.
    double const fx = viewZoom * std::max(1, viewOutput.width()) / (zoom * std::max(1, output.width()));
    double const fy = viewZoom * std::max(1, viewOutput.height()) / (zoom * std::max(1, output.height()));
    int const left = int(std::lround(area.left() * fx)), top = int(std::lround(area.top() * fy));
    // Both edges are scaled and rounded, and the size is their difference. With the zoom halved,
    // left 100 and width 50 become edges 50 and 75, so the width is 25.
    int const right = int(std::lround((area.left() + area.width()) * fx));
    int const bottom = int(std::lround((area.top() + area.height()) * fy));
    return QRect(viewOffset + QPoint(left, top) - viewStart, QSize(right - left, bottom - top));
}

// Leaves target and shownArea alone, so displayTarget does not describe this answer.
QPixmap* TileRenderer::sourcePixmapPreferringFull(QPoint const& position)
{
    PreviewTile& tile = fullResTile.sourceDirty() ? lowResTile : fullResTile;
    QPixmap* source = tile.sourcePixmap(position);
    return tile.sourcePixmapCurrent() ? source : nullptr;
}

QPixmap* TileRenderer::fullSourcePixmap(QPoint const& position)
{
    QPixmap* source = fullResTile.sourcePixmap(position);
    // Returned straight from the tile without passing through shownAt, so the original never
    // becomes the last picture that displayPixmap falls back on.
    if (fullResTile.sourcePixmapCurrent())
    {
        target = QRect(viewOffset + fullResTile.sourcePixmapArea().topLeft() - viewStart,
                       fullResTile.sourcePixmapArea().size());
        return source;
    }
    // Until then the coarse pass's copy of the original, or nothing: the
    // last picture shown may be the processed one, and "before" must
    // never show the edit.
    QPixmap* coarse = lowResTile.sourcePixmap(position);
    if (lowResTile.sourcePixmapCurrent() && coarse && !coarse->isNull())
    {
        target = viewportRect(lowResTile.sourcePixmapArea(), viewZoom, viewOutput);
        return coarse;
    }
    target = QRect();
    return nullptr;
}

bool TileRenderer::isBusy() const
{
    return fullResTile.isBusy() || lowResTile.isBusy();
}

double TileRenderer::progress() const
{
    // A coarse pass counts as no progress: isBusy can be true while this gives 0.
    return fullResTile.isBusy() ? fullResTile.progress() : 0.0;
}

void TileRenderer::abortAll()
{
    lowResTile.abort();
    fullResTile.abort();
}

void TileRenderer::abortAndWait()
{
    abortAll();
    // Slots run inside this loop, so a caller must expect state to change before it returns.
    while (fullResTile.isBusy() || lowResTile.isBusy())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace amplon
