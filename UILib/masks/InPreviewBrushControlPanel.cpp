// The Brushing panel: its layout, actions and shortcuts, and what opening
// and closing it does to the control.
#include "InPreviewBrushControl.h"
#include "NativeSettings.h"

#include "Picklist.h"

#include "BrushManager.h"
#include "ActionCheckBox.h"
#include "BrushPresetManager.h"
#include "ClickableLabel.h"
#include "ConstraintChooserWidget.h"
#include "ContextGrabber.h"
#include "DrawingTool.h"
#include "CoordinatePolygon.h"
#include "PolygonPreviewControl.h"
#include "SegmentationPanel.h"
#include "SegmentationRegion.h"
#include "StrokeList.h"
#include "QuadRangeParameterControl.h"
#include "QuadValues.h"
#include "QuadWheelDialog.h"
#include "QuadWheelParameterControl.h"
#include "DoubleSliderControl.h"
#include "FourCharCode.h"
#include "GraphicsBrushCursorItem.h"
#include "EditWindowServices.h"
#include "IntSliderControl.h"
#include "HueRangeTools.h"
#include "LuminanceRangeTools.h"
#include "RangePresetManager.h"
#include "SaturationRangeTools.h"
#include "MaskTools.h"
#include "InPreviewRegionsControl.h"
#include "LCHPickerCoordinator.h"
#include "LogToConsole.h"
#include "MainScene.h"
#include "MainGraphicsView.h"
#include "MainView.h"
#include "MediaItemsModel.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"

#include <QIcon>
#include <QAction>
#include <QActionGroup>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The action holds the text, the checkable state and the enabled state; the button mirrors them
// through setDefaultAction. Change the action to change the button, since anything set on the
// button itself is overwritten at the action's next change.
QToolButton* toolButton(QWidget* parent, QAction* action)
{
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setProperty("FilterButton", true);
    return button;
}

// A 24 px tool button with a 20 px picture: "res:<name>-normal.png", and
// "res:<name>-active.png" for the state given.
QToolButton* iconToolButton(QWidget* parent, QAction* action, const QString& name, QIcon::Mode activeMode,
                            QIcon::State activeState)
{
    // Both pictures sit in one QIcon, so Qt swaps them without a handler. Called with the name
    // "brush", QIcon::Normal and QIcon::On, the button draws res:brush-normal.png while unchecked
    // and res:brush-active.png while checked.
    QIcon icon;
    icon.addFile(QStringLiteral("res:%1-normal.png").arg(name), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral("res:%1-active.png").arg(name), QSize(), activeMode, activeState);
    action->setIcon(icon);
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(24, 24);
    button->setProperty("FilterButton", true);
    return button;
}

// A section's header: the 22 px disclosure button and its title, which
// clicks it; the section's open state is the button's checked state.
QHBoxLayout* disclosureHeader(QWidget* parent, const QString& objectName, const QString& title, bool open,
                              QToolButton*& button)
{
    // The row is created without a parent; the caller must add it to a layout, which then takes
    // ownership. The button goes back through the reference parameter, so that the caller can
    // connect the section's body to it.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setFixedSize(22, 22);
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(true);
    QIcon disclosure;
    disclosure.addFile(QStringLiteral("res:R-Arrow-Side-Passive.png"), QSize(), QIcon::Normal, QIcon::Off);
    disclosure.addFile(QStringLiteral("res:D-Arrow-Side-Passive.png"), QSize(), QIcon::Normal, QIcon::On);
    disclosure.addFile(QStringLiteral("res:R-Arrow-Side-Hover.png"), QSize(), QIcon::Active, QIcon::Off);
    disclosure.addFile(QStringLiteral("res:D-Arrow-Side-Hover.png"), QSize(), QIcon::Active, QIcon::On);
    button->setIcon(disclosure);
    button->setCheckable(true);
    button->setChecked(open);
    auto* label = new ClickableLabel(title, parent);
    // click() is used because it emits clicked as well as toggled, and the sections open and close
    // their bodies on clicked. A bare toggle() would turn the arrow and leave the body as it was.
    QObject::connect(label, &ClickableLabel::clicked, button, &QToolButton::click);
    row->addWidget(button);
    row->addWidget(label);
    row->addStretch(1);
    return row;
}

