// PreviewItem's painting: the transparency grid, the renders, the original,
// the before/after split, the crop frame, the transform outline and the
// alignment grid.
#include "PreviewItem.h"

#include "ImageMediaItem.h"
#include "MainScene.h"
#include "PreviewHooks.h"
#include "TransformMinder.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QWidget>

#include <cmath>

// The painter arrives in item coordinates, so sizes meant in scene or widget pixels are mapped
// back through the item's scale first. Later steps paint over earlier ones: transparency grid,
// image, split, locked outline, alignment grid.
void PreviewItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget* widget)
{
    // The plain pair replaces the edited pair as a whole, even if only one of its pixmaps exists.
    // An edited detail therefore never lies over a plain background; the missing pixmap stays null
    // and is not drawn.
    QPixmap background = m_backgroundFittedPixmap;
    QPixmap detail = m_detailPixmap;
    if (m_showPlain && (!m_plainBackgroundPixmap.isNull() || !m_plainDetailPixmap.isNull())) {
        background = m_plainBackgroundPixmap;
        detail = m_plainDetailPixmap;
    }

    // The icon is centred in the widget, not in the item, and its pixel size is divided by its own
    // pixel ratio. In a widget 801 wide, a 64 pixel icon of ratio 2 starts at 400 - 16 = 384.
    // Returning here leaves m_firstPaint set, so the redraw at the end waits for a paint with a
    // renderable item.
    if (!isRenderable()) {
        if (widget) {
            const QPixmap icon = PreviewHooks::statusIcon(*m_item);
            if (!icon.isNull()) {
                QPainter onWidget(widget);
                const double ratio = icon.devicePixelRatio();
                onWidget.drawPixmap(int((widget->width() - 1) / 2 - int((icon.width() / 2) / ratio)),
                                    int((widget->height() - 1) / 2 - int((icon.height() / 2) / ratio)), icon);
            }
        }
        return;
    }

    QRectF target = boundingRect();
    // With the whole image in view, the target comes from the pixmap's size and is rounded to
    // whole scene units, so that a fitted render is not resampled. If scale() equals
    // m_pixmapScale, s is 1 and an 800 pixel wide pixmap covers 800 scene units. The intersection
    // keeps rounding from reaching outside the item.
    if (!m_geometry.isPartial && !m_cropRotateMode && !background.isNull()) {
        const double s = scale() / m_pixmapScale;
        const QPointF at = scenePos();
        const QRectF inScene(qRound(at.x()), qRound(at.y()), qRound(background.width() * s),
                             qRound(background.height() * s));
        target = mapFromScene(inScene).boundingRect().intersected(boundingRect());
    }

    if (m_hasAlpha) {
        const QRectF view = mapFromScene(QRectF(mainScene() ? QRectF(mainScene()->PreviewRect())
                                                            : scene()->sceneRect()))
                                .boundingRect();
        // The inverse scale cancels the item's own, so the pattern keeps its size on screen: at
        // scale 0.25 the brush is enlarged 4 times.
        if (scale() < 1)
            m_transparencyGridBrush.setTransform(QTransform::fromScale(1 / scale(), 1 / scale()));
        // Rounding outwards leaves no uncovered strip at the edges: x 10.4 and width 100.2 become
        // 10 and 102, which reaches 112 and so passes the real end at 110.6.
        const QRectF grid(std::floor(view.x()), std::floor(view.y()), std::ceil(view.width() + 1),
                          std::ceil(view.height() + 1));
        painter->fillRect(grid.intersected(target), m_transparencyGridBrush);
    }

    // A scale other than the one in m_geometry means the pixmaps are being stretched. Nothing in
    // this method lowers the flag again, and while it is set drawBackground() does not take its
    // pixel copy path.
    if (scale() != m_geometry.scale || m_cropRotateMode
        || (scale() > 1 / qApp->devicePixelRatio() && !m_geometry.isPartial))
        m_smoothTransform = true;
    if (scale() < 1)
        painter->setRenderHint(QPainter::SmoothPixmapTransform, m_smoothTransform);

    if (m_cropRotateMode) {
        // When a backdrop item exists, it stands in for the image and only the frame is painted
        // here.
        if (!m_cropBackdrop) {
            if (m_cropPreviewPixmap.isNull())
                painter->drawPixmap(target, background, QRectF(background.rect()));
            else
                painter->drawPixmap(boundingRect(), m_cropPreviewPixmap, QRectF(m_cropPreviewPixmap.rect()));
        }
        painter->setRenderHint(QPainter::Antialiasing, true);
        QPen frame(Qt::black, 2);
        // A cosmetic pen stays 2 pixels wide at any item scale.
        frame.setCosmetic(true);
        painter->setPen(frame);
        const QRectF b = boundingRect();
        painter->drawRect(b.adjusted(-1, -1, 1, 1));
        painter->setRenderHint(QPainter::Antialiasing, false);
    } else {
        const bool partial = m_geometry.isPartial;
        if (m_showOriginal && (!m_originalDetailPixmap.isNull() || !m_originalBackgroundPixmap.isNull())) {
            drawBackground(painter, m_originalBackgroundPixmap, target, partial && !detail.isNull());
            if (partial && !m_originalDetailPixmap.isNull()) {
                painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
                painter->drawPixmap(m_detailRect, m_originalDetailPixmap, QRectF(m_originalDetailPixmap.rect()));
            }
        } else if (m_cropPreviewPixmap.isNull()) {
            drawBackground(painter, background, target, partial && !detail.isNull());
            if (partial && !detail.isNull()) {
                // The detail goes over the stretched background, covering the visible part. The
                // hint is cleared here as well because drawBackground() returns early on a null
                // pixmap and would leave it as set above.
                painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
                painter->drawPixmap(m_detailRect, detail, QRectF(detail.rect()));
            }
        } else {
            painter->drawPixmap(boundingRect(), m_cropPreviewPixmap, QRectF(m_cropPreviewPixmap.rect()));
        }
        // With the original already filling the view, a split would have nothing to compare.
        if (m_splitMode != 0 && !m_showOriginal)
            drawSplit(painter);
        if (m_transformMinder && m_transformMinder->isLocked()) {
            // The wide light line under the narrow dark one keeps the outline visible on both dark
            // and bright images.
            static const QPen light = [] {
                QPen pen(QColor(192, 192, 192, 128), 3.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
                pen.setCosmetic(true);
                return pen;
            }();
            static const QPen dark = [] {
                QPen pen(QColor(64, 64, 64, 128), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
                pen.setCosmetic(true);
                return pen;
            }();
            const QPolygonF outline = m_transformMinder->lockedOutline();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setClipRect(target);
            painter->setPen(light);
            painter->drawPolygon(outline);
            painter->setPen(dark);
            painter->drawPolygon(outline);
            painter->setClipping(false);
            painter->setRenderHint(QPainter::Antialiasing, false);
        }
        if (PreviewHooks::alignmentGridShown())
            drawAlignmentGrid(painter, target);
    }
    if (scale() < 1)
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);

    // The first paint that gets this far starts a redraw. The flag is lowered before the call, so
    // a paint that follows from it does not start another.
    if (m_firstPaint) {
        m_geometry.clearAreas();
        m_firstPaint = false;
        redraw();
    }
}

void PreviewItem::drawBackground(QPainter* painter, const QPixmap& pixmap, const QRectF& target, bool withDetail)
{
    if (pixmap.isNull())
        return;
    if (withDetail)
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const IntRect& fitted = m_geometry.fittedDesiredArea;
    if (!m_smoothTransform && pixmap.width() == fitted.Width() && pixmap.height() == fitted.Height()
        && !m_geometry.isPartial) {
        // The render is exactly what is shown: copy it pixel for pixel.
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        // The position is mapped to device coordinates before the transform is dropped, then
        // rounded, since a fractional offset would blur the copy. The old transform must come back
        // because the caller goes on drawing in item coordinates.
        const QTransform saved = painter->transform();
        const QPointF at = saved.map(target.topLeft());
        painter->setTransform(QTransform());
        painter->drawPixmap(QPointF(qRound(at.x()), qRound(at.y())), pixmap);
        painter->setTransform(saved);
        return;
    }
    // Any other size is stretched over the target with smoothing. The hint is left off afterwards,
    // whatever it was on entry.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
}

// Lays the original over one half of the edit already painted, then draws the divider. The halves
// are those of the visible part, not of the whole image, so the divider stays in the middle while
// zoomed: with x 100 and width 400, mode 2 clips to 100..300 and draws the line at 300.
void PreviewItem::drawSplit(QPainter* painter)
{
    const QRectF view = mainScene() ? QRectF(mainScene()->PreviewRect()) : scene()->sceneRect();
    const QRectF v = mapFromScene(view).boundingRect().intersected(boundingRect());
    const double x = v.x(), y = v.y(), w = v.width(), h = v.height();
    QRectF clip;
    QLineF line;
    // The original appears at the top for 1, left for 2, bottom for 3 and right for 4. Any other
    // value draws nothing.
    switch (m_splitMode) {
    case 1:
        clip = QRectF(x, y, w, h / 2);
        line = QLineF(x, y + h / 2, x + w, y + h / 2);
        break;
    case 2:
        clip = QRectF(x, y, w / 2, h);
        line = QLineF(x + w / 2, y, x + w / 2, y + h);
        break;
    case 3:
        clip = QRectF(x, y + h / 2, w, h / 2);
        line = QLineF(x, y + h / 2, x + w, y + h / 2);
        break;
    case 4:
        clip = QRectF(x + w / 2, y, w / 2, h);
        line = QLineF(x + w / 2, y, x + w / 2, y + h);
        break;
    default:
        return;
    }
    if (clip.width() <= 0 || clip.height() <= 0)
        return;
    painter->setClipRect(clip);
    // The pixmap is drawn at full extent and cut by the clip, so the original stays aligned with
    // the edit beneath it.
    if (!m_originalBackgroundPixmap.isNull())
        painter->drawPixmap(boundingRect(), m_originalBackgroundPixmap, QRectF(m_originalBackgroundPixmap.rect()));
    if (m_geometry.isPartial && !m_originalDetailPixmap.isNull())
        painter->drawPixmap(m_originalDetailRect, m_originalDetailPixmap, QRectF(m_originalDetailPixmap.rect()));
    // The divider runs along the clip's edge, so the clip must go first or half the line's width
    // would be cut off.
    painter->setClipping(false);
    const QPen saved = painter->pen();
    QPen pen(Qt::black, 2);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    painter->drawLine(line);
    painter->setPen(saved);
}

void PreviewItem::drawAlignmentGrid(QPainter* painter, const QRectF& target)
{
    // Measures 15 scene units in item units to keep the spacing constant on screen: at scale 0.5
    // the step d is 30. The lines start from the target's top left corner.
    const QPointF top = mapToScene(target.topLeft());
    const float d = float(QLineF(target.topLeft(), mapFromScene(top + QPointF(0, 15))).length());
    // A step of zero would keep the loops below from ever ending.
    if (d <= 0)
        return;
    QPen pen(QColor(64, 64, 64, 128), 1);
    pen.setCosmetic(true);
    painter->setPen(pen);
    for (float x = float(target.x()); x < float(target.x() + target.width()); x += d)
        painter->drawLine(QPointF(x, target.top()), QPointF(x, target.bottom()));
    for (float y = float(target.y()); y < float(target.y() + target.height()); y += d)
        painter->drawLine(QPointF(target.left(), y), QPointF(target.right(), y));
}
