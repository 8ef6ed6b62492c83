// The crop, transform and spot-fix tools of the editing window: their tool
// bar entries and shortcuts, their overlays on the preview, which of the two
// crop tools the current image offers, and their ends when the window closes.
#include "LumivaneWindow.h"

#include "AspectRatioPresetManager.h"
#include "CropAndRotateControl.h"
#include "CropRotateValue.h"
#include "IHostAdapter.h"
#include "LogToConsole.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MetadataPanel.h"
#include "MediaItemsModel.h"
#include "PresetEditor.h"
#include "PreviewHooks.h"
#include "PreviewItem.h"
#include "RenderManager.h"
#include "ShortcutManager.h"
#include "SpotFinder.h"
#include "SpotFixControl.h"
#include "TransformMinder.h"
#include "SpotPinManager.h"
#include "ToolbarControlPanel.h"
#include "TransformPanel.h"
#include "MetadataPanel.h"
#include "TransformParameterControl.h"
#include "InPreviewBrushControl.h"
#include "TransformPresetManager.h"
#include "TransformPreviewControl.h"
#include "WindowPresets.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Registers the window's own action under the identifier, or says why not.
QAction* registeredAction(QWidget* window, const QString& identifier, const QString& title,
                          const QKeySequence& keys, const QStringList& categories, bool toolTip)
{
    return LumivaneWindow::registerWindowShortcut(window, identifier, title, { keys }, categories, toolTip);
}

} // namespace

QAction* LumivaneWindow::registerWindowShortcut(QWidget* window, const QString& identifier, const QString& title,
                                               const QList<QKeySequence>& keys, const QStringList& categories,
                                               bool toolTip)
{
    ShortcutManager* shortcuts = ShortcutManager::instance();
    QAction* action = shortcuts->addWindowAction(identifier, title, keys, new QAction(title, window));
    if (!action) {
        LogToConsole(QStringLiteral("[Warning] - LumivaneWindow: the shortcut %1 is taken; its command is absent")
                         .arg(identifier));
        return nullptr;
    }
    shortcuts->setDefaultCategory(identifier, categories);
    if (toolTip)
        shortcuts->setToolTip(identifier, QString());
    window->addAction(action);
    return action;
}

