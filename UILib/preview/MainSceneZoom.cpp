// MainScene's zoom model: fit, zoom steps, one-to-one, panning, the bound
// that keeps the image in the view, and the zoom animations.
#include "MainScene.h"

#include "ImageMediaItem.h"
#include "MediaCache.h"
#include "PreviewGeometry.h"
#include "PreviewItem.h"

#include <QEasingCurve>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QPropertyAnimation>

#include <utility>

// Places and scales the preview item for fit, step and one-to-one zooms, and animates it between
// two placements. Step and one-to-one zooms try the target on the item, let BoundPreviewToView
// correct it, read the result back as m_endPos and m_endScale and put the start back;
// setZoomAnimation then moves between the two. m_fitMode decides who places the image: the fit
// calculation when set, BoundPreviewToView when not, so code that tries a free placement must
// clear it first. The m_end flags gather what zoomAnimationFinished has to report.
void MainScene::calculateFitCurrentPreviewOnScreen(double& scale, QPointF& pos, QSize imageSize) const
{
    const QRect r = PreviewRect();
    const double W = r.width();
    const double H = r.height();
    const double w = imageSize.width();
    const double h = imageSize.height();
    const double m = m_fitMargin;
    // One image pixel per device pixel is the ceiling, so a small image is never enlarged. With
    // pixel ratio 2, a width of 1020, a margin of 20 and an image 4000 wide, the scale falls from
    // 0.5 to 1000 / 4000 = 0.25.
    scale = 1.0 / devicePixelRatio();
    if (w > 0)
        scale = std::min(scale, (W - m) / w);
    if (h > 0)
        scale = std::min(scale, (H - m) / h);
    pos = QPointF(r.left() + (W - w * scale) * 0.5, r.top() + (H - h * scale) * 0.5);
}

void MainScene::fitPlacement(double& scale, QPointF& pos) const
{
    calculateFitCurrentPreviewOnScreen(scale, pos, croppedSize());
}

QPointF MainScene::previewPos() const
{
    return m_item ? m_item->pos() : QPointF(0, 0);
}

double MainScene::previewScale() const
{
    return m_item ? m_item->scale() : 1.0;
}

// Scale relative to fit: 0.5 over a fit of 0.25 gives 2. Fit mode, no item or a scale that is not
// positive all give 1.
double MainScene::zoomOverFit() const
{
    if (!m_item || m_fitMode)
        return 1.0;
    double fit = 0;
    QPointF pos;
    fitPlacement(fit, pos);
    return fit > 0 && m_item->scale() > 0 ? m_item->scale() / fit : 1.0;
}

void MainScene::zoomFit()
{
    // Set before the early return, so the choice is kept even when nothing is showing yet.
    m_fitMode = true;
    if (!m_showing || !m_item)
        return;
    m_startPos = m_item->pos();
    m_startScale = m_item->scale();
    fitPlacement(m_endScale, m_endPos);
    m_item->setPosAndScale(m_endPos, m_endScale);
    BoundPreviewToView();
    emit ZoomWasFit(m_item->scale());
}

void MainScene::zoomIn(bool animate)
{
    if (m_showing)
        zoomBy(animate, 2.0);
}

void MainScene::zoomOut(bool animate)
{
    if (m_showing)
        zoomBy(animate, 0.5);
}

// Leaves the item at its bounded end placement; the caller reads that back and restores m_startPos
// and m_startScale. m_item must not be null.
void MainScene::startZoomAboutVisibleCentre(double scale)
{
    // The animation starts here; the centre of the visible part stays put.
    m_startPos = m_item->pos();
    m_startScale = m_item->scale();
    m_fitMode = false;
    const QPointF c = m_item->sceneBoundingRect().intersected(sceneRect()).center();
    const QPointF u0 = m_item->mapFromScene(c);
    m_item->applyScale(scale);  // no limits: the placement below is checked
    const QPointF u1 = m_item->mapFromScene(c);
    // Brings the point that was at the centre back there: with c at 500, the item at 100 and a
    // scale going from 1 to 2, u0 is 400 and u1 is 200, so the item moves to 100 - 400 = -300, and
    // -300 + 400 * 2 is 500 again.
    m_item->setPosAndScale(m_item->pos() + (u1 - u0) * scale, scale);
    BoundPreviewToView();
}

