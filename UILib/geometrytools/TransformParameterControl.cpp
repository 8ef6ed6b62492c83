/*
 * Turns the crop and transform panel's widgets, presets and dialogs into one set of transform
 * parameters, and writes these to the selected media items as a live preview. An edit changes
 * params, applyToSelection stores them in the model through applyToItems, and updateControls then
 * carries params back to the widgets and the overlay under the updatingControls guard. Opening the
 * tool connects it to the model's selection; items that leave the selection, or a closing tool,
 * get the preview turned into a committed, undoable change. Meanwhile the picture beneath the
 * overlay is rendered without its transform, by way of a zero-length timer that gathers requests.
 */
#include "TransformParameterControl.h"

#include "CachedTransformPicture.h"
#include "MenuText.h"

#include "DynamicColorControl.h"

#include "AspectRatioDialog.h"
#include "AspectRatioPreset.h"
#include "AspectRatioPresetManager.h"
#include "AppEnvironment.h"
#include "CanvasSizeDialog.h"
#include "ClickableLabel.h"
#include "DoubleSliderControl.h"
#include "IntSliderControl.h"
#include "PicklistWidget.h"
#include "SliderControl.h"
#include "PartialPreset.h"
#include "ToolbarControlPanel.h"
#include "TransformPresetManager.h"
#include "EditParameterKeys.h"
#include "ImageMediaItem.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "MediaParams.h"
#include "MediaParamsServices.h"
#include "StrokeList.h"
#include "NativeSettings.h"
#include "TransformGeometry.h"
#include "TransformPreviewControl.h"
#include "TransformRenderer.h"
#include "TransformZone.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QCheckBox>
#include <QSettings>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QGuiApplication>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The host adapter's launch mode of the host plug-in's server.
constexpr int kPluginLaunchMode = 3;

// The preset an action stands for: its own action holds the preset, a menu's
// copy holds its uuid. Null for one the manager does not hold.
Preset* presetOf(PresetManager* manager, QAction* action)
{
    if (!manager || !action)
        return nullptr;
    // A QVariant that holds a uuid converts to a null Preset pointer, and that is what sends a
    // menu's copy on to the uuid lookup below.
    if (auto* preset = action->data().value<Preset*>())
        return manager->indexOf(preset) >= 0 ? preset : nullptr;
    return manager->findPreset(action->data().toUuid());
}

// A layer without the value counts as not shown. hideLayersAbove therefore leaves it alone, and
// restoreHiddenLayers does not later give it a value that it did not have.
bool layerShown(const QVariant& value)
{
    return value.isValid() && value.toBool();
}

} // namespace