// The pop-out buttons' picture: expand while in the panel, collapse while out.
QIcon popOutIcon()
{
    // Off and On follow the button's checked state, Normal and Active follow the pointer, so a
    // checkable button with this icon needs no code to change its picture.
    QIcon icon;
    icon.addFile(QStringLiteral("res:expand-all-normal.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral("res:collapse-all-normal.png"), QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(QStringLiteral("res:expand-all-active.png"), QSize(), QIcon::Active, QIcon::Off);
    icon.addFile(QStringLiteral("res:collapse-all-active.png"), QSize(), QIcon::Active, QIcon::On);
    return icon;
}

// One label width for a column of sliders, as the window measures it.
int labelWidthOf(const QWidget* widget, const QStringList& labels)
{
    // The window's own measurement wins when the services are installed, so these labels line up
    // with sliders elsewhere in it. Without them the width comes from this widget's font.
    if (EditWindowServices* services = EditWindowServices::installed())
        return services->sliderLabelWidth(labels);
    // The fallback takes the widest label plus 3 px: texts of 40, 62 and 51 px give 65. An empty
    // list gives 0.
    int width = 0;
    for (const QString& text : labels)
        width = std::max(width, widget->fontMetrics().horizontalAdvance(text) + 3);
    return width;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setProperty("HorizontalDivider", true);
    return line;
}

} // namespace

// Builds the control in a fixed order: the managers, timers and key grabbers first, then the panel
// that uses them, then the shortcuts for the panel's commands, and last the signals and the
// starting values. A null items or brushPresets skips the connections to it here, and a null
// rangePresets is replaced while the colour section is built.
InPreviewBrushControl::InPreviewBrushControl(MediaItemsModel* items, PresetEditor* presetEditor,
                                             BrushPresetManager* brushPresets, QWidget* parent,
                                             RangePresetManager* rangePresets)
    : InPreviewParameterControl(parent), itemModel(items), rangePresetStore(rangePresets)
{
    setObjectName(QStringLiteral("InPreviewBrushControl"));
    parameterKeys = { fourCharCode("BRst"), fourCharCode("BRls"), fourCharCode("BRlm"), fourCharCode("BRli") };
    setFlag(QGraphicsItem::ItemIsFocusable, true);
    setAcceptHoverEvents(true);
    // The class is both a widget, the panel, and a graphics item, the overlay on the preview, and
    // both bases have a setVisible. The qualified call hides the overlay item and leaves the panel
    // widget's visibility alone.
    QGraphicsItem::setVisible(false);

    presetEditorOfPanel = presetEditor;
    // Must exist before buildPanel(), which takes the preset menu and the preset manager from it
    // and connects the sliders to it.
    brushes = new BrushManager(presetEditor, brushPresets, this);
    cursor = new GraphicsBrushCursorItem(this);
    cursor->setZValue(100);
    cursor->hide();
    picker = new LCHPickerCoordinator(
        [] {
            // The services are looked up each time the handler is wanted and not once here, so
            // they may be installed after this control is built. With none installed the picker
            // gets a null handler.
            EditWindowServices* services = EditWindowServices::installed();
            return services ? services->pixelPickHandler() : nullptr;
        },
        this);
    // The pins stay a moment after the pointer leaves the preview.
    pinHoverTimer = new QTimer(this);
    pinHoverTimer->setSingleShot(true);
    pinHoverTimer->setInterval(500);
    connect(pinHoverTimer, &QTimer::timeout, this, [this] {
        pinsHovered = false;
        updateOverlayVisibility();
    });
    // Creating the grabbers does not take the keys yet. setPanelActive() grabs Delete on opening
    // and releases both grabbers on closing.
    deleteGrabber = new ContextGrabber(nullptr, QStringLiteral("Delete"), this);
    arrowsGrabber = new ContextGrabber(nullptr, QStringLiteral("Arrows"), this);
    connect(deleteGrabber, &ContextGrabber::actionRequested, this, &InPreviewBrushControl::deleteActiveLayer);
    connect(arrowsGrabber, &ContextGrabber::actionRequested, this, &InPreviewBrushControl::nudgeActiveLayer);
    cursorUpdateTimer = new QTimer(this);
    cursorUpdateTimer->setSingleShot(true);
    cursorUpdateTimer->setInterval(50);
    connect(cursorUpdateTimer, &QTimer::timeout, this, &InPreviewBrushControl::updateCursorPos);

    wheelDoneTimer = new QTimer(this);
    wheelDoneTimer->setSingleShot(true);
    wheelDoneTimer->setInterval(1000);
    connect(wheelDoneTimer, &QTimer::timeout, this, &InPreviewBrushControl::onWheelEventDone);

    // The order matters: registerShortcuts() reads the mask command actions and the footer's Reset
    // button, which buildPanel() creates. The slider connections below also need the panel's
    // sliders.
    buildPanel();
    registerShortcuts();
    // Sizing the brush by its sliders shows it in the middle of the preview.
    for (SliderControl* slider : {static_cast<SliderControl*>(sizeSlider), static_cast<SliderControl*>(featheringSlider),
                                  static_cast<SliderControl*>(flowSlider)}) {
        // The flag tells the shared slots which slider was used: true for Flow, false for Size and
        // Feather. It is captured by value because the loop variable is gone when the lambdas run.
        const bool flow = slider == flowSlider;
        connect(slider, &SliderControl::mouseWentDown, this, [this, flow] { onBrushSliderPressed(flow); });
        connect(slider, &SliderControl::mouseWasReleased, this, &InPreviewBrushControl::onBrushSliderReleased);
        connect(slider, &SliderControl::processedWheelEvent, this, [this, flow] { onProcessedWheelEvent(flow); });
    }

    connect(brushes, &BrushManager::widthChanged, this, &InPreviewBrushControl::onWidthChanged);
    connect(brushes, &BrushManager::featheringChanged, this, &InPreviewBrushControl::onFeatheringChanged);
    connect(brushes, &BrushManager::pressureChanged, this, &InPreviewBrushControl::onPressureChanged);
    connect(brushes, &BrushManager::eraserChanged, this, &InPreviewBrushControl::onEraserChanged);
    connect(brushes, &BrushManager::brushSelected, this, &InPreviewBrushControl::onBrushSelected);
    if (brushPresets) {
        connect(brushPresets->actionGroup(), &QActionGroup::triggered, this, &InPreviewBrushControl::updateBrushText);
        // A renamed brush shows its new name.
        connect(brushPresets, &PresetManager::presetNameChanged, this, &InPreviewBrushControl::updateBrushText);
    }
    // Connecting a signal does not replay the current state, so the slots are called once by hand.
    // Without these calls the panel would not follow the manager's values until the first change.
    onWidthChanged(brushes->width());
    onFeatheringChanged(brushes->feathering());
    onPressureChanged(brushes->pressure());
    onEraserChanged(brushes->eraser());
    updateBrushText();
    if (itemModel)
        connect(itemModel, &QAbstractItemModel::dataChanged, this, &InPreviewBrushControl::onDataChanged);

    SharedSettings settings;
    settings.beginGroup(objectName());
    const int policy = settings.value(QStringLiteral("showPinsPolicy"), 0).toInt();
    // The stored number may come from a damaged settings file, so anything outside 0 to 3 falls
    // back to 0: a stored 2 stays 2, while 7 or -1 becomes 0.
    pinsPolicy = policy >= 0 && policy <= 3 ? policy : 0;
    // The panel's group is closed before the next one opens. Groups nest, so otherwise the scroll
    // preference would be looked up inside the panel's own group.
    settings.endGroup();
    // The preference as it stood at the last run; later changes come through the slot.
    settings.beginGroup(QLatin1String(SettingsKey::FilterDialog));
    wheelSizing = settings.value(QLatin1String(SettingsKey::ScrollForBrushSizingEnabled), true).toBool();
}

// Creates the widgets, actions and connections of the whole panel, from top to bottom: drawing,
// colour constraints, processing options, mask commands, footer. It runs once, from the
// constructor. Several steps depend on earlier ones, such as the mask commands that the actions
// row and the palette both take, so moving blocks needs care.
void InPreviewBrushControl::buildPanel()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);

    // Draw Mask: the three ways of drawing a mask, one sub-panel each.
    auto* drawMask = new QWidget(this);
    drawMask->setObjectName(QStringLiteral("drawMaskHolder"));
    auto* drawMaskLayout = new QVBoxLayout(drawMask);
    drawMaskLayout->setContentsMargins(0, 0, 0, 0);
    drawMaskLayout->setSpacing(0);
    QHBoxLayout* drawHeader = nullptr;
    {
        SharedSettings shared;
        shared.beginGroup(objectName());
        // Draw Mask starts open when nothing is stored, unlike the colour and processing sections,
        // whose default is closed.
        drawHeader = disclosureHeader(drawMask, QStringLiteral("drawMaskDisclosureButton"), tr("Draw Mask"),
                                      shared.value(QStringLiteral("drawMaskVisible"), true).toBool(),
                                      drawMaskDisclosure);
    }
    drawMaskLayout->addLayout(drawHeader);
    auto* drawBody = new QWidget(drawMask);
    auto* drawBodyLayout = new QVBoxLayout(drawBody);
    drawBodyLayout->setContentsMargins(0, 0, 0, 0);
    drawBodyLayout->setSpacing(4);
    drawMaskLayout->addWidget(drawBody);
    auto* drawRow = new QHBoxLayout;
    drawRow->setContentsMargins(0, 0, 0, 0);
    drawRow->setSpacing(4);
    subPanels = new QActionGroup(this);
    subPanels->setExclusive(true);
    // The index kept in the "subPanel" property is the number persistPanel() stores and
    // chooseSubPanel() looks for, so renumbering the actions would make stored choices open
    // another sub-panel.
    const auto subPanelAction = [this](const QString& text, int index) {
        auto* action = new QAction(text, this);
        action->setCheckable(true);
        action->setProperty("subPanel", index);
        subPanels->addAction(action);
        return action;
    };
    brushSubPanel = subPanelAction(tr("Brush"), 0);
    gradientSubPanel = subPanelAction(tr("Gradient"), 1);
    selectionSubPanel = subPanelAction(tr("Selection"), 2);
    // Checked before any toggled handler is connected, so no handler runs while the palette and
    // the pages are still missing.
    brushSubPanel->setChecked(true);
    connect(selectionSubPanel, &QAction::toggled, this, &InPreviewBrushControl::onSelectionSubPanelToggled);
    // On the gradients, the palette shows the gradient type picked.
    connect(gradientSubPanel, &QAction::toggled, this, [this](bool shown) {
        // This handler is connected before the palette and the gradient types are built, hence the
        // null checks. The gradient types count from 1 and the palette's tool value is one higher,
        // so type 1 selects tool value 2.
        if (!shown || !palette || !gradientTypeGroup)
            return;
        for (QAction* action : gradientTypeGroup->actions())
            if (action->isChecked())
                palette->setTool(DrawingTool::DrawingToolType(action->property("type").toInt() + 1));
    });
    // Back on the brush, the palette shows the brush or the eraser and the
    // brush circle is under the pointer at once.
    connect(brushSubPanel, &QAction::toggled, this, [this](bool shown) {
        if (!shown)
            return;
        // The palette follows the mode shown in the panel: with the brush button checked it goes
        // to the brush, otherwise to the eraser.
        if (palette)
            palette->setTool(brushToolButton->isChecked() ? DrawingTool::BrushTool : DrawingTool::EraserTool);
        updateCursorVisibility();
    });
    const char* switcherNames[3] = { "brushSwitcherButton", "gradientSwitcherButton", "segmentationSwitcherButton" };
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            auto* line = new QFrame(drawBody);
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Sunken);
            line->setProperty("VerticalDivider", true);
            drawRow->addWidget(line);
        }
        // The group returns its actions in the order they were added, so position i matches both
        // the sub-panel index and the name in switcherNames. A new sub-panel needs an entry in
        // each.
        QToolButton* switcher = toolButton(drawBody, subPanels->actions().at(i));
        switcher->setObjectName(QLatin1String(switcherNames[i]));
        drawRow->addWidget(switcher);
    }
    drawRow->addStretch(1);
    drawBodyLayout->addLayout(drawRow);
    drawBodyLayout->addWidget(divider(drawBody));
    // All three pages go into this one layout, one below the other. showSubPanel() hides the pages
    // whose action is not checked, and the exclusive group leaves one action checked at a time.
    auto* subPanelStack = new QVBoxLayout;
    subPanelStack->setContentsMargins(0, 0, 0, 0);
    subPanelStack->setSpacing(0);
    drawBodyLayout->addLayout(subPanelStack);
    // disclosureHeader() sets the stored state with setChecked(), which does not emit clicked, so
    // the body's first visibility has to be set here.
    drawBody->setVisible(drawMaskDisclosure->isChecked());
    connect(drawMaskDisclosure, &QToolButton::clicked, this, [this, drawBody](bool open) {
        drawBody->setVisible(open);
        // Folding the section also triggers collapseGradient while it is enabled, as switching
        // away from the Gradient sub-panel does.
        if (!open && collapseGradient && collapseGradient->isEnabled())
            collapseGradient->trigger();
    });
    // The floating palette of the drawing tools.
    palette = new DrawingTool(brushes->presetManager(), this);
    popOut = new QToolButton(drawMask);
    popOut->setObjectName(QStringLiteral("drawingToolPopoutButton"));
    popOut->setCheckable(true);
    popOut->setAutoRaise(true);
    popOut->setIconSize(QSize(20, 20));
    popOut->setIcon(popOutIcon());
    popOut->setText(QStringLiteral("↗"));
    popOut->setToolTip(tr("Pop out drawing tool"));
    // Button and palette drive each other: toggling the button shows or hides the palette, and the
    // palette's opened and closed signals set the button. The circle ends because setChecked()
    // with the value already set emits nothing.
    connect(popOut, &QToolButton::toggled, palette, &QWidget::setVisible);
    connect(palette, &FloatingTool::opened, popOut, [this] { popOut->setChecked(true); });
    connect(palette, &FloatingTool::closed, popOut, [this] {
        // Hidden with the panel, the palette comes back with it.
        if (!hidingWithPanel)
            popOut->setChecked(false);
    });
    connect(palette, &DrawingTool::toolClicked, this, [this](DrawingTool::DrawingToolType tool) { onToolClicked(tool); });
    // The window hands the tool on to the preview, which shows a pending
    // lasso's plain render only while the Lasso tool is current.
    connect(palette, &DrawingTool::drawingToolChanged, this,
            [this](DrawingTool::DrawingToolType current, DrawingTool::DrawingToolType previous) {
                emit drawingToolChanged(current, previous);
            });
    // disclosureHeader() ended the row with a stretch, so a widget added now lands at the far end,
    // away from the title.
    drawHeader->addWidget(popOut);
    layout->addWidget(drawMask);

    brushPage = new QFrame(drawBody);
    brushPage->setObjectName(QStringLiteral("brushPanel"));
    auto* brushLayout = new QVBoxLayout(brushPage);
    brushLayout->setContentsMargins(0, 0, 0, 0);
    brushLayout->setSpacing(2);
    // Brush or eraser, and the brush presets.
    auto* modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(0);
    auto* brushAction = new QAction(tr("Brush"), brushPage);
    brushAction->setCheckable(true);
    brushAction->setToolTip(tr("Brush"));
    auto* eraserAction = new QAction(tr("Eraser"), brushPage);
    eraserAction->setCheckable(true);
    eraserAction->setToolTip(tr("Eraser"));
    brushToolButton = iconToolButton(brushPage, brushAction, QStringLiteral("brush"), QIcon::Normal, QIcon::On);
    eraserToolButton = iconToolButton(brushPage, eraserAction, QStringLiteral("eraser"), QIcon::Normal, QIcon::On);
    brushToolButton->setObjectName(QStringLiteral("brushButton"));
    eraserToolButton->setObjectName(QStringLiteral("eraseButton"));
    // triggered comes from a click or trigger() and not from setChecked(), so code that sets the
    // check marks does not switch the tool again.
    connect(brushAction, &QAction::triggered, this, [this] {
        // forceBrush() is followed by an explicit onEraserChanged(), so the panel is brought up to
        // date even when the manager was on the brush already and has no change to report. The
        // eraser action does the same.
        brushes->forceBrush();
        onEraserChanged(brushes->eraser());
    });
    connect(eraserAction, &QAction::triggered, this, [this] {
        brushes->forceEraser();
        onEraserChanged(brushes->eraser());
    });
    modeRow->addWidget(brushToolButton);
    modeRow->addWidget(eraserToolButton);
    modeRow->addStretch(1);
    auto* presetRow = new QHBoxLayout;
    presetRow->setContentsMargins(0, 0, 0, 0);
    presetRow->setSpacing(0);
    presetButton = new Picklist(brushPage);
    presetButton->setObjectName(QStringLiteral("brushPicklist"));
    presetButton->setMenu(brushes->menu());
    presetButton->setFlexibleWidth(true);
    presetButton->setFocusPolicy(Qt::NoFocus);
    // With 10000 shares against 1 for the stretch behind it, the picklist takes practically the
    // whole row. The stretch gets space only when the picklist can't use it.
    presetRow->addWidget(presetButton, 10000);
    presetRow->addStretch(1);
    brushLayout->addLayout(presetRow);
    brushLayout->addLayout(modeRow);

    // The brush values. The sliders have no edit key: they drive the brush
    // manager, not the image.
    const int labelWidth = labelWidthOf(this, { tr("Size"), tr("Feather"), tr("Flow") });
    sizeSlider = new DoubleSliderControl(0, tr("Size"), tr("Decrease or increase brush size"), labelWidth, 2, 0.0,
                                         100.0, 1.0);
    featheringSlider =
        new IntSliderControl(0, tr("Feather"), tr("Decrease or increase feathering"), 0, 100, labelWidth);
    flowSlider = new IntSliderControl(0, tr("Flow"), tr("Decrease or increase brush flow"), 0, 100, labelWidth);
    sizeSlider->setObjectName(QStringLiteral("brushSize"));
    featheringSlider->setObjectName(QStringLiteral("feathering"));
    flowSlider->setObjectName(QStringLiteral("pressure"));
    // These defaults hold until a preset is picked; onBrushSelected() then replaces them with the
    // preset's own width, feather and flow.
    sizeSlider->setFallbackDefault(15);
    featheringSlider->setFallbackDefault(100);
    flowSlider->setFallbackDefault(10);
    // The three sliders write into BrushManager, and its widthChanged, featheringChanged and
    // pressureChanged signals come back to this control's slots. The manager thus holds the value,
    // and changes from shortcuts or presets take the same way back. The first argument, the edit
    // key, is unused because it is 0 here.
    connect(sizeSlider, &ParameterControl::ValueChanged, this,
            [this](int, const QVariant& value) { brushes->setWidth(value.toDouble()); });
    connect(featheringSlider, &ParameterControl::ValueChanged, this,
            [this](int, const QVariant& value) { brushes->setFeathering(value.toInt()); });
    connect(flowSlider, &ParameterControl::ValueChanged, this,
            [this](int, const QVariant& value) { brushes->setPressure(value.toInt()); });
    for (SliderControl* slider : { static_cast<SliderControl*>(sizeSlider), static_cast<SliderControl*>(featheringSlider),
                                   static_cast<SliderControl*>(flowSlider) }) {
        // The sliders are built without a parent, so each gets the brush page as its owner before
        // it is laid out.
        slider->setParent(brushPage);
        brushLayout->addWidget(slider);
    }
    subPanelStack->addWidget(brushPage);
    subPanelStack->addWidget(buildGradientPanel());
    connect(gradientSubPanel, &QAction::toggled, this, [this](bool on) {
        if (on) {
            if (QAction* type = gradientTypeGroup->checkedAction())
                palette->setTool(DrawingTool::DrawingToolType(type->property("type").toInt() + 1));
        } else if (collapseGradient->isEnabled()) {
            // Leaving the Gradient sub-panel by any route ends here, since toggled also fires when
            // the exclusive group unchecks this action in favour of another.
            collapseGradient->trigger();
        }
    });

    // The Selection sub-panel and its polygons over the preview.
    polygons = new PolygonPreviewControl;
    previewItems << polygons;
    // The hook is read at each click, so it may be set after this panel is built. An unset hook
    // counts as no guard.
    polygons->setClickGuard([this] { return hooks.clickGuardActive && hooks.clickGuardActive(); });
    polygons->QGraphicsItem::setVisible(false);
    // Z values rank siblings only. The polygons become a sibling of this control, so 11 places
    // them relative to it and has nothing to do with the 100 of the cursor, which is this
    // control's child.
    polygons->setZValue(11);
    selection = new SegmentationPanel(polygons, this);
    selection->hide();
    // The selection gives Delete back when it has no point selected; left
    // with nobody, the key would reach the browser's move to the Trash.
    connect(polygons, &PolygonPreviewControl::keyContextsReleased, this, [this] {
        // Both flags are checked so that a release arriving while the panel is closed does not
        // take the Delete key from the rest of the window.
        if (brushPanelActive.load() && isActive())
            deleteGrabber->grab();
    });
    connect(selection, &SegmentationPanel::segmentationChanged, this, &InPreviewBrushControl::onSegmentationChanged);
    connect(selection, &SegmentationPanel::popupInProgressChanged, this,
            &InPreviewBrushControl::onPolygonPopupInProgressChanged);
    connect(selection, &SegmentationPanel::scrubInProgressChanged, this,
            &InPreviewBrushControl::onScrubInProgressChanged);
    // The palette shows the tool picked in the panel.
    connect(selection, &SegmentationPanel::toolChanged, this, [this] {
        // The selection's tools count from 0 in the same order as the palette's, starting at
        // PolygonIncludeTool; tool 2 thus becomes PolygonIncludeTool + 2. The check on the
        // sub-panel keeps a change in the hidden selection from replacing the palette's brush or
        // gradient tool.
        if (palette && selectionSubPanel->isChecked())
            palette->setTool(DrawingTool::DrawingToolType(DrawingTool::PolygonIncludeTool + selection->currentTool()));
    });
    connect(selection, &SegmentationPanel::requestShowMask, this, [this] {
        // trigger() flips the state and runs onShowMaskTriggered(), whereas setChecked() would
        // only move the check mark. Because it flips, an action already checked must be left alone
        // or the mask would go off.
        if (showMask->isEnabled() && !showMask->isChecked())
            showMask->trigger();
    });
    connect(selection, &SegmentationPanel::markerAdded, this, &InPreviewBrushControl::onMarkerAdded);
    subPanelStack->addWidget(selection);
    layout->addWidget(divider(this));

    createColorConstraintsSection(layout);
    layout->addWidget(divider(this));
    createProcessingOptionsSection(layout);
    layout->addWidget(divider(this));

    // The mask commands.
    showMask = new QAction(tr("Show Mask"), this);
    showMask->setCheckable(true);
    showMask->setEnabled(false);
    showMask->setToolTip(tr("Show Mask"));
    fillMask = new QAction(tr("Fill Mask"), this);
    fillMask->setToolTip(tr("Fill the mask for the current layer"));
    invertMask = new QAction(tr("Invert Mask"), this);
    invertMask->setToolTip(tr("Invert the mask for the current layer"));
    resetMaskCommand = new QAction(tr("Reset Mask"), this);
    resetMaskCommand->setToolTip(tr("Reset Brushing Panel adjustments"));
    connect(showMask, &QAction::triggered, this, &InPreviewBrushControl::onShowMaskTriggered);
    connect(fillMask, &QAction::triggered, this, &InPreviewBrushControl::onFillMaskTriggered);
    connect(invertMask, &QAction::triggered, this, &InPreviewBrushControl::onInvertMaskTriggered);
    connect(resetMaskCommand, &QAction::triggered, this, &InPreviewBrushControl::resetMask);
    maskToPolygonCommand = new QAction(tr("Convert to Polygon"), this);
    maskToPolygonCommand->setToolTip(tr("Convert the current mask to a single polygon"));
    connect(maskToPolygonCommand, &QAction::triggered, this, &InPreviewBrushControl::maskToPolygon);
    // Called after the commands exist, because the row puts the action pointers straight into its
    // menu.
    createMaskActionsRow(layout);
    createLinkMaskSection(layout);

    // Footer: reset the mask, close the panel.
    auto* footerFrame = new QFrame(this);
    footerFrame->setObjectName(QStringLiteral("controlPanel"));
    auto* footer = new QHBoxLayout(footerFrame);
    footer->setContentsMargins(0, 0, 0, 0);
    footerResetButton = new QToolButton(footerFrame);
    footerResetButton->setObjectName(QStringLiteral("resetButton"));
    footerResetButton->setText(tr("Reset"));
    footerResetButton->setToolTip(resetMaskCommand->toolTip());
    // The button goes through the command, so a reset takes the same path from the footer, the
    // menu, the palette and a shortcut.
    connect(footerResetButton, &QToolButton::clicked, resetMaskCommand, &QAction::trigger);
    footer->addWidget(footerResetButton);
    footer->addStretch(1);
    auto* closeAction = new QAction(tr("Close"), this);
    closeAction->setToolTip(tr("Close brush panel"));
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setDefaultAction(closeAction);
    // Closing goes through the action given to setCollapseAction(), so its checked state and its
    // other listeners follow. Until one has been given, the button does nothing.
    connect(close, &QToolButton::clicked, this, [this] {
        if (collapse)
            collapse->trigger();
    });
    footer->addWidget(close);
    layout->addWidget(footerFrame);

    linkPaletteMaskActions(QSize(20, 20));

    // The group's triggered signal comes from a click or trigger() and not from setChecked(). Code
    // that changes the sub-panel therefore calls trigger(); with setChecked() the choice would not
    // be stored and the page would not change. The toggled handlers run before this one.
    connect(subPanels, &QActionGroup::triggered, this, [this] {
        persistPanel();
        showSubPanel();
        updateOverlayVisibility();
    });
}

