/*
 * Joins a scene, its view and a navigator into one pane and passes the window's calls on to them.
 * View changes, parameter changes and new images go out through redrawRequested with a reason
 * number; the filter steps themselves run when the window calls RunFilterStep1 and RunFilterStep2.
 * The scene sends its visible rectangle to the navigator, and the navigator's viewRecentered moves
 * the view.
 */
#include "AmplonPreviewPane.h"

#include "GeneralFilter.h"
#include "Preview.h"
#include "PreviewView.h"
#include "ThumbnailWidget.h"

namespace amplon {

AmplonPreviewPane::AmplonPreviewPane(QWidget* parent)
{
    // The adapter may be null; the scene then counts as having no image and paints plain white.
    IHostAdapter* adapter = GeneralFilter::instance() ? GeneralFilter::instance()->hostAdapter : nullptr;
    scene = new Preview(this, adapter);
    view = new PreviewView(adapter, scene, parent);
    view->setObjectName(QStringLiteral("progressivePreview"));
    view->useHandDrag();
    // The window schedules the steps: a view change pushes them back, a
    // rerun or a parameter change asks for them again.
    connect(view, &PreviewView::geometryChanged, this, [this](int reason) {
        // Both callbacks may be empty, so each is tested at every use. The zoom is reported at any
        // geometry change, whatever its reason.
        if (redrawRequested)
            redrawRequested(reason);
        if (zoomChanged)
            zoomChanged(this->view->zoom());
    });
    // A rerun asked for by the renderer takes the same way as a changed parameter, with reason 3.
    connect(scene, &Preview::forcePipelineRerun, this, [this] { parametersChanged(); });
    connect(scene, &Preview::PreviewProcessingDone, this, [this] {
        if (processingDone)
            processingDone();
    });
    navigator = new ThumbnailWidget(adapter);
    navigator->setParent(parent);
    connect(scene, &Preview::CurrentRectangleChanged, navigator, &ThumbnailWidget::setCurrentRectangle);
    connect(navigator, &ThumbnailWidget::viewRecentered, view, &PreviewView::recenterView);
}

AmplonPreviewPane::~AmplonPreviewPane()
{
    // The QObject base deletes the scene after the PreviewPane part is gone, so rendering is ended
    // here, while the callbacks the scene's signals lead to still exist.
    scene->waitForRenderingToStop();
}

QWidget* AmplonPreviewPane::widget()
{
    return view;
}

QWidget* AmplonPreviewPane::navigatorWidget()
{
    return navigator;
}

void AmplonPreviewPane::refreshNavigator()
{
    navigator->NewImage();
}

void AmplonPreviewPane::retakeGeometry()
{
    scene->resetGeometry();
}

void AmplonPreviewPane::parametersChanged()
{
    if (redrawRequested)
        redrawRequested(3);
    else
        qWarning("The preview was changed before a window ran its steps; nothing is rendered.");
}

void AmplonPreviewPane::imageChanged()
{
    // Rendering is stopped first, so that no work on the old image goes on while the view and the
    // navigator change to the new one.
    scene->waitForRenderingToStop();
    view->resetView();
    navigator->NewImage();
    // A new image is a new view: its steps wait from now.
    if (redrawRequested)
        redrawRequested(2);
}

void AmplonPreviewPane::RunFilterStep1()
{
    scene->RunFilterStep1();
}

void AmplonPreviewPane::RunFilterStep2()
{
    scene->RunFilterStep2();
}

void AmplonPreviewPane::abortRendering()
{
    scene->abortRendering();
}

void AmplonPreviewPane::stopRendering()
{
    scene->waitForRenderingToStop();
}

double AmplonPreviewPane::zoom() const
{
    return view->zoom();
}

void AmplonPreviewPane::setZoom(double zoom)
{
    view->setZoomLevel(zoom);
}

void AmplonPreviewPane::zoomFit()
{
    view->ZoomFit();
}

void AmplonPreviewPane::zoomOneToOne()
{
    view->ZoomOneToOne();
}

void AmplonPreviewPane::chooseTool(Tool tool)
{
    if (tool == HandTool)
        view->useHandDrag();
    else if (tool == ZoomTool)
        view->useZoomTool();
    else
        view->useInPreviewTool();
}

void AmplonPreviewPane::lendHand(bool held)
{
    if (held)
        view->spacePressed();
    else
        view->spaceReleased();
}

QRectF AmplonPreviewPane::sceneRect() const
{
    return scene->sceneRect();
}

void AmplonPreviewPane::setSceneRect(QRectF const& rect)
{
    // An equal rectangle is not set again, but the scene is told of new geometry and repainted in
    // either case.
    if (scene->sceneRect() != rect)
        scene->setSceneRect(rect);
    scene->GeometryHasChanged();
    scene->update();
}

QPointF AmplonPreviewPane::viewCentre() const
{
    // The viewport's exact middle, where centerOn puts a point: a whole
    // pixel beside it on an even side is a pixel off after every zoom.
    return view->mapToScene(view->viewport()->rect()).boundingRect().center();
}

void AmplonPreviewPane::centreOn(QPointF const& point)
{
    view->centerOn(point);
    // Centring moves the view alone; the scene has to be told, or it would not know that another
    // part is visible.
    scene->GeometryHasChanged();
}

void AmplonPreviewPane::install()
{
    // The constructor gives QObject no parent, so the returned unique_ptr is the pane's only
    // owner.
    PreviewPane::factory() = [](QWidget* parent) -> std::unique_ptr<PreviewPane> {
        return std::make_unique<AmplonPreviewPane>(parent);
    };
}

} // namespace amplon

namespace amplon {

void AmplonPreviewPane::zoomIn()
{
    view->ZoomIn();
}

void AmplonPreviewPane::zoomOut()
{
    view->ZoomOut();
}

void AmplonPreviewPane::setSplitMode(int mode)
{
    scene->setSplitMode(mode);
}

void AmplonPreviewPane::setShowOriginal(bool original)
{
    scene->setShowOriginal(original);
}

void AmplonPreviewPane::setContextMenu(QMenu* menu)
{
    view->setContextMenu(menu);
}

} // namespace amplon