// Order matters here: the overlay comes first because connectDisplayOptions reads its state, and
// updateControls comes last because it fills widgets from all over the panel, which must exist by
// then.
TransformParameterControl::TransformParameterControl(MediaItemsModel* itemsModel, bool cropEnabled, QWidget* parent)
    : ParameterControl(parent), model(itemsModel), withCrop(cropEnabled)
{
    // The name is also the settings group in restoreSettings and saveSettings, so a changed name
    // loses sight of the stored values.
    setObjectName(QStringLiteral("TransformParameterControl"));
    overlay = new TransformPreviewControl(this, cropEnabled);
    connect(overlay, &TransformPreviewControl::slideInProgressChanged, this,
            &TransformParameterControl::setSlideInProgress);
    // Requests within one pass of the event loop make one render.
    renderTimer = new QTimer(this);
    renderTimer->setSingleShot(true);
    renderTimer->setInterval(0);
    connect(renderTimer, &QTimer::timeout, this, &TransformParameterControl::renderPreview);
    // A slide pauses the window's other renders: one made of typed values,
    // arrow keys or wheel turns has no release to end it, so it ends when
    // the steps pause.
    slideEndTimer = new QTimer(this);
    slideEndTimer->setSingleShot(true);
    // Each step taken without the mouse restarts the 400 ms. Wheel turns at 0, 300 and 600 ms make
    // one slide that ends at 1000 ms.
    slideEndTimer->setInterval(400);
    // A mouse that rests during a drag must not end the slide; its release does that.
    connect(slideEndTimer, &QTimer::timeout, this, [this] {
        if (!sliderHeld)
            endSlide();
    });

    // One column, every slider label as wide as the widest, so that the
    // panel fits the side bar.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    // The layout has no parent yet. addLayout takes ownership, so a row that is made must also be
    // added.
    const auto row = [](int spacing = 0) {
        auto* r = new QHBoxLayout;
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(spacing);
        return r;
    };
    // QIcon::Active is the picture for a button under the mouse. Callers that need a disabled or a
    // checked picture add it to the icon afterwards.
    const auto iconButton = [this](const char* name, const QString& tip, const char* normal, const char* active,
                                   int iconSide) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        QIcon icon;
        icon.addFile(QStringLiteral("res:%1.png").arg(QLatin1String(normal)), QSize(), QIcon::Normal, QIcon::Off);
        icon.addFile(QStringLiteral("res:%1.png").arg(QLatin1String(active)), QSize(), QIcon::Active, QIcon::Off);
        b->setIcon(icon);
        b->setIconSize(QSize(iconSide, iconSide));
        return b;
    };
    // Widened to double, the float gives limits of about 0.60000002 either way, just beyond 0.6,
    // so a value of exactly 0.6 lies within the range.
    const float keystone = 0.6f;
    // The order must match the slider enumerators: the same index picks the row here, the slider,
    // and the entry in the value arrays of updateControls and onSliderValue. onSliderValue also
    // relies on both scales, both keystones and the rotation standing before the offsets.
    const struct {
        const char* name;
        QString label;
        int decimals;
        double minimum, maximum, step, fallback;
    } rows[SliderCount] = {
        {"xScaleSlider", tr("Scale X"), 2, 0.5, 2, 0.01, 1},
        {"yScaleSlider", tr("Scale Y"), 2, 0.5, 2, 0.01, 1},
        {"verticalKeystoneSlider", tr("Vertical"), 2, -double(keystone), double(keystone), 0.01, 0},
        {"horizontalKeystoneSlider", tr("Horizontal"), 2, -double(keystone), double(keystone), 0.01, 0},
        {"rotationSlider", tr("Rotation"), 2, -60, 60, 0.1, 0},
        {"xOffsetSlider", tr("Offset X"), 2, -2, 2, 0.01, 0},
        {"yOffsetSlider", tr("Offset Y"), 2, -2, 2, 0.01, 0},
    };
    // "Size" takes part in the measurement because the grid size slider further down is given the
    // same label width.
    int labelWidth = fontMetrics().horizontalAdvance(tr("Size")) + 6;
    for (const auto& r : rows)
        labelWidth = std::max(labelWidth, fontMetrics().horizontalAdvance(r.label) + 6);
    for (int i = 0; i < SliderCount; ++i) {
        sliders[i] = new DoubleSliderControl(0, rows[i].label, QString(), labelWidth, rows[i].decimals,
                                             rows[i].minimum, rows[i].maximum, rows[i].step);
        sliders[i]->setObjectName(QLatin1String(rows[i].name));
        sliders[i]->setStepSizes(0.01, 0.1, 0.5);
        sliders[i]->setFallbackDefault(rows[i].fallback);
        // Comes before ValueChanged is connected, so the starting value can't open a slide or
        // reach the model.
        sliders[i]->ResetToDefaults();
        if (i == Rotation || i == VerticalKeystone || i == HorizontalKeystone)
            sliders[i]->setCenteredStyleDisabled(true);
        connect(sliders[i], &ParameterControl::ValueChanged, this,
                [this, i](int, const QVariant& value) { onSliderValue(i, value.toDouble()); });
        // One flag serves these sliders and the greyscale slider, as the mouse drags one of them
        // at a time. While it is set, neither a pause nor an undo step ends the slide.
        connect(sliders[i], &SliderControl::mouseWentDown, this, [this] { sliderHeld = true; });
        connect(sliders[i], &SliderControl::mouseWasReleased, this, [this] {
            sliderHeld = false;
            endSlide();
        });
        // A typed value, a key step or a click ends its slide with its undo step.
        connect(sliders[i], &SliderControl::AddUndoStep, this, [this] {
            if (!sliderHeld)
                endSlide();
        });
        // The centred sliders ask their owner to reset them: to a straight picture.
        if (i == Rotation || i == VerticalKeystone || i == HorizontalKeystone)
            connect(sliders[i], &SliderControl::resetRequested, this, [this, i] {
                // Takes the same path as a drag, so the reset is constrained and stored like one,
                // then ends at once instead of waiting for the timer. With the value already 0,
                // onSliderValue returns early and endSlide finds nothing to end.
                onSliderValue(i, 0.0);
                endSlide();
            });
    }

    constrainBox = new QCheckBox(tr("Constrain Crop"), this);
    constrainBox->setObjectName(QStringLiteral("constrainCheckBox"));
    constrainBox->setToolTip(tr("Constrain crop to only valid image pixels"));
    // clicked, unlike toggled, is not emitted by setChecked, so updateControls can set the box
    // without coming back as an edit.
    connect(constrainBox, &QCheckBox::clicked, this, &TransformParameterControl::onConstrainClicked);
    presetButton = iconButton("presetButton", QString(), "gear_normal", "gear_active", 20);
    presetButton->setFixedSize(22, 22);
    presetButton->setPopupMode(QToolButton::InstantPopup);
    presetButton->setProperty("MenuIndicator", false);
    presetButton->setFocusPolicy(Qt::ClickFocus);
    transformPresetMenu = new QMenu(presetButton);
    transformPresetMenu->setObjectName(QStringLiteral("transformPresetsMenu"));
    transformPresetMenu->setToolTipsVisible(true);
    presetButton->setMenu(transformPresetMenu);
    connect(transformPresetMenu, &QMenu::aboutToShow, this, &TransformParameterControl::presetMenuAboutToShow);
    connect(transformPresetMenu, &QMenu::aboutToHide, this, &TransformParameterControl::presetMenuAboutToHide);
    QHBoxLayout* top = row();
    top->addWidget(constrainBox);
    top->addStretch();
    top->addWidget(presetButton);
    layout->addLayout(top);
    layout->addSpacing(8);

    // The crop: drawn, its ratio and orientation, its size and the canvas.
    drawCropToolButton = iconButton("drawCropButton",
                                    tr("Drag a rectangle from one corner to the other to specify the crop region"),
                                    "crop-draw-normal", "crop-draw-active", 20);
    drawCropToolButton->setCheckable(true);
    // Without an icon the button would be blank, so it shows a word instead. The level and lock
    // buttons do the same.
    if (drawCropToolButton->icon().isNull())
        drawCropToolButton->setText(tr("Draw"));
    auto* canvasLabel = new QLabel(tr("Canvas"), this);
    QHBoxLayout* canvasRow = row();
    canvasRow->addWidget(canvasLabel);
    canvasRow->addStretch();
    canvasRow->addWidget(drawCropToolButton);
    layout->addLayout(canvasRow);
    auto* aspectLabel = new QLabel(tr("Aspect Ratio:"), this);
    aspectButton = new QToolButton(this);
    aspectButton->setObjectName(QStringLiteral("aspectRatioPicklist"));
    aspectButton->setToolTip(tr("Select an aspect ratio"));
    aspectButton->setPopupMode(QToolButton::InstantPopup);
    aspectButton->setFocusPolicy(Qt::NoFocus);
    aspectButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    aspectButton->setMinimumWidth(40);
    ratioMenu = new QMenu(aspectButton);
    ratioMenu->setObjectName(QStringLiteral("aspectRatioMenu"));
    ratioMenu->setToolTipsVisible(true);
    aspectButton->setMenu(ratioMenu);
    defaultRatioGroup = new QActionGroup(this);
    createRatioAction = new QAction(tr("Create Custom Aspect Ratio..."), this);
    connect(createRatioAction, &QAction::triggered, this, &TransformParameterControl::createAspectRatio);
    connect(ratioMenu, &QMenu::aboutToShow, this, &TransformParameterControl::aspectRatioMenuAboutToShow);
    connect(ratioMenu, &QMenu::aboutToHide, this, &TransformParameterControl::aspectRatioMenuAboutToHide);
    // The action's data is the uuid put there by aspectRatioMenuAboutToShow. The new default
    // reaches a crop through applyDefaultAspectRatio, on a reset or when an image without a
    // transform becomes current.
    connect(defaultRatioGroup, &QActionGroup::triggered, this, [this](QAction* action) {
        if (ratioPresets)
            ratioPresets->setDefaultAspectRatio(action->data().toUuid());
    });
    auto* transposeButton = iconButton("transposeButton",
                                       tr("Switch crop region orientation between portrait and landscape"),
                                       "orientation-normal", "orientation-active", 18);
    // icon() returns a copy, so the added picture takes effect only once the icon is set again.
    QIcon turn = transposeButton->icon();
    turn.addFile(QStringLiteral("res:orientation-disabled.png"), QSize(), QIcon::Disabled, QIcon::Off);
    transposeButton->setIcon(turn);
    transposeButton->setFixedSize(22, 22);
    connect(transposeButton, &QToolButton::clicked, this, &TransformParameterControl::swapOrientation);
    QHBoxLayout* aspectRow = row(4);
    aspectRow->addWidget(aspectLabel);
    // The large stretch factor gives the button the row's spare width ahead of the stretch at the
    // end.
    aspectRow->addWidget(aspectButton, 10000);
    aspectRow->addWidget(transposeButton);
    aspectRow->addStretch();
    layout->addLayout(aspectRow);
    widthLabel = new QLabel(this);
    widthLabel->setObjectName(QStringLiteral("widthLabel"));
    heightLabel = new QLabel(this);
    heightLabel->setObjectName(QStringLiteral("heightLabel"));
    auto* times = new QLabel(QStringLiteral("x"), this);
    auto* canvasChange = new QToolButton(this);
    canvasChange->setObjectName(QStringLiteral("canvasChangeButton"));
    canvasChange->setText(tr("Change"));
    canvasChange->setFocusPolicy(Qt::NoFocus);
    connect(canvasChange, &QToolButton::clicked, this, &TransformParameterControl::onCanvasChangeClicked);
    auto* canvasReset = new QToolButton(this);
    // Kept as a member because updateControls enables it just when the crop has a size of its own.
    canvasResetButton = canvasReset;
    canvasReset->setObjectName(QStringLiteral("canvasResetButton"));
    canvasReset->setText(tr("Reset"));
    canvasReset->setFocusPolicy(Qt::NoFocus);
    connect(canvasReset, &QToolButton::clicked, this, &TransformParameterControl::onCanvasResetClicked);
    QHBoxLayout* sizeRow = row();
    sizeRow->addWidget(widthLabel);
    sizeRow->addWidget(times);
    sizeRow->addWidget(heightLabel);
    sizeRow->addStretch();
    sizeRow->addWidget(canvasChange);
    sizeRow->addWidget(canvasReset);
    layout->addLayout(sizeRow);
    // Without cropping these controls are still built and merely hidden, since updateControls and
    // the tool handlers use several of them without a check.
    for (QWidget* w : std::initializer_list<QWidget*>{constrainBox, drawCropToolButton, aspectLabel, aspectButton,
                                                      transposeButton, canvasChange, canvasReset})
        w->setVisible(withCrop);
    layout->addSpacing(8);

    // Rotation and straightening.
    levelToolButton = iconButton("levelButton",
                                 tr("Straighten an image by drawing a line that represents what should be "
                                    "horizontal or vertical"),
                                 "level-normal", "level-active", 20);
    levelToolButton->setCheckable(true);
    if (levelToolButton->icon().isNull())
        levelToolButton->setText(tr("Level"));
    QHBoxLayout* rotateRow = row();
    rotateRow->addWidget(new QLabel(tr("Rotate"), this));
    rotateRow->addStretch();
    rotateRow->addWidget(levelToolButton);
    layout->addLayout(rotateRow);
    layout->addWidget(sliders[Rotation]);
    layout->addSpacing(8);
    // Perspective: keystones, or (a developer's switch) a four-corner quad.
    const bool debugMode = QSettings().value(QStringLiteral("Debug/CropAndTransform"), false).toBool();
    QHBoxLayout* perspectiveRow = row(4);
    auto* perspectiveLabel = new QLabel(tr("Perspective Correction:"), this);
    perspectivePicklist = new PicklistWidget(this);
    perspectivePicklist->setObjectName(QStringLiteral("perspectivePicklist"));
    perspectivePicklist->setFocusPolicy(Qt::NoFocus);
    // The type number travels as item data. Handlers read the data and not the row, so the order
    // of the list is free to change.
    for (int type : TransformParameters::perspectiveTypes())
        perspectivePicklist->addItem(TransformParameters::perspectiveTypeName(type), type);
    auto* keystoneLabel = new QLabel(tr("Keystone"), this);
    perspectiveRow->addWidget(perspectiveLabel);
    perspectiveRow->addWidget(perspectivePicklist);
    perspectiveRow->addWidget(keystoneLabel);
    perspectiveRow->addStretch();
    perspectiveLabel->setVisible(debugMode);
    perspectivePicklist->setVisible(debugMode);
    keystoneLabel->setVisible(!debugMode);
    layout->addLayout(perspectiveRow);
    keystoneHolder = new QWidget(this);
    auto* keystones = new QVBoxLayout(keystoneHolder);
    keystones->setContentsMargins(0, 0, 0, 0);
    keystones->setSpacing(0);
    keystones->addWidget(sliders[VerticalKeystone]);
    keystones->addWidget(sliders[HorizontalKeystone]);
    layout->addWidget(keystoneHolder);
    quadHolder = new QWidget(this);
    auto* quad = new QVBoxLayout(quadHolder);
    quad->setContentsMargins(0, 0, 0, 0);
    quad->setSpacing(0);
    QHBoxLayout* quadButtons = row();
    quadEditButton = new QToolButton(quadHolder);
    quadEditButton->setObjectName(QStringLiteral("quadEditButton"));
    quadEditButton->setText(tr("Edit"));
    quadApplyButton = new QToolButton(quadHolder);
    quadApplyButton->setObjectName(QStringLiteral("quadApplyButton"));
    quadApplyButton->setText(tr("Apply"));
    quadButtons->addWidget(quadEditButton);
    quadButtons->addSpacing(8);
    quadButtons->addWidget(quadApplyButton);
    quadButtons->addStretch();
    quad->addLayout(quadButtons);
    quadInfoLabel = new QLabel(tr("Surround object to straighten"), quadHolder);
    quadInfoLabel->setProperty("Information", true);
    quad->addWidget(quadInfoLabel);
    layout->addWidget(quadHolder);
    // updateControls follows applyToSelection because applyToItems returns before its own refresh
    // when there is no model. The holder that belongs to the chosen type is then shown in that
    // case too.
    connect(perspectivePicklist, &PicklistWidget::currentIndexEdited, this, [this](int i) {
        const int type = perspectivePicklist->itemData(i).toInt();
        params.setPerspectiveType(type);
        applyToSelection();
        updateControls();
        // Choosing the quad starts marking it at once.
        if (type == 1)
            QTimer::singleShot(0, quadEditButton, &QToolButton::click);
    });
    connect(quadEditButton, &QToolButton::clicked, this, [this] { setQuadEditing(true); });
    connect(quadApplyButton, &QToolButton::clicked, this, &TransformParameterControl::applyQuad);
    // Needs the quad's buttons and label, so it comes after they are made.
    showQuadState();
    layout->addSpacing(8);

    // Stretch, with both scales locked together when asked.
    stretchLockButton = iconButton("stretchLockButton", tr("Sync stretch in both dimensions"), "unlocked-normal",
                                   "unlocked-active", 20);
    // The On state is the checked button, so the closed lock shows while both scales are tied
    // together.
    QIcon lock = stretchLockButton->icon();
    lock.addFile(QStringLiteral("res:locked-normal.png"), QSize(), QIcon::Normal, QIcon::On);
    lock.addFile(QStringLiteral("res:locked-active.png"), QSize(), QIcon::Active, QIcon::On);
    stretchLockButton->setIcon(lock);
    stretchLockButton->setCheckable(true);
    if (lock.isNull())
        stretchLockButton->setText(tr("Lock"));
    QHBoxLayout* stretchRow = row();
    stretchRow->addWidget(new QLabel(tr("Stretch"), this));
    stretchRow->addStretch();
    stretchRow->addWidget(stretchLockButton);
    layout->addLayout(stretchRow);
    layout->addWidget(sliders[XScale]);
    layout->addWidget(sliders[YScale]);
    layout->addSpacing(8);
    auto* moveLabel = new QLabel(tr("Move"), this);
    layout->addWidget(moveLabel);
    layout->addWidget(sliders[XOffset]);
    layout->addWidget(sliders[YOffset]);
    layout->addSpacing(8);

    // What shows where the transform pulls in beyond the picture.
    fillPicklist = new PicklistWidget(this);
    fillPicklist->setObjectName(QStringLiteral("fillPicklist"));
    fillPicklist->setFocusPolicy(Qt::NoFocus);
    // The data answers "is it grey?", the question showFill puts to the stored colour when it
    // looks for the row to select.
    fillPicklist->addItem(tr("Color"), false);
    fillPicklist->addItem(tr("Greyscale"), true);
    QHBoxLayout* fillRow = row(4);
    fillRow->addWidget(new QLabel(tr("Background Fill:"), this));
    fillRow->addWidget(fillPicklist);
    fillRow->addStretch();
    layout->addLayout(fillRow);
    fillColorControl = new DynamicColorControl(0, QString(), QString(), 0, this);
    fillColorControl->setObjectName(QStringLiteral("fillColorControl"));
    layout->addWidget(fillColorControl);
    greyscaleSlider = new IntSliderControl(0, QString(), QString(), 0, 255, 0);
    greyscaleSlider->setObjectName(QStringLiteral("greyscaleSlider"));
    greyscaleSlider->setProperty("GreyscaleSlider", true);
    greyscaleSlider->setFallbackDefault(0);
    greyscaleSlider->ResetToDefaults();
    layout->addWidget(greyscaleSlider);
    connect(fillPicklist, &PicklistWidget::currentIndexEdited, this, [this](int i) {
        // Greyscale starts from black, colour from red.
        const QColor fill = fillPicklist->itemData(i).toBool() ? QColor(Qt::black) : QColor(Qt::red);
        // The starting colours are not free to choose: showFill tells the two modes apart by hue
        // alone. Black has no hue and selects Greyscale, while red has hue 0 and selects Color. A
        // grey start for Color would switch the list straight back.
        setFill(fill);
    });
    // The colour follows the hue slider and the swatch's dialog live, as one slide.
    connect(fillColorControl, &ParameterControl::ValueChanged, this, [this] {
        // updateControls sets this control through showFill. Without the guard that refresh would
        // be taken for an edit and written to the items again.
        if (updatingControls)
            return;
        if (!slideInProgress)
            setSlideInProgress(true);
        params.setFillColor(fillColorControl->color());
        applyToSelection();
    });
    // Uses setSlideInProgress and not endSlide, as a fill slide has not turned on the alignment
    // guide that endSlide turns off.
    connect(fillColorControl, &DynamicColorControl::AddUndoStep, this, [this] { setSlideInProgress(false); });
    connect(greyscaleSlider, &ParameterControl::ValueChanged, this, [this](int, const QVariant& value) {
        if (updatingControls)
            return;
        if (!slideInProgress)
            setSlideInProgress(true);
        // Rounded and held to a byte before it fills all three channels: 127.6 becomes 128 and the
        // colour (128, 128, 128), fully opaque.
        const int v = std::clamp(qRound(value.toDouble()), 0, 255);
        params.setFillColor(QColor(v, v, v, 255));
        applyToSelection();
        // Keys and wheel turns have no release, so the timer closes their slide. A held mouse
        // closes it in mouseWasReleased.
        if (!sliderHeld)
            slideEndTimer->start();
    });
    connect(greyscaleSlider, &SliderControl::mouseWentDown, this, [this] { sliderHeld = true; });
    connect(greyscaleSlider, &SliderControl::mouseWasReleased, this, [this] {
        sliderHeld = false;
        setSlideInProgress(false);
    });
    connect(greyscaleSlider, &SliderControl::AddUndoStep, this, [this] {
        if (!sliderHeld)
            setSlideInProgress(false);
    });
    layout->addSpacing(8);

    // What the overlay shows over the crop.
    displayOptionsButton = new QToolButton(this);
    displayOptionsButton->setObjectName(QStringLiteral("displayOptionsDisclosureButton"));
    displayOptionsButton->setFocusPolicy(Qt::NoFocus);
    displayOptionsButton->setFixedSize(22, 22);
    displayOptionsButton->setCheckable(true);
    displayOptionsButton->setIconSize(QSize(18, 18));
    QIcon disclosure;
    disclosure.addFile(QStringLiteral("res:R-Arrow-Side-Passive.png"), QSize(), QIcon::Normal, QIcon::Off);
    disclosure.addFile(QStringLiteral("res:D-Arrow-Side-Passive.png"), QSize(), QIcon::Normal, QIcon::On);
    disclosure.addFile(QStringLiteral("res:R-Arrow-Side-Hover.png"), QSize(), QIcon::Active, QIcon::Off);
    disclosure.addFile(QStringLiteral("res:D-Arrow-Side-Hover.png"), QSize(), QIcon::Active, QIcon::On);
    displayOptionsButton->setIcon(disclosure);
    // A click on the title opens or closes the options as the arrow does.
    auto* displayOptionsLabel = new ClickableLabel(tr("Display Options"), this);
    connect(displayOptionsLabel, &ClickableLabel::clicked, displayOptionsButton, &QToolButton::click);
    QHBoxLayout* disclosureRow = row();
    disclosureRow->addWidget(displayOptionsButton);
    disclosureRow->addWidget(displayOptionsLabel);
    disclosureRow->addStretch();
    layout->addLayout(disclosureRow);
    displayOptions = new QWidget(this);
    auto* options = new QVBoxLayout(displayOptions);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(4);
    cropRectanglePicklist = new PicklistWidget(displayOptions);
    cropRectanglePicklist->setObjectName(QStringLiteral("cropRectanglePicklist"));
    cropRectanglePicklist->setFocusPolicy(Qt::NoFocus);
    // The second value is the overlay's guide number. It is stored as item data because the order
    // shown to the user is not the numeric one.
    const std::pair<QString, int> guides[] = {
        {tr("Rule of Thirds"), 1}, {tr("Golden Ratio"), 3}, {tr("Golden Spiral"), 4}, {tr("Golden Triangle"), 5},
        {tr("Diagonal"), 6}, {tr("Alignment Grid"), 2}, {tr("None"), 0}};
    for (const auto& g : guides)
        cropRectanglePicklist->addItem(g.first, g.second);
    QHBoxLayout* guideRow = row(4);
    guideRow->addWidget(new QLabel(tr("Composition Guide:"), displayOptions));
    guideRow->addWidget(cropRectanglePicklist, 1);
    options->addLayout(guideRow);
    auto* guideFlags = new QVBoxLayout;
    guideFlags->setContentsMargins(20, 0, 0, 0);
    guideFlags->setSpacing(0);
    stretchCheckBox = new QCheckBox(tr("Stretch"), displayOptions);
    mirrorCheckBox = new QCheckBox(tr("Mirror"), displayOptions);
    flipCheckBox = new QCheckBox(tr("Flip"), displayOptions);
    for (QCheckBox* box : {stretchCheckBox, mirrorCheckBox, flipCheckBox}) {
        box->setFocusPolicy(Qt::NoFocus);
        guideFlags->addWidget(box);
    }
    options->addLayout(guideFlags);
    alignmentGuidePicklist = new PicklistWidget(displayOptions);
    alignmentGuidePicklist->setObjectName(QStringLiteral("alignmentGuidePicklist"));
    alignmentGuidePicklist->setFocusPolicy(Qt::NoFocus);
    alignmentGuidePicklist->addItem(tr("Alignment Grid"), 1);
    alignmentGuidePicklist->addItem(tr("Composition Guide"), 2);
    alignmentGuidePicklist->addItem(tr("None"), 0);
    QHBoxLayout* alignmentRow = row(4);
    alignmentRow->addWidget(new QLabel(tr("Alignment Guide:"), displayOptions));
    alignmentRow->addWidget(alignmentGuidePicklist, 1);
    options->addLayout(alignmentRow);
    options->addSpacing(4);
    options->addWidget(new QLabel(tr("Alignment Grid"), displayOptions));
    // Shares labelWidth with the transform sliders, which keeps this slider in line with them.
    gridSizeSlider = new IntSliderControl(0, tr("Size"), QString(), 20, 100, labelWidth);
    gridSizeSlider->setObjectName(QStringLiteral("gridSizeSlider"));
    gridSizeSlider->setFallbackDefault(50);
    options->addWidget(gridSizeSlider);
    layout->addWidget(displayOptions);
    layout->addSpacing(8);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setProperty("HorizontalDivider", true);
    layout->addWidget(divider);

    auto* resetButton = new QToolButton(this);
    resetButton->setObjectName(QStringLiteral("resetButton"));
    resetButton->setText(tr("Reset"));
    resetButton->setToolTip(tr("Reset controls in this panel to their default state"));
    resetButton->setAutoRaise(true);
    auto* closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setText(tr("Close"));
    closeButton->setAutoRaise(true);
    QHBoxLayout* buttons = row();
    buttons->addWidget(resetButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    layout->addStretch();
    connect(resetButton, &QToolButton::clicked, this, &TransformParameterControl::reset);
    // Closing goes through the tool's action, so that its checked state and expandedChanged stay
    // in step. Hiding the panel directly would leave the action checked and the preview
    // uncommitted.
    connect(closeButton, &QToolButton::clicked, this, [this] {
        if (toolAction)
            toolAction->trigger();
    });
    // The overlay is the connection's context object, so the connection ends with it. The
    // destructor deletes the overlay while the buttons still exist.
    connect(levelToolButton, &QToolButton::toggled, overlay, [this] { overlay->QGraphicsItem::update(); });
    connect(drawCropToolButton, &QToolButton::toggled, overlay, [this] { overlay->QGraphicsItem::update(); });
    // While a tool button is checked its cursor holds over the whole program.
    connect(levelToolButton, &QToolButton::toggled, this, [this](bool checked) {
        if (checked)
            QGuiApplication::setOverrideCursor(overlay->cursorForZone(ZoneLevel));
        else
            QGuiApplication::restoreOverrideCursor();
    });
    connect(drawCropToolButton, &QToolButton::toggled, this, [](bool checked) {
        if (checked)
            QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });
    connectDisplayOptions();
    restoreSettings();

    // With the Constrain Crop box hidden the user could not turn the limit off, so a panel without
    // cropping clears it wherever params are filled anew.
    if (!withCrop)
        params.setConstrained(false);
    updateControls();
}

