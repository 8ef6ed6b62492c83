// The "Overlays" panel of the editing window: a border, a light effect and
// a texture over the image, chosen from the texture folders.
#include "LumivaneWindow.h"

#include "BaseGraphicsApplication.h"
#include "CenterPickButton.h"
#include "ControlPanel.h"
#include "LayersPanel.h"
#include "LayersTableModel.h"
#include "LogToConsole.h"
#include "MainGraphicsView.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaParams.h"
#include "OverlayPanel.h"
#include "PositionRotationGraphicsItem.h"
#include "TextureBrowser.h"
#include "TransformMinder.h"
#include "VignetteCenterControl.h"
#include "WindowConfiguration.h"

#include <QPointer>
#include <QTimer>

// Builds the texture browser and ties it to the layers list, the preview and the transform tools.
// Making the browser also makes an on-image handle: the browser drives it through a set of
// closures, and the handle's move and turn signals go back to the browser. The link to the layers
// list waits for the event loop, since that list may not be there yet. When a placement begins,
// the window folds other panels and brings the preview forward. The last two functions serve
// pasting, where a random texture pick may give each image its own value.
TextureBrowser* LumivaneWindow::createTextureBrowser()
{
    m_textureBrowser = new TextureBrowser(this);
    // The layer-bound choices follow the layers list's current layer; a
    // window without one always has its edit's base layer.
    m_textureBrowser->setLayerActive(true);
    // The browser is the timer's context object, so the call is dropped if the browser is
    // destroyed first. It is also captured by value, so a later change of m_textureBrowser does
    // not redirect the call.
    QTimer::singleShot(0, m_textureBrowser, [this, browser = m_textureBrowser] { followCurrentLayer(browser); });
    placeOverlaysWithHandle(m_textureBrowser);
    // Showing the original pauses a pick of the protected point.
    if (BaseGraphicsApplication* app = BaseGraphicsApplication::app())
        connect(app, &BaseGraphicsApplication::ShowOriginalActivatedChanged,
                m_textureBrowser->protectLocation()->pickButton(), &CenterPickButton::setPickingPaused);
    return m_textureBrowser;
}

// The transform minder hears of both the start and the end of a placement; the panels and the page
// are touched at the start alone.
void LumivaneWindow::onOverlayInPreviewChanged(bool inPreview)
{
    // The overlay is placed on the untransformed picture, in the preview.
    if (TransformMinder* minder = transformMinder())
        minder->toolActiveChanged(QStringLiteral("OverlayInPreview"), inPreview);
    if (!inPreview)
        return;
    // panel() builds the waiting panels when a name is not known yet, so the first placement can
    // bring the whole queue forward. The two panels are not reopened when the placement ends.
    for (const char* name : {"Bokeh", "Toolbar"})
        if (ControlPanel* other = panel(QLatin1String(name)))
            other->setExpanded(false, true);
    const bool dual = m_windowConfiguration && m_windowConfiguration->dualWindowsAction()
                      && m_windowConfiguration->dualWindowsAction()->isChecked();
    // With the dual windows action checked the centre page is left as it is. Otherwise ZoomFit is
    // called just when another page is in the centre, so a preview already there keeps its zoom.
    if (!dual && centralPage() != PreviewPage)
        ZoomFit(false);
}

// Runs once for a browser: a second call would connect the lambdas again. Both connections have
// the browser as context and end with it.
void LumivaneWindow::followCurrentLayer(TextureBrowser* browser)
{
    LayersTableModel* layers = m_layersPanel ? m_layersPanel->layersModel() : nullptr;
    // Without a layers model the setLayerActive(true) made at creation stands.
    if (!layers)
        return;
    // An index of 0 or more is a layer; a negative one means that none is current.
    browser->setLayerActive(layers->currentLayer() >= 0);
    connect(layers, &LayersTableModel::currentLayerChanged, browser,
            [browser](int current, int) { browser->setLayerActive(current >= 0); });
    connect(layers, &LayersTableModel::layersReset, browser,
            [browser, layers](int, int) { browser->setLayerActive(layers->currentLayer() >= 0); });
}