void LumivaneWindow::addGeometryTools(ToolbarControlPanel* toolbar)
{
    // Quarter turns and mirrors of an image carry its crop along.
    CropRotateValue::installEditServices();
    MediaItemsModel* model = mediaItemsModel();
    const bool standalone = launchMode() == IHostAdapter::Standalone;
    const QStringList toolbarCategories { tr("Navigating"), tr("Toolbar") };

    // Crop and rotate: edits that keep the older crop.
    // The panes belong to the tool bar, which shows them.
    auto* crop = new CropAndRotateControl(toolbar);
    m_cropAndRotateControl = crop;
    connect(crop, &QObject::destroyed, &m_geometryToolsGuard, [this] { m_cropAndRotateControl = nullptr; });
    crop->setItemModel(model);
    registerParameterControl(crop, false);
    connect(crop, &CropAndRotateControl::displayModeRequested, &m_geometryToolsGuard, [this](const QUuid& id, int mode) {
        if (mode == 0)
            onClearPrevievDisplayParamFlag(id);
        else if (MediaItemsModel* items = mediaItemsModel())
            items->setDisplayParam(items->indexForUuid(id), mode, MediaItemsModel::DisplayModeRole);
    });
    // Its crops reach the items through the window, merged into their
    // whole edits like a crop from the controls.
    crop->setRoutedWrites(true);
    connect(crop, &CropAndRotateControl::cropAndRotateChanged, this,
            QOverload<QUuid, QString, int>::of(&LumivaneWindow::onCropAndRotateChanged));
    connect(crop, &CropAndRotateControl::cropAndRotateAspectChanged, this,
            &LumivaneWindow::onCropAndRotateAspectChanged);
    connect(crop, &CropAndRotateControl::cropAndRotateSetToDefault, this,
            &LumivaneWindow::onCropAndRotateSetToDefault);
    connect(crop, &CropAndRotateControl::transformChanged, this, &LumivaneWindow::onTransformChanged);
    m_cropAndRotateAction =
        new QAction(ToolbarControlPanel::toolIcon(QStringLiteral("crop")), tr("Crop and Rotate"), this);
    toolbar->addTool(m_cropAndRotateAction, crop, standalone);
    m_cropAndRotateAction->setVisible(false);
    crop->setCollapseAction(m_cropAndRotateAction);
    connect(m_cropAndRotateAction, &QAction::toggled, &m_geometryToolsGuard, [this](bool on) {
        CropAndRotateControl* tool = m_cropAndRotateControl;
        if (!tool)
            return;
        if (!on) {
            if (tool->isCropping())
                tool->onApply();
            return;
        }
        showGeometryTool(tool);
        if (!tool->onStart())
            LogToConsole(QStringLiteral("[Warning] - LumivaneWindow: crop mode did not start"));
    });
    // The original is not shown while a tool draws over the edited image.
    PreviewHooks::setInPreviewToolActive(
        [window = QPointer<LumivaneWindow>(this)] { return window && window->isInPreviewToolActive(); });
    // The hook outlives the window: it holds the tool weakly.
    PreviewHooks::setCropToolActive(
        [tool = QPointer<CropAndRotateControl>(crop)] { return tool && tool->isCropping(); });
    PreviewHooks::setRestartCropTool([tool = QPointer<CropAndRotateControl>(crop)] {
        if (tool && !tool->restart())
            LogToConsole(QStringLiteral("[Warning] - LumivaneWindow: crop mode did not go on with the new image"));
    });
    // Through the tool's action, so that its button follows.
    PreviewHooks::setFinishCropTool(
        [tool = QPointer<CropAndRotateControl>(crop), action = QPointer<QAction>(m_cropAndRotateAction)] {
            if (action && action->isChecked())
                action->setChecked(false);
            else if (tool)
                tool->onApply();
        });
    if (MainWidget* area = previewArea())
        area->setCropAndRotateControl(crop);

    // Crop and transform: the crop part only when the program runs standalone.
    auto* transform = new TransformParameterControl(model, standalone, toolbar);
    m_transformControl = transform;
    connect(transform, &QObject::destroyed, &m_geometryToolsGuard, [this] { m_transformControl = nullptr; });
    transform->setRenderManager(renderManager());
    if (!renderManager())
        LogToConsole(QStringLiteral("[Warning] - LumivaneWindow: no render manager: the transform overlay gets no "
                                    "preview picture"));
    if (WindowPresets* stores = presets()) {
        transform->setPresetManagers(stores->managerOf<TransformPresetManager>(),
                                     stores->managerOf<AspectRatioPresetManager>());
        if (PresetEditor* editor = stores->editor())
            connect(editor, &PresetEditor::saveNewRequested, transform, &TransformParameterControl::saveNewPreset);
        else
            LogToConsole(QStringLiteral("[Warning] - LumivaneWindow: no preset editor: the transform panel saves no "
                                        "new presets"));
    } else
        LogToConsole(QStringLiteral("[Warning] - LumivaneWindow: no preset stores: the transform panel offers no "
                                    "presets or aspect ratios"));
    registerParameterControl(transform, false);
    m_cropAndTransformAction = new QAction(TransformParameterControl::toolIcon(), tr("Crop and Transform"), this);
    toolbar->addTool(m_cropAndTransformAction, transform, true);
    // The overlay joins the preview before the panel, told by its action,
    // opens over it.
    connect(m_cropAndTransformAction, &QAction::toggled, &m_geometryToolsGuard, [this](bool on) {
        if (on && m_transformControl && m_transformControl->previewControl())
            showGeometryTool(m_transformControl->previewControl());
    });
    transform->setToolAction(m_cropAndTransformAction);
    connect(this, &FilterWindow::isGridChanged, transform, &TransformParameterControl::onIsGridChanged);
    // A new crop is a new size in the metadata panel.
    connect(transform, &TransformParameterControl::transformChanged, &m_geometryToolsGuard, [this] {
        if (m_metadataPanel)
            m_metadataPanel->updateDimensions();
    });
    connect(transform, &TransformParameterControl::slideInProgressChanged, &m_geometryToolsGuard, [this](bool sliding) {
        if (RenderManager* manager = renderManager())
            manager->setPaused(sliding);
    });
    if (MainWidget* area = previewArea()) {
        transform->setPreviewArea(area);
        const auto followDisplay = [this, area] {
            if (m_transformControl)
                m_transformControl->setDisplay(area->colorProfile(), area->devicePixelRatio());
        };
        followDisplay();
        connect(area, &MainWidget::colorProfileChanged, &m_geometryToolsGuard, followDisplay);
        connect(area, &MainWidget::devicePixelRatioChanged, &m_geometryToolsGuard, followDisplay);
    }

    // The crop keys act on whichever crop tool the current image offers.
    const auto visibleCropAction = [this]() -> QAction* {
        if (m_cropAndRotateAction && m_cropAndRotateAction->isVisible())
            return m_cropAndRotateAction;
        if (m_cropAndTransformAction && m_cropAndTransformAction->isVisible())
            return m_cropAndTransformAction;
        return nullptr;
    };
    // While the tool bar slides shut it still holds the closing tool's pane,
    // and a tool opened then would stay open over the closed bar: a key
    // pressed during that slide waits for its end, keys in the order pressed.
    auto waiting = std::make_shared<QList<std::function<void()>>>();
    const QPointer<ToolbarControlPanel> bar(toolbar);
    const auto sliding = [bar] {
        return bar && !bar->expanded() && bar->animation()->state() == QAbstractAnimation::Running;
    };
    const auto whenSettled = [waiting, sliding](std::function<void()> step) {
        if (sliding() || !waiting->isEmpty())
            waiting->append(std::move(step));
        else
            step();
    };
    connect(toolbar, &ControlPanel::animationFinished, &m_geometryToolsGuard, [this, waiting, sliding] {
        // After the bar's own end of the slide; a key that starts another
        // slide leaves the rest for that one's end.
        QTimer::singleShot(0, this, [waiting, sliding] {
            while (!waiting->isEmpty() && !sliding())
                waiting->takeFirst()();
        });
    });
    if (QAction* action = registeredAction(this, QStringLiteral("cropTool"), tr("Crop Tool"), QKeySequence(Qt::Key_F2),
                                           toolbarCategories, true))
        connect(action, &QAction::triggered, &m_geometryToolsGuard, [visibleCropAction, whenSettled] {
            whenSettled([visibleCropAction] {
                if (QAction* tool = visibleCropAction())
                    tool->trigger();
            });
        });
    if (QAction* action = registeredAction(this, QStringLiteral("cropToolAndReset"), tr("Crop Tool and Reset"),
                                           QKeySequence(Qt::SHIFT + Qt::Key_F2), toolbarCategories, true))
        connect(action, &QAction::triggered, &m_geometryToolsGuard, [this, visibleCropAction, whenSettled] {
            whenSettled([this, visibleCropAction] {
                QAction* tool = visibleCropAction();
                if (!tool)
                    return;
                tool->trigger();
                if (!tool->isChecked())
                    return;
                if (tool == m_cropAndRotateAction && m_cropAndRotateControl) {
                    m_cropAndRotateControl->onReset();
                    // The older panel's gridlines go with the older crop.
                    if (m_legacyTransformPanel)
                        m_legacyTransformPanel->resetWasPressed();
                } else if (tool == m_cropAndTransformAction && m_transformControl) {
                    m_transformControl->reset();
                }
            });
        });
    if (QAction* action = registeredAction(this, QStringLiteral("rotateCropAspect"), tr("Rotate Crop Aspect"),
                                           QKeySequence(), { tr("Tools") }, false))
        connect(action, &QAction::triggered, &m_geometryToolsGuard, [this, visibleCropAction] {
            QAction* tool = visibleCropAction();
            if (tool == m_cropAndRotateAction && m_cropAndRotateControl)
                m_cropAndRotateControl->swapOrientation();
            else if (tool == m_cropAndTransformAction && m_transformControl)
                m_transformControl->swapOrientation();
        });

    toolbar->addExpandingSpacer();

    // Spot heal, with the process's spot finder.
    auto* spots = new SpotFixControl(model, SpotFinder::instance(), toolbar);
    m_spotFixControl = spots;
    connect(spots, &QObject::destroyed, &m_geometryToolsGuard, [this] { m_spotFixControl = nullptr; });
    registerParameterControl(spots, false);
    m_spotHealAction = registeredAction(this, QStringLiteral("spotFixPanel"), tr("Spot Heal"),
                                        QKeySequence(Qt::Key_F4), toolbarCategories, true);
    if (!m_spotHealAction)
        m_spotHealAction = new QAction(tr("Spot Heal"), this);
    m_spotHealAction->setIcon(ToolbarControlPanel::toolIcon(QStringLiteral("spot-heal")));
    toolbar->addTool(m_spotHealAction, spots, true);
    spots->setPanelAction(m_spotHealAction);
    spots->setClickGuard([this] { return isClickGuardActive(); });
    connect(this, &FilterWindow::isGridChanged, spots, &SpotFixControl::onIsGridChanged);
    connect(this, &FilterWindow::enteringPushParameters, spots, &SpotFixControl::clearHoverSpot);
    if (MainWidget* area = previewArea())
        connect(area, &MainWidget::currentGeometryWillChange, spots, &SpotFixControl::onGeometryWillChange);
    connect(m_spotHealAction, &QAction::toggled, &m_geometryToolsGuard, [this](bool on) {
        SpotFixControl* tool = m_spotFixControl;
        if (!tool)
            return;
        if (on) {
            showGeometryTool(tool);
            tool->QGraphicsItem::setVisible(true);
            tool->QGraphicsItem::setFocus();
        } else {
            tool->QGraphicsItem::setVisible(false);
            tool->saveBrush();
        }
        tool->setToolActive(on);
        // Spots are placed on the untransformed picture, whatever the current layer.
        if (TransformMinder* minder = transformMinder())
            minder->toolActiveChanged(QStringLiteral("SpotFix"), on);
    });

    // Ctrl+F4 closes documents in many programs; the shortcut manager
    // reports it when another action takes it.
    if (QAction* action = registeredAction(this, QStringLiteral("rotateShowRegionsPolicy"),
                                           tr("Rotate Show Regions Policy"), QKeySequence(Qt::CTRL + Qt::Key_F4),
                                           toolbarCategories, false)) {
        connect(action, &QAction::triggered, &m_geometryToolsGuard, [this] {
            if (m_spotFixControl && m_spotFixControl->pinManager())
                m_spotFixControl->pinManager()->rotateShowRegionsPolicy();
        });
        // The outline picklist's tool tip names the key, as it is bound now.
        const auto tellKey = [this, action] {
            QComboBox* box = m_spotFixControl ? m_spotFixControl->outlinePolicyPicklist() : nullptr;
            if (!box)
                return;
            const QString key = action->shortcut().toString(QKeySequence::NativeText);
            const QString tip = tr("Specify when to show spot fix region outlines");
            box->setToolTip(key.isEmpty() ? tip : QStringLiteral("%1 (%2)").arg(tip, key));
        };
        connect(action, &QAction::changed, &m_geometryToolsGuard, tellKey);
        tellKey();
    }

    if (QItemSelectionModel* selection = model ? model->selectionModel() : nullptr)
        connect(selection, &QItemSelectionModel::currentChanged, &m_geometryToolsGuard,
                [this] { followLegacyCropHandling(); });
    followLegacyCropHandling();

    // Nothing the tools hold back may stay unwritten, and the finder's
    // thread ends before the media cache does.
    connect(this, &FilterWindow::mainWindowClosed, &m_geometryToolsGuard, [this] { finishGeometryTools(); });
}