// The overlay holds the state and showQuadState reads it back, so the overlay has to be told
// first.
void TransformParameterControl::setQuadEditing(bool on)
{
    if (overlay)
        overlay->setQuadEditing(on);
    showQuadState();
}

// The explicit updateControls covers the panel without a model, where applyToItems returns before
// refreshing anything.
void TransformParameterControl::setFill(const QColor& fill)
{
    params.setFillColor(fill);
    applyToSelection();
    updateControls();
}

// The mode is derived from the colour and not stored: QColor gives hue -1 to any colour with equal
// channels. A fill of (128, 128, 128) selects Greyscale and puts the slider at 128, since the HSV
// value of a grey is its channel level. Pure red has hue 0 and stays a colour.
void TransformParameterControl::showFill()
{
    const QColor fill = params.fillColor();
    const bool grey = fill.hue() == -1;
    fillPicklist->setCurrentIndex(fillPicklist->findData(grey));
    fillColorControl->setVisible(!grey);
    greyscaleSlider->setVisible(grey);
    if (grey)
        greyscaleSlider->SetValueWithKey(0, double(fill.value()));
    if (!grey)
        fillColorControl->setColor(fill);
}

// Ends the marking first, then fits the crop to the new perspective, then stores the result.
// Without an image size constrainToImage does nothing and the parameters are stored as they are.
void TransformParameterControl::applyQuad()
{
    setQuadEditing(false);
    if (params.isConstrained())
        constrainToImage();
    applyToSelection();
}

