/*
 * Paints the filter preview as the background of a graphics scene and drives the tile renderer
 * that supplies its pixmaps. The first paint after a geometry change gives the renderer the new
 * view and sets ready; the filter steps wait for that, asking for a paint and trying again.
 * Renderer signals come back as repaints, an error box or the finished signal. drawBackground
 * keeps out nested paints and catches failures, paintBackground draws image, matte, frame, split
 * and caption in viewport pixels, and drawForeground lays the progress bar on top and runs its
 * timer.
 */
#include "Preview.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsView>
#include <QMessageBox>
#include <QPainter>
#include <QRegion>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <new>

#include "CheckerboardDefaults.h"
#include "GeneralFilter.h"
#include "IHostAdapter.h"
#include "ParameterColour.h"
#include "ProductIdentity.h"

namespace amplon {

namespace {

// A preference's colour text in any of the colour models, shown as the
// colour itself (its RGB conversion, not its first three components); an
// empty or unreadable text keeps the fallback.
QColor PreferenceColour(QString const& text, QColor const& fallback)
{
    ParameterColour colour(fallback);
    colour.read(text);
    return colour.toQColor();
}

} // namespace

Preview::Preview(QObject* parent, IHostAdapter* hostAdapter) : QGraphicsScene(parent), host(hostAdapter)
{
    setBackgroundBrush(Qt::gray);
    resetGeometry();
    connect(&renderer, &TileRenderer::newPixmapAvailable, this, [this] { update(); });
    connect(&renderer, &TileRenderer::renderingError, this, &Preview::showError);
    connect(&renderer, &TileRenderer::FullResCompleted, this, &Preview::allDone);
    connect(&renderer, &TileRenderer::forcePipelineRerun, this, &Preview::forwardRerunRequest);
    progressClock.start();
    corners[0] = cornerImage();
    // The order is bottom right, bottom left, top left, top right, and must stay that of the
    // placed table in drawFrame.
    corners[1] = corners[0].mirrored(true, false);
    corners[2] = corners[0].mirrored(true, true);
    corners[3] = corners[0].mirrored(false, true);
    sinceStart.start();
    connect(&progressTimer, &QTimer::timeout, this, &Preview::updateProgress);
}

Preview::~Preview()
{
    progressTimer.stop();
    renderer.abortAll();
}

bool Preview::hasImage() const
{
    return host && host->imageCount() > 0 && host->currentImageID() != -1;
}

void Preview::resetGeometry()
{
    GeneralFilter* general = GeneralFilter::instance();
    Vector2<int> const output = general ? general->outputSize() : Vector2<int>(0, 0);
    setSceneRect(0, 0, output.x, output.y);
    geometryChanged = true;
    // Holds both filter steps back until a paint has given the renderer the new view.
    ready = false;
    errorFlag = false;
    captionFont = QFont(font().family(), 10);
    caption = host ? host->currentImageName() : QString();
    // Measured once here, since every paint needs the height to decide whether the caption fits.
    captionExtent = caption.isEmpty() ? QSize(0, 0) : QFontMetrics(captionFont).size(Qt::TextSingleLine, caption);
    renderer.invalidateSources();
    update();
}

bool Preview::setZoom(double z)
{
    double const old = currentZoom;
    // The preview shrinks but does not enlarge: a request for 2.0 becomes 1.0, and one for 0.001
    // becomes 0.01.
    currentZoom = std::min(1.0, std::max(0.01, z));
    if (currentZoom == old)
        return false;
    // Keeps each side at least 3 pixels on screen. A scene of 100 by 20 at 0.02 would be 2 pixels
    // wide, so the zoom becomes 0.03; the height is then 0.6 pixels, so it becomes 0.15. The
    // second step can only raise the zoom, so the width stays large enough.
    if (sceneRect().width() * currentZoom < 3)
        currentZoom = 3 / sceneRect().width();
    if (sceneRect().height() * currentZoom < 3)
        currentZoom = 3 / sceneRect().height();
    geometryChanged = true;
    emit CurrentZoomChanged(currentZoom);
    return true;
}

bool Preview::waitForRenderingToStop()
{
    renderer.abortAndWait();
    return true;
}

void Preview::RunFilterStep1()
{
    if (!hasImage())
        return;
    // The renderer has no view yet. Only a paint sets ready, so one is asked for and this step
    // tries again every millisecond until it has happened.
    if (!ready)
    {
        update();
        QTimer::singleShot(1, this, &Preview::RunFilterStep1);
        return;
    }
    progressValue = 0;
    progressClock.restart();
    // The progress timer is started by drawForeground, so a paint soon after the start is needed
    // to bring up the bar.
    QTimer::singleShot(100, this, [this] { update(); });
    // The renderer reports what fails while it starts as its own errors.
    renderer.Step1();
}

void Preview::RunFilterStep2()
{
    if (!host || host->imageCount() == 0)
        return;
    // The retry goes back to step 1, which does not lead on to step 2 by itself: step 2 has to be
    // called again.
    if (!ready)
    {
        update();
        QTimer::singleShot(1, this, &Preview::RunFilterStep1);
        return;
    }
    // Unlike step 1 this leaves progressValue alone, so the bar goes on from where it stood.
    progressClock.restart();
    renderer.Step2();
    QTimer::singleShot(100, this, [this] { update(); });
}

void Preview::setSplitMode(int newMode)
{
    split = newMode;
    update();
}

void Preview::showError(PreviewErrorException e)
{
    // Set before the box opens: exec turns the event loop, and paints arriving meanwhile must find
    // the flag and draw the plain background. Further errors in that time set the flag too but
    // open no second box.
    errorFlag = true;
    if (errorBoxShowing)
        return;
    errorBoxShowing = true;
    QMessageBox box(QMessageBox::Critical, ProductIdentity::productFamilyName(), e.message, QMessageBox::Ok,
                    QApplication::focusWidget());
    box.setDefaultButton(QMessageBox::NoButton);
    box.exec();
    errorBoxShowing = false;
}

void Preview::setShowOriginal(bool original)
{
    showOriginal = original;
    update();
}

void Preview::allDone()
{
    // The bar stays for up to half a second after the last busy paint, and is shown full for that
    // time.
    progressValue = 1.0;
    emit PreviewProcessingDone();
}

void Preview::updateProgress()
{
    // The timer ticks every 100 ms, but a repaint is due only once the time set by the last
    // drawForeground has passed.
    if (nextRefresh < sinceStart.elapsed())
        update();
}

// The grey of the frame line at a distance from the image: 0 touches the image and is darkest, 13
// is outermost and almost the backdrop's 191. Values outside are clamped to these ends.
int Preview::frameGrey(int line)
{
    static int const greys[] = {144, 151, 157, 163, 168, 173, 177, 180, 183, 185, 187, 188, 189, 190};
    return greys[std::clamp(line, 0, 13)];
}

QImage Preview::cornerImage()
{
    QImage corner(30, 30, QImage::Format_ARGB32_Premultiplied);
    corner.fill(Qt::transparent);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
        {
            int const dx = x - 15, dy = y - 15;
            if (dx < 0 && dy < 0)
                continue;
            // Beside a side, its line's distance; round the corner, the
            // distance from the corner point.
            int const line = dx < 0 ? dy : dy < 0 ? dx : int(std::lround(std::sqrt(double(dx * dx + dy * dy))));
            // Pixels farther out stay transparent, which rounds the outer edge of the frame.
            if (line <= 13)
                corner.setPixel(x, y, qRgb(frameGrey(line), frameGrey(line), frameGrey(line)));
        }
    return corner;
}

// Fades the frame out on small images by their shorter side: nothing up to 28 pixels, 0.5 at 114,
// full from 200.
double Preview::frameOpacity(int side)
{
    return side > 199 ? 1.0 : std::clamp((side - 28) / 172.0, 0.0, 1.0);
}

// The bar is centred across the viewport, nine tenths of the way down. For 1000 by 500 it is at
// (400, 450) and measures 200 by 10; the height does not go below 2.
QRect Preview::progressBarRect(QSize const& size)
{
    int const h = std::max(2, int(0.02 * size.height()));
    return QRect(int(0.4 * size.width()), int(0.9 * size.height()), int(0.2 * size.width()), h);
}

QBrush Preview::matteBrush(QRectF const&) const
{
    // The preferences are read at each call, so a changed matte shows at the next paint without
    // any notice to the scene.
    QSettings settings;
    settings.beginGroup(QStringLiteral("FilterDialog"));
    switch (settings.value(QStringLiteral("Preview Matte"), 0).toInt())
    {
    case 0:
    {
        // The limits keep the tile from being empty and its side at 512 pixels or less, whatever
        // the settings hold.
        int const s = std::clamp(
            settings.value(QStringLiteral("Preview Checkerboard Size"), CheckerboardDefaults::kSize).toInt(), 1, 256);
        QColor const c1 = PreferenceColour(
            settings.value(QStringLiteral("Preview Checkerboard Color 1"), CheckerboardDefaults::colour1()).toString(),
            QColor(204, 204, 204));
        QColor const c2 = PreferenceColour(
            settings.value(QStringLiteral("Preview Checkerboard Color 2"), CheckerboardDefaults::colour2()).toString(),
            Qt::white);
        // Two by two squares are the smallest piece that repeats as a checkerboard; the brush does
        // the repeating.
        QImage tile(2 * s, 2 * s, QImage::Format_RGB32);
        tile.fill(c1);
        QPainter p(&tile);
        p.fillRect(s, 0, s, s, c2);
        p.fillRect(0, s, s, s, c2);
        return QBrush(tile);
    }
    case 1:
        return QBrush(Qt::black);
    case 2:
        return QBrush(Qt::gray);
    case 3:
        return QBrush(Qt::white);
    case 4:
        return QBrush(PreferenceColour(
            settings.value(QStringLiteral("Custom Matte Color"), QStringLiteral("RGB: 0 255 255 ")).toString(),
            QColor(0, 255, 255)));
    default:
        return QBrush(QColor(191, 191, 191));
    }
}

void Preview::fillViewportBackground(QPainter* painter)
{
    QGraphicsView* view = views().isEmpty() ? nullptr : views().first();
    if (!view)
        return;
    QWidget* viewport = view->viewport();
    painter->save();
    // The painter arrives with the view's transform, while the rectangle is in viewport pixels.
    painter->resetTransform();
    painter->fillRect(viewport->rect(), viewport->palette().brush(viewport->backgroundRole()));
    painter->restore();
}

void Preview::drawBackground(QPainter* painter, QRectF const& exposed)
{
    // The view leaves the viewport's background to the scene: where
    // nothing is painted, the background it would have filled.
    if (currentZoom == 0 || painting)
    {
        fillViewportBackground(painter);
        return;
    }
    if (!hasImage())
    {
        geometryChanged = false;
        ready = true;
        painter->fillRect(exposed, Qt::white);
        return;
    }
    GeneralFilter* general = GeneralFilter::instance();
    if (errorFlag)
    {
        // After a failure the plain background stays until the geometry or the parameters differ
        // from those that failed. Painting again unchanged would probably fail the same way and
        // open the box at every repaint.
        if (geometryChanged || (general && general->currentParameters != parameterCopy))
            errorFlag = false;
        else
        {
            fillViewportBackground(painter);
            return;
        }
    }
    // Stays set while an error box is open below, since its event loop can bring another paint
    // into this function; that one then takes the early way out at the top.
    painting = true;
    // Saved here so that a failure part way through the painting still
    // restores it: a painter left saved paints the rest of the scene
    // without its transform.
    painter->save();
    try
    {
        paintBackground(painter, exposed);
    }
    catch (std::bad_alloc const&)
    {
        // Cleared before the error is shown: left set, it would make the next paint drop errorFlag
        // at once and try again.
        geometryChanged = false;
        showError(PreviewErrorException(-108));
    }
    catch (std::exception const&)
    {
        geometryChanged = false;
        showError(PreviewErrorException(-1));
    }
    painter->restore();
    painting = false;
}

void Preview::paintBackground(QPainter* painter, QRectF const& exposed)
{
    GeneralFilter* general = GeneralFilter::instance();
    // Copied before anything can fail, so that after an error drawBackground compares with the
    // parameters that were in use.
    if (general)
        parameterCopy = general->currentParameters;
    QGraphicsView* view = views().isEmpty() ? nullptr : views().first();
    QSize const viewport = view ? view->viewport()->size() : QSize();
    if (geometryChanged)
    {
        if (general)
        {
            Vector2<int> const output = general->outputSize();
            setSceneRect(0, 0, output.x, output.y);
        }
        offset = renderer.setView(currentZoom, exposed, sceneRect(), QRectF(0, 0, viewport.width(), viewport.height()));
        // Releases the filter steps, which are waiting for the renderer to have a view.
        ready = true;
    }
    QRectF const visible = exposed.intersected(sceneRect());
    // From here on coordinates are viewport pixels; only visible, taken before, is still in scene
    // units.
    painter->resetTransform();
    painter->setPen(Qt::NoPen);
    // The host needs no test here, because drawBackground comes this far only when hasImage has
    // found one.
    bool const alpha = host->inputPixelOrganization().hasAlpha;
    QPoint const screen = view ? view->viewport()->mapToGlobal(offset) : offset;
    QPixmap* pixmap = showOriginal ? renderer.fullSourcePixmap(offset) : renderer.displayPixmap(screen);
    // Until the view's own pixmap comes, the last one sits where its part
    // of the image now is.
    QRect const place = renderer.displayTarget();
    QColor const backdrop(191, 191, 191);
    QRect const all(QPoint(0, 0), viewport);
    // The place can reach beyond the viewport, so the strips below are measured from its visible
    // part.
    QRect const image = pixmap && !pixmap->isNull() ? place.intersected(all) : QRect();
    if (!alpha && !image.isEmpty())
    {
        // An opaque image covers its own part: only the rest is filled.
        painter->fillRect(QRect(0, 0, all.width(), image.top()), backdrop);
        // QRect's right and bottom are the last pixels inside, hence the ones added and
        // subtracted. With a viewport of 800 by 600 and an image of 600 by 500 at (100, 50),
        // bottom is 549, so this strip starts at 550 and is 50 high; the right one starts at 700
        // and is 100 wide.
        painter->fillRect(QRect(0, image.bottom() + 1, all.width(), all.height() - image.bottom() - 1), backdrop);
        painter->fillRect(QRect(0, image.top(), image.left(), image.height()), backdrop);
        painter->fillRect(QRect(image.right() + 1, image.top(), all.width() - image.right() - 1, image.height()),
                          backdrop);
    }
    else
        painter->fillRect(all, backdrop);
    QBrush matte(backdrop);
    if (alpha)
    {
        matte = matteBrush(visible);
        painter->setBrushOrigin(int(currentZoom * visible.x()), int(currentZoom * visible.y()));
    }
    int imageBottom = offset.y();
    if (pixmap && !pixmap->isNull())
    {
        // The matte goes under the pixmap, so it shows through wherever the image is transparent.
        if (alpha)
            painter->fillRect(place, matte);
        // A pixmap still left from another zoom differs in size from its place and is stretched to
        // it; a matching one is drawn pixel for pixel.
        if (place.size() == pixmap->size())
            painter->drawPixmap(place.topLeft(), *pixmap);
        else
            painter->drawPixmap(place, *pixmap);
        drawFrame(painter, place.x(), place.y(), place.width(), place.height());
        imageBottom = place.y() + place.height();
    }
    if (split != NoSplit)
    {
        // The unfiltered pixmap is laid over half of the finished picture, with a grey line at the
        // join. The halves are those of the pixmap, not of the viewport.
        QPixmap* before = renderer.sourcePixmapPreferringFull(offset);
        if (before && !before->isNull())
        {
            int const w = before->width(), h = before->height(), x = offset.x(), y = offset.y();
            painter->setPen(Qt::gray);
            switch (split)
            {
            case SplitLeft:
                painter->drawPixmap(QPoint(x, y), *before, QRect(0, 0, w / 2, h));
                painter->drawLine(x + w / 2, y, x + w / 2, y + h);
                break;
            case SplitTop:
                painter->drawPixmap(QPoint(x, y), *before, QRect(0, 0, w, h / 2));
                painter->drawLine(x, y + h / 2, x + w, y + h / 2);
                break;
            case SplitRight:
                // Taking w - w / 2 keeps the odd pixel: for a width of 101 the right half starts
                // at 50 and is 51 wide.
                painter->drawPixmap(QPoint(x + w / 2, y), *before, QRect(w / 2, 0, w - w / 2, h));
                painter->drawLine(x + w / 2, y, x + w / 2, y + h);
                break;
            case SplitBottom:
                painter->drawPixmap(QPoint(x, y + h / 2), *before, QRect(0, h / 2, w, h - h / 2));
                painter->drawLine(x, y + h / 2, x + w, y + h / 2);
                break;
            default:
                break;
            }
        }
    }
    // The caption is left out when the image reaches into its line. With a viewport 600 high and a
    // caption of 15, the image has to end above 585.
    if (imageBottom < viewport.height() - captionExtent.height())
    {
        painter->setFont(captionFont);
        painter->setPen(Qt::black);
        painter->drawText(QRect(QPoint(0, viewport.height() - 1 - captionExtent.height()),
                                QPoint(viewport.width() - 1, viewport.height() - 1)),
                          Qt::AlignHCenter, caption);
    }
    if (geometryChanged && general)
    {
        IntRect const layer = host->layerArea();
        Vector2<int> const output = general->outputSize();
        // Converts the visible part from output size to layer size for the navigator. With a layer
        // 1000 wide and an output of 4000 the factor is 0.25, so x 2000 and width 800 become 500
        // and 200. An output side of 0 is divided as 1.
        double const sx = double(layer.Width()) / std::max(1, output.x);
        double const sy = double(layer.Height()) / std::max(1, output.y);
        emit CurrentRectangleChanged(
            QRectF(visible.x() * sx, visible.y() * sy, visible.width() * sx, visible.height() * sy));
    }
    // Cleared last, because both the renderer's view at the top and the rectangle signal just
    // above depend on it.
    geometryChanged = false;
}

void Preview::drawFrame(QPainter* painter, int x, int y, int w, int h)
{
    if (std::min(w, h) <= 199)
        painter->setOpacity(frameOpacity(std::min(w, h)));
    // One-pixel rectangles, the same pixels as lines between the points
    // (both ends included): the raster engine draws 56 pen lines in about
    // 8 ms, the rectangles in 0.2.
    auto const line = [painter](int x1, int y1, int x2, int y2, QColor const& colour) {
        painter->fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized(), colour);
    };
    for (int i = 0; i < 14; ++i)
    {
        QColor const grey(frameGrey(i), frameGrey(i), frameGrey(i));
        // The sides stop 15 pixels from each corner point, where the corner images take over: the
        // last pixel here is x + w - 15, and the corner's strip begins at x + w - 14.
        line(x + 15, y - 1 - i, x + w - 15, y - 1 - i, grey);
        line(x - 1 - i, y + 15, x - 1 - i, y + h - 15, grey);
        line(x + w + i, y + 15, x + w + i, y + h - 15, grey);
        line(x + 15, y + h + i, x + w - 15, y + h + i, grey);
    }
    // Each corner clipped to the two strips outside the image (first and
    // last pixels), drawn once through both: drawn once per strip, the
    // square where they overlap would be blended twice on a translucent
    // frame.
    struct Corner
    {
        QPoint at;
        QRect strips[2];
    } const placed[4] = {
        {{x + w - 15, y + h - 15},
         {QRect(QPoint(x + w, y + h - 14), QPoint(x + w + 14, y + h + 15)),
          QRect(QPoint(x + w - 14, y + h), QPoint(x + w + 15, y + h + 14))}},
        {{x - 15, y + h - 15},
         {QRect(QPoint(x - 15, y + h - 14), QPoint(x - 1, y + h + 15)),
          QRect(QPoint(x - 15, y + h), QPoint(x + 14, y + h + 14))}},
        {{x - 15, y - 15},
         {QRect(QPoint(x - 15, y - 15), QPoint(x - 1, y + 14)), QRect(QPoint(x - 15, y - 15), QPoint(x + 14, y - 1))}},
        {{x + w - 15, y - 15},
         {QRect(QPoint(x + w - 14, y - 15), QPoint(x + w + 15, y - 1)),
          QRect(QPoint(x + w, y - 14), QPoint(x + w + 14, y + 15))}},
    };
    for (int c = 0; c < 4; ++c)
    {
        // Each clip replaces the one before; intersected with it, the next corner would have
        // nothing left to draw in.
        painter->setClipRegion(QRegion(placed[c].strips[0]).united(placed[c].strips[1]), Qt::ReplaceClip);
        painter->drawImage(placed[c].at, corners[c]);
    }
    // The split halves and the caption are drawn after the frame with the same painter, and would
    // otherwise be cut to the last corner and as faint as the frame.
    painter->setClipping(false);
    painter->setOpacity(1.0);
}

