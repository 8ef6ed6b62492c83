#include "AmplonPreviewPane.h"

#include "GeneralFilter.h"
#include "Preview.h"
#include "PreviewView.h"
#include "ThumbnailWidget.h"

namespace amplon {

AmplonPreviewPane::AmplonPreviewPane(QWidget* parent)
{
    IHostAdapter* adapter = GeneralFilter::instance() ? GeneralFilter::instance()->adapter : nullptr;
    scene = new Preview(this, adapter);
    view = new PreviewView(adapter, scene, parent);
    view->setObjectName(QStringLiteral("progressivePreview"));
    view->useHandDrag();
    step1.setSingleShot(true);
    step1.setInterval(10);
    step2.setSingleShot(true);
    step2.setInterval(500);
    connect(&step1, &QTimer::timeout, scene, &Preview::RunFilterStep1);
    connect(&step2, &QTimer::timeout, scene, &Preview::RunFilterStep2);
    connect(view, &PreviewView::geometryChanged, this, [this] {
        parametersChanged();
        if (zoomChanged)
            zoomChanged(this->view->zoom());
    });
    connect(scene, &Preview::forcePipelineRerun, this, [this] { parametersChanged(); });
    navigator = new ThumbnailWidget(adapter);
    navigator->setParent(parent);
    connect(scene, &Preview::CurrentRectangleChanged, navigator, &ThumbnailWidget::setCurrentRectangle);
    connect(navigator, &ThumbnailWidget::viewRecentered, view, &PreviewView::recenterView);
}

AmplonPreviewPane::~AmplonPreviewPane()
{
    step1.stop();
    step2.stop();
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

void AmplonPreviewPane::parametersChanged()
{
    step1.start();
    step2.start();
}

void AmplonPreviewPane::imageChanged()
{
    scene->waitForRenderingToStop();
    view->resetView();
    navigator->NewImage();
    parametersChanged();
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
    if (scene->sceneRect() != rect)
        scene->setSceneRect(rect);
    scene->GeometryHasChanged();
    scene->update();
}

QPointF AmplonPreviewPane::viewCentre() const
{
    QWidget const* port = view->viewport();
    return view->mapToScene(QPoint((port->width() - 1) / 2, (port->height() - 1) / 2));
}

void AmplonPreviewPane::centreOn(QPointF const& point)
{
    view->centerOn(point);
    scene->GeometryHasChanged();
}

void AmplonPreviewPane::install()
{
    PreviewPane::factory() = [](QWidget* parent) -> std::unique_ptr<PreviewPane> {
        return std::make_unique<AmplonPreviewPane>(parent);
    };
}

} // namespace amplon