// Builds the constraint chooser and the three range controls with their tool strips. The axis
// index used throughout is 0 for luminance, 1 for saturation and 2 for hue; ranges, rangeStrips
// and the text tables must keep that order.
void InPreviewBrushControl::createColorConstraintsSection(QVBoxLayout* layout)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("colorPanel"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    const int labelWidth = labelWidthOf(this, { tr("Luminance"), tr("Saturation"), tr("Hue") });

    SharedSettings settings;
    settings.beginGroup(objectName());
    QToolButton* disclosure = nullptr;
    QHBoxLayout* header = disclosureHeader(panel, QStringLiteral("colorConstraintsDisclosureButton"),
                                           tr("Color Constraints"),
                                           settings.value(QStringLiteral("colorConstraintsVisible"), false).toBool(),
                                           disclosure);
    colorConstraintsDisclosure = disclosure;
    colorConstraintsPopoutButton = new QToolButton(panel);
    colorConstraintsPopoutButton->setObjectName(QStringLiteral("colorConstraintsPopoutButton"));
    colorConstraintsPopoutButton->setToolTip(tr("Pop out color constraint controls into a resizable window"));
    colorConstraintsPopoutButton->setCheckable(true);
    colorConstraintsPopoutButton->setIconSize(QSize(20, 20));
    colorConstraintsPopoutButton->setIcon(popOutIcon());
    colorConstraintsPopoutButton->setText(QStringLiteral("↗"));
    colorConstraintsPopoutButton->setAutoRaise(true);
    header->addWidget(colorConstraintsPopoutButton);
    header->addWidget(createColorPresetsButton(panel));
    panelLayout->addLayout(header);

    auto* body = new QWidget(panel);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    // The controls get a widget of their own inside the body, so that they can move to the pop-out
    // window as one piece while the body stays behind as the place they return to.
    colorConstraintsContent = new QWidget(body);
    colorConstraintsContent->setObjectName(QStringLiteral("colorConstraintsContent"));
    auto* content = new QVBoxLayout(colorConstraintsContent);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(4);
    content->addSpacing(8);
    chooser = new ConstraintChooserWidget(colorConstraintsContent);
    chooser->setObjectName(QStringLiteral("constraintChooser"));
    connect(chooser, &ConstraintChooserWidget::addConstraint, this, &InPreviewBrushControl::onAddConstraint);
    connect(chooser, &ConstraintChooserWidget::resetConstraint, this, &InPreviewBrushControl::onResetConstraint);
    connect(chooser, &ConstraintChooserWidget::removeConstraint, this, &InPreviewBrushControl::onRemoveConstraint);
    connect(chooser, &ConstraintChooserWidget::changeActiveConstraint, this,
            &InPreviewBrushControl::onChangeActiveConstraint);
    // Gives the chooser a default-constructed set to show until an image's constraints are loaded.
    chooser->setColorConstraints(ColorConstraintSet());
    content->addWidget(chooser);
    content->addWidget(divider(colorConstraintsContent));

    const QString panelName = tr("Color Constraints");
    // The arrays are filled by axis index, not by place on screen; the loop below lays them out.
    // The 360 given here is passed to the pop-out dialog as well, and the two must agree.
    ranges[2] = new QuadWheelParameterControl(panelName, QStringLiteral("Hue"), tr("Hue"), labelWidth, false, 360);
    ranges[1] = new QuadRangeParameterControl(panelName, QStringLiteral("Saturation"), tr("Saturation"), labelWidth,
                                              false, -7, 0, 70, 77);
    ranges[0] = new QuadRangeParameterControl(panelName, QStringLiteral("Luminance"), tr("Luminance"), labelWidth,
                                              false, -10, 0, 100, 110);
    // Indexed by axis like ranges, luminance first, although the hue wheel stands at the top of
    // the panel.
    const char* rangeNames[3] = { "luminanceRange", "saturationRange", "hueRange" };
    // What a saved or removed range of each axis says, luminance first.
    const char* savedTexts[3] = { QT_TR_NOOP("Luminance range saved"), QT_TR_NOOP("Saturation range saved"),
                                  QT_TR_NOOP("Hue range saved") };
    const char* removedTexts[3] = { QT_TR_NOOP("Luminance range removed"), QT_TR_NOOP("Saturation range removed"),
                                    QT_TR_NOOP("Hue range removed") };
    // The replacement must be in place before the loop, which hands the store to each strip. It is
    // owned by this control and goes with it.
    if (!rangePresetStore) {
        LogToConsole(QStringLiteral("[Warning] - InPreviewBrushControl: no colour-range presets were handed over; "
                                    "saved ranges stay with this panel"));
        rangePresetStore = new RangePresetManager(this);
    }
    // Runs backwards to lay out hue, saturation, luminance from top to bottom while the indices
    // keep their meaning.
    for (int axis : { 2, 1, 0 }) {
        QuadParameterControl* range = ranges[axis];
        range->setObjectName(QLatin1String(rangeNames[axis]));
        range->setParent(colorConstraintsContent);
        // The axis is captured by value, so one slot serves all three controls and still knows
        // which range changed.
        connect(range, &QuadParameterControl::updateValues, this,
                [this, axis](const QuadValues& values) { onRangeValues(axis, values); });
        connect(range, &QuadParameterControl::AddUndoStep, this, &InPreviewBrushControl::AddUndoStep);
        if (axis != 2)
            content->addSpacing(12);
        // Hue alone has a stretch factor, so the wheel takes the extra height when the pop-out
        // window is enlarged and the two bars keep theirs.
        content->addWidget(range, axis == 2 ? 1 : 0);
        // Its strip: ready-made and saved ranges, the eyedropper (Shift keeps
        // picking, Alt sets all three ranges) and the invert button.
        ColorRangeTools* strip = nullptr;
        // applyRange() and invertRange() belong to the concrete classes, so the type is recovered
        // before connecting. Axis 2 is built as a wheel and axes 1 and 0 as bars, so one of the
        // two branches runs for each axis and strip is set when it is used below.
        if (auto* wheel = qobject_cast<QuadWheelParameterControl*>(range)) {
            strip = new HueRangeTools(picker, wheel, rangePresetStore, nullptr);
            connect(strip, &ColorRangeTools::rangeSelected, wheel, &QuadWheelParameterControl::applyRange);
            connect(strip, &ColorRangeTools::invertRange, wheel, &QuadWheelParameterControl::invertRange);
        } else if (auto* slider = qobject_cast<QuadRangeParameterControl*>(range)) {
            if (axis == 1)
                strip = new SaturationRangeTools(picker, slider, rangePresetStore, nullptr);
            else
                strip = new LuminanceRangeTools(picker, slider, rangePresetStore, nullptr);
            connect(strip, &ColorRangeTools::rangeSelected, slider, &QuadRangeParameterControl::applyRange);
            connect(strip, &ColorRangeTools::invertRange, slider, &QuadRangeParameterControl::invertRange);
        }
        rangeStrips[axis] = strip;
        // The control places its strip under its label.
        range->setToolsWidget(strip);
        // QT_TR_NOOP marked the texts for translation; tr() looks them up when the message is
        // shown. With no window services installed the message is dropped.
        const auto notify = [](const char* text) {
            if (EditWindowServices* window = EditWindowServices::installed())
                window->showUIActionNotification(tr(text), 2000);
        };
        // The init-capture copies the pointer out of the local array, which is gone once this
        // function returns. The string literal it points to lives as long as the program.
        connect(strip, &ColorRangeTools::rangeSaved, this, [notify, text = savedTexts[axis]] { notify(text); });
        connect(strip, &ColorRangeTools::rangeRemoved, this, [notify, text = removedTexts[axis]] { notify(text); });
    }
    // A pick can set more than one axis, so the picker has one signal per axis and each goes to
    // the control of that axis.
    connect(picker, &LCHPickerCoordinator::luminanceRangeSelected,
            qobject_cast<QuadRangeParameterControl*>(ranges[0]), &QuadRangeParameterControl::applyRange);
    connect(picker, &LCHPickerCoordinator::saturationRangeSelected,
            qobject_cast<QuadRangeParameterControl*>(ranges[1]), &QuadRangeParameterControl::applyRange);
    connect(picker, &LCHPickerCoordinator::hueRangeSelected, qobject_cast<QuadWheelParameterControl*>(ranges[2]),
            &QuadWheelParameterControl::applyRange);
    bodyLayout->addWidget(colorConstraintsContent);
    panelLayout->addWidget(body);
    // The stored open state was set without a clicked signal, so it is applied to the body once by
    // hand.
    body->setVisible(disclosure->isChecked());
    connect(disclosure, &QToolButton::clicked, body, &QWidget::setVisible);

    // The controls move into a resizable window and come back when it closes.
    connect(colorConstraintsPopoutButton, &QToolButton::clicked, this, [this, labelWidth, bodyLayout](bool out) {
        if (!out) {
            if (colorConstraintsPopout)
                colorConstraintsPopout->accept();
            return;
        }
        // With a window already open a second one would take the controls away from the first.
        if (colorConstraintsPopout)
            return;
        auto* dialog = new QuadWheelDialog(labelWidth, colorConstraintsContent, this, 360);
        colorConstraintsPopout = dialog;
        connect(dialog, &QuadWheelDialog::valueChangeRequested, qobject_cast<QuadWheelParameterControl*>(ranges[2]),
                &QuadWheelParameterControl::applyValueChange);
        // All the ways of closing the dialog meet in finished: the pop-out button, the window's
        // own close button and setPanelActive() closing the panel. The work of moving the controls
        // back is therefore done here and nowhere else.
        connect(dialog, &QDialog::finished, this, [this, dialog, bodyLayout] {
            // The controls must leave the dialog before it is deleted, because a Qt parent deletes
            // its children with it. After a change of parent a widget is hidden, hence the show()
            // below.
            if (QWidget* back = dialog->takeContent()) {
                back->setParent(bodyLayout->parentWidget());
                bodyLayout->addWidget(back);
                back->show();
            }
            // The dialog is still emitting finished at this point, so it is deleted later from the
            // event loop and not on the spot.
            dialog->deleteLater();
            colorConstraintsPopout = nullptr;
            // setChecked() does not emit clicked, so resetting the button does not come back into
            // the handler that opened the window.
            colorConstraintsPopoutButton->setChecked(false);
        });
        dialog->show();
    });
    layout->addWidget(panel);
}