void TransformParameterControl::showQuadState()
{
    // A missing overlay reads as not editing, which leaves Edit enabled and hides Apply and the
    // hint.
    const bool editing = overlay && overlay->isQuadEditing();
    quadEditButton->setEnabled(!editing);
    quadApplyButton->setVisible(editing);
    quadInfoLabel->setVisible(editing);
}

QIcon TransformParameterControl::toolIcon()
{
    return ToolbarControlPanel::toolIcon(QStringLiteral("crop"));
}

// The widgets are filled from the overlay before their signals are connected, so the starting
// values are not sent back to it as if the user had picked them.
void TransformParameterControl::connectDisplayOptions()
{
    const auto select = [](PicklistWidget* box, int value) {
        // findData gives -1 for a number the list does not hold; the selection then stays where it
        // was.
        const int at = box->findData(value);
        if (at >= 0)
            box->setCurrentIndex(at);
    };
    // Guide 4 shows all three boxes, guide 5 just Mirror, and the other guides none.
    const auto showGuideFlags = [this](int guide) {
        stretchCheckBox->setVisible(guide == 4);
        mirrorCheckBox->setVisible(guide == 4 || guide == 5);
        flipCheckBox->setVisible(guide == 4);
    };
    select(cropRectanglePicklist, overlay->cropRectangleGuide());
    select(alignmentGuidePicklist, overlay->alignmentOptionShown());
    showGuideFlags(overlay->cropRectangleGuide());
    stretchCheckBox->setChecked(overlay->isStretched());
    mirrorCheckBox->setChecked(overlay->isMirrored());
    flipCheckBox->setChecked(overlay->isFlipped());
    gridSizeSlider->SetValueWithKey(0, double(overlay->gridCellSize()));
    // clicked carries the button's new checked state, which goes straight to setVisible.
    // setChecked does not emit it, so restoreSettings sets the visibility itself.
    connect(displayOptionsButton, &QToolButton::clicked, displayOptions, &QWidget::setVisible);
    connect(cropRectanglePicklist, &PicklistWidget::currentIndexEdited, this, [this, showGuideFlags](int i) {
        const int guide = cropRectanglePicklist->itemData(i).toInt();
        overlay->setCropRectangleGuide(guide);
        showGuideFlags(guide);
    });
    connect(alignmentGuidePicklist, &PicklistWidget::currentIndexEdited, this,
            [this](int i) { overlay->setAlignmentOption(alignmentGuidePicklist->itemData(i).toInt()); });
    connect(stretchCheckBox, &QCheckBox::clicked, overlay, &TransformPreviewControl::setStretch);
    connect(mirrorCheckBox, &QCheckBox::clicked, overlay, &TransformPreviewControl::setMirror);
    connect(flipCheckBox, &QCheckBox::clicked, overlay, &TransformPreviewControl::setFlip);
    // While the size is dragged the grid shows; then what showed before.
    connect(gridSizeSlider, &ParameterControl::ValueChanged, this, [this](int, const QVariant& value) {
        // The check makes sure the earlier option is saved once per drag. With option 2 shown, the
        // first step saves 2 and shows the grid as option 1; the next step finds the guide active
        // and leaves the saved 2 alone. Without the check the second step would save 1 and the
        // user's choice would be lost.
        if (!overlay->alignmentGuideActive()) {
            savedAlignmentGuide = overlay->alignmentOptionShown();
            overlay->setAlignmentOption(1);
            overlay->setAlignmentGuideActive(true);
        }
        overlay->setGridSize(qRound(value.toDouble()));
    });
    connect(gridSizeSlider, &SliderControl::AddUndoStep, this, [this] {
        // The guide is switched off before the saved option goes back, so the next size change
        // starts by saving afresh.
        overlay->setAlignmentGuideActive(false);
        overlay->setAlignmentOption(savedAlignmentGuide);
        savedAlignmentGuide = 1;
    });
}

void TransformParameterControl::restoreSettings()
{
    QSettings settings;
    settings.beginGroup(objectName());
    stretchLockButton->setChecked(settings.value(QStringLiteral("stretchLock"), stretchLockButton->isChecked()).toBool());
    displayOptionsButton->setChecked(settings.value(QStringLiteral("displayOptionsVisible"), false).toBool());
    // setChecked does not emit clicked, so the options have to be shown or hidden here by hand.
    displayOptions->setVisible(displayOptionsButton->isChecked());
}

// The group and both keys must match those in restoreSettings, or a choice will not come back the
// next time.
void TransformParameterControl::saveSettings() const
{
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("stretchLock"), stretchLockButton->isChecked());
    settings.setValue(QStringLiteral("displayOptionsVisible"), displayOptionsButton->isChecked());
}

// The settings are read from the buttons while these exist. Closing comes before the overlay is
// deleted because it still uses the overlay, and because it commits the preview of the selected
// items and shows the layers hidden above their transform again.
TransformParameterControl::~TransformParameterControl()
{
    saveSettings();
    // Nothing the preview hid may stay hidden.
    if (expanded)
        expandedChanged(false);
    delete overlay.data();
}

QVector<int> TransformParameterControl::GetParameterKeys() const
{
    return {EditKey::Transform};
}

void TransformParameterControl::SetValueWithKey(int, QVariant)
{
    // The panel reads the transform from the items itself.
}

// Turns a transform that was stored as a preview into a committed one, and returns true when the
// edit was changed. An edit without a transform, with one that can't be read, or with one already
// committed is left alone and gives false.
bool TransformParameterControl::repairPreviewTransform(MediaParams& edit)
{
    const int layer = edit.findLayerWithKey(EditKey::Transform);
    if (layer < 0)
        return false;
    TransformParameters stored;
    if (!stored.fromJsonString(edit.value(EditKey::Transform, layer).toString()) || !stored.isPreviewOnly())
        return false;
    TransformParameters repaired;
    // The reference is the earlier transform that applyToItems keeps beside a preview, so going
    // back to it drops the unfinished change. Without a reference the preview's own values are
    // kept.
    if (stored.hasReferenceParameters())
        stored.referenceParameters(repaired);
    else
        repaired.copyFrom(stored);
    // Both marks are cleared for either source. The result then counts as committed, and a second
    // call on the same edit returns false.
    repaired.setPreviewOnly(false);
    repaired.clearReferenceParameters();
    edit.setValue(layer, EditKey::Transform, repaired.toJsonString());
    return true;
}

// While an action is held, later calls are ignored; otherwise two actions could open and close the
// one panel.
void TransformParameterControl::setToolAction(QAction* action)
{
    if (toolAction || !action)
        return;
    toolAction = action;
    connect(action, &QAction::toggled, this, &TransformParameterControl::expandedChanged);
}

QModelIndexList TransformParameterControl::selectedIndexes() const
{
    // Without a model or a selection model the list is empty, which applyToItems takes as nothing
    // to do.
    if (!model || !model->selectionModel())
        return {};
    return model->selectionModel()->selectedIndexes();
}

// The everyday path of an edit: it goes to all selected items, not just the current one, and
// leaves no undo step. That comes with the commit when the items are deselected.
void TransformParameterControl::applyToSelection()
{
    applyToItems(params, selectedIndexes(), false, false);
}

// Hides the visible layers above the transform while it is previewed, and notes their identifiers
// under the item's id. A layer that was already hidden is not noted, so restoreHiddenLayers can't
// show something the user had turned off.
void TransformParameterControl::hideLayersAbove(MediaParams& edit, int transformLayer, const QUuid& item)
{
    QStringList& list = hidden[item];
    for (int i = transformLayer + 1; i < edit.layerCount(); ++i) {
        if (!layerShown(edit.value(EditKey::LayerVisible, i)))
            continue;
        MediaParams::Layer record = edit.layer(i);
        if (record.uuid.isEmpty()) {
            // Found again by identifier: indexes shift when layers come and go.
            record.uuid = QUuid::createUuid().toString();
            edit.setLayer(i, record);
        }
        edit.setValue(i, EditKey::LayerVisible, false);
        // The item may already have an entry from an earlier call, so an identifier is added just
        // once.
        if (!list.contains(record.uuid))
            list.append(record.uuid);
    }
    // operator[] made an entry for the item above; an empty one is taken out again.
    if (list.isEmpty())
        hidden.remove(item);
}

// take() removes the entry as it reads it, so a second call for the same item changes nothing. A
// noted layer that has since been deleted simply finds no match.
void TransformParameterControl::restoreHiddenLayers(MediaParams& edit, const QUuid& item)
{
    const QStringList list = hidden.take(item);
    for (int i = 0; i < edit.layerCount(); ++i)
        if (list.contains(edit.layer(i).uuid))
            edit.setValue(i, EditKey::LayerVisible, true);
}

