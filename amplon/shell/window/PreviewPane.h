#pragma once

#include <functional>
#include <memory>

#include <QPointF>
#include <QRectF>

class QMenu;
class QWidget;

namespace amplon {

// The enlargement window's progressive preview, which a library above the
// shell provides: the window shows its widget and tells it when the
// parameters or the current image changed. Without an installed factory
// the window shows its crop preview alone.
class PreviewPane
{
public:
    virtual ~PreviewPane() = default;
    virtual QWidget* widget() = 0;
    // The navigator over the whole image, when the pane has one.
    virtual QWidget* navigatorWidget() { return nullptr; }
    // Rebuilds the navigator's picture for its size now (it may have been
    // made while its pane was folded away).
    virtual void refreshNavigator() {}
    // Retakes the current image's geometry and sources, so that changed
    // preview preferences show at once.
    virtual void retakeGeometry() {}
    virtual void parametersChanged() = 0;
    virtual void imageChanged() = 0;
    // The view's zoom, for the window's zoom field: 1 is one pixel of the
    // enlargement to one of the screen.
    virtual double zoom() const = 0;
    virtual void setZoom(double zoom) = 0;
    virtual void zoomFit() = 0;
    // Actual pixels, where the image already is: unlike setZoom(1) the
    // view keeps its offset and tells the window even when already at 1.
    virtual void zoomOneToOne() { setZoom(1.0); }
    // The scene's rectangle, in pixels of the enlargement (empty where the
    // pane has no scene); a new one, or the same, has the scene retake its
    // geometry at its next paint.
    virtual QRectF sceneRect() const { return QRectF(); }
    virtual void setSceneRect(QRectF const&) {}
    // The scene point under the middle of the view, and centring on one.
    virtual QPointF viewCentre() const { return QPointF(); }
    virtual void centreOn(QPointF const&) {}
    // The view's tools, chosen by the window's letters A, H and Z; Space
    // lends the hand while it is held.
    enum Tool
    {
        InPreviewTool,
        HandTool,
        ZoomTool,
    };
    virtual void chooseTool(Tool tool) = 0;
    virtual void lendHand(bool held) = 0;
    // One zoom step in or out, the split of original and result (0 none,
    // 1 to 4 the tool bar's selector), and the original shown whole while
    // "Before" is held. A pane without them says so in the log.
    virtual void zoomIn();
    virtual void zoomOut();
    virtual void setSplitMode(int mode);
    virtual void setShowOriginal(bool original);
    // The view's context menu (the window keeps it).
    virtual void setContextMenu(QMenu* menu);
    // Told every change of the view's zoom.
    std::function<void(double)> zoomChanged;
    // The window's redraw steps: the quick pass, the full one, and the stop
    // of a running render before new steps.
    virtual void RunFilterStep1() = 0;
    virtual void RunFilterStep2() = 0;
    virtual void abortRendering() = 0;
    // Stops a running render and returns once it has stopped: the host's
    // current image is about to change under it.
    virtual void stopRendering() { abortRendering(); }
    // Told by the pane: its view changed (2) or its pipeline must run
    // again (3); and a full pass is finished.
    std::function<void(int reason)> redrawRequested;
    std::function<void()> processingDone;

    using Factory = std::function<std::unique_ptr<PreviewPane>(QWidget* parent)>;
    static Factory& factory();
};

} // namespace amplon