// Builds the two mask sliders inside a folding section. Each has one slot for its value and a
// separate one for its undo request, so a change of value does not by itself add an undo step.
void InPreviewBrushControl::createProcessingOptionsSection(QVBoxLayout* layout)
{
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("maskOptionsHolder"));
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->setSpacing(0);
    SharedSettings settings;
    settings.beginGroup(objectName());
    QToolButton* disclosure = nullptr;
    holderLayout->addLayout(disclosureHeader(holder, QStringLiteral("maskOptionsDisclosureButton"),
                                             tr("Processing Options"),
                                             settings.value(QStringLiteral("maskOptionsVisible"), false).toBool(),
                                             disclosure));
    maskOptionsDisclosure = disclosure;
    auto* processing = new QWidget(holder);
    auto* processingLayout = new QVBoxLayout(processing);
    processingLayout->setContentsMargins(0, 0, 0, 0);
    processingLayout->setSpacing(4);
    const int labelWidth = labelWidthOf(this, { tr("Suppress Noise"), tr("Feathering") });
    sensitivitySlider = new DoubleSliderControl(
        0, tr("Suppress Noise"), tr("Suppress noise in the mask by adjusting the sensitivity of the noise filter"),
        labelWidth, 2, 0.0, 10.0, 1.0);
    maskFeatheringSlider = new DoubleSliderControl(0, tr("Feathering"), tr("Amount to feather the mask around the edges"),
                                                   labelWidth, 2, 0.0, 10.0, 1.0);
    sensitivitySlider->setObjectName(QStringLiteral("sensitivitySlider"));
    maskFeatheringSlider->setObjectName(QStringLiteral("featheringSlider"));
    for (DoubleSliderControl* slider : { sensitivitySlider, maskFeatheringSlider }) {
        slider->setParent(processing);
        slider->setFallbackDefault(0);
        slider->setStepSizes(0.01, 0.1, 1);
        processingLayout->addWidget(slider);
    }
    connect(sensitivitySlider, &ParameterControl::ValueChanged, this, &InPreviewBrushControl::onSensitivityValueChanged);
    connect(sensitivitySlider, &SliderControl::AddUndoStep, this, &InPreviewBrushControl::onSensitivityAddUndoStep);
    connect(maskFeatheringSlider, &ParameterControl::ValueChanged, this,
            &InPreviewBrushControl::onFeatheringValueChanged);
    connect(maskFeatheringSlider, &SliderControl::AddUndoStep, this, &InPreviewBrushControl::onFeatheringAddUndoStep);
    holderLayout->addWidget(processing);
    // As in the other sections, the first visibility comes from the button's state, because the
    // connection below reacts to clicks only.
    processing->setVisible(disclosure->isChecked());
    connect(disclosure, &QToolButton::clicked, processing, &QWidget::setVisible);
    layout->addWidget(holder);
}