void LumivaneWindow::finishGeometryTools()
{
    if (m_transformControl)
        m_transformControl->onQuitApp();
    if (m_cropAndRotateControl && m_cropAndRotateControl->isCropping())
        m_cropAndRotateControl->onApply();
    if (m_spotFixControl)
        m_spotFixControl->onQuitApp();
}

void LumivaneWindow::settlePreviewForTool()
{
    if (MainWidget* area = previewArea())
        if (!area->hasToolView())
            area->settleActiveView();
}

// Puts a tool's overlay over the main view's image and keeps it there while
// the preview zooms and pans.
void LumivaneWindow::showGeometryTool(QGraphicsItem* overlay)
{
    // The tools work on the preview, not on the grid.
    ensurePreview();
    settlePreviewForTool();
    MainWidget* area = previewArea();
    MainScene* scene = area && area->toolHostView() ? area->toolHostView()->scene() : nullptr;
    if (!scene) {
        LogToConsole(QStringLiteral("[Warning] - LumivaneWindow: no preview to show the tool on"));
        return;
    }
    if (m_transformControl && overlay == m_transformControl->previewControl()) {
        // The overlay works relative to the image: it rides on the preview
        // item, and on every preview item that takes the image's place.
        TransformPreviewControl* control = m_transformControl->previewControl();
        if (!control->property("followsToolView").toBool()) {
            control->setProperty("followsToolView", true);
            area->addToolItem(overlay);
        }
        QList<QGraphicsItem*> tools = scene->toolItems();
        if (!tools.contains(overlay)) {
            tools.append(overlay);
            scene->setToolItems(tools);
        }
        if (!scene->previewItem())
            LogToConsole(QStringLiteral("[Warning] - LumivaneWindow: no preview image to transform"));
        return;
    }
    if (overlay->scene() != scene) {
        if (overlay->scene())
            overlay->scene()->removeItem(overlay);
        scene->addItem(overlay);
        overlay->setZValue(10);
    }
    const auto place = [this, scene, overlay] {
        PreviewItem* image = scene->previewItem();
        if (!image)
            return;
        const QRectF shown = image->sceneBoundingRect();
        if (m_spotFixControl && overlay == static_cast<QGraphicsItem*>(m_spotFixControl))
            m_spotFixControl->setImageRect(shown);
        else if (m_cropAndRotateControl && overlay == static_cast<QGraphicsItem*>(m_cropAndRotateControl)) {
            const QPixmap whole = image->backgroundFittedPixmap();
            if (!whole.isNull())
                m_cropAndRotateControl->setImage(whole.toImage());
        }
    };
    place();
    // One connection per overlay and scene.
    const QString key = QStringLiteral("geometryFollows%1").arg(quintptr(overlay));
    if (!scene->property(key.toLatin1().constData()).toBool()) {
        scene->setProperty(key.toLatin1().constData(), true);
        connect(scene, &MainScene::geometryUpdated, &m_geometryToolsGuard, place);
        // The tool may open before the preview's first render: crop mode
        // turns the picture that render brings.
        if (m_cropAndRotateControl && overlay == static_cast<QGraphicsItem*>(m_cropAndRotateControl))
            connect(scene, &MainScene::backgroundFittedPixmapChanged, &m_geometryToolsGuard, [this, place] {
                if (m_cropAndRotateControl && m_cropAndRotateControl->isCropping())
                    place();
            });
    }
}

