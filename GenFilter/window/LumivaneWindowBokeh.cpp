// The "Bokeh" panel of the editing window: the focus regions the user draws
// over the preview, the lens preset box, the aperture shape and the
// highlight and grain-matching sections.
#include "LumivaneWindow.h"
#include "StandardGroupBox.h"

#include "ActionCatalogue.h"
#include "BFRollUpControl.h"
#include "CheckboxControl.h"
#include "ControlPanel.h"
#include "EditValue.h"
#include "FourCharCode.h"
#include "ImageIO2.h"
#include "RenderManager.h"
#include "IHostAdapter.h"
#include "InPreviewRegionsControl.h"
#include "IntSliderControl.h"
#include "KernelControl.h"
#include "LayersPanel.h"
#include "LayersTableModel.h"
#include "LogToConsole.h"
#include "MediaItem.h"
#include "MediaItemsModel.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "PresetGroupbox.h"
#include "ProcessLifecycle.h"
#include "RotationControl.h"
#include "SettingsWidget.h"
#include "TextureBrowser.h"
#include "ToolbarControlPanel.h"
#include "TransformMinder.h"
#include "VignettePanel.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QVBoxLayout>

// Builds the panel and makes it catch up with the window's state. CreateBokehTab() runs as an
// argument of addRollUpPanel, so m_bokehRegionsControl, which is used further down without a null
// test, is already set when the panel comes back.
ControlPanel* LumivaneWindow::createBokehPanel()
{
    ControlPanel* panel = addRollUpPanel(tr("Bokeh"), QStringLiteral("Bokeh"), CreateBokehTab(), false, false);
    m_bokehPanel = panel;
    // Made after the window is up: it follows the current image from here.
    const MediaItemsModel* model = mediaItemsModel();
    // The same test as in currentImageChanged, which keeps the panel's state up to date from then
    // on. With no model, no selection model or no valid index the panel starts disabled.
    const bool current = model && model->selectionModel() && model->selectionModel()->currentIndex().isValid();
    panel->setEnabled(current);
    if (current)
        followHostSelection(currentMediaItem());
    // Connected before the panel is closed below, so that OnBokehRollUpToggled can follow that
    // change as well.
    connect(panel, &ControlPanel::expandedChanged, this, &LumivaneWindow::OnBokehRollUpToggled);
    // A panel that gets hidden while open is closed too; otherwise the regions could stay on the
    // preview with no panel to go with them. Passing the panel as context ends the connection with
    // it.
    connect(panel, &ControlPanel::shownChanged, panel, [panel](bool shown, bool) {
        if (!shown && panel->isExpanded())
            panel->setExpanded(false, false);
    });
    // The regions edit over the preview: the panel opens only on request.
    panel->setExpandsWithAll(false);
    if (panel->isExpanded())
        panel->setExpanded(false, true);
    panel->registerShortcut(QKeySequence());
    // The regions control gets this as its grid action, but triggering it only closes the panel;
    // it does not touch the window's own grid action. The panel owns it.
    auto* collapse = new QAction(panel);
    connect(collapse, &QAction::triggered, panel, [panel] { panel->setExpanded(false, true); });
    m_bokehRegionsControl->setGridAction(collapse);
    // The window may have no grid action; if it has one, each toggle is passed on to the regions
    // control.
    if (QAction* grid = gridAction())
        connect(grid, &QAction::toggled, m_bokehRegionsControl, &InPreviewRegionsControl::onIsGridChanged);
    return panel;
}