void MainScene::zoomBy(bool animate, double factor)
{
    if (!m_showing || !m_item)
        return;
    const double newScale = m_item->scale() * factor;
    startZoomAboutVisibleCentre(newScale);
    m_endPos = m_item->pos();
    m_endScale = m_item->scale();
    m_item->setPos(m_startPos);
    m_item->applyScale(m_startScale);
    if (animate) {
        startZoomAnimation(false, false, false);
    } else {
        m_item->setPosAndScale(m_endPos, m_endScale);
    }
    emit StepZoom(newScale);
}

// zoomBy holds the visible centre still, so the second shift brings the point under scenePos back.
// Bounding comes last, and near an edge it wins over the anchor.
void MainScene::zoomAt(const QPointF& scenePos, double factor)
{
    if (!m_item)
        return;
    const QPointF u0 = m_item->mapFromScene(scenePos);
    zoomBy(false, factor);
    const QPointF u1 = m_item->mapFromScene(scenePos);
    m_item->setPosAndScale(m_item->pos() + (u1 - u0) * m_item->scale(), m_item->scale());
    BoundPreviewToView();
}

void MainScene::zoomToScale(bool animate, double target)
{
    if (!m_showing || !m_item)
        return;
    startZoomAboutVisibleCentre(target);
    const bool oneToOneTarget = target == oneToOne();
    // zoomOneToOneAt has already put a bounded position in m_endPos; computing one here would
    // overwrite it.
    if (!m_oneToOneEndPreset) {
        if (!oneToOneTarget) {
            m_endPos = m_item->pos();
        } else {
            const QPointF keptPos = m_item->pos();
            const double keptScale = m_item->scale();
            QPointF candidate = m_oneToOnePos;
            // (-1, -1) marks that no one-to-one position is remembered, so the image's middle goes
            // to the middle of the scene.
            if (m_oneToOnePos == QPointF(-1, -1))
                candidate = sceneRect().center() - target * m_item->boundingRect().center();
            m_endPos = candidate;
            m_item->setPosAndScale(candidate, target);
            BoundPreviewToView();
            m_endPos = m_item->pos();
            m_item->setPos(keptPos);
            m_item->applyScale(keptScale);
        }
    }
    // The preset serves one zoom; left set, it would give the next one a stale end.
    m_oneToOneEndPreset = false;
    m_endScale = m_item->scale();
    m_item->setPos(m_startPos);
    m_item->applyScale(m_startScale);
    if (animate) {
        startZoomAnimation(true, oneToOneTarget, false);
        emit animationStepHappened();
        m_item->animationStarts();
    } else {
        m_item->setPosAndScale(m_endPos, m_endScale);
        if (oneToOneTarget)
            emit ZoomWasSetToOneToOne();
    }
}