// Edits that keep the older crop get Crop and Rotate; the others Crop and
// Transform. A tool that goes away while open is closed first.
TransformPanel* LumivaneWindow::legacyTransformPanel() const
{
    buildPendingPanels();
    return m_legacyTransformPanel;
}

// The older Transform panel: made hidden, offered for the edits that need it.
ControlPanel* LumivaneWindow::createLegacyTransformPanel()
{
    m_legacyTransformPanel = new TransformPanel(this, panelParent(false));
    placePanel(m_legacyTransformPanel, false);
    m_legacyTransformPanel->setAvailable(false);
    connect(m_legacyTransformPanel, &TransformPanel::gridlinesChanged, &m_geometryToolsGuard,
            [this] { followStraightenGridlines(); });
    connect(m_legacyTransformPanel, &ControlPanel::availableChanged, &m_geometryToolsGuard,
            [this] { followStraightenGridlines(); });
    connect(m_legacyTransformPanel, &ControlPanel::expandedChanged, &m_geometryToolsGuard,
            [this] { followStraightenGridlines(); });
    followStraightenGridlines();
    followLegacyCropHandling();
    followAlignmentGrid();
    return m_legacyTransformPanel;
}

// The preview draws its alignment grid while the panel asks for it.
void LumivaneWindow::followStraightenGridlines()
{
    PreviewHooks::setAlignmentGridShown(
        [window = QPointer<LumivaneWindow>(this)] { return window && window->alignmentGridVisible(); });
    if (MainWidget* area = previewArea())
        for (MainView* view : area->views())
            if (MainScene* scene = view->scene(); scene && scene->previewItem())
                scene->previewItem()->update();
}