// Stores p in each item, fitted to that item's own size and orientation. Without commit the write
// is a live preview and makes no undo step. With commit the items are also handed to
// setItemsRenderParams together, under one "Transform" description. fromPreset marks a commit made
// while the tool stays open, which keeps the reference and the hidden layers in place.
void TransformParameterControl::applyToItems(const TransformParameters& p, const QModelIndexList& indexes,
                                             bool commit, bool fromPreset)
{
    if (!model)
        return;
    // The former state is kept and put back, not simply cleared, so a caller that had already
    // suppressed undo stays suppressed.
    const bool suppressed = model->undoableChangeSuppressed();
    model->setUndoableChangeSuppressed(true);
    // Made once ahead of the loop, so the layers that one call adds to several items share an
    // identifier.
    const QString layerId = QUuid::createUuid().toString();
    const QModelIndex currentOfSelection = model->selectionModel() ? model->selectionModel()->currentIndex() : QModelIndex();
    MediaList changed;
    for (const QModelIndex& index : indexes) {
        const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
        if (!item)
            continue;
        MediaParams edit = index.data(MediaItemsModel::RenderParamsRole).value<MediaParams>();
        // A missing orientation reads as 0 and is raised to 1, the lowest orientation used here.
        const int o = std::max(1, index.data(MediaItemsModel::OrientationRole).toInt());
        const QSize size = index.data(MediaItemsModel::OrientedSizeRole).toSize();
        int layer = edit.findLayerWithKey(EditKey::Transform);

        // Each item works on a copy, because constraining depends on that item's size and
        // orientation and must not carry over to the next one.
        TransformParameters next;
        next.copyFrom(p);
        if (!withCrop)
            next.setConstrained(false);
        if (next.isConstrained() && !size.isEmpty()) {
            transformerObject.constrainParameters(next, o, size);
            // The fitted values for the current image become the panel's own, so the sliders show
            // what was stored and not the preset's raw numbers.
            if (fromPreset && index == currentOfSelection)
                params.copyFrom(next);
        }
        // A preview carries along the transform it began from. With 5 degrees committed, a first
        // preview of 7 stores 7 with 5 as its reference and hides the layers above. A following
        // preview of 9 finds that reference and passes it on, so 5 survives however many steps the
        // drag takes.
        if (layer >= 0 && next.isPreviewOnly()) {
            TransformParameters old;
            old.fromJsonString(edit.value(EditKey::Transform, layer).toString());
            old.setPreviewOnly(false);
            if (old.hasReferenceParameters()) {
                TransformParameters reference;
                old.referenceParameters(reference);
                next.setReferenceParameters(reference);
            } else {
                old.clearReferenceParameters();
                next.setReferenceParameters(old);
                hideLayersAbove(edit, layer, item->id());
            }
        } else if (layer >= 0 && commit && layer + 1 < edit.layerCount()) {
            // Has to run before the new transform is stored below, since it reads the old one from
            // the same layer.
            remapMasksAbove(edit, layer, next, o, size);
        }

        // A transform that changes nothing is removed instead of stored. Its layer goes too,
        // unless it is layer 0, which stays. The layers hidden for the preview are shown again, as
        // no transform remains beneath them.
        if (next == TransformParameters::defaults()) {
            edit.removeValueFromAllLayers(EditKey::Transform);
            restoreHiddenLayers(edit, item->id());
            if (layer > 0)
                edit.removeLayer(layer);
        } else {
            if (layer < 0) {
                // The new layer goes on top: with layers 0 to 2 it is inserted at 3, and after the
                // insertion the count of 4 minus 1 gives that index again.
                edit.insertLayer(edit.layerCount(), false);
                layer = edit.layerCount() - 1;
                MediaParams::Layer record = edit.layer(layer);
                record.name = AppEnvironment::instance().launchMode() == kPluginLaunchMode ? tr("Transform")
                                                                                           : tr("Crop and Transform");
                record.autoName = false;
                record.uuid = layerId;
                edit.setLayer(layer, record);
            }
            // A preset is applied with the tool still open and its transform marked as a preview,
            // so its reference and the hidden layers are kept. They are settled by the commit that
            // follows when the item is deselected.
            if (commit && !fromPreset) {
                next.clearReferenceParameters();
                restoreHiddenLayers(edit, item->id());
            }
            edit.setValue(layer, EditKey::Transform, next.toJsonString());
        }
        // Written for previews and commits alike, while undo is still suppressed.
        model->setData(index, QVariant::fromValue(edit), MediaItemsModel::RenderParamsMode1Role);
        if (commit)
            changed.append(item);
    }
    // Must come before setItemsRenderParams, or the commit itself would run with undo suppressed.
    model->setUndoableChangeSuppressed(suppressed);
    if (commit && !changed.isEmpty())
        model->setItemsRenderParams(changed, QStringLiteral("%1;;%2").arg(tr("Transform"), tr("Changed")), false);
    // Brings the panel and the overlay in line with params, which a preset may have changed in the
    // loop.
    updateControls();
    emit transformChanged();
}

// Moves the brush masks of the layers above from the picture as the edit began to the picture as
// it is now committed, so they stay on what they were painted over. Without a reference the start
// is taken to be the default transform.
void TransformParameterControl::remapMasksAbove(MediaParams& edit, int layer, const TransformParameters& next,
                                                int orientation, const QSize& size) const
{
    // The masks above were painted on the picture as the edit began.
    TransformParameters stored;
    stored.fromJsonString(edit.value(EditKey::Transform, layer).toString());
    TransformParameters old;
    if (stored.hasReferenceParameters())
        stored.referenceParameters(old);
    // Both sides are stripped of the preview mark and the target of its reference, so the
    // comparison and the strings passed on describe the transform itself.
    TransformParameters target;
    target.copyFrom(next);
    target.clearReferenceParameters();
    target.setPreviewOnly(false);
    old.setPreviewOnly(false);
    // With no real change the masks are not touched, which spares them a needless resampling pass.
    if (old == target)
        return;
    const QString from = old.toJsonString();
    const QString to = target.toJsonString();
    for (int i = layer + 1; i < edit.layerCount(); ++i) {
        QVariant mask = edit.value(EditKey::BrushStrokes, i);
        // Layers without strokes are passed over, so they don't gain a mask value.
        if (!mask.isValid() || StrokeList::fromVariant(mask).isEmpty())
            continue;
        MediaParamsServices::remapMask(mask, from, to, orientation, size);
        edit.setValue(i, EditKey::BrushStrokes, mask);
    }
}

// Changes params alone; callers store the result with applyToSelection. A negative ratio means
// free and leaves the crop's size as it is. A zero ratio means the original proportions and drops
// the crop's size. A positive one resizes the crop, from its present size, to fit the ratio within
// the image.
void TransformParameterControl::setCropAspectRatio(QSize ratio)
{
    const int o = std::max(1, currentOrientation);
    if (ratio.width() < 0 || ratio.height() < 0) {
        params.setAspectRatio(o, ratio);
        return;
    }
    if (ratio.width() == 0 || ratio.height() == 0) {
        params.setAdjustedSize(o, QSize(-1, -1));
        params.setAspectRatio(o, ratio);
        return;
    }
    // With no image yet there is nothing to fit into, so a generous bound stands in for its size.
    const QSize bound = currentSize.isEmpty() ? QSize(20000, 20000) : currentSize;
    const QSize current = params.adjustedSizeWithin(o, bound);
    // The crop keeps its landscape or portrait form, and the stored ratio says so.
    const int currentForm = TransformParameters::aspectOrientation(current);
    const int ratioForm = TransformParameters::aspectOrientation(ratio);
    // A crop of 3000 x 4000 is upright, so a chosen 3 x 2 is turned to 2 x 3 before the size is
    // worked out. If either form is 0 there is nothing to match and the ratio stays as given.
    if (currentForm && ratioForm && currentForm != ratioForm)
        ratio.transpose();
    const QSize size = TransformGeometry::sizeForRatio(current, ratio, bound);
    params.setAspectRatio(o, ratio);
    // A crop as large as the image is stored as (-1, -1), meaning no size of its own.
    // updateControls then disables the canvas reset, and the crop is not pinned to this image's
    // pixels.
    params.setAdjustedSize(o, size == currentSize ? QSize(-1, -1) : size);
    if (params.isConstrained())
        constrainToImage();
}

// Does nothing without a preset manager or a default. A free default leaves the crop as it stands,
// while a zero one, the original proportions, is passed on.
void TransformParameterControl::applyDefaultAspectRatio()
{
    const AspectRatioPreset* preset = ratioPresets ? ratioPresets->defaultAspectRatioPreset() : nullptr;
    if (!preset)
        return;
    const QSize ratio = preset->aspectRatio();
    if (ratio.width() >= 0 && ratio.height() >= 0)
        setCropAspectRatio(ratio);
}

// Changes params in place, possibly shrinking the crop, and needs the size and orientation last
// read by updateControls. Without an image it does nothing.
void TransformParameterControl::constrainToImage()
{
    if (!currentSize.isEmpty())
        transformerObject.constrainParameters(params, std::max(1, currentOrientation), currentSize);
}

// Carries params to the widgets and the overlay and does not write to the model. It also reads the
// size and orientation of the current image again, which the other methods rely on, so it has to
// run after the current image changes.
void TransformParameterControl::updateControls()
{
    updatingControls = true;
    currentOrientation = 1;
    // Stands for no image. It counts as empty, which is what the size checks elsewhere test for.
    currentSize = QSize(-1, -1);
    if (current.isValid()) {
        currentOrientation = std::max(1, current.data(MediaItemsModel::OrientationRole).toInt());
        currentSize = current.data(MediaItemsModel::OrientedSizeRole).toSize();
        if (!currentSize.isValid())
            currentSize = QSize(-1, -1);
    }
    const int o = currentOrientation;
    // A crop kept from a larger image shrinks to fit this one.
    const QSize adjusted = params.adjustedSize(o);
    const bool sized = adjusted.width() >= 0 && adjusted.height() >= 0;
    // A crop of 6000 x 4000 on an image of 3000 x 3000 becomes 3000 x 2000. The change stays in
    // params until the next apply stores it.
    if (sized && !currentSize.isEmpty()
        && (adjusted.width() > currentSize.width() || adjusted.height() > currentSize.height()))
        params.setAdjustedSize(o, adjusted.scaled(currentSize, Qt::KeepAspectRatio));
    const double values[SliderCount] = {params.xScale(o), params.yScale(o), params.verticalKeystone(o),
                                        params.horizontalKeystone(o), params.rotation(o), params.offset(o).x(),
                                        params.offset(o).y()};
    for (int i = 0; i < SliderCount; ++i)
        if (sliders[i])
            sliders[i]->SetValueWithKey(0, values[i]);
    constrainBox->setChecked(params.isConstrained());
    aspectButton->setText(aspectRatioText());
    showFill();
    const int type = params.perspectiveType();
    keystoneHolder->setVisible(type == 0);
    quadHolder->setVisible(type == 1);
    // A type that the list lacks gives -1, which is raised to the first row.
    perspectivePicklist->setCurrentIndex(std::max(0, perspectivePicklist->findData(type)));
    showQuadState();
    // The crop's size in pixels; without one the image's, or a placeholder
    // before any image.
    canvasResetButton->setEnabled(sized);
    // Read again because the crop may just have been shrunk above; adjusted still holds the old
    // size.
    const QSize shownSize = sized ? params.adjustedSize(o) : currentSize;
    const bool known = sized || current.isValid();
    widthLabel->setText(known ? QString::number(shownSize.width()) : QStringLiteral("100"));
    heightLabel->setText(known ? QString::number(shownSize.height()) : QStringLiteral("100"));
    if (overlay)
        overlay->transformParametersChanged();
    updatingControls = false;
}

