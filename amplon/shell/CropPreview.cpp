/*
 * Shows one picture scaled to the view, with the crop item above it in the same scene, so both use
 * image pixels as coordinates. Setting an image and resizing the view both end in fit, which reads
 * the scene rectangle; setImage therefore updates that rectangle first.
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
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumSize(240, 180);
    setMouseTracking(true);
}

void CropPreview::setImage(QImage const& image)
{
    picture->setPixmap(QPixmap::fromImage(image));
    QRectF const area(0, 0, image.width(), image.height());
    scene()->setSceneRect(area.isEmpty() ? QRectF(0, 0, 1, 1) : area);
    crop->setImageArea(area);
    crop->setVisible(!image.isNull());
    fit();
}

void CropPreview::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    fit();
}

void CropPreview::fit()
{
    QRectF const area = scene()->sceneRect();
    // The 1 by 1 placeholder rectangle means there is no image to fit.
    if (area.width() <= 1)
        return;
    // A margin of 12 screen pixels leaves the handles room outside the image.
    double const z = std::min((viewport()->width() - 24) / area.width(), (viewport()->height() - 24) / area.height());
    // A viewport of 824 by 624 and an image of 1600 by 1000 give min(0.5, 0.6) = 0.5. With a side
    // of 24 pixels or less z is not positive, and the previous transform stays.
    if (z <= 0)
        return;
    setTransform(QTransform::fromScale(z, z));
    centerOn(area.center());
}

} // namespace amplon
