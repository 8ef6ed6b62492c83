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

    QPixmap* displayPixmap(QPoint const& position);
    QPixmap* sourcePixmapPreferringFull(QPoint const& position);
    QPixmap* fullSourcePixmap(QPoint const& position);
    // Where displayPixmap's last answer sits in the displayed image.
    QRect displayPixmapArea() const { return shownArea; }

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
    // Checks again for a coarse pass that waits for a stopped one, should
    // its end go unreported.
    QTimer lowResRetryTimer;
    QRect shownArea;
};

} // namespace amplon