// Takes a slider's value into params, constrains the result when asked, and stores it as a
// preview. The first change of a drag opens the slide; the mouse release, an undo step or the
// timer closes it.
void TransformParameterControl::onSliderValue(int which, double value)
{
    if (updatingControls)
        return;
    const int o = std::max(1, currentOrientation);
    const double shown[SliderCount] = {params.xScale(o), params.yScale(o), params.verticalKeystone(o),
                                       params.horizontalKeystone(o), params.rotation(o), params.offset(o).x(),
                                       params.offset(o).y()};
    // A slider that reports the value it already has must not open a slide, since that would pause
    // the other renders for no change.
    if (value == shown[which])
        return;
    if (!slideInProgress) {
        // Has to come before params are touched, because it copies them as the slide's starting
        // point.
        setSlideInProgress(true);
        if (overlay && (which == Rotation || which == VerticalKeystone || which == HorizontalKeystone))
            overlay->setAlignmentGuideActive(true);
    }
    switch (which) {
    case XScale:
    case YScale: {
        // Locked, both scales move together.
        const bool locked = stretchLockButton->isChecked();
        // Locked scales take the same value, not the same proportion: with X at 1.2 and Y at 1.0,
        // moving X to 1.3 sets both to 1.3.
        if (which == XScale || locked)
            params.setXScale(o, value);
        if (which == YScale || locked)
            params.setYScale(o, value);
        if (locked) {
            // The partner slider reports its new value through this same method; the guard stops
            // it from being handled as a second edit.
            updatingControls = true;
            sliders[which == XScale ? YScale : XScale]->SetValueWithKey(0, value);
            updatingControls = false;
        }
        break;
    }
    case VerticalKeystone:
        params.setVerticalKeystone(o, value);
        break;
    case HorizontalKeystone:
        params.setHorizontalKeystone(o, value);
        break;
    case Rotation:
        params.setRotation(o, value);
        break;
    case XOffset:
    case YOffset: {
        QPointF offset = params.offset(o);
        (which == XOffset ? offset.rx() : offset.ry()) = value;
        // A limited offset is worked out against the outline of the transformed picture, with the
        // offset from the start of the slide as the point of departure. Without an image there is
        // no outline, and the value is taken as it is.
        if (params.isConstrained() && !currentSize.isEmpty())
            params.constrainOffset(o, currentSize, transformerObject.transformedOutline(params, o, currentSize),
                                   slideStart.offset(o), offset);
        params.setOffset(o, offset);
        break;
    }
    default:
        break;
    }
    // Covers the scales, the keystones and the rotation; the offsets were limited in their own
    // case above. Because each step starts from the size at the beginning, a slide that turns to
    // 10 degrees and back can return to the crop it started with.
    if (which <= Rotation && params.isConstrained()) {
        // From the slide's start size, so the crop does not shrink step by step.
        params.setAdjustedSize(o, slideStart.adjustedSize(o));
        constrainToImage();
    }
    applyToSelection();
    if (!sliderHeld)
        slideEndTimer->start();
}

// Opens or closes a slide and reports just real changes of state, so listeners see starts and ends
// in pairs. The starting values are held in slideStart for as long as the slide lasts.
void TransformParameterControl::setSlideInProgress(bool sliding)
{
    // Stopped even when no slide is running, so a leftover timeout can't close the next slide
    // early.
    if (!sliding && slideEndTimer)
        slideEndTimer->stop();
    if (sliding == slideInProgress)
        return;
    slideInProgress = sliding;
    if (sliding)
        slideStart.copyFrom(params);
    else
        slideStart.copyFrom(TransformParameters::defaults());
    emit slideInProgressChanged(sliding);
    // The end of a slide changes no value, so the overlay has to be told separately.
    if (!sliding && overlay)
        overlay->transformParametersChanged();
}

// Calling it without a slide is harmless. The early return also keeps it from switching off an
// alignment guide that the grid size slider turned on.
void TransformParameterControl::endSlide()
{
    if (!slideInProgress)
        return;
    setSlideInProgress(false);
    if (overlay)
        overlay->setAlignmentGuideActive(false);
}

// Turning the limit on fits the crop at once. Turning it off leaves the crop at its present size.
void TransformParameterControl::onConstrainClicked(bool checked)
{
    if (updatingControls || checked == params.isConstrained())
        return;
    params.setConstrained(checked);
    if (checked)
        constrainToImage();
    applyToSelection();
}

// Unchecks the tool buttons first, which also gives back their override cursors, and then starts
// again from the defaults and the user's default ratio.
void TransformParameterControl::reset()
{
    levelToolButton->setChecked(false);
    drawCropToolButton->setChecked(false);
    params.copyFrom(TransformParameters::defaults());
    if (withCrop)
        applyDefaultAspectRatio();
    else
        params.setConstrained(false);
    // Copying the defaults replaced all of params, so the preview mark has to be set again. The
    // reset then stays a preview like any other edit, until the items are deselected or the tool
    // closes.
    params.setPreviewOnly(true);
    applyToSelection();
}

void TransformParameterControl::invalidate()
{
    updateControls();
}

// With an image of 6000 x 4000, a crop of 4500 x 3000 turns into 3000 x 4500, which is too tall,
// and is scaled down to 2666 x 4000. A crop that ends up as large as the image is stored as having
// no size of its own.
void TransformParameterControl::swapOrientation()
{
    const int o = std::max(1, currentOrientation);
    if (currentSize.isEmpty())
        return;
    QSize size = params.adjustedSizeWithin(o, currentSize);
    size.transpose();
    if (size.width() > currentSize.width() || size.height() > currentSize.height())
        size = size.scaled(currentSize, Qt::KeepAspectRatio);
    // The aspect ratio stays as stored: it is taken in either orientation.
    params.setAdjustedSize(o, size == currentSize ? QSize(-1, -1) : size);
    if (params.isConstrained())
        constrainToImage();
    applyToSelection();
}

// Each press finishes one thing, the innermost first: straightening, then drawing the crop, then
// marking the quad. Once none of these is active, the press closes the tool.
void TransformParameterControl::onEnter()
{
    if (levelToolButton->isChecked()) {
        levelToolButton->setChecked(false);
        return;
    }
    if (drawCropToolButton->isChecked()) {
        drawCropToolButton->setChecked(false);
        return;
    }
    if (overlay && overlay->isQuadEditing()) {
        applyQuad();
        return;
    }
    if (toolAction)
        toolAction->trigger();
    else
        expandedChanged(false);
}

// Closing is what commits the preview, so it has to happen before the program goes away.
void TransformParameterControl::onQuitApp()
{
    if (expanded)
        expandedChanged(false);
}

// Closes through the action so that its checked state follows. The checks matter because
// triggering an action that is already off would open the tool.
void TransformParameterControl::onIsGridChanged(bool isGrid)
{
    if (isGrid && expanded && toolAction && toolAction->isChecked())
        toolAction->trigger();
}

// Opens or closes the tool; a call for the present state does nothing, so onEnter, onQuitApp and
// the action can all come here.
void TransformParameterControl::expandedChanged(bool open)
{
    if (open == expanded)
        return;
    expanded = open;
    if (previewArea)
        previewArea->setZoomLimited(open);
    if (open) {
        // The crop is judged pixel by pixel: never closer than one to one.
        if (previewArea && previewArea->currentDeviceScale() > 1)
            previewArea->zoomOneToOne(QRect(0, 0, -1, -1), QPixmap());
        // Connecting also loads the current image, so updateControls runs after it.
        connectModelSignals();
        updateControls();
        return;
    }
    // A closed tool slides nothing: the renders it paused go on.
    sliderHeld = false;
    endSlide();
    levelToolButton->setChecked(false);
    drawCropToolButton->setChecked(false);
    // Commits params to the selected items, so it must come before params are reset in the next
    // step. The other way round, the defaults would be committed and the edit lost.
    disconnectModelSignals();
    params.copyFrom(TransformParameters::defaults());
    if (!withCrop)
        params.setConstrained(false);
    if (overlay)
        overlay->setToolActive(false);
    updateControls();
}

void TransformParameterControl::setPreviewArea(MainWidget* area)
{
    previewArea = area;
}

// The list of connections also tells whether the model is connected, so a second call adds
// nothing.
void TransformParameterControl::connectModelSignals()
{
    if (!model || !modelConnections.isEmpty())
        return;
    // Treats the present selection as if it had just been made. It runs before dataChanged is
    // connected, so the first preview written here does not come back through onDataChanged.
    onModelReset();
    QItemSelectionModel* selection = model->selectionModel();
    // A zoom, another screen or another display profile wants the picture again.
    if (previewArea)
        modelConnections << connect(previewArea, &MainWidget::currentScaleChanged, this,
                                    &TransformParameterControl::triggerRenderTimer)
                         << connect(previewArea, &MainWidget::devicePixelRatioChanged, this,
                                    &TransformParameterControl::triggerRenderTimer)
                         << connect(previewArea, &MainWidget::colorProfileChanged, this,
                                    &TransformParameterControl::triggerRenderTimer);
    modelConnections << connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                                &TransformParameterControl::onModelAboutToBeReset)
                     << connect(model, &QAbstractItemModel::modelReset, this, &TransformParameterControl::onModelReset);
    if (selection)
        modelConnections << connect(selection, &QItemSelectionModel::selectionChanged, this,
                                    &TransformParameterControl::onSelectionChanged)
                         << connect(selection, &QItemSelectionModel::currentChanged, this,
                                    &TransformParameterControl::onCurrentChanged);
    modelConnections << connect(model, &QAbstractItemModel::dataChanged, this,
                                &TransformParameterControl::onDataChanged);
}