void LumivaneWindow::followLegacyCropHandling()
{
    const MediaParams edit = currentItemParams();
    const bool legacy = edit.needsLegacyCropHandling();
    if (m_legacyTransformPanel) {
        if (legacy) {
            m_legacyTransformPanel->setAvailable(true);
            m_legacyTransformPanel->setShown(true, false);
        } else {
            if (m_legacyTransformPanel->isExpanded())
                m_legacyTransformPanel->setExpanded(false, true);
            m_legacyTransformPanel->setShown(false, true);
            m_legacyTransformPanel->setAvailable(false);
        }
    }
    if (!m_cropAndRotateAction || !m_cropAndTransformAction)
        return;
    // The older crop tool belongs to the standalone program; a host's
    // launch offers no crop tool for an older edit.
    const bool standalone = launchMode() == IHostAdapter::Standalone;
    QAction* leaving = legacy ? m_cropAndTransformAction : m_cropAndRotateAction;
    if (leaving->isChecked())
        leaving->trigger();
    m_cropAndRotateAction->setVisible(legacy && standalone);
    m_cropAndTransformAction->setVisible(!legacy);
}

void LumivaneWindow::setScrollForBrushSizing(bool on)
{
    // The tools were made with the stored choice; a change reaches them here.
    if (m_spotFixControl)
        m_spotFixControl->setScrollForBrushSizing(on);
    if (m_brushControl)
        m_brushControl->setScrollForBrushSizing(on);
}

void LumivaneWindow::afterTotalReset()
{
    if (m_cropAndRotateControl)
        m_cropAndRotateControl->resetForTotalReset();
}