// Builds the sections from top to bottom and stores the invert, regions and aperture shape
// controls in members that the handlers below test for null. The four-letter keys given here are
// the ones updateBokehDependentControls compares, so a key changed here must be changed there too.
BFRollUpControl* LumivaneWindow::CreateBokehTab()
{
    logStartupTiming("LumivaneWindow::InitParameterControls Before Bokeh ");
    BFRollUpControl* rollUp = createToggledRollUp(tr("Bokeh"), QStringLiteral("Bokeh"), fourCharCode("BKen"),
                                                  tr("Enable Bokeh processing"));

    StandardGroupBox* focus = addSection(tr("Focus Region"), rollUp);
    // Made before the regions control, whose constructor takes it.
    auto* invert = new CheckboxControl(fourCharCode("BKse"), tr("Invert Selection"),
                                       tr("Invert the selection mask. This does not affect the built-in shapes."));
    m_invertSelectionControl = invert;
    registerParameterControl(invert, true);
    m_bokehRegionsControl = new InPreviewRegionsControl(fourCharCode("BKre"), Qt::white, invert, fourCharCode("BKpm"),
                                                        fourCharCode("BKpp"), fourCharCode("BKpd"));
    m_bokehRegionsControl->setObjectName(QStringLiteral("bokehRegionsControl"));
    // The click that closes a menu over the preview moves no region.
    m_bokehRegionsControl->setClickGuard([this] { return isClickGuardActive(); });
    // Only a plug-in launch inverts the selection by hand.
    invert->setVisible(launchMode() == IHostAdapter::PluginServer);
    addParameterControlToGroup(m_bokehRegionsControl, focus, false);
    // Hidden until the panel opens; it rides on the preview image then.
    m_bokehRegionsControl->QGraphicsItem::setVisible(false);
    // Among sibling items in a scene the higher Z value is drawn on top, so the regions lie above
    // siblings with a value below 10.
    m_bokehRegionsControl->setZValue(10);

    // One width for the whole lens group, "Amount" included although it is built apart from the
    // others, so that the five sliders line up.
    const int lensWidth = maxLabelWidth({ tr("Amount"), tr("Zoom"), tr("Twist"), tr("Creamy"), tr("Curvature") });
    PresetGroupbox* lens =
        addPresetGroupbox("PRln", tr("Lens"), tr("Select a lens preset"), QStringLiteral("BokehLens"), rollUp);
    // Section and box are independent. Amount passes the lens box and no section: it is only
    // registered, then added to the box with true as the last argument. Threshold passes both: it
    // goes into the Highlights section and joins the box with false. The grain sliders pass no
    // box, so the lens box never gets them.
    const auto place = [this](ParameterControl* control, PresetGroupbox* box, StandardGroupBox* section) {
        if (section)
            addParameterControlToGroup(control, section, false);
        else
            registerParameterControl(control, true);
        if (box)
            box->addControl(control, true, !section);
        return control;
    };
    // Sliders from 0 to 100 unless told.
    struct Row
    {
        // The rows hold plain literals. QT_TR_NOOP only marks them for the translation tools; the
        // translation itself happens when the slider is made.
        const char* key;
        const char* label;
        const char* toolTip;
        int minimum;
    };
    // The maximum is fixed at 100 and only the minimum comes from the row: Zoom runs from 0 to
    // 100, Twist from -100 to 100.
    const auto sliders = [&](std::initializer_list<Row> rows, PresetGroupbox* box, StandardGroupBox* section,
                             int width) {
        for (const Row& row : rows)
            place(new IntSliderControl(parameterKey(row.key), tr(row.label), tr(row.toolTip), row.minimum, 100, width),
                  box, section);
    };
    // The first 70 % of the amount's travel covers 0 to 50.
    place(new IntSliderControl(fourCharCode("BKmb"), tr("Amount"), tr("Amount of blur"), 0, 100, 0.7, 50, lensWidth),
          lens, nullptr);
    sliders({ { "BKsf", QT_TR_NOOP("Zoom"),
                QT_TR_NOOP("Create a zooming motion seen in high-end tilt-shift lenses. This effect can be turned "
                           "into a spin by adjusting the Twist slider."),
                0 },
              { "BKtw", QT_TR_NOOP("Twist"),
                QT_TR_NOOP("Twist the zooming effect to create spiral and spinning motion effects."), -100 },
              { "BKcr", QT_TR_NOOP("Creamy"),
                QT_TR_NOOP("Positive values create smooth and creamy bokeh. Negative values create hollow-shaped "
                           "bokeh."),
                -100 },
              { "BKbc", QT_TR_NOOP("Curvature"),
                QT_TR_NOOP("Positive values make the shape more round. Negative values make the shape more "
                           "star-like."),
                -100 } },
            lens, nullptr, lensWidth);

    StandardGroupBox* aperture = addSection(tr("Aperture"), rollUp);
    // Made before the kernel control, which takes it in its constructor. It is registered without
    // being added to the section, and is tied to the lens box by connectControl rather than by
    // place.
    auto* rotation = new RotationControl(fourCharCode("BKro"), tr("Rotation"), tr("Rotation of the aperture opening"),
                                         false);
    registerParameterControl(rotation, true);
    // Shown at the kernel's right; the lens box still follows it.
    lens->connectControl(rotation);
    m_apertureShapeControl = new KernelControl(
        fourCharCode("BKas"), QString(),
        tr("Shape of the aperture opening. This shape will be most noticeable in the highlights."), QSize(60, 60),
        rotation);
    m_apertureShapeControl->setObjectName(QStringLiteral("apertureShapeControl"));
    place(m_apertureShapeControl, lens, aperture);

    const int highlightsWidth = maxLabelWidth({ tr("Threshold"), tr("Boost") });
    StandardGroupBox* highlights = addSection(tr("Highlights"), rollUp);
    sliders({ { "BKht", QT_TR_NOOP("Threshold"), QT_TR_NOOP("Higher thresholds cause more pixels to be brightened."),
                0 },
              { "BKea", QT_TR_NOOP("Boost"), QT_TR_NOOP("Brighten highlights by this amount."), 0 } },
            lens, highlights, highlightsWidth);

    const int grainWidth = maxLabelWidth({ tr("Strength"), tr("Size") }) + 5;
    StandardGroupBox* grain = addSection(tr("Grain Matching"), rollUp);
    // Both sliders are enabled only while the blur amount is above 0; see
    // updateBokehDependentControls.
    sliders({ { "BKgr", QT_TR_NOOP("Strength"),
                QT_TR_NOOP("Adjust grain intensity in the blurred areas until it matches the grain in the original "
                           "image."),
                0 },
              { "BKgs", QT_TR_NOOP("Size"),
                QT_TR_NOOP("Adjust grain size in the blurred areas until it matches the grain in the original image."),
                0 } },
            nullptr, grain, grainWidth);
    logStartupTiming("LumivaneWindow::InitParameterControls After Bokeh ");
    return rollUp;
}