// Lays out the Show Mask box, the thumbnail, the mask tools and the Actions menu. It needs
// showMask and the four mask commands to exist already.
void InPreviewBrushControl::createMaskActionsRow(QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* showMaskBox = new ActionCheckBox(this);
    showMaskBox->setObjectName(QStringLiteral("showMaskCheckBox"));
    showMaskBox->setAction(showMask);
    row->addWidget(showMaskBox);
    row->addSpacing(4);
    layerThumbnailButton = new QToolButton(this);
    layerThumbnailButton->setObjectName(QStringLiteral("layerThumbnailButton"));
    layerThumbnailButton->setPopupMode(QToolButton::InstantPopup);
    layerThumbnailButton->setAutoRaise(true);
    layerThumbnailButton->setProperty("MenuIndicator", false);
    layerThumbnailButton->setProperty("LayerThumbnail", true);
    // The thumbnail is a second way to press Show Mask. It triggers the action, so the check box
    // beside it changes too.
    connect(layerThumbnailButton, &QToolButton::clicked, showMask, &QAction::trigger);
    row->addWidget(layerThumbnailButton);
    maskTools = new MaskTools(false, nullptr);
    // This control's own, not whichever window's a look-up would find first.
    maskTools->setShowMaskAction(showMask);
    row->addWidget(maskTools);
    row->addStretch(1);
    auto* actions = new Picklist(this);
    actions->setObjectName(QStringLiteral("maskActionPicklist"));
    maskActionMenu = new QMenu(actions);
    maskActionMenu->setObjectName(QStringLiteral("maskActionMenu"));
    // The menu shows the same action objects that the palette and the shortcuts use, so enabling
    // or disabling a command takes effect in all of them at once.
    maskActionMenu->addActions({ fillMask, invertMask, resetMaskCommand, maskToPolygonCommand });
    actions->setMenu(maskActionMenu);
    actions->setFixedText(tr("Actions"));
    row->addWidget(actions);
    layout->addLayout(row);
}

