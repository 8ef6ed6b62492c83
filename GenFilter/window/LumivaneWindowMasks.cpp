// The brush mask tool of the editing window: its place in the tool bar, the
// "Brush" panel action (F5), the brush-step keys, and its item over the
// preview image while the panel is open.
#include "LumivaneWindow.h"

#include "PreCacheSpeculator.h"

#include "BaseGraphicsApplication.h"
#include "PixelPickHandler.h"
#include "TransformMinder.h"
#include "BrushPresetManager.h"
#include "ColorConstraintPresetManager.h"
#include "ColorPanel.h"
#include "EditValue.h"
#include "FourCharCode.h"
#include "InPreviewBrushControl.h"
#include "InPreviewRegionsControl.h"
#include "LayersPanel.h"
#include "DisplayParams.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "MainScene.h"
#include "MaskDisplaySettings.h"
#include "MaskTools.h"
#include "MainView.h"
#include "MainWidget.h"
#include "PolygonPreviewControl.h"
#include "PreviewItem.h"
#include "RangePresetManager.h"
#include "DoubleSliderControl.h"
#include "SegmentationPanel.h"
#include "ShortcutManager.h"
#include "SpotFixControl.h"
#include "TipManager.h"
#include "ToolbarControlPanel.h"
#include "WindowPresets.h"

#include <QAction>

namespace {

// The brush, its gradient regions and its selection polygons ride on the
// preview item, and on every preview item that takes the image's place (a
// new image, the way back from the grid). As tool items the preview hands
// them on; plain child items were deleted with the item they lay on.
void keepBrushOnPreview(InPreviewBrushControl* control, MainWidget* area, MainScene* scene)
{
    const QList<QGraphicsItem*> own { control, control->regionsControl(), control->polygonControl() };
    if (!control->property("followsToolView").toBool()) {
        control->setProperty("followsToolView", true);
        for (QGraphicsItem* item : own)
            area->addToolItem(item);
    }
    QList<QGraphicsItem*> tools = scene->toolItems();
    bool added = false;
    for (QGraphicsItem* item : own)
        if (!tools.contains(item)) {
            tools.append(item);
            added = true;
        }
    if (added)
        scene->setToolItems(tools);
}

} // namespace

