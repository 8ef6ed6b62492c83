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