// Drops the connections first, so the writes of the commit are not heard as changes from outside.
// It then lets go of the model just as a reset would.
void TransformParameterControl::disconnectModelSignals()
{
    if (modelConnections.isEmpty())
        return;
    for (const QMetaObject::Connection& c : qAsConst(modelConnections))
        disconnect(c);
    modelConnections.clear();
    onModelAboutToBeReset();
}

// The current image is released first, which leaves params as they are, and the whole selection is
// then reported as deselected. That commits params to the items while their indexes are still
// valid.
void TransformParameterControl::onModelAboutToBeReset()
{
    QItemSelectionModel* selection = model ? model->selectionModel() : nullptr;
    onCurrentChanged(QModelIndex(), current);
    if (selection)
        onSelectionChanged(QItemSelection(), selection->selection());
}

// The selection is reported before the current image. With no current image set yet,
// onSelectionChanged stores nothing, and onCurrentChanged then loads the image's own transform and
// previews it on the selection.
void TransformParameterControl::onModelReset()
{
    QItemSelectionModel* selection = model ? model->selectionModel() : nullptr;
    if (!selection)
        return;
    if (selection->hasSelection())
        onSelectionChanged(selection->selection(), QItemSelection());
    if (selection->currentIndex().isValid())
        onCurrentChanged(selection->currentIndex(), QModelIndex());
}

// Items that leave the selection get params as a committed transform; items that join it get them
// as a preview.
void TransformParameterControl::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (!deselected.isEmpty()) {
        TransformParameters committed;
        committed.copyFrom(params);
        committed.setPreviewOnly(false);
        committed.clearReferenceParameters();
        const int o = std::max(1, currentOrientation);
        if (withCrop) {
            // Recognises an image whose sole change is the original ratio, as
            // applyDefaultAspectRatio may have set it. If params with the ratio set to free equal
            // the defaults, the ratio is freed in the commit too. applyToItems then finds plain
            // defaults and stores no transform, so just looking at an image does not leave an edit
            // behind.
            TransformParameters free;
            free.copyFrom(committed);
            free.setAspectRatio(o, QSize(-1, -1));
            if (committed.aspectRatio(o) == QSize(0, 0) && free == TransformParameters::defaults())
                committed.setAspectRatio(o, QSize(-1, -1));
        } else {
            committed.setConstrained(false);
        }
        applyToItems(committed, deselected.indexes(), true, false);
    }
    // Without a current image params belong to no image, so nothing is handed on. onCurrentChanged
    // stores the preview once it has loaded one.
    if (!selected.isEmpty() && current.isValid()) {
        params.setPreviewOnly(true);
        if (!withCrop)
            params.setConstrained(false);
        applyToSelection();
    }
}

// Lets go of the old image completely, with its quad, overlay and running render, before it takes
// up the new one. When no new image follows it stops there, and params keep their values for the
// commit.
void TransformParameterControl::onCurrentChanged(const QModelIndex& now, const QModelIndex& previous)
{
    if ((previous.isValid() || current.isValid()) && overlay) {
        setQuadEditing(false);
        overlay->setToolActive(false);
    }
    if (previous.isValid() || current.isValid()) {
        stopPreviewRender();
        current = QPersistentModelIndex();
    }
    if (!now.isValid())
        return;
    // A preset picked for the last image is not this one's.
    if (transformPresets)
        transformPresets->clearSelection();
    current = QPersistentModelIndex(now);
    // Reads through current, so that has to be set first. It also refreshes the image's size and
    // orientation, which the default ratio below needs.
    loadCurrentItemParameters();
    if (!withCrop)
        params.setConstrained(false);
    else if (params == TransformParameters::defaults())
        applyDefaultAspectRatio();
    // The loaded transform replaced the mark along with the values, so it is set anew to make the
    // next write a preview.
    params.setPreviewOnly(true);
    applyToSelection();
    if (expanded && overlay)
        overlay->setToolActive(true);
    // The render waits for the event loop, so the cached picture that follows is on screen before
    // it. showCachedImage needs an active overlay, which is why the tool is activated above.
    triggerRenderTimer();
    showCachedImage();
}

void TransformParameterControl::loadCurrentItemParameters()
{
    const MediaParams edit = current.data(MediaItemsModel::RenderParamsRole).value<MediaParams>();
    const int layer = edit.findLayerWithKey(EditKey::Transform);
    params.fromJsonString(layer >= 0 ? edit.value(EditKey::Transform, layer).toString() : QString());
    updateControls();
}

// Deleting the old renderer ends its connections, so a late result from it can't reach the
// overlay. A running render is not carried over.
void TransformParameterControl::setRenderManager(RenderManager* manager)
{
    delete renderer.data();
    renderer = new TransformRenderer(manager, this);
    connect(renderer, &TransformRenderer::renderCompleted, this, &TransformParameterControl::onRenderCompleted);
}

void TransformParameterControl::setDisplay(const ColorManager::ColorProfilePtr& profile, double devicePixelRatio)
{
    if (profile == displayProfile && devicePixelRatio == displayRatio)
        return;
    displayProfile = profile;
    // A ratio of zero or less makes no sense for a render size and is stored as 1.
    displayRatio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    triggerRenderTimer();
}

// A timer that is already running is not restarted, so a steady stream of requests can't keep
// putting the render off.
void TransformParameterControl::triggerRenderTimer()
{
    if (!renderTimer->isActive())
        renderTimer->start();
}

// Takes the edit by value, so the caller's copy keeps its transform.
MediaParams TransformParameterControl::withoutTransform(MediaParams edit)
{
    edit.removeValueFromAllLayers(EditKey::Transform);
    return edit;
}

// Null when there is no current item or when it is not an image; callers must check.
std::shared_ptr<ImageMediaItem> TransformParameterControl::currentImage() const
{
    return std::dynamic_pointer_cast<ImageMediaItem>(current.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>());
}

QSize TransformParameterControl::previewTargetSize() const
{
    if (!overlay)
        return QSize();
    QSize target = overlay->imageRect().toRect().size();
    const auto item = currentImage();
    // Never larger than the image as it comes out of its crop.
    if (item && item->croppedSize().isValid() && !item->croppedSize().isEmpty()
        && (target.width() > item->croppedSize().width() || target.height() > item->croppedSize().height()))
        target = target.scaled(item->croppedSize(), Qt::KeepAspectRatio);
    return target;
}

// Asks for the picture without its transform, which the overlay draws itself. One render runs at a
// time: a request that comes meanwhile is noted in renderAgain and taken up by onRenderCompleted.
void TransformParameterControl::renderPreview()
{
    if (!overlay || !overlay->isToolActive() || !current.isValid() || !renderer)
        return;
    if (renderer->isPending()) {
        renderAgain = true;
        return;
    }
    const auto item = currentImage();
    const QSize target = previewTargetSize();
    if (!item || target.isEmpty())
        return;
    // Remembered so that onDataChanged can tell whether a later change affects this picture.
    renderParameters = withoutTransform(current.data(MediaItemsModel::RenderParamsRole).value<MediaParams>());
    renderer->requestRender(item, allowThumbnail, target, displayProfile, displayRatio);
}

void TransformParameterControl::onRenderCompleted(const QImage& image, bool wasFromThumbnail)
{
    // A failed render keeps the picture shown.
    if (image.isNull() || !overlay)
        return;
    overlay->setImage(image);
    // A picture made from a thumbnail is just a quick first view. It is followed by a render with
    // thumbnails ruled out, as is one that was overtaken by a newer request.
    if (wasFromThumbnail || renderAgain) {
        allowThumbnail = false;
        renderAgain = false;
        triggerRenderTimer();
    }
}

// The panel's own previews also arrive here. They change just the transform, so they match
// renderParameters and start no render; otherwise each slider step would cause one.
void TransformParameterControl::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                              const QVector<int>& roles)
{
    const bool paramsChanged = roles.contains(MediaItemsModel::RenderParamsRole);
    const bool orientationChanged = roles.contains(MediaItemsModel::OrientationRole);
    if ((!paramsChanged && !orientationChanged) || !current.isValid() || current.parent() != topLeft.parent()
        || current.row() < topLeft.row() || current.row() > bottomRight.row())
        return;
    // A change of the transform alone is drawn by the overlay itself.
    if (orientationChanged
        || !(withoutTransform(current.data(MediaItemsModel::RenderParamsRole).value<MediaParams>())
             == renderParameters))
        triggerRenderTimer();
}

// Fills the wait for the real render with a picture from the cache, fitted to the overlay. If the
// cache has none, the overlay is left as it is.
void TransformParameterControl::showCachedImage()
{
    if (!overlay || !overlay->isToolActive() || !current.isValid() || !renderer)
        return;
    const auto item = currentImage();
    const QSize target = overlay->imageRect().toRect().size();
    if (!item || target.isEmpty())
        return;
    const QImage cached = CachedTransformPicture::forOverlay(
        renderer->cachedImage(item, allowThumbnail, target, displayProfile, displayRatio),
        overlay->parentItem() ? overlay->parentItem()->scale() : 1.0, overlay->imageRect(), overlay->boundingRect());
    if (!cached.isNull())
        overlay->setImage(cached, true);
}

void TransformParameterControl::stopPreviewRender()
{
    if (renderer)
        renderer->cancelRender();
    renderTimer->stop();
    // Thumbnails are allowed again, so the next image gets its quick first view too.
    allowThumbnail = true;
    renderAgain = false;
}

TransformRenderer* TransformParameterControl::previewRenderer() const
{
    return renderer.data();
}

// Either manager may be null: the preset button is then disabled, or the ratio is shown by its
// numbers. The ratio's text is set again because its name comes from the manager.
void TransformParameterControl::setPresetManagers(TransformPresetManager* transforms, AspectRatioPresetManager* ratios)
{
    transformPresets = transforms;
    ratioPresets = ratios;
    presetButton->setEnabled(transforms);
    aspectButton->setText(aspectRatioText());
}

// A ratio is named after a preset in either orientation, so a stored 2 x 3 finds a preset of 3 x
// 2. One that matches no preset is shown as its numbers, such as "5 x 7".
QString TransformParameterControl::aspectRatioText() const
{
    const QSize ratio = params.aspectRatio(std::max(1, currentOrientation));
    if (ratio.width() < 0 || ratio.height() < 0)
        return tr("Free");
    if (ratio.width() == 0 || ratio.height() == 0)
        return tr("Original");
    if (ratioPresets)
        for (Preset* preset : ratioPresets->presets())
            if (auto* r = qobject_cast<AspectRatioPreset*>(preset))
                if (!r->isUnset() && (r->aspectRatio() == ratio || r->aspectRatio() == ratio.transposed()))
                    return r->presetName();
    return QStringLiteral("%1 x %2").arg(ratio.width()).arg(ratio.height());
}

