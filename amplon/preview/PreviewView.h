#pragma once

#include <QElapsedTimer>
#include <QGraphicsView>
#include <QPointF>
#include <QTimer>
#include <QUrl>

class QMenu;

namespace amplon {

class IHostAdapter;
class Preview;

// The view on the preview scene: fifteen zoom levels, fit, wheel zoom
// around the cursor, the hand and zoom tools with their temporary forms,
// the zoom rectangle and the original shown while the button is held.
// Every change of what it shows is announced as geometryChanged(2).
class PreviewView : public QGraphicsView
{
    Q_OBJECT

public:
    enum Tool
    {
        NoTool = 0,
        HandTool = 1,
        ZoomInTool = 2,
        ZoomOutTool = 3,
        InPreviewTool = 4
    };

    PreviewView(IHostAdapter* host, Preview* scene, QWidget* parent = nullptr);

    // Retakes the current image, and fits it when the filter's initial
    // zoom mode says so.
    void resetView();
    static QVector<double> const& zoomLevels();
    // The next level above (below) z, or z's clamp at the ends.
    static double levelAbove(double z);
    static double levelBelow(double z);
    double zoom() const;
    bool fitted() const { return fit; }
    // The fit asked for by resetView is still to come.
    bool fitPending() const { return fitTimer.isActive(); }
    int currentTool() const { return tool; }
    int chosenTool() const { return chosen; }
    void setContextMenu(QMenu* menu) { contextMenu = menu; }
    // Where a wheel gesture keeps the image point it started under.
    QPointF wheelAnchor() const { return anchor; }

signals:
    void geometryChanged(int reason);
    // The files of a drop, and the pointer coming and going; the window
    // leaves these to whoever wants them.
    void droppedData(QList<QUrl> urls);
    void previewEntered(QEvent* event);
    void previewLeft(QEvent* event);

public slots:
    void ZoomIn();
    void ZoomOut();
    void ZoomFit();
    void ZoomOneToOne();
    void ZoomInArea(QPoint P0, QPoint P1);
    void recenterView(double RelativeX, double RelativeY);
    void useHandDrag();
    void useZoomTool();
    void useInPreviewTool();
    void setZoomLevel(double zoom);
    void spacePressed();
    void spaceReleased();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Hands z to the scene and rebuilds the transform from its answer;
    // false when the zoom stayed.
    bool applyZoom(double z, bool keepTranslation);
    void refreshCursor();
    QRect zoomRectangle() const;
    void zoomOutAround(QPoint const& at);

    IHostAdapter* host;
    Preview* preview;
    QElapsedTimer wheelClock;
    QPointF anchor;
    bool rectangleActive = false;
    QPoint pressPoint, corner;
    int chosen = NoTool;
    int tool = NoTool;
    // From spacePressed to spaceReleased: the window's Space is down.
    bool spaceHeld = false;
    QMenu* contextMenu = nullptr;
    bool fit = false;
    QTimer fitTimer;
    // The zoom rectangle's dashes march one step per 100 ms while it is up.
    QTimer antsTimer;
    QElapsedTimer antsClock;
    int dashPhase = 0;
    qint64 nextDashStep = -100;
};

} // namespace amplon
