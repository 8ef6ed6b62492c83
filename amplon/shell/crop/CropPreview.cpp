/*
 * Shows an image in a graphics scene whose rectangle equals the image's size, with the crop item
 * above the picture. Setting a size resets the scene, clears the old picture and refits; the
 * picture may follow later and is matched against that size. While the view counts as fitted, each
 * resize fits it again, until an explicit zoom ends that.
 */
#include "CropPreview.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QResizeEvent>

#include "InPreviewCropRectangle.h"

namespace amplon {

CropPreview::CropPreview(QWidget* parent) : QGraphicsView(parent)
{
    auto* scene = new QGraphicsScene(this);
    // Set, so that the scene never measures its items for it.
    scene->setSceneRect(0, 0, 1, 1);
    setScene(scene);
    picture = scene->addPixmap(QPixmap());
    crop = new InPreviewCropRectangle;
    crop->setZValue(1);
    scene->addItem(crop);
    crop->setVisible(false);
    setBackgroundBrush(QColor(60, 60, 60));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMinimumSize(240, 180);
    setMouseTracking(true);
}

void CropPreview::setImage(QImage const& image, double scale)
{
    // The size goes first: it clears the picture and sets the rectangle that setPicture checks
    // against.
    setImageSize(image.size(), scale);
    setPicture(image);
}

void CropPreview::setImageSize(QSize const& size, double scale)
{
    imageScale = scale > 0 ? scale : 1.0;
    fitted = true;
    picture->setPixmap(QPixmap());
    QRectF const area(0, 0, size.width(), size.height());
    scene()->setSceneRect(area.isEmpty() ? QRectF(0, 0, 1, 1) : area);
    crop->setImageArea(area);
    crop->setVisible(!size.isEmpty());
    fit();
}

void CropPreview::setPicture(QImage image)
{
    // A picture that arrives after the size has changed is dropped here.
    if (image.size() != scene()->sceneRect().size().toSize() || image.isNull())
        return;
    picture->setPixmap(QPixmap::fromImage(std::move(image)));
}

bool CropPreview::hasPicture() const
{
    return !picture->pixmap().isNull();
}

void CropPreview::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    if (fitted)
        fit();
}

double CropPreview::zoom() const
{
    // The view's scale is per preview pixel. A preview at a quarter of the original shown at scale
    // 2 has zoom 0.5.
    return transform().m11() * imageScale;
}

void CropPreview::applyScale(double viewScale)
{
    setTransform(QTransform::fromScale(viewScale, viewScale));
    emit CurrentZoomChanged(zoom());
}

void CropPreview::setZoomLevel(double level)
{
    if (!(level > 0))
        return;
    // Read before the transform changes, since the same view point maps to another scene point
    // afterwards.
    QPointF const middle = mapToScene(viewport()->rect().center());
    fitted = false;
    applyScale(level / imageScale);
    centerOn(middle);
}

void CropPreview::ZoomFit()
{
    fitted = true;
    fit();
}

void CropPreview::fit()
{
    QRectF const area = scene()->sceneRect();
    // The 1 x 1 rectangle stands for no image.
    if (area.width() <= 1)
        return;
    // A margin of 12 screen pixels leaves the handles room outside the image.
    double const z = std::min((viewport()->width() - 24) / area.width(), (viewport()->height() - 24) / area.height());
    // A viewport no larger than the margin leaves no room, and the previous scale is kept.
    if (z <= 0)
        return;
    applyScale(z);
    centerOn(area.center());
}

} // namespace amplon