// Draws the current layer's mask on the thumbnail button and on the palette. With no layers, no
// current layer or no thumbnail, the icon stays empty and still goes to both, so the picture of an
// earlier layer does not linger.
void InPreviewBrushControl::refreshLayerThumbnail()
{
    if (!layerThumbnailButton)
        return;
    QIcon icon;
    if (layers && layers->currentLayer() >= 0) {
        // The thumbnail is fitted to the button's icon size with its shape kept: a 200 x 100 mask
        // in a 20 x 20 icon becomes 20 x 10.
        const QPixmap mask =
            layers->data(layers->index(layers->currentLayer(), 0), LayersTableModel::MaskThumbnailRole).value<QPixmap>();
        if (!mask.isNull())
            icon = QIcon(mask.scaled(layerThumbnailButton->iconSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    layerThumbnailButton->setIcon(icon);
    if (palette)
        palette->setShowMaskIcon(icon);
}

// Registers the panel's commands with the ShortcutManager from one table. A row either names an
// action that buildPanel() made and connected, or has none and gets a new action that is connected
// further down.
void InPreviewBrushControl::registerShortcuts()
{
    ShortcutManager* shortcuts = ShortcutManager::instance();
    const QStringList category { tr("Navigating"), tr("Toolbar") };
    // The identifier is how the manager knows a command, and the key is its default. An empty
    // QKeySequence gives the command no default key but still registers it. A new row without an
    // action also needs a branch in the chain at the end of the loop.
    const struct
    {
        const char* identifier;
        const char* text;
        QKeySequence keys;
        QAction* action;
        // What the action's tool tip says before its key; none: no tool tip.
        const char* toolTip;
    } table[] = {
        { "previousBrush", QT_TR_NOOP("Previous Brush"), QKeySequence(Qt::SHIFT + Qt::Key_Comma), nullptr, nullptr },
        { "nextBrush", QT_TR_NOOP("Next Brush"), QKeySequence(Qt::SHIFT + Qt::Key_Period), nullptr, nullptr },
        { "forceEraser", QT_TR_NOOP("Force Eraser"), QKeySequence(), nullptr, nullptr },
        { "resetLayer", QT_TR_NOOP("Reset Mask"), QKeySequence(), resetMaskCommand,
          QT_TR_NOOP("Reset Brushing Panel adjustments") },
        { "showMask", QT_TR_NOOP("Show Mask"), QKeySequence(Qt::SHIFT + Qt::Key_M), showMask,
          QT_TR_NOOP("Show Mask") },
        { "fillMask", QT_TR_NOOP("Fill Mask"), QKeySequence(), fillMask,
          QT_TR_NOOP("Fill the mask for the current layer") },
        { "invertMask", QT_TR_NOOP("Invert Mask"), QKeySequence(), invertMask,
          QT_TR_NOOP("Invert the mask for the current layer") },
        { "maskToPolygon", QT_TR_NOOP("Convert to Polygon"), QKeySequence(), maskToPolygonCommand,
          QT_TR_NOOP("Convert the current mask to a single polygon") },
        { "rotateShowPinsPolicy", QT_TR_NOOP("Rotate Show Pins Policy"), QKeySequence(Qt::CTRL + Qt::Key_F5),
          nullptr, nullptr },
    };
    for (const auto& row : table) {
        const QString identifier = QLatin1String(row.identifier);
        QAction* given = row.action ? row.action : new QAction(tr(row.text), this);
        // Without a ShortcutManager the result is null for each row, so each takes the path of a
        // refused shortcut.
        QAction* action = shortcuts ? shortcuts->addWindowAction(identifier, tr(row.text), { row.keys }, given) : nullptr;
        // A second brush control, or a key taken by another program part:
        // the command stays on its button, without the shortcut.
        if (!action) {
            LogToConsole(QStringLiteral("[Warning] - InPreviewBrushControl: the shortcut %1 is not available")
                             .arg(identifier));
            // An action made just for this row has no button to live on, so it is deleted. One
            // that belongs to the panel is kept, because its buttons and menu still use it.
            if (!row.action)
                delete given;
            continue;
        }
        shortcuts->setDefaultCategory(identifier, category);
        shortcuts->setToolTip(identifier, row.toolTip ? tr(row.toolTip) : QString());
        // Adding the action to this widget is what lets Qt act on its key; an action that sits on
        // no widget gets no shortcut events.
        addAction(action);
        // The rows with an action of their own are missing from this chain because buildPanel()
        // has connected them. Connecting them again would run each command twice per key press,
        // and Show Mask would undo itself.
        if (identifier == QLatin1String("previousBrush"))
            connect(action, &QAction::triggered, brushes, &BrushManager::previousBrush);
        else if (identifier == QLatin1String("nextBrush"))
            connect(action, &QAction::triggered, brushes, &BrushManager::nextBrush);
        else if (identifier == QLatin1String("forceEraser"))
            connect(action, &QAction::triggered, this, [this] {
                brushes->forceEraser();
                onEraserChanged(brushes->eraser());
            });
        else if (identifier == QLatin1String("rotateShowPinsPolicy"))
            connect(action, &QAction::triggered, this, &InPreviewBrushControl::rotateShowPinsPolicy);
    }
    // The Reset button names the shortcut the user gave the command.
    footerResetButton->setToolTip(resetMaskCommand->toolTip());
}

// Takes the action that opens and closes the panel, which the Close button and the grid view use
// later.
void InPreviewBrushControl::setCollapseAction(QAction* action)
{
    // The first action given stays; a null one or a second one is ignored. This also keeps
    // persist() from being connected twice.
    if (collapse || !action)
        return;
    collapse = action;
    // The brush state is stored at each trigger of the action, whether it opens or closes the
    // panel.
    connect(action, &QAction::triggered, brushes, &BrushManager::persist);
}

// A preset picked while the gradients or the selection are showing brings the Brush sub-panel
// back. It is triggered and not just checked, so that the page changes and the choice is stored.
void InPreviewBrushControl::onBrushSelected(const BrushPreset& brush)
{
    if (!brushSubPanel->isChecked())
        brushSubPanel->trigger();
    // From now on the sliders' fallback values are those of this preset. One of width 30, feather
    // 50 and flow 20 replaces the starting 15, 100 and 10.
    sizeSlider->setFallbackDefault(brush.width());
    featheringSlider->setFallbackDefault(brush.feather());
    flowSlider->setFallbackDefault(brush.flow());
    updateBrushText();
}

// Serves both a new choice and a renamed preset, since it asks the manager for the selected one
// each time. With no manager or no selection the button reads "None".
void InPreviewBrushControl::updateBrushText()
{
    const Preset* selected = brushes->presetManager() ? brushes->presetManager()->selectedPreset() : nullptr;
    presetButton->setFixedText(selected ? selected->displayName() : tr("None"));
}

// Opens the sub-panel with the given index by triggering its action. Nothing happens when it is
// already open, when its action is disabled or when no action has that index, so a stored 7 leaves
// the current sub-panel in place.
void InPreviewBrushControl::chooseSubPanel(int subPanel)
{
    for (QAction* action : subPanels->actions())
        if (action->property("subPanel").toInt() == subPanel && action->isEnabled() && !action->isChecked())
            action->trigger();
}

// Stores the panel's state when it closes and at each switch of sub-panel. The pins policy is read
// back by the constructor, and the open states by the code that builds the sections; the key names
// must match on both sides.
void InPreviewBrushControl::persistPanel() const
{
    NativeSettings plain;
    plain.beginGroup(objectName());
    if (QAction* checked = subPanels ? subPanels->checkedAction() : nullptr)
        plain.setValue(QStringLiteral("subPanel"), checked->property("subPanel").toInt());
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("showPinsPolicy"), pinsPolicy);
    if (colorConstraintsDisclosure)
        settings.setValue(QStringLiteral("colorConstraintsVisible"), colorConstraintsDisclosure->isChecked());
    if (maskOptionsDisclosure)
        settings.setValue(QStringLiteral("maskOptionsVisible"), maskOptionsDisclosure->isChecked());
    if (drawMaskDisclosure)
        settings.setValue(QStringLiteral("drawMaskVisible"), drawMaskDisclosure->isChecked());
}

// Starts listening to the scene the overlay lies in: to the scene itself, the viewports of its
// views and the main view. It can be called repeatedly, from the opening of the panel and from
// itemChange(), without adding anything twice.
void InPreviewBrushControl::attachScene()
{
    auto* main = qobject_cast<MainScene*>(QGraphicsItem::scene());
    // The cast gives null when there is no scene or it is not a MainScene. The same scene as
    // before needs no work; for any other, the old one is left first, and a null one ends there.
    if (main == scene.data())
        return;
    detachScene();
    if (!main)
        return;
    scene = main;
    scene->installEventFilter(this);
    // The filter goes on the viewport because a QGraphicsView receives its mouse and wheel events
    // there, not on the view itself.
    for (QGraphicsView* view : scene->views())
        view->viewport()->installEventFilter(this);
    if (scene->mainView())
        scene->mainView()->installEventFilter(this);
    connect(scene, &QGraphicsScene::sceneRectChanged, this, &InPreviewBrushControl::onSceneRectChanged);
}

// Undoes attachScene() step for step; a filter or connection added there must be removed here too.
// Without a scene it returns at once, so it may be called at any time.
void InPreviewBrushControl::detachScene()
{
    if (!scene)
        return;
    scene->removeEventFilter(this);
    for (QGraphicsView* view : scene->views())
        view->viewport()->removeEventFilter(this);
    if (scene->mainView())
        scene->mainView()->removeEventFilter(this);
    disconnect(scene, &QGraphicsScene::sceneRectChanged, this, &InPreviewBrushControl::onSceneRectChanged);
    // Cleared last, since the removals above still need the pointer. A null here also lets the
    // next attachScene() connect to this same scene again.
    scene = nullptr;
}

// Follows the overlay item when it moves to another scene while the panel is open. With the panel
// closed nothing is attached; setPanelActive() does that on opening. The change is passed to the
// base class in either case.
QVariant InPreviewBrushControl::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSceneHasChanged && brushPanelActive.load() && isActive())
        attachScene();
    return InPreviewParameterControl::itemChange(change, value);
}