void LumivaneWindow::addBrushTool(ToolbarControlPanel* toolbar)
{
    WindowPresets* stores = presets();
    auto* brushPresets = stores ? stores->managerOf<BrushPresetManager>() : nullptr;
    if (!brushPresets)
        LogToConsole(QStringLiteral("[Warning] - LumivaneWindow: no brush presets: the brush menu is empty"));
    // The saved colour ranges are the window's, shared with the colour editor.
    auto* rangePresets = stores ? stores->managerOf<RangePresetManager>() : nullptr;
    auto* control = new InPreviewBrushControl(mediaItemsModel(), stores ? stores->editor() : nullptr, brushPresets,
                                              toolbar, rangePresets);
    m_brushControl = control;
    // The guard goes with the window's own members: a brush deleted later,
    // while the base classes tear the widget tree down, reaches nothing.
    connect(control, &QObject::destroyed, &m_brushControlGuard, [this] { m_brushControl = nullptr; });
    InPreviewBrushControl::WindowHooks hooks;
    hooks.window = this;
    // The click that closes a menu over the preview paints nothing.
    hooks.clickGuardActive = [this] { return isClickGuardActive(); };
    hooks.showTip = [this](const QString& identifier) {
        if (m_tipManager && m_tipManager->shouldShowTip(identifier))
            m_tipManager->showTip(identifier);
    };
    // The before view shows the original: nothing is painted on it.
    hooks.showsOriginal = [] {
        const BaseGraphicsApplication* app = BaseGraphicsApplication::app();
        return app && app->isShowOriginalActivated();
    };
    hooks.pixelPicking = [this] {
        const PixelPickHandler* picker = pixelPickHandler();
        return picker && picker->isPicking();
    };
    // A value an undo brings back is not traced again.
    hooks.undoRedoInProgress = [this] { return undoRedoInProgress(); };
    hooks.settleActiveView = [this] { settlePreviewForTool(); };
    control->setWindowHooks(hooks);
    if (MainWidget* area = previewArea()) {
        // Every view of the preview learns the drawing tool; the brush's
        // cursor hides before a zoom or pan moves the picture under it.
        connect(control, &InPreviewBrushControl::drawingToolChanged, area, &MainWidget::drawingToolChanged);
        connect(area, &MainWidget::currentGeometryWillChange, control, &InPreviewBrushControl::onGeometryWillChange);
    } else {
        LogToConsole(QStringLiteral("[Warning] - LumivaneWindow: no preview area: the brush's drawing tool reaches no "
                                    "view"));
    }
    // Saved colour constraints for the Color Constraints section's gear menu.
    if (auto* colorPresets = stores ? stores->managerOf<ColorConstraintPresetManager>() : nullptr)
        control->setColorPresetManager(colorPresets);
    else
        LogToConsole(QStringLiteral("[Warning] - LumivaneWindow: no colour-constraint presets: the constraint "
                                    "menu lists none"));
    registerParameterControl(control, false);
    // The brush follows the linked mask and the lasso's sensitivity, keys
    // other controls own.
    addBroadcastControl(control);
    // The lasso's sensitivity is the layer's own value, edited in place.
    if (SegmentationPanel* selection = control->selectionPanel())
        registerParameterControl(selection->sensitivitySlider(), false);
    // The mask display asked of the items model reaches the preview.
    if (MediaItemsModel* items = mediaItemsModel())
        connect(items, &QAbstractItemModel::dataChanged, &m_brushControlGuard,
                [this](const QModelIndex&, const QModelIndex&, const QVector<int>& roles) {
                    if (roles.contains(MediaItemsModel::DisplayModeRole)
                        || roles.contains(MediaItemsModel::LayerToShowRole))
                        followMaskDisplay();
                });

    if (MaskTools* options = control->maskDisplayOptions())
        connect(options, &MaskTools::optionsChanged, this, &LumivaneWindow::followMaskDisplay);
    // The same for the window's own setters of the mask and overlay colours.
    connect(this, &FilterWindow::maskDisplayChanged, this, &LumivaneWindow::followMaskDisplay);

    const QStringList toolbarCategories { tr("Navigating"), tr("Toolbar") };
    m_brushPanelAction = registerWindowShortcut(this, QStringLiteral("brushPanel"), tr("Brush"),
                                                { QKeySequence(Qt::Key_F5) }, toolbarCategories, true);
    if (!m_brushPanelAction)
        m_brushPanelAction = new QAction(tr("Brush"), this);
    m_brushPanelAction->setIcon(ToolbarControlPanel::toolIcon(QStringLiteral("brush")));
    m_brushPanelAction->setProperty("ToolbarControlPanel", QVariant::fromValue<QObject*>(toolbar));
    toolbar->addTool(m_brushPanelAction, control, true);
    control->setCollapseAction(m_brushPanelAction);
    connect(m_brushPanelAction, &QAction::toggled, this, &LumivaneWindow::onBrushPanelToggled);
    connect(this, &FilterWindow::isGridChanged, control, &InPreviewBrushControl::onIsGridChanged);
    // The images it paints on go with a model reset: the open tool closes.
    if (MediaItemsModel* items = mediaItemsModel())
        connect(items, &QAbstractItemModel::modelAboutToBeReset, &m_brushControlGuard, [this] {
            if (m_brushControl && m_brushControl->isActive() && m_brushPanelAction && m_brushPanelAction->isChecked())
                m_brushPanelAction->trigger();
        });
    connect(this, &FilterWindow::menuHidden, control, &InPreviewBrushControl::updateHover);
    if (BaseGraphicsApplication* app = BaseGraphicsApplication::app())
        connect(app, &BaseGraphicsApplication::ShowOriginalActivatedChanged, control,
                &InPreviewBrushControl::onShowOriginalActivatedChanged);

    // The brush steps act on the brush whose panel is open.
    const QStringList tools { tr("Tools") };
    const struct
    {
        const char* identifier;
        const char* title;
        QList<QKeySequence> keys;
        void (LumivaneWindow::*step)();
    } steps[] = {
        { "decreaseBrushSize", QT_TR_NOOP("Decrease Brush Size"),
          { QKeySequence(Qt::Key_BracketLeft), QKeySequence(Qt::ALT + Qt::Key_BracketLeft) },
          &LumivaneWindow::decreaseBrushSize },
        { "increaseBrushSize", QT_TR_NOOP("Increase Brush Size"),
          { QKeySequence(Qt::Key_BracketRight), QKeySequence(Qt::ALT + Qt::Key_BracketRight) },
          &LumivaneWindow::increaseBrushSize },
        { "decreaseBrushFeathering", QT_TR_NOOP("Decrease Brush Feathering"),
          { QKeySequence(Qt::SHIFT + Qt::Key_BracketLeft), QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_BracketLeft) },
          &LumivaneWindow::decreaseBrushFeathering },
        { "increaseBrushFeathering", QT_TR_NOOP("Increase Brush Feathering"),
          { QKeySequence(Qt::SHIFT + Qt::Key_BracketRight),
            QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_BracketRight) },
          &LumivaneWindow::increaseBrushFeathering },
        { "decreaseBrushPressure", QT_TR_NOOP("Decrease Brush Flow"),
          { QKeySequence(Qt::CTRL + Qt::Key_BracketLeft), QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_BracketLeft) },
          &LumivaneWindow::decreaseBrushPressure },
        { "increaseBrushPressure", QT_TR_NOOP("Increase Brush Flow"),
          { QKeySequence(Qt::CTRL + Qt::Key_BracketRight),
            QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_BracketRight) },
          &LumivaneWindow::increaseBrushPressure },
    };
    for (const auto& row : steps)
        if (QAction* action =
                registerWindowShortcut(this, QLatin1String(row.identifier), tr(row.title), row.keys, tools, false))
            connect(action, &QAction::triggered, this, row.step);
}