void Preview::drawForeground(QPainter* painter, QRectF const&)
{
    if (currentZoom == 0 || !hasImage())
        return;
    QGraphicsView* view = views().isEmpty() ? nullptr : views().first();
    bool const busy = renderer.isBusy();
    // The bar outlives the work by half a second, which also covers the short time between the
    // start of a step and the renderer becoming busy.
    if (!view || (!busy && progressClock.elapsed() > 499))
    {
        // A partial repaint may be the one that ends the bar: the whole
        // scene again, or the bar's pixels stay where it was not painted.
        if (progressTimer.isActive())
            update();
        // With the timer stopped, the repaint asked for above finds it inactive and asks for no
        // other, so the bar ends with one full paint.
        progressTimer.stop();
        return;
    }
    QSize const size = view->viewport()->size();
    if (size.isEmpty())
        return;
    qint64 const now = sinceStart.elapsed();
    if (!progressTimer.isActive())
        progressTimer.start(100);
    int delay = 500;
    if (busy)
    {
        // Each busy paint restarts the clock, so the half second counts from the last paint that
        // saw work going on.
        progressClock.restart();
        // At least a tenth is filled, so the bar is seen to have started before the renderer
        // reports progress.
        progressValue = std::max(0.1, renderer.progress());
        delay = 200;
    }
    // Repaints come about every 200 ms while busy and every 500 ms while the bar only lingers.
    nextRefresh = now + delay;
    painter->save();
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing);
    QRect const bar = progressBarRect(size);
    int const m = int(0.33 * bar.height());
    painter->setPen(Qt::black);
    painter->setBrush(Qt::black);
    painter->drawRoundedRect(bar, m, m);
    painter->setPen(Qt::NoPen);
    // The filling sits inside the black bar by the margin m. For a bar of 200 by 10, m is 3, so at
    // progress 0.5 it is 97 wide and 4 high.
    painter->fillRect(QRect(bar.left() + m, bar.top() + m, int((bar.width() - 2 * m) * progressValue),
                            bar.height() - 2 * m),
                      Qt::gray);
    painter->restore();
}

} // namespace amplon
