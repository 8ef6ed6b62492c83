#pragma once

#include <QGraphicsView>
#include <QImage>

namespace amplon {

class InPreviewCropRectangle;

// The current image at preview size with the crop rectangle over it,
// fitted into the view.
class CropPreview : public QGraphicsView
{
    Q_OBJECT

public:
    explicit CropPreview(QWidget* parent = nullptr);

    // The image at preview size; scale is its size over the original's.
    void setImage(QImage const& image, double scale = 1.0);
    // The image's size and scale now, its picture later (setPicture): the
    // crop is placed at once, the picture made elsewhere. Empty until then.
    void setImageSize(QSize const& size, double scale);
    // The picture of the image set by size, best in the pixmap's own layout
    // (RGB32) so that taking it over copies nothing; another size is not it.
    void setPicture(QImage picture);
    // The picture came for the image set by size.
    bool hasPicture() const;
    // Screen pixels per pixel of the original.
    double zoom() const;
    InPreviewCropRectangle* cropItem() const { return crop; }
    // Where a scene point lies on the view.
    QPoint viewPointOf(QPointF const& scenePoint) const { return mapFromScene(scenePoint); }

signals:
    void CurrentZoomChanged(double zoom);

public slots:
    // Zooms about the middle of the view; the view keeps that zoom until
    // it is fitted again.
    void setZoomLevel(double zoom);
    void ZoomFit();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    void applyScale(double viewScale);

    class QGraphicsPixmapItem* picture;
    InPreviewCropRectangle* crop;
    double imageScale = 1.0;
    bool fitted = true;
};

} // namespace amplon