void LumivaneWindow::stepBrush(void (InPreviewBrushControl::*brushStep)(), void (SpotFixControl::*spotStep)())
{
    if (m_brushControl && InPreviewBrushControl::isBrushPanelActive())
        (m_brushControl->*brushStep)();
    else if (m_spotFixControl && m_spotHealAction && m_spotHealAction->isChecked())
        (m_spotFixControl->*spotStep)();
}

void LumivaneWindow::decreaseBrushSize()
{
    stepBrush(&InPreviewBrushControl::decreaseBrushSize, &SpotFixControl::decreaseBrushSize);
}

void LumivaneWindow::increaseBrushSize()
{
    stepBrush(&InPreviewBrushControl::increaseBrushSize, &SpotFixControl::increaseBrushSize);
}

void LumivaneWindow::decreaseBrushFeathering()
{
    stepBrush(&InPreviewBrushControl::decreaseBrushFeathering, &SpotFixControl::decreaseBrushFeathering);
}

void LumivaneWindow::increaseBrushFeathering()
{
    stepBrush(&InPreviewBrushControl::increaseBrushFeathering, &SpotFixControl::increaseBrushFeathering);
}

void LumivaneWindow::decreaseBrushPressure()
{
    stepBrush(&InPreviewBrushControl::decreaseBrushPressure, &SpotFixControl::decreaseBrushPressure);
}

void LumivaneWindow::increaseBrushPressure()
{
    stepBrush(&InPreviewBrushControl::increaseBrushPressure, &SpotFixControl::increaseBrushPressure);
}

void LumivaneWindow::onBrushPanelToggled(bool open)
{
    InPreviewBrushControl* control = m_brushControl;
    if (!control)
        return;
    if (open) {
        // The brush works on the preview, not on the grid.
        ensurePreview();
        MainWidget* area = previewArea();
        MainScene* scene = area && area->toolHostView() ? area->toolHostView()->scene() : nullptr;
        PreviewItem* image = scene ? scene->previewItem() : nullptr;
        if (scene) {
            control->setZValue(10);
            keepBrushOnPreview(control, area, scene);
        }
        if (!image)
            LogToConsole(QStringLiteral("[Warning] - LumivaneWindow: no preview image to brush on"));
        // The layers panel is laid out after the tool bar: its model comes
        // to the brush the first time the panel opens.
        if (!control->layersModel() && layersPanel())
            control->setLayersModel(layersPanel()->layersModel());
        const QVariant enabled = currentItemParams().value(fourCharCode("BRen"));
        control->QGraphicsItem::setVisible(!enabled.isValid() || EditValue::toBool(enabled));
    } else
        control->QGraphicsItem::setVisible(false);
    control->setPanelActive(open);
    // No neighbour renders compete with the brush's own while it is open;
    // the pause is counted, so it is taken and given back once.
    if (m_preCacheSpeculator && open != m_brushPausesPreCache) {
        m_brushPausesPreCache = open;
        m_preCacheSpeculator->setPaused(open);
    }
    // Brush strokes are placed on the untransformed picture.
    if (TransformMinder* minder = transformMinder())
        minder->toolActiveChanged(QStringLiteral("Brush"), open);
    // The controls show the image's edit as the brush leaves or finds it.
    reloadCurrentParametersIntoControls();
}

void LumivaneWindow::connectColorPanelToBrush(ColorPanel* panel)
{
    if (!panel || !m_brushControl) {
        LogToConsole(QStringLiteral("[Warning] - LumivaneWindow: the colour panel and the brush are not connected"));
        return;
    }
    connect(panel, &ColorPanel::addColorConstraint, m_brushControl, &InPreviewBrushControl::addColorConstraint);
    connect(m_brushControl, &InPreviewBrushControl::addColorEdit, panel, &ColorPanel::addColorEdit);
}

void LumivaneWindow::followMaskDisplay()
{
    MediaItemsModel* items = mediaItemsModel();
    MainWidget* area = previewArea();
    MainScene* scene = area && area->mainView() ? area->mainView()->scene() : nullptr;
    if (!items || !scene)
        return;
    const int mode = items->displayParamValue(MediaItemsModel::DisplayModeRole).toInt();
    if (mode == fourCharCode("PVce") || mode == 0x8000) {
        DisplayParams shown = items->displayParamValue(MediaItemsModel::DisplayParamsRole).value<DisplayParams>();
        // The colour editor's overlay is drawn as its own overlay options say.
        shown.setColorRangeOverlay(MaskDisplaySettings(true).overlay());
        scene->setDisplayParams(shown);
        m_maskShownOnPreview = true;
    } else if (items->displayParamValue(MediaItemsModel::ShowsLayerMaskRole).toBool()) {
        DisplayParams shown = items->displayParamValue(MediaItemsModel::DisplayParamsRole).value<DisplayParams>();
        // The mask is drawn as the brush panel's mask options say.
        shown.setColorRangeOverlay(MaskDisplaySettings(false).overlay());
        scene->setDisplayParams(shown);
        m_maskShownOnPreview = true;
    } else if (m_maskShownOnPreview) {
        scene->clearDisplayParams();
        m_maskShownOnPreview = false;
    }
}