// Opens or closes the panel. Opening connects to the window, scene and layers, drops the old edit
// state, reloads the image and restores the palette and sub-panel. Closing stores the state,
// settles unfinished work and undoes the connections. isActive() keeps its old value until the
// common end of both branches, so the handlers that run in between still see the panel as it was.
void InPreviewBrushControl::setPanelActive(bool open)
{
    // Opening twice would connect everything twice.
    if (open == isActive()) {
        // Even without a change of state the flag and the Show Mask command are set again, so that
        // they agree with the panel.
        markBrushPanelActive(open);
        showMask->setEnabled(open);
        return;
    }
    // This local hides the member of the same name, which is why the Selection sub-panel is
    // written this->selection in this function.
    QItemSelectionModel* selection = itemModel ? itemModel->selectionModel() : nullptr;
    if (open) {
        // A compare layout showing only thumbnails has nowhere to brush.
        if (hooks.settleActiveView)
            hooks.settleActiveView();
        if (hooks.window)
            hooks.window->installEventFilter(this);
        // The item may have entered its scene while the panel was closed, when itemChange()
        // attaches nothing, so the scene is looked up here.
        attachScene();
        if (selection)
            connect(selection, &QItemSelectionModel::currentChanged, this, &InPreviewBrushControl::onCurrentChanged,
                    Qt::UniqueConnection);
        connectLayers(true);
        onWidthChanged(brushes->width());
        // A hover preview of a preset would be loaded as the real edit.
        if (EditWindowServices* services = EditWindowServices::installed())
            services->endParameterPreview();
        // The parameters, strokes and regions of the last session are dropped before the reload,
        // so nothing of the previous image mixes with the current one.
        params.reset();
        strokes.clear();
        clearRegions();
        // Set before the layers are synchronized and the image is reloaded, so that code run by
        // those steps and testing the flag finds the panel open.
        markBrushPanelActive(true);
        showMask->setEnabled(true);
        // Every selected image gets the layer brushed on, so that the strokes
        // reach them all.
        if (layers)
            layers->synchronizeLayers();
        reloadFromItem();
        deleteGrabber->grab();
        this->selection->brushPanelToggled(true);
        QSettings plain;
        plain.beginGroup(objectName());
        if (plain.value(QStringLiteral("showDrawingTool"), true).toBool()) {
            // The button can still be checked from the last time, because closing the panel hides
            // the palette without unchecking it. A click would then uncheck it and hide the
            // palette, so in that case the palette is shown directly.
            if (!popOut->isChecked())
                popOut->click();
            else
                palette->show();
        }
        chooseSubPanel(plain.value(QStringLiteral("subPanel"), 0).toInt());
        // Back on a selection, its mask shows at once.
        if (selectionSubPanel->isChecked()) {
            // onSelectionSubPanelToggled() does this too, but it returns early while isActive() is
            // false, as it still is here. With no segmentation stroke the index is negative and
            // region stays null.
            const int at = strokes.indexOfFirst(Stroke::SegmentationKind);
            const auto* region = at >= 0 ? static_cast<const SegmentationRegion*>(strokes.strokes().at(at)) : nullptr;
            if (region && !region->polygons().isEmpty() && !showMask->isChecked())
                showMask->trigger();
        }
    } else {
        // A lasso left standing is kept as what it traced.
        this->selection->brushPanelToggled(false);
        // Stored while the buttons still show the user's state, before the closing steps below
        // change anything.
        persistPanel();
        {
            NativeSettings settings;
            settings.beginGroup(objectName());
            settings.setValue(QStringLiteral("showDrawingTool"), popOut->isChecked());
        }
        // The pop-out button stays checked: the palette returns with the panel.
        if (popOut->isChecked()) {
            // Hiding the palette makes it report closed, and the handler in buildPanel() would
            // uncheck the button. The flag holds that back for just this call and must be cleared
            // straight after, or later closings by the user would go unnoticed.
            hidingWithPanel = true;
            palette->hide();
            hidingWithPanel = false;
        }
        // The constraint controls come home with the panel.
        if (colorConstraintsPopout)
            colorConstraintsPopout->accept();
        if (colorPresets)
            colorPresets->clearSelection();
        // An open stroke, a pending move and a running conversion are settled before the scene and
        // the layers are let go, while the connections they may need still stand.
        endStrokeWithoutStep();
        regions->flushPendingMove();
        cancelConversion();
        if (hooks.window)
            hooks.window->removeEventFilter(this);
        detachScene();
        if (selection)
            disconnect(selection, &QItemSelectionModel::currentChanged, this,
                       &InPreviewBrushControl::onCurrentChanged);
        connectLayers(false);
        cursor->setFilled(false);
        cursor->hide();
        // An eraser switched on for the moment is switched back, so the brush does not come up in
        // the wrong mode at the next opening.
        if (altEraser) {
            brushes->toggleEraser();
            altEraser = false;
        }
        // Released after the selection was told of the closing: if it hands the keys back during
        // that call, the handler in buildPanel() grabs Delete again, because both flags still read
        // active.
        deleteGrabber->release();
        arrowsGrabber->release();
        // The mask display goes off with the panel.
        if (showMask->isChecked())
            showMask->trigger();
    }
    // The common end of both branches. On closing it must follow the Show Mask trigger above,
    // which has to reach the command while it is still enabled.
    markBrushPanelActive(open);
    showMask->setEnabled(open);
    // Comes before showSubPanel(), which reads isActive() to decide whether the regions and the
    // polygons are shown. The calls made during opening saw the old value, so this last one
    // settles the overlays.
    setActive(open);
    showSubPanel();
}

