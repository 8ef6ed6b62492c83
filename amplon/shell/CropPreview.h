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

    void setImage(QImage const& image);
    InPreviewCropRectangle* cropItem() const { return crop; }
    // Where a scene point lies on the view.
    QPoint viewPointOf(QPointF const& scenePoint) const { return mapFromScene(scenePoint); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    class QGraphicsPixmapItem* picture;
    InPreviewCropRectangle* crop;
};

} // namespace amplon