// Opening prepares the preview, attaches the regions to its scene and closes the competing tools.
// The last part runs for opening and closing alike: it sets the visibility, then tells the
// transform minder and the regions control. A missing scene is only logged, and the rest still
// runs.
void LumivaneWindow::OnBokehRollUpToggled(bool expanded)
{
    InPreviewRegionsControl* regions = m_bokehRegionsControl;
    if (!regions)
        return;
    if (expanded) {
        // The regions are drawn over the single image, not the grid.
        ensurePreview();
        settlePreviewForTool();
        MainWidget* area = previewArea();
        MainScene* scene = area && area->toolHostView() ? area->toolHostView()->scene() : nullptr;
        if (!scene) {
            LogToConsole(QStringLiteral("[Warning] - LumivaneWindow: no preview to draw the bokeh regions on"));
        } else {
            // The dynamic property serves as a once-only flag: unset it reads as false, so the
            // regions are handed to the preview area on the first opening and not again on later
            // ones.
            if (!regions->property("followsToolView").toBool()) {
                regions->setProperty("followsToolView", true);
                area->addToolItem(regions);
            }
            // The list is changed as a copy and set back. The contains test keeps a second opening
            // from entering the regions twice.
            QList<QGraphicsItem*> tools = scene->toolItems();
            if (!tools.contains(regions)) {
                tools.append(regions);
                scene->setToolItems(tools);
            }
            // This runs at each opening. Without UniqueConnection the slot would be called once
            // more per size change for every time the panel had been opened.
            connect(scene, &MainScene::originalSizeChanged, regions, &InPreviewRegionsControl::onOriginalSizeChanged,
                    Qt::UniqueConnection);
        }
        // Toolbar and Bokeh close each other. This does not go round in circles, since
        // OnToolbarToggled returns at once when the toolbar closes.
        if (ControlPanel* toolbar = panel(QStringLiteral("Toolbar")))
            toolbar->setExpanded(false, true);
        cancelInPreviewEditing();
    }
    // A missing value counts as enabled. An open panel shows the regions when BKen is absent or
    // true and hides them when it is false; a closed panel hides them in each case.
    const QVariant enabled = currentParams().value(fourCharCode("BKen"));
    regions->QGraphicsItem::setVisible(expanded && (!enabled.isValid() || EditValue::toBool(enabled)));
    // The regions are placed on the untransformed picture.
    if (TransformMinder* minder = transformMinder())
        minder->toolActiveChanged(QStringLiteral("Bokeh"), expanded);
    regions->panelToggled(expanded);
}

// The counterpart of the toolbar step in OnBokehRollUpToggled: opening the toolbar closes the
// Bokeh panel and ends picking in the preview. Closing it does nothing.
void LumivaneWindow::OnToolbarToggled(bool expanded)
{
    if (!expanded)
        return;
    if (ControlPanel* bokeh = builtPanel(QStringLiteral("Bokeh")))
        bokeh->setExpanded(false, true);
    cancelInPreviewEditing();
}

// Made on first use and kept. Without a preview area or a model it returns null and stores
// nothing, so a later call tries again; callers must test the result.
TransformMinder* LumivaneWindow::transformMinder()
{
    if (m_transformMinder)
        return m_transformMinder;
    MainWidget* area = previewArea();
    MediaItemsModel* model = mediaItemsModel();
    if (!area || !model)
        return nullptr;
    m_transformMinder = new TransformMinder(area, model, this);
    // The preview draws the crop outline while the transform is off.
    area->setTransformMinder(m_transformMinder);
    if (LayersTableModel* layers = m_layersPanel ? m_layersPanel->layersModel() : nullptr) {
        connect(layers, &LayersTableModel::currentLayerChanged, m_transformMinder,
                &TransformMinder::onCurrentLayerChanged);
        // The signal reports only later changes, so the layer that is current now is passed on by
        // hand.
        m_transformMinder->onCurrentLayerChanged(layers->currentLayer(), -1);
    }
    return m_transformMinder;
}

