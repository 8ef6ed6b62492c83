#include "TileRenderer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSettings>

#include <cmath>
#include <new>

#include "BFDebugUtil.h"
#include "GeneralFilter.h"
#include "RenderAbortException.h"

namespace amplon {

TileRenderer::TileRenderer()
{
    retryTimer.setInterval(5);
    connect(&lowResTile, &PreviewTile::processDone, this, &TileRenderer::LowResProcessingDone);
    connect(&fullResTile, &PreviewTile::processDone, this, &TileRenderer::FullResProcessingDone);
    connect(&lowResTile, &PreviewTile::renderingError, this, &TileRenderer::processError);
    connect(&fullResTile, &PreviewTile::renderingError, this, &TileRenderer::processError);
    connect(&lowResTile, &PreviewTile::forcePipelineRerun, this, &TileRenderer::forwardRerunRequest);
    connect(&fullResTile, &PreviewTile::forcePipelineRerun, this, &TileRenderer::forwardRerunRequest);
    connect(&retryTimer, &QTimer::timeout, this, &TileRenderer::ProcessFullRes);
    // A coarse pass waiting for a stopped one starts as soon as that ends,
    // without the event loop turning at full speed meanwhile.
    lowResRetryTimer.setSingleShot(true);
    lowResRetryTimer.setInterval(5);
    connect(&lowResRetryTimer, &QTimer::timeout, this, &TileRenderer::ProcessLowRes);
    connect(&lowResTile, &PreviewTile::stoppedPassEnded, this, &TileRenderer::ProcessLowRes);
    connect(&fullResTile, &PreviewTile::stoppedPassEnded, this, &TileRenderer::ProcessLowRes);
}

TileRenderer::~TileRenderer()
{
    retryTimer.stop();
    lowResRetryTimer.stop();
    disconnect(&lowResTile, nullptr, this, nullptr);
    disconnect(&fullResTile, nullptr, this, nullptr);
}

void TileRenderer::Step1()
{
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
    if (!lowResPending)
        return;
    retryTimer.stop();
    fullResTile.abort();
    if (fullResTile.isBusy() || lowResTile.isBusy())
    {
        // A coarse pass under way ends and is shown: a drag sees coarse
        // previews even when its steps come faster than they.
        lowResRetryTimer.start();
        return;
    }
    lowResRetryTimer.stop();
    lowResPending = false;
    start(lowResTile);
    emit newPixmapAvailable();
}

void TileRenderer::ProcessFullRes()
{
    if (fullResTile.isBusy() || lowResTile.isBusy())
    {
        fullResTile.abort();
        retryTimer.start();
        return;
    }
    retryTimer.stop();
    start(fullResTile);
}

void TileRenderer::LowResProcessingDone()
{
    if (progressiveFlag)
        fullResTile.invalidateResult();
    emit newPixmapAvailable();
    if (!lowResPending)
        QTimer::singleShot(0, this, &TileRenderer::ProcessFullRes);
    else
        QTimer::singleShot(0, this, &TileRenderer::ProcessLowRes);
}

void TileRenderer::FullResProcessingDone()
{
    emit FullResCompleted();
    emit newPixmapAvailable();
}

QPoint TileRenderer::setView(double zoom, QRectF const& exposed, QRectF const& sceneRect, QRectF const& viewport)
{
    GeneralFilter* general = GeneralFilter::instance();
    QSettings settings;
    settings.beginGroup(QStringLiteral("FilterDialog"));
    settings.beginGroup(general ? general->filterName() : QStringLiteral("Amplon"));
    progressiveFlag = settings.value(QStringLiteral("Use Progressive Preview"), true).toBool() && zoom < 2.0;
    QRectF const visible = exposed.intersected(sceneRect);
    Vector2<int> const output = general ? general->outputSize() : Vector2<int>(0, 0);
    int const width = std::max(4, int(std::floor(output.x * zoom + 0.5)));
    int const height = std::max(4, int(std::floor(output.y * zoom + 0.5)));
    auto axis = [zoom](int viewportSide, int imageSide, double visibleStart, double visibleSpan, double& start,
                       double& span) {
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
    abortAll();
    QRectF const area(x, y, w, h);
    lowResTile.setView(QSize(width, height), zoom, visible, area);
    fullResTile.setView(QSize(width, height), zoom, visible, area);
    return QPoint(offsetX, offsetY);
}

void TileRenderer::invalidateSources()
{
    lowResTile.invalidateSource();
    fullResTile.invalidateSource();
}

QPixmap* TileRenderer::displayPixmap(QPoint const& position)
{
    PreviewTile* tile = &fullResTile;
    QPixmap* shown = nullptr;
    if (fullResTile.resultValid())
        shown = fullResTile.renderedPixmap(position);
    else if (progressiveFlag)
    {
        tile = &lowResTile;
        shown = lowResTile.resultValid() ? lowResTile.renderedPixmap(position) : lowResTile.sourcePixmap(position);
    }
    else if (lowResTile.coversView())
        shown = fullResTile.sourcePixmap(position);
    else
    {
        tile = &lowResTile;
        shown = lowResTile.sourcePixmap(position);
    }
    shownArea = tile->pixmapArea();
    return shown;
}

QPixmap* TileRenderer::sourcePixmapPreferringFull(QPoint const& position)
{
    if (!fullResTile.sourceDirty())
        return fullResTile.sourcePixmap(position);
    return lowResTile.sourcePixmap(position);
}

QPixmap* TileRenderer::fullSourcePixmap(QPoint const& position)
{
    return fullResTile.sourcePixmap(position);
}

bool TileRenderer::isBusy() const
{
    return fullResTile.isBusy() || lowResTile.isBusy();
}

double TileRenderer::progress() const
{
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
    while (fullResTile.isBusy() || lowResTile.isBusy())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace amplon
