#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QGraphicsScene>
#include <QImage>
#include <QTimer>

#include "FilterParameters.h"
#include "PreviewErrorException.h"
#include "TileRenderer.h"

namespace amplon {

class IHostAdapter;

// The scene of the enlargement preview, in pixels of the enlarged image.
// It holds no items: its background pass paints the renderer's pixmap in
// viewport pixels with backdrop, matte, frame, split half and caption, its
// foreground pass the progress bar. The window's two redraw steps become
// renders here, and render errors are shown once.
class Preview : public QGraphicsScene
{
    Q_OBJECT

public:
    // 0 none; the unprocessed image in the top (1), left (2), bottom (3)
    // or right (4) half.
    enum SPLITMODE
    {
        NoSplit = 0,
        SplitTop = 1,
        SplitLeft = 2,
        SplitBottom = 3,
        SplitRight = 4
    };

    Preview(QObject* parent, IHostAdapter* host);
    ~Preview() override;

    // Retakes the current image's geometry: output size, caption, sources.
    void resetGeometry();
    // Clamps to 0.01 .. 1 and at least 3 displayed pixels a side; true when
    // the zoom changed.
    bool setZoom(double z);
    double zoom() const { return currentZoom; }
    QSize captionSize() const { return captionExtent; }
    bool waitForRenderingToStop();
    int splitMode() const { return split; }
    bool errorShown() const { return errorFlag; }
    QPoint imageOffset() const { return offset; }

    TileRenderer renderer;

    // The dark frame lines, innermost first.
    static int frameGrey(int line);
    // The frame's bottom-right corner, 30 x 30, the image's corner point at
    // (15, 15): the side lines' greys bending round it, clear elsewhere.
    static QImage cornerImage();
    // The frame's opacity for an image whose smaller side is side.
    static double frameOpacity(int side);
    // The progress bar's rectangle in a viewport of size.
    static QRect progressBarRect(QSize const& size);

signals:
    void CurrentRectangleChanged(QRectF Footprint);
    void CurrentZoomChanged(double newZoom);
    void forcePipelineRerun();
    void PreviewProcessingDone();

public slots:
    void GeometryHasChanged() { geometryChanged = true; }
    void RunFilterStep1();
    void RunFilterStep2();
    void abortRendering() { renderer.abortAll(); }
    void setSplitMode(int newMode);
    void showError(amplon::PreviewErrorException e);
    void setShowOriginal(bool original);
    bool showsOriginal() const { return showOriginal; }
    void allDone();
    void forwardRerunRequest() { emit forcePipelineRerun(); }
    void updateProgress();

protected:
    void drawBackground(QPainter* painter, QRectF const& exposed) override;
    void drawForeground(QPainter* painter, QRectF const& exposed) override;

private:
    bool hasImage() const;
    void paintBackground(QPainter* painter, QRectF const& exposed);
    void drawFrame(QPainter* painter, int x, int y, int w, int h);
    void fillViewportBackground(QPainter* painter);
    QBrush matteBrush(QRectF const& visible) const;

    IHostAdapter* host;
    double currentZoom = 0.0;
    bool geometryChanged = true;
    bool showOriginal = false;
    QElapsedTimer progressClock;
    QPoint offset;
    bool ready = false;
    int split = NoSplit;
    bool errorBoxShowing = false;
    bool errorFlag = false;
    FilterParameters parameterCopy;
    double progressValue = 0.0;
    // The frame's corners: bottom-right, bottom-left, top-left, top-right.
    QImage corners[4];
    QFont captionFont;
    QSize captionExtent{-1, -1};
    QString caption;
    bool painting = false;
    QTimer progressTimer;
    qint64 nextRefresh = 0;
    QElapsedTimer sinceStart;
};

} // namespace amplon