// Ends the vignette's centre picking and the texture browser's work in the preview, so that they
// do not compete with the tool being opened. Either may not exist yet.
void LumivaneWindow::cancelInPreviewEditing()
{
    if (m_vignettePanel)
        m_vignettePanel->cancelCenterPicking();
    if (m_textureBrowser)
        m_textureBrowser->cancelInPreview();
}

// Handles one changed parameter per call and enables the controls that depend on it; other keys
// fall through with no effect.
void LumivaneWindow::updateBokehDependentControls(int key, const QVariant& value)
{
    // The circle turns off Rotation and Curvature, the heart only Curvature of these two. A shape
    // that isInternalShape rejects loses Creamy and Curvature but keeps Rotation.
    if (key == fourCharCode("BKas")) {
        const QString shape = value.toString();
        const bool internal = KernelControl::isInternalShape(shape);
        enableControls({ "BKro" }, shape != QLatin1String("Internal&Circle"));
        enableControls({ "BKcr" }, internal);
        enableControls({ "BKbc" }, internal && shape != QLatin1String("Internal&Circle")
                                       && shape != QLatin1String("Internal&Heart"));
    } else if (key == fourCharCode("BKen")) {
        // Uses the value passed in, not the stored parameters. The regions control is set while
        // the tab is being built, before m_bokehPanel is assigned, so the panel needs its own
        // test.
        if (m_bokehRegionsControl)
            m_bokehRegionsControl->QGraphicsItem::setVisible(
                EditValue::toBool(value) && m_bokehPanel && m_bokehPanel->isShown() && m_bokehPanel->isExpanded());
    } else if (key == fourCharCode("BKmb")) {
        // At 0 there is no blur to match grain in: both grain sliders and the mask display go off.
        // From 1 upwards they are on.
        enableControls({ "BKgr", "BKgs" }, EditValue::toInt(value) > 0);
        if (m_bokehRegionsControl)
            m_bokehRegionsControl->setShowMaskEnabled(EditValue::toInt(value) > 0);
    } else if (key == fourCharCode("BKsf")) {
        // Twist acts on the zoom effect, so it is disabled while Zoom is 0.
        enableControls({ "BKtw" }, EditValue::toInt(value) != 0);
    }
}

// Lets the base class act first, then updates the preset tiles, the tools and the commands. Two
// tests are used: "some" asks whether the given image has an id, "current" whether the model's
// selection has a valid current index.
void LumivaneWindow::currentImageChanged(const MediaItemPtr& currentImage)
{
    FilterWindow::currentImageChanged(currentImage);
    const bool some = currentImage && !currentImage->id().isNull();
    // The preset tiles show the new image before its preset is marked;
    // while renders are switched off they keep the one they have.
    if (m_presetBrowser && (!m_renderManager || m_renderManager->isEnabled()))
        m_presetBrowser->setMediaItem(currentImage);
    // The in-preview tools, the bokeh regions and the capture-time commands
    // work on the browser's current image.
    const MediaItemsModel* model = mediaItemsModel();
    const bool current = model && model->selectionModel() && model->selectionModel()->currentIndex().isValid();
    if (ToolbarControlPanel* toolbar = toolbarControlPanel())
        toolbar->setEnabled(current);
    if (m_bokehPanel)
        m_bokehPanel->setEnabled(current);
    // Both the action catalogue and a single command in it may be missing; a missing one is
    // skipped.
    if (m_actions)
        for (const char* command : { "adjustCaptureTime", "revertCaptureTime" })
            if (QAction* action = m_actions->action(QLatin1String(command)))
                action->setEnabled(current);
    // Without an image the invert checkbox keeps the state it had.
    if (some)
        followHostSelection(currentImage);
}

// Enables the invert checkbox only if the image's reader reports a host selection. An image can
// arrive before the Bokeh tab is built, when there is no checkbox yet; createBokehPanel therefore
// calls this itself for the image that is current by then.
void LumivaneWindow::followHostSelection(const MediaItemPtr& currentImage)
{
    if (!m_invertSelectionControl || !currentImage || currentImage->id().isNull())
        return;
    // Picking the reader looks at the name only; no file is opened here.
    const std::shared_ptr<ImageIO2> reader = ImageIO2::create(currentImage->filePath().toString());
    // If no reader is found for the name, the checkbox is disabled as well.
    m_invertSelectionControl->setEnabled(reader && reader->hasHostSelection());
}