// The menu is built afresh at each opening, so it follows changes to the presets. The signals are
// connected just around the showing, so presets triggered at other times do not reach applyPreset.
void TransformParameterControl::presetMenuAboutToShow()
{
    transformPresetMenu->clear();
    if (!transformPresets)
        return;
    transformPresets->addActionsTo(*transformPresetMenu);
    presetMenuConnections << connect(transformPresets->actionGroup(), &QActionGroup::triggered, this,
                                     &TransformParameterControl::applyPreset)
                          << connect(transformPresets, &PresetManager::saveExistingRequested, this,
                                     &TransformParameterControl::saveExistingPreset);
}

void TransformParameterControl::presetMenuAboutToHide()
{
    // Later: the chosen action is delivered after the menu hides.
    QTimer::singleShot(0, this, [this] {
        for (const QMetaObject::Connection& c : qAsConst(presetMenuConnections))
            disconnect(c);
        presetMenuConnections.clear();
    });
}

// Applies a preset to all selected items as an undoable change. Presets that hold no transform are
// ignored.
void TransformParameterControl::applyPreset(QAction* action)
{
    if (!transformPresets || !action || selectedIndexes().isEmpty())
        return;
    auto* preset = qobject_cast<PartialPreset*>(presetOf(transformPresets, action));
    if (!preset || !preset->values().contains(quint32(EditKey::Transform)))
        return;
    params.fromJsonString(preset->values().value(quint32(EditKey::Transform)).toString());
    // The tool stays open after a preset, so the values remain a preview that can be adjusted
    // further.
    params.setPreviewOnly(true);
    if (!withCrop)
        params.setConstrained(false);
    applyToItems(params, selectedIndexes(), true, true);
    updateControls();
    emit presetApplied();
}

namespace {

// The current image's edit as a preset takes it: the transform's layer
// current, and the transform as it is committed, never the tool's preview
// (a preset applied elsewhere would otherwise leave a transform nothing
// renders).
MediaParams presetSource(const QPersistentModelIndex& index)
{
    MediaParams edit = index.data(MediaItemsModel::RenderParamsRole).value<MediaParams>();
    const int layer = edit.findLayerWithKey(EditKey::Transform);
    if (layer < 0)
        return edit;
    edit.setCurrentLayer(layer);
    TransformParameters stored;
    // Keeps the values being previewed and drops the reference, the opposite of
    // repairPreviewTransform, because the preset should hold what the user sees in the panel.
    if (stored.fromJsonString(edit.value(EditKey::Transform, layer).toString()) && stored.isPreviewOnly()) {
        stored.setPreviewOnly(false);
        stored.clearReferenceParameters();
        edit.setValue(layer, EditKey::Transform, stored.toJsonString());
    }
    return edit;
}

} // namespace

// Overwrites the selected preset with the current image's edit, bracketed by beginUpdate and
// endUpdate.
void TransformParameterControl::saveExistingPreset()
{
    if (!transformPresets || !current.isValid())
        return;
    auto* preset = qobject_cast<PartialPreset*>(transformPresets->selectedPreset());
    if (!preset)
        return;
    const MediaParams edit = presetSource(current);
    transformPresets->beginUpdate();
    preset->captureValues(edit);
    transformPresets->endUpdate();
}

void TransformParameterControl::saveNewPreset(const QString& identifier, const QString& name,
                                              const QString& category, const QString& description)
{
    // The identifier names the preset store that is meant; a request for another store is ignored.
    if (!transformPresets || identifier != transformPresets->name() || !current.isValid())
        return;
    const MediaParams edit = presetSource(current);
    transformPresets->beginUpdate();
    auto* preset = qobject_cast<PartialPreset*>(transformPresets->createPreset(true));
    if (preset) {
        preset->setPresetName(name);
        preset->setPresetCategory(category);
        preset->setPresetDescription(description);
        preset->captureValues(edit);
    }
    // Comes before the check for a missing preset, so that beginUpdate has its counterpart on the
    // failing path too.
    transformPresets->endUpdate();
    if (!preset) {
        qWarning("The transform preset store made no new preset");
        return;
    }
    if (preset->action())
        preset->action()->trigger();
}

// Rebuilds the menu at each opening. It lists the presets to apply, and a submenu with a second
// action per preset that sets the default.
void TransformParameterControl::aspectRatioMenuAboutToShow()
{
    ratioMenu->clear();
    // These actions belong to the group and outlive the menu's clear(), so they are deleted by
    // hand. actions() returns a copy of the list, which makes it possible to remove entries during
    // the loop.
    for (QAction* action : defaultRatioGroup->actions()) {
        defaultRatioGroup->removeAction(action);
        delete action;
    }
    if (!ratioPresets)
        return;
    const QSize ratio = params.aspectRatio(std::max(1, currentOrientation));
    AspectRatioPreset* defaultPreset = ratioPresets->defaultAspectRatioPreset();
    for (Preset* preset : ratioPresets->presets()) {
        auto* r = qobject_cast<AspectRatioPreset*>(preset);
        // Hidden presets are left out, except the unset one, which stays in the list.
        if (!r || (ratioPresets->isPresetHidden(r) && !r->isUnset()))
            continue;
        QAction* own = r->action();
        if (own) {
            own->setCheckable(true);
            // Checked in either orientation, as aspectRatioText names it, since a stored ratio may
            // have been turned to match the crop.
            own->setChecked(r->aspectRatio() == ratio || r->aspectRatio() == ratio.transposed());
            ratioMenu->addAction(own);
        }
        // A separate action is needed because the preset's own one applies the ratio. This one
        // carries the uuid that the group's handler turns into the new default.
        auto* choice = new QAction(MenuText::literal(r->presetName()), defaultRatioGroup);
        choice->setCheckable(true);
        choice->setData(r->uuid());
        choice->setChecked(r == defaultPreset);
    }
    ratioMenu->addSeparator();
    QMenu* defaults = ratioMenu->addMenu(tr("Default Aspect Ratio"));
    defaults->addActions(defaultRatioGroup->actions());
    ratioMenu->addAction(createRatioAction);
    if (ratioPresets->manageAction())
        ratioMenu->addAction(ratioPresets->manageAction());
    ratioMenuConnection = connect(ratioPresets->actionGroup(), &QActionGroup::triggered, this,
                                  &TransformParameterControl::applyAspectRatio);
}

void TransformParameterControl::aspectRatioMenuAboutToHide()
{
    // Waits for the event loop for the same reason as the preset menu: the chosen action still has
    // to arrive.
    QTimer::singleShot(0, this, [this] { disconnect(ratioMenuConnection); });
}

// Resizes the crop to the chosen ratio and previews it on the whole selection. An action whose
// preset the manager does not hold is ignored.
void TransformParameterControl::applyAspectRatio(QAction* action)
{
    if (!ratioPresets || !action)
        return;
    auto* preset = qobject_cast<AspectRatioPreset*>(presetOf(ratioPresets, action));
    if (!preset)
        return;
    setCropAspectRatio(preset->aspectRatio());
    applyToSelection();
}

// Adds a preset and saves the store; the crop is not changed here. A dialog that is cancelled
// leaves everything as it was.
void TransformParameterControl::createAspectRatio()
{
    if (!ratioPresets)
        return;
    AspectRatioDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ratioPresets->beginUpdate();
    auto* preset = qobject_cast<AspectRatioPreset*>(ratioPresets->createPreset(true));
    if (preset) {
        // An empty description falls back to the text the field suggests, so the preset does not
        // go without a name.
        const QString name = dialog.description().isEmpty() ? dialog.descriptionLineEdit()->placeholderText()
                                                             : dialog.description();
        preset->setPresetName(name);
        preset->setAspectRatio(dialog.aspectRatio());
    }
    ratioPresets->endUpdate();
    ratioPresets->save();
}

// Takes just the size and the ratio from the dialog; the other parameters keep the panel's values.
void TransformParameterControl::onCanvasChangeClicked()
{
    const int o = std::max(1, currentOrientation);
    CanvasSizeDialog dialog(ratioPresets, params, o, currentSize, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    params.setAdjustedSize(o, dialog.parameters.adjustedSize(o));
    params.setAspectRatio(o, dialog.parameters.aspectRatio(o));
    // A typed size is respected: if the crop would reach beyond the transformed picture, the limit
    // is turned off instead of the crop being shrunk.
    if (params.isConstrained() && !currentSize.isEmpty()) {
        const QSize size = params.adjustedSizeWithin(o, currentSize);
        // The crop sits in the middle, moved by offsets counted in half image sizes. In an image
        // of 4000 x 3000, a crop of 2000 x 1000 starts at (1000, 1000), and an offset of (0.5, 0)
        // moves that by 0.5 x 2000 to (0, 1000). The divisions are whole-number ones, so an odd
        // difference loses half a pixel.
        QPointF corner((currentSize.width() - size.width()) / 2, (currentSize.height() - size.height()) / 2);
        const QPointF offset = params.offset(o);
        if (std::fabs(offset.x()) > 1e-12 || std::fabs(offset.y()) > 1e-12)
            corner -= QPointF(offset.x() * (currentSize.width() / 2), offset.y() * (currentSize.height() / 2));
        const QPolygonF outline = transformerObject.transformedOutline(params, o, currentSize);
        if (!TransformParameters::polygonContainsRect(outline, QRectF(corner, QSizeF(size))))
            params.setConstrained(false);
    }
    applyToSelection();
}

// Returns to the full image, centred and with a free ratio; rotation, perspective and scale stay.
// The limit has to go as well, since applyToItems would otherwise fit the crop to the transformed
// picture again.
void TransformParameterControl::onCanvasResetClicked()
{
    const int o = std::max(1, currentOrientation);
    params.setAdjustedSize(o, QSize(-1, -1));
    params.setConstrained(false);
    params.setOffset(o, QPointF(0, 0));
    const QSize ratio = params.aspectRatio(o);
    if (ratio.width() >= 0 && ratio.height() >= 0)
        params.setAspectRatio(o, QSize(-1, -1));
    applyToSelection();
}