// The on-image handle that moves and turns a freely placed overlay: it rides
// on the preview image while a kind is placed.
void LumivaneWindow::placeOverlaysWithHandle(TextureBrowser* browser)
{
    auto* handle = new PositionRotationGraphicsItem;
    handle->setObjectName(QStringLiteral("overlayPlacementHandle"));
    // Keeps the handle the same size on screen at any zoom of the view.
    handle->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    handle->setRange(3);
    handle->setZValue(12);
    handle->hide();
    // Each closure that uses the handle tests this pointer first, because the handle may be
    // deleted by the scene or by the lambda below while the browser still holds the closures.
    QPointer<PositionRotationGraphicsItem> held(handle);
    // A handle on no preview goes with the browser (the scene frees one it
    // holds). The handle itself receives: the window cuts its children's
    // signals to itself before they go.
    connect(browser, &QObject::destroyed, handle, [handle] {
        if (!handle->scene())
            delete handle;
    });
    OverlayPlacementHandle placement;
    // The same 3 as the handle's own setRange; the two limits belong together.
    placement.limit = 3;
    placement.show = [this, held](const QPointF& offset, double angle) {
        if (!held)
            return;
        // Must come before previewArea() is read, which may be null until a preview is made.
        ensurePreview();
        MainWidget* area = previewArea();
        MainScene* scene = area && area->toolHostView() ? area->toolHostView()->scene() : nullptr;
        if (!scene) {
            LogToConsole(QStringLiteral("[Warning] - LumivaneWindow: no preview to place the overlay on"));
            return;
        }
        // The mark on the handle makes addToolItem run once, however often the handle is shown.
        if (!held->property("followsToolView").toBool()) {
            held->setProperty("followsToolView", true);
            area->addToolItem(held);
        }
        // Works on a copy of the scene's list and writes it back only when the handle is missing,
        // so a list replaced since the last show gets the handle again.
        QList<QGraphicsItem*> tools = scene->toolItems();
        if (!tools.contains(held.data())) {
            tools.append(held.data());
            scene->setToolItems(tools);
        }
        held->setPos(held->fromNormalized(offset));
        held->setAngle(angle);
        held->show();
    };
    placement.hide = [held] {
        if (held)
            held->hide();
    };
    placement.scenePos = [held] { return held ? held->scenePos() : QPointF(); };
    // The scene point goes into the coordinates of the handle's parent before it is normalized;
    // with no parent the answer is the zero offset.
    placement.offsetOfScenePoint = [held](const QPointF& point) {
        return held && held->parentItem() ? held->toNormalized(held->parentItem()->mapFromScene(point)) : QPointF();
    };
    placement.previewScale = [held] { return held && held->parentItem() ? held->parentItem()->scale() : 1.0; };
    placement.isDragging = [held] { return held && held->isPressed(); };
    placement.endDrag = [held] {
        if (held)
            held->cancelDrag();
    };
    placement.previewActive = [this] {
        MainWidget* area = previewArea();
        return area && area->isActive();
    };
    placement.view = [this]() -> QObject* {
        MainWidget* area = previewArea();
        return area && area->mainView() ? area->mainView()->graphicsView() : nullptr;
    };
    placement.inSceneRect = [held] {
        return held && held->scene() && held->scene()->sceneRect().contains(held->scenePos());
    };
    placement.zoomOutStep = [this] {
        if (MainWidget* area = previewArea())
            area->zoomBy(false, 0.9);
    };
    placement.bringIntoView = [this, held] {
        if (MainWidget* area = previewArea(); area && held)
            area->bringIntoView(held->scenePos());
    };
    browser->setPlacementHandle(placement);
    connect(handle, &PositionRotationGraphicsItem::moveBegin, browser, &TextureBrowser::onMoveBegin);
    connect(handle, &PositionRotationGraphicsItem::moveDelta, browser,
            [browser](QPointF delta, Qt::KeyboardModifiers) { browser->onMoveDelta(delta); });
    connect(handle, &PositionRotationGraphicsItem::moveEnd, browser, &TextureBrowser::onMoveEnd);
    connect(handle, &PositionRotationGraphicsItem::moveReset, browser, &TextureBrowser::onMoveReset);
    connect(handle, &PositionRotationGraphicsItem::rotateBegin, browser, &TextureBrowser::onRotateBegin);
    connect(handle, &PositionRotationGraphicsItem::rotateAngle, browser, &TextureBrowser::onRotateAngle);
    connect(handle, &PositionRotationGraphicsItem::rotateEnd, browser, &TextureBrowser::onRotateEnd);
    connect(handle, &PositionRotationGraphicsItem::rotateReset, browser, &TextureBrowser::onRotateReset);
    connect(handle, &PositionRotationGraphicsItem::orphaned, browser, &TextureBrowser::cancelInPreview);
    // Leaving the preview ends the placement.
    if (QAction* grid = gridAction())
        connect(grid, &QAction::toggled, browser, [browser](bool isGrid) {
            if (isGrid)
                browser->cancelInPreview();
        });
}

// Uses builtPanel, so a paste does not force the waiting panels to be built. The random value is
// asked for once per call, after the full copy, and replaces one key of it.
void LumivaneWindow::adjustPastedParameters(const MediaParams& source, MediaParams& target)
{
    target = source;
    // A panel not made yet was never set to pick at random.
    auto* overlays = qobject_cast<OverlayPanel*>(builtPanel(QStringLiteral("Overlays")));
    if (!overlays || !overlays->isPickingRandomTexture())
        return;
    // Stays 0 when the panel has no value to give, and the target then remains a plain copy of the
    // source.
    int key = 0;
    QString text;
    overlays->randomTextureValue(key, text);
    if (key != 0)
        target.setValue(key, QVariant(text));
}

// The same test that lets adjustPastedParameters change a value: true when pasting to several
// images may not give them equal parameters.
bool LumivaneWindow::valuesDifferPerImage() const
{
    auto* overlays = qobject_cast<OverlayPanel*>(builtPanel(QStringLiteral("Overlays")));
    return overlays && overlays->isPickingRandomTexture();
}