void MainScene::startZoomAnimation(bool callDone, bool oneToOneAtEnd, bool fitAtEnd)
{
    // A zoom started while one runs takes that animation over: it goes on
    // from the new start to the new end, and its end does what every zoom
    // of the run asked for. (A second animation of the property would stop
    // the first, and a stopped one never finishes: the item would stay
    // suspended.)
    m_endCallsDone = m_endCallsDone || callDone;
    m_endReportsOneToOne = m_endReportsOneToOne || oneToOneAtEnd;
    m_endReportsFit = m_endReportsFit || fitAtEnd;
    if (m_animation && m_animation->state() == QAbstractAnimation::Running) {
        // Rewinding gives the new start and end the full duration again.
        m_animation->setCurrentTime(0);
        return;
    }
    auto* animation = new QPropertyAnimation(this, "zoomAnimation", this);
    animation->setDuration(kAnimationMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QPropertyAnimation::finished, this, &MainScene::zoomAnimationFinished);
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void MainScene::zoomAnimationFinished()
{
    // Each flag is cleared before any signal goes out, so a slot that starts another zoom sets
    // flags for its own run.
    const bool done = std::exchange(m_endCallsDone, false);
    const bool oneToOneReport = std::exchange(m_endReportsOneToOne, false);
    const bool fitReport = std::exchange(m_endReportsFit, false);
    if (done)
        animationDone();
    if (oneToOneReport)
        emitZoomedOneToone();
    if (fitReport)
        emitZoomedFit();
}

// Finds the bounded end for pos, then hands over to zoomOneToOneFromRect with an inverted
// rectangle and a null pixmap, which startOverRect takes as no thumbnail and no background.
void MainScene::zoomOneToOneAt(const QPointF& pos)
{
    if (!m_item)
        return;
    const QPointF keptPos = m_item->pos();
    const double keptScale = m_item->scale();
    const bool keptFit = m_fitMode;
    m_item->setPosAndScale(pos, oneToOne());
    m_fitMode = false;
    BoundPreviewToView();
    m_endPos = m_item->pos();
    m_item->setPos(keptPos);
    m_item->applyScale(keptScale);
    m_fitMode = keptFit;
    m_oneToOneEndPreset = true;
    // Set only after the trial above, because BoundPreviewToView does nothing while m_animating is
    // on.
    m_animating = true;
    zoomOneToOneFromRect(QRect(QPoint(0, 0), QPoint(-1, -1)), QPixmap());
}

void MainScene::startOverRect(const QRect& globalRect, const QPixmap& background)
{
    // The image starts exactly over the thumbnail it was opened from.
    const QSize size = croppedSize();
    if (globalRect.right() >= globalRect.left() && globalRect.bottom() >= globalRect.top() && !views().isEmpty()
        && size.width() > 0 && size.height() > 0) {
        QGraphicsView* view = views().first();
        const QPointF start = view->mapToScene(view->mapFromGlobal(globalRect.topLeft()));
        // The smaller ratio keeps the whole image within the thumbnail: 4000 x 3000 over 200 x 100
        // gives min(0.05, 0.033).
        m_item->setPosAndScale(start, std::min(double(globalRect.width()) / size.width(),
                                               double(globalRect.height()) / size.height()));
    }
    if (!background.isNull()) {
        delete m_backgroundItem;
        m_backgroundItem = addPixmap(background);
        m_backgroundItem->setZValue(-1);
    }
}

void MainScene::zoomOneToOneFromRect(const QRect& globalRect, const QPixmap& background)
{
    if (!m_item)
        return;
    m_fitMode = false;
    startOverRect(globalRect, background);
    zoomToScale(true, oneToOne());
    // The bounded end becomes the place the next one-to-one zoom returns to.
    m_oneToOnePos = m_endPos;
}

void MainScene::zoomFitFromRect(const QRect& globalRect, const QPixmap& background)
{
    if (!m_item)
        return;
    m_fitMode = true;
    startOverRect(globalRect, background);
    m_startPos = m_item->pos();
    m_startScale = m_item->scale();
    fitPlacement(m_endScale, m_endPos);
    startZoomAnimation(true, false, true);
    emit animationStepHappened();
    m_item->animationStarts();
}

void MainScene::setZoomAnimation(double t)
{
    m_zoomAnimation = t;
    if (!m_showing || !m_item)
        return;
    if (t != 1.0) {
        m_item->setPosAndScale(m_startPos + (m_endPos - m_startPos) * t, m_startScale + (m_endScale - m_startScale) * t);
        if (m_backgroundItem)
            m_backgroundItem->setOpacity(1 - t);
        return;
    }
    // The stored end is applied rather than interpolated, since rounding could miss it and
    // emitZoomedOneToone compares the scale exactly.
    m_item->setPosAndScale(m_endPos, m_endScale);
    BoundPreviewToView();
    delete m_backgroundItem;
    // startOverRect deletes whatever this points to, so it must not keep the freed item.
    m_backgroundItem = nullptr;
}

void MainScene::animationStarts()
{
    emit animationStepHappened();
    if (m_item)
        m_item->animationStarts();
}

void MainScene::animationDone()
{
    m_animating = false;
    if (m_item) {
        m_item->animationEnded();
        m_item->redraw();
    }
}

// An animation ending after a later zoom reports only what still holds: the
// later zoom has told its own state.
void MainScene::emitZoomedFit()
{
    if (m_item && m_fitMode)
        emit ZoomWasFit(m_item->scale());
}

void MainScene::emitZoomedOneToone()
{
    if (m_item && !m_fitMode && m_item->scale() == oneToOne())
        emit ZoomWasSetToOneToOne();
}

void MainScene::sendZoomState()
{
    if (!m_item)
        return;
    // Fit mode is asked first: a small image can be fitted at exactly the one-to-one scale and
    // still counts as fitted.
    if (m_fitMode)
        emit ZoomWasFit(m_item->scale());
    else if (m_item->scale() != oneToOne())
        emit StepZoom(m_item->scale());
    else
        emit ZoomWasSetToOneToOne();
}

void MainScene::setZoom(const QPointF& pos, double scale)
{
    if (!m_item)
        return;
    m_fitMode = false;
    m_item->setPosAndScale(pos, scale);
    BoundPreviewToView();
    if (scale != oneToOne())
        emit StepZoom(scale);
    else
        emit ZoomWasSetToOneToOne();
}

void MainScene::movePreviewTo(const QPointF& pos)
{
    if (m_item)
        m_item->moveTo(pos);
}

// Works on each axis alone. An image smaller than the view is centred; a larger one may leave a
// gap of up to 5% of the view at either side. In a view 1000 wide, a 3000 wide image dragged to x
// 80 is put back at 50, and one dragged too far left ends with its right edge at 950. Nothing
// happens during an animation or in fit mode.
void MainScene::BoundPreviewToView()
{
    if (!m_showing || m_animating || m_fitMode || !m_item)
        return;
    const QRect r = PreviewRect();
    const double left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    const double W = r.width(), H = r.height();
    const QPointF at = m_item->scenePos();
    const QRectF b = m_item->sceneBoundingRect();
    const QPointF br = m_item->mapToScene(m_item->boundingRect().bottomRight());
    const double s = m_item->scale();
    const QRectF bounds = m_item->boundingRect();
    double px = m_item->pos().x();
    double py = m_item->pos().y();
    if (W > s * bounds.width())
        px = left + (W - b.width()) * 0.5;
    else if (at.x() - left >= 0.05 * W)
        px = left + 0.05 * W;
    else if (right - br.x() >= 0.05 * W)
        px = left + 0.95 * W - b.width();
    if (H > s * bounds.height())
        py = top + (H - b.height()) * 0.5;
    else if (at.y() - top >= 0.05 * H)
        py = top + 0.05 * H;
    else if (bottom - br.y() >= 0.05 * H)
        py = top + 0.95 * H - b.height();
    m_item->setPosAndScale(QPointF(px, py), s);
}

QPointF MainScene::viewCenter() const
{
    if (m_fitMode || !m_item)
        return QPointF(0, 0);
    return m_item->mapFromScene(sceneRect().center());
}

// x and y are in the item's own coordinates, as viewCenter returns them. At scale 0.5, asking for
// 3000 while 2000 is in the middle moves the item by -500.
void MainScene::recenterView(double x, double y)
{
    if (!m_showing || m_fitMode || !m_item)
        return;
    const double s = m_item->scale();
    const QPointF centre = m_item->mapFromScene(sceneRect().center());
    const QPointF pos = m_item->pos() - s * (QPointF(x, y) - centre);
    // Remembered before bounding; zoomToScale bounds it when it is used.
    if (s == oneToOne())
        m_oneToOnePos = pos;
    {
        // The scene's signals stay blocked while the raw position is tried; the repeated call
        // below applies the settled one with signals on.
        const QSignalBlocker blocker(this);
        m_item->setPosAndScale(pos, s);
        BoundPreviewToView();
    }
    m_item->setPosAndScale(m_item->pos(), m_item->scale());
}

QPointF MainScene::relativeViewCenter() const
{
    if (!m_showing || !m_item)
        return QPointF(0, 0);
    if (!isDisplayable(*m_item->mediaItem()))
        return QPointF(0.5, 0.5);
    const QRect r = PreviewRect();
    const QPointF centre = m_item->mapFromScene(QPointF((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2));
    const QRectF b = m_item->boundingRect();
    if (b.width() <= 0 || b.height() <= 0)
        return QPointF(0.5, 0.5);
    return QPointF(centre.x() / b.width(), centre.y() / b.height());
}

void MainScene::rememberOneToOnePos()
{
    if (m_item)
        m_oneToOnePos = m_item->pos();
}

void MainScene::setViewRect(const QRect& rect)
{
    const bool wasShowing = m_showing && m_item;
    if (wasShowing) {
        const QRect r = PreviewRect();
        // Taken before the scene rectangle changes; afterwards the old centre could no longer be
        // found.
        m_centrePoint = m_item->mapFromScene(QPointF((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2));
    }
    setSceneRect(rect.left(), rect.top(), rect.right() - rect.left() + 1, rect.bottom() - rect.top() + 1);
    if (wasShowing)
        m_item->geometryChanged();
    relayoutPreview(wasShowing);
    BoundPreviewToView();
}

void MainScene::relayoutPreview(bool keepCentre)
{
    if (!m_showing || !m_item)
        return;
    if (m_fitMode) {
        double scale = 1;
        QPointF pos;
        fitPlacement(scale, pos);
        m_item->setPosAndScale(pos, scale);
    } else if (keepCentre) {
        const QRect r = PreviewRect();
        const QPointF now = m_item->mapFromScene(QPointF((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2));
        // Moves the old centre point back to the middle: remembered 2000, now 1800, scale 0.5
        // shifts the item by -100.
        m_item->setPosAndScale(m_item->pos() + m_item->scale() * (now - m_centrePoint), m_item->scale());
    }
    invalidate(QRectF(PreviewRect()));
}

void MainScene::calculateScaledAreaAndDesiredAreaForPreCaching(const ImageMediaItem& item, IntRect& fullImageScaled,
                                                               IntRect& desiredArea) const
{
    // With nothing showing there is no zoom to follow, so the whole image is scaled into the
    // cache's size and both areas are the same.
    if (!m_showing) {
        const QSize size = item.croppedSize();
        IntRect area;
        double factor = 1;
        MediaCache::scaleRectToFit(IntRect(0, 0, size.width(), size.height()),
                                   MediaCache::existingInstance() ? MediaCache::existingInstance()->precacheSize()
                                                                  : QSize(2048, 1440),
                                   area, factor, false);
        fullImageScaled = desiredArea = area;
        return;
    }
    if (!m_item)
        return;
    const QSize size = item.croppedSize();
    double scale = 1;
    QPointF pos;
    if (m_fitMode) {
        // Fitted to the size of the item asked about, which may differ from the one on screen.
        calculateFitCurrentPreviewOnScreen(scale, pos, size);
    } else {
        scale = m_item->scale();
        // Outside fit mode the other image is assumed to take the current scale and relative
        // centre: centre 500, width 4000, fraction 0.25 and scale 0.5 put its left edge at 0.
        const QPointF relative = relativeViewCenter();
        const QRect r = PreviewRect();
        const QPointF centre((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
        pos = QPointF(centre.x() - size.width() * relative.x() * scale,
                      centre.y() - size.height() * relative.y() * scale);
    }
    const QRect r = PreviewRect();
    const PreviewGeometry g = computePreviewGeometry(size.width(), size.height(), pos.x(), pos.y(), scale,
                                                     devicePixelRatio(), r.left(), r.top(), r.width(), r.height());
    if (g.isPartial) {
        fullImageScaled = g.fullImageScaled;
        desiredArea = g.desiredArea;
    } else {
        fullImageScaled = g.fittedFullArea;
        desiredArea = g.fittedDesiredArea;
    }
}