// Switching to the grid closes an open panel through its collapse action, as the Close button
// does. Leaving the grid does not open it again.
void InPreviewBrushControl::onIsGridChanged(bool isGrid)
{
    if (isGrid && collapse && collapse->isChecked())
        collapse->trigger();
}

// Carries a click in the palette over to the panel. Each group of tools first brings up its
// sub-panel, then presses the matching button there, so a tool chosen in the palette and one
// chosen in the panel take the same path. Sub-panels and buttons are triggered only when
// unchecked, to avoid running their handlers needlessly.
void InPreviewBrushControl::onToolClicked(int tool)
{
    if (tool == DrawingTool::BrushTool || tool == DrawingTool::EraserTool) {
        if (!brushSubPanel->isChecked())
            brushSubPanel->trigger();
        if (tool == DrawingTool::BrushTool)
            brushes->forceBrush();
        else
            brushes->forceEraser();
        onEraserChanged(brushes->eraser());
        return;
    }
    if (tool == DrawingTool::RadialTool || tool == DrawingTool::PlanarTool || tool == DrawingTool::HalfPlanarTool) {
        if (!gradientSubPanel->isChecked())
            gradientSubPanel->trigger();
        // The reverse of the step that turns a gradient type into a palette tool: RadialTool gives
        // type 1, and a tool two values above it gives type 3.
        const int type = tool - DrawingTool::RadialTool + 1;
        for (QAction* action : gradientTypeGroup->actions())
            if (action->property("type").toInt() == type)
                action->trigger();
        return;
    }
    if (tool == DrawingTool::PolygonIncludeTool || tool == DrawingTool::PolygonExcludeTool) {
        if (!selectionSubPanel->isChecked())
            selectionSubPanel->trigger();
        QToolButton* button = tool == DrawingTool::PolygonIncludeTool ? selection->includeButton()
                                                                      : selection->excludeButton();
        if (!button->isChecked())
            button->click();
        // Lasso drawing may still be on from an earlier tool, so the polygon and marker tools turn
        // it off explicitly.
        polygons->setLassoMode(false);
        // Set by hand because a button that was already checked is not clicked, and then no
        // toolChanged arrives to move the palette.
        palette->setTool(DrawingTool::DrawingToolType(tool));
        return;
    }
    if (tool == DrawingTool::MarkerIncludeTool || tool == DrawingTool::MarkerExcludeTool
        || tool == DrawingTool::MarkerBorderTool) {
        if (!selectionSubPanel->isChecked())
            selectionSubPanel->trigger();
        // Three marker tools map to the polygon's sub-types; whatever is neither Include nor
        // Exclude is Border, which the condition above guarantees.
        const int subType = tool == DrawingTool::MarkerIncludeTool ? CoordinatePolygon::Include
            : tool == DrawingTool::MarkerExcludeTool                ? CoordinatePolygon::Exclude
                                                                    : CoordinatePolygon::Border;
        QToolButton* button = selection->markerButton(subType);
        if (!button->isChecked())
            button->click();
        polygons->setLassoMode(false);
        palette->setTool(DrawingTool::DrawingToolType(tool));
        return;
    }
    if (tool == DrawingTool::LassoTool || tool == DrawingTool::DifferenceTool) {
        if (!selectionSubPanel->isChecked())
            selectionSubPanel->trigger();
        // The reverse of the offset in the toolChanged handler: the palette's tool minus
        // PolygonIncludeTool is the selection's own number, so PolygonIncludeTool + 2 finds button
        // 2.
        QToolButton* button = selection->toolButton(tool - DrawingTool::PolygonIncludeTool);
        if (!button->isChecked())
            button->click();
        // Both tools share this branch, but only the lasso turns the lasso mode on; choosing the
        // difference tool turns it off.
        polygons->setLassoMode(tool == DrawingTool::LassoTool);
        palette->setTool(DrawingTool::DrawingToolType(tool));
        return;
    }
    // Any tool not handled above is logged, and the palette goes back to the brush or the eraser,
    // whichever the manager has.
    LogToConsole(QStringLiteral("[Warning] - InPreviewBrushControl: the %1 tool is not available in this version")
                     .arg(DrawingTool::toolText(tool)));
    palette->setTool(brushes->eraser() ? DrawingTool::EraserTool : DrawingTool::BrushTool);
    // The click has already moved the check mark to the refused tool, so each button is set again
    // from the palette's actual tool. Tools without a button are skipped.
    for (int t : palette->tools())
        if (QToolButton* button = palette->toolButton(t))
            button->defaultAction()->setChecked(t == palette->tool());
}

// Brings the pages and the overlays in line with the checked sub-panel and the panel's active
// state. It changes neither of them, so it can be called again whenever one of the two has
// changed.
void InPreviewBrushControl::showSubPanel()
{
    const bool selecting = selectionSubPanel->isChecked();
    brushPage->setVisible(brushSubPanel->isChecked());
    const bool gradients = gradientSubPanel->isChecked();
    gradientsPanel->setVisible(gradients);
    // The regions belong beside this item, under the same parent, and that parent may have changed
    // since the last call. The comparison avoids a needless move.
    if (regions->parentItem() != parentItem())
        regions->setParentItem(parentItem());
    // Region editing needs all three: the Gradient sub-panel, an open panel and a parent item to
    // lie in. The qualified call enables the graphics item itself.
    regions->QGraphicsItem::setEnabled(gradients && isActive() && parentItem());
    selection->setVisible(selecting);
    // The polygons lie over the image, above the brush.
    if (polygons->parentItem() != parentItem())
        polygons->setParentItem(parentItem());
    // Only the wish is noted here; updateOverlayVisibility() on the next line applies it. A
    // missing parent item keeps the polygons hidden even with the panel open on the selection.
    polygonsShown = selecting && isActive() && parentItem();
    updateOverlayVisibility();
    if (!brushSubPanel->isChecked())
        cursor->hide();
}

// Gives the palette the same action objects as the panel's row and menu, so the commands keep one
// state in both places. Call it after the mask commands exist.
void InPreviewBrushControl::linkPaletteMaskActions(const QSize& iconSize)
{
    if (palette)
        palette->setShowMaskAction(showMask, {fillMask, invertMask, resetMaskCommand, maskToPolygonCommand}, iconSize);
}

// Prepares the palette, the keyboard focus and the constraint controls when the Selection
// sub-panel comes up, and shows the mask if the selection already has polygons.
void InPreviewBrushControl::onSelectionSubPanelToggled(bool shown)
{
    // While the panel is still opening, isActive() is false and this returns; setPanelActive()
    // shows the mask itself in that case.
    if (!shown || !isActive())
        return;
    // The palette shows the selection's tool, and the keys go to the preview.
    const int tool = selection->currentTool();
    // The selection's tools run from 0 to 6, so a negative number, meaning no usable tool, or one
    // beyond the range leaves the palette as it is.
    if (palette && tool >= 0 && tool <= 6)
        palette->setTool(DrawingTool::DrawingToolType(tool + DrawingTool::PolygonIncludeTool));
    // Without the focus on the view, key presses would still go to the button that was just
    // clicked.
    if (scene && scene->mainView() && scene->mainView()->graphicsView())
        scene->mainView()->graphicsView()->setFocus(Qt::OtherFocusReason);
    const int at = strokes.indexOfFirst(Stroke::SegmentationKind);
    if (at < 0)
        return;
    // The cast relies on the kind: a stroke found as SegmentationKind is a SegmentationRegion. The
    // pointer refers into strokes and is used only within this call.
    const auto* region = static_cast<const SegmentationRegion*>(strokes.strokes().at(at));
    // The constraint the selection limits becomes the one the controls edit.
    activeConstraint = region->podIndex();
    // activeConstraint alone changes nothing on screen; the controls are refreshed to show the
    // ranges of the constraint now chosen.
    refreshConstraintControls();
    if (!region->polygons().isEmpty() && !showMask->isChecked() && showMask->isEnabled())
        showMask->trigger();
}
