#pragma once

#include "BFImageBuffer.h"
#include "BFImageBufferMetaType.h"
#include "DngColorRender.h"
#include "RequestClient.h"

#include <QCursor>
#include <QHash>
#include <QImage>
#include <QModelIndex>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class RenderManager;

class MainWidget;
class PixelPicker;
class QItemSelectionModel;
class QTimer;
class RequestServer;

// The eyedropper of the editing panels. While picking it owns the pointer
// (an application-wide event filter and an override cursor), follows it with
// the round magnifier and takes its pixels from a rendering of the current
// image that it asks the media cache for a short while after the current
// image changes. A left click ends picking; the panels then read a weighted
// 5 x 5 average or the picked area around the hot spot.
class PixelPickHandler : public QObject, public RequestClient
{
    Q_OBJECT

public:
    enum PickerKind { KeepCursor = 0, Eyedropper = 1, Cross = 2 };
    static constexpr int kRenderDelay = 3000;

    // selection: the grid's selection model, whose current index is the
    // image picked from; preview: where the pointer is mapped into the image.
    PixelPickHandler(RequestServer* server, QItemSelectionModel* selection, MainWidget* preview,
                     QObject* parent = nullptr);
    ~PixelPickHandler() override;

    void startPicking(int kind);
    bool isPicking() const { return m_picking; }
    bool isPaused() const { return m_paused; }
    void cancelPicking();

    // Hue in [0, 1) of the weighted centre; -1 without complete data, and
    // also for a sample with no chromatic pixel (grey is no hue).
    double pickedHue() const;
    // Lightness, chroma and hue (in [0, 1)); all -1 without complete data,
    // hue -1 when no pixel is saturated enough.
    void pickedLCh(double& lightness, double& chroma, double& hue) const;
    // The rendering's pixels under the magnifier, clipped to the rendering;
    // null while picking with the magnifier hidden.
    const BFImageBuffer* pickedBuffer() const;
    const DngColorRender& colorRender() const { return m_colorRender; }

    PixelPicker* magnifier() const { return m_magnifier; }
    bool isMagnifierShown() const { return m_magnifierShown; }
    bool hasData() const { return m_dataReady; }
    bool isRequestPending() const { return !m_pending.isEmpty(); }
    QPointF position() const { return m_position; }
    QTimer* renderDelayTimer() const { return m_renderDelay; }
    // Whether files are being moved or copied: the rendering waits for them.
    void setFileOperationInProgress(std::function<bool()> answer) { m_fileOperationInProgress = std::move(answer); }
    // The program's render switch: while rendering is off nothing is asked.
    void setRenderManager(RenderManager* manager);

    void requestFinished(const QVariant& result, const QVariant& identifier, const QVariant& information) override;

public slots:
    void onItemInvalidated(QUuid itemID);
    void onCurrentLayerChanged(int currentLayer, int previousLayer);
    void setPickingPaused(bool pickingPaused);

signals:
    void finished(bool accepted);
    void selectionChanged(bool accepting);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onModelAboutToBeReset();
    void requestRenderOriginal();
    void onRenderDelayTimeout();

private:
    void dropRendering(bool restartDelay);
    void endPicking(bool accepted);
    void updatePosition(const QPoint& global);
    void refreshMagnifier();
    bool isComplete() const { return m_dataReady && m_pending.isEmpty(); }
    QCursor cursorFor(int kind);

    QPointer<RequestServer> m_server;
    QPointer<QItemSelectionModel> m_selection;
    QPointer<MainWidget> m_preview;
    PixelPicker* m_magnifier = nullptr;
    QHash<int, QCursor> m_cursors;
    QCursor m_cursor{Qt::CrossCursor};
    bool m_picking = false;
    bool m_paused = false;
    bool m_overrideCursorSet = false;
    QTimer* m_renderDelay = nullptr;
    QSet<int> m_pending;
    int m_requestCounter = -1;
    bool m_dataReady = false;
    QImage m_displayImage;
    bool m_magnifierShown = false;
    QPointF m_position{0.5, 0.5};
    BFImageBufferPtr m_rendering;
    DngColorRender m_colorRender;
    std::unique_ptr<BFImageBuffer> m_pickedArea;
    std::function<bool()> m_fileOperationInProgress;
    QPointer<RenderManager> m_renderManager;
    ulong m_lastMoveTime = 0;
    QPoint m_lastMovePos{-1, -1};
};
