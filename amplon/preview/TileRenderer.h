#pragma once

#include <QObject>
#include <QPoint>
#include <QRectF>
#include <QTimer>

#include "PreviewErrorException.h"
#include "PreviewTile.h"

namespace amplon {

// When the progressive preview renders what: a request first runs the
// third-resolution pass, shows it, then runs the full one; a new request
// meanwhile stops the full pass and starts over. Without progressive
// preview, or at a zoom of 2 and more, only the full pass runs. GUI thread
// only; the tiles report through their signals.
class TileRenderer : public QObject
{
    Q_OBJECT

public:
    TileRenderer();
    ~TileRenderer() override;

    // The scene's geometry changed: returns where the displayed image sits
    // in the viewport (0 along an axis where it is larger).
    QPoint setView(double zoom, QRectF const& exposed, QRectF const& sceneRect, QRectF const& viewport);
    // Both tiles read the host again and drop their masks.
    void invalidateSources();

    // The pixmap to paint and, in displayTarget, where in the viewport:
    // the current view's when it is there, else the last one shown, at its
    // own place in the image (moved or scaled), so that a pan or a zoom
    // shows the picture while the new one is made. Null when there is none.
    QPixmap* displayPixmap(QPoint const& position);
    // The unprocessed source of the current view; null until it is there.
    QPixmap* sourcePixmapPreferringFull(QPoint const& position);
    // The whole-resolution source, or meanwhile as displayPixmap.
    QPixmap* fullSourcePixmap(QPoint const& position);
    // Where displayPixmap's last answer sits in the displayed image.
    QRect displayPixmapArea() const { return shownArea; }
    // Where to paint the last answer of displayPixmap or fullSourcePixmap.
    QRect displayTarget() const { return target; }

    bool isBusy() const;
    double progress() const;
    void abortAll();
    // Stops both passes and turns the event loop (user input excluded)
    // until they have.
    void abortAndWait();
    bool progressive() const { return progressiveFlag; }

    PreviewTile lowResTile{1, 3.0};
    PreviewTile fullResTile{2, 1.0};

signals:
    void newPixmapAvailable();
    void renderingError(amplon::PreviewErrorException e);
    void FullResCompleted();
    void forcePipelineRerun();

public slots:
    void Step1();
    void Step2() {}
    void processError(amplon::PreviewErrorException e);
    void forwardRerunRequest();

private slots:
    void ProcessLowRes();
    void ProcessFullRes();
    void LowResProcessingDone();
    void FullResProcessingDone();

private:
    // Refreshes and starts a tile; what goes wrong is reported, once per
    // request, as a tile's error would be (retries have no caller to catch).
    void start(PreviewTile& tile);

    bool progressiveFlag = false;
    bool lowResPending = false;
    bool errorShown = false;
    QTimer retryTimer;
    QRect shownArea;
    // Answers pixmap, which shows area of the displayed image at zoom, and
    // keeps it as the last shown when it is the current view's.
    QPixmap* shownAt(QPixmap* pixmap, QRect const& area, bool current);
    // Where area of the displayed image at zoom, of an output of size
    // output, lies in the viewport now.
    QRect viewportRect(QRect const& area, double zoom, QSize const& output) const;
    QPixmap lastShown;
    QRect lastArea;
    double lastZoom = 1.0;
    QSize lastOutput;
    QRect target;
    // The current view: its zoom, the displayed image's point at the
    // viewport's image offset, and that offset.
    double viewZoom = 1.0;
    QSize viewOutput;
    QPoint viewStart, viewOffset;
};

} // namespace amplon
