/*
 * Builds the Color panel and rearranges it as the user changes the grouping, the compact view or
 * the filter mode. The band sliders exist in two sets with the same parameter keys, one grouped by
 * adjustment and one by band; updateLayouts moves them between sections and compact areas, then
 * updateVisibility decides what shows. Picker buttons run a loop: startPicker arms the preview
 * picker, onPickerFinished turns the sampled hue into band weights for pickDrag_, and the end of a
 * drag arms the picker again. View choices are read in the constructor and stored in the
 * destructor.
 */
#include "ColorPanel.h"

#include "BFRollUpControl.h"
#include "CIELABColorWheel.h"
#include "CheckboxControl.h"
#include "ColorEditorDialog.h"
#include "ColorEditorWidget.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "ImageIO2.h"
#include "IntSliderControl.h"
#include "LogToConsole.h"
#include "NativeSettings.h"
#include "PickDrag.h"
#include "PicklistWidget.h"
#include "PreviewHuePicker.h"
#include "TargetedAdjustment.h"
#include "PresetGroupbox.h"
#include "SharedSettings.h"
#include "StandardGroupBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QConicalGradient>
#include <QPainter>
#include <QColor>
#include <QCursor>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The row is the adjustment and the column the band, in the order of Adjustments and Bands: row 2,
// column 5 is "CLub", the luminance of blue. Reordering one table without the others would tie
// sliders to the wrong parameters.
const char* const BandKeys[3][8] = {
    { "CHSr", "CHSo", "CHSy", "CHSg", "CHSc", "CHSb", "CHSp", "CHSm" },
    { "CSbr", "CSbo", "CSby", "CSbg", "CSbc", "CSbb", "CSbp", "CSbm" },
    { "CLur", "CLuo", "CLuy", "CLug", "CLuc", "CLub", "CLup", "CLum" },
};
const char* const ToneKeys[4] = { "CFsb", "CSsh", "CSmi", "CShi" };
// Hues in degrees, indexed by band, used to paint the swatches of the compact colour switchers.
const int HueCenters[8] = { 0, 35, 55, 115, 180, 240, 290, 320 };
// The macro only marks the words for translation; colorName passes them to tr() at run time, so
// the raw English stays available for object names.
const char* const Bands[8] = { QT_TRANSLATE_NOOP("ColorPanel", "red"),    QT_TRANSLATE_NOOP("ColorPanel", "orange"),
                               QT_TRANSLATE_NOOP("ColorPanel", "yellow"), QT_TRANSLATE_NOOP("ColorPanel", "green"),
                               QT_TRANSLATE_NOOP("ColorPanel", "cyan"),   QT_TRANSLATE_NOOP("ColorPanel", "blue"),
                               QT_TRANSLATE_NOOP("ColorPanel", "purple"), QT_TRANSLATE_NOOP("ColorPanel", "magenta") };
// Translated plurals need words of their own, since other languages do not form them by adding an
// "s".
const char* const PluralBands[8] = {
    QT_TRANSLATE_NOOP("ColorPanel", "reds"),   QT_TRANSLATE_NOOP("ColorPanel", "oranges"),
    QT_TRANSLATE_NOOP("ColorPanel", "yellows"), QT_TRANSLATE_NOOP("ColorPanel", "greens"),
    QT_TRANSLATE_NOOP("ColorPanel", "cyans"),  QT_TRANSLATE_NOOP("ColorPanel", "blues"),
    QT_TRANSLATE_NOOP("ColorPanel", "purples"), QT_TRANSLATE_NOOP("ColorPanel", "magentas"),
};
const char* const Adjustments[4] = { QT_TRANSLATE_NOOP("ColorPanel", "Hue"), QT_TRANSLATE_NOOP("ColorPanel", "Saturation"),
                                     QT_TRANSLATE_NOOP("ColorPanel", "Luminance"),
                                     QT_TRANSLATE_NOOP("ColorPanel", "Sensitivity") };
const char* const Ranges[4] = { QT_TRANSLATE_NOOP("ColorPanel", "Master"), QT_TRANSLATE_NOOP("ColorPanel", "Shadows"),
                                QT_TRANSLATE_NOOP("ColorPanel", "Midtones"),
                                QT_TRANSLATE_NOOP("ColorPanel", "Highlights") };

const QString SettingsGroup = QStringLiteral("ControlPanel-Color");

// Packs the four characters and a closing zero into the five-element form that a literal would
// have, so that keys taken from the tables can go through fourCharCode. The pointer must lead to
// at least four characters.
int fourCC(const char* code)
{
    return fourCharCode({ code[0], code[1], code[2], code[3], 0 });
}

QString pickerToolTip(const QString& name)
{
    return ColorPanel::tr("Adjust %1 by dragging in the preview window").arg(name);
}

// Returns the layout it was given, so a layout can be created, stripped of margins and spacing and
// assigned in one expression.
QBoxLayout* flat(QBoxLayout* layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The last checked button in key order; fallback when none is.
int lastChecked(const QHash<int, QToolButton*>& buttons, const QList<int>& order, int fallback)
{
    // value() gives null for a key that is not in the hash, so a missing button is passed over
    // like an unchecked one.
    int found = fallback;
    for (int key : order)
        if (buttons.value(key) && buttons.value(key)->isChecked())
            found = key;
    return found;
}

} // namespace

// Draws the icon in device pixels and sets the ratio at the end: a ratio of 2 gives a 52-pixel
// image that is shown at 26. If no wheel image can be made, the veil and the outlines are drawn on
// a transparent ground.
QPixmap ColorPanel::wheelIcon(qreal ratio)
{
    const int diameter = int(26 * ratio);
    QPixmap pixmap(diameter, diameter);
    pixmap.fill(Qt::transparent);
    if (std::shared_ptr<QImage> wheel = ImageIO2::toQImage(CIELABColorWheel::instance().makeColorWheel(diameter, false)))
        pixmap = QPixmap::fromImage(*wheel);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel is taken off the right and the bottom so that the outline, drawn along this
    // rectangle, keeps within the pixmap.
    const QRectF area = QRectF(pixmap.rect()).adjusted(0, 0, -1, -1);
    const QPointF centre = area.center();
    // Three quarters veiled in grey; the quarter between down and right
    // stays clear, outlined in white.
    painter.setPen(Qt::NoPen);
    painter.translate(centre);
    // A conical gradient runs anticlockwise from three o'clock, so 0 to 0.75 covers the turn from
    // right over top and left to bottom. The stop at 0.75001 makes the edge sharp; with the next
    // stop at 1, the veil would fade across the open quarter.
    QConicalGradient veil(QPointF(0, 0), 0);
    veil.setColorAt(0, QColor(192, 192, 192, 192));
    veil.setColorAt(0.75, QColor(192, 192, 192, 192));
    veil.setColorAt(0.75001, QColor(192, 192, 192, 0));
    veil.setColorAt(1, QColor(192, 192, 192, 0));
    painter.setBrush(veil);
    painter.drawEllipse(area.translated(-centre));
    painter.resetTransform();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::white);
    const QPointF from = centre + QPointF(0.5, 0.5);
    painter.drawLine(from, QPointF(area.right(), from.y()));
    painter.drawLine(from, QPointF(from.x(), area.bottom()));
    painter.setPen(QPen(QColor(51, 51, 51), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawEllipse(area);
    painter.end();
    // Set only after painting ends; set earlier, it would scale the painter's coordinates, which
    // are computed in device pixels here.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// The order of construction matters: the sliders and switchers must exist before the settings are
// restored, and the settings must be restored before the first updateLayouts. filterColor and
// colorConverter may be null; each is then logged and left out.
ColorPanel::ColorPanel(EditWindowServices* window, ParameterControl* filterColor, ParameterControl* colorConverter,
                       bool showMaster, QWidget* parent)
    : ParameterControlPanel(window, QStringLiteral("Color"), tr("Color"), parent, false, true),
      adjustments_ { Hue, Saturation, Luminance },
      colorBands_ { Red, Orange, Yellow, Green, Cyan, Blue, Purple, Magenta },
      filterMode_(fourCharCode("e4cf"))
{
    // The master range is optional, so later loops go through toneRanges_ and not through a fixed
    // set of four.
    if (showMaster)
        toneRanges_ << Master;
    toneRanges_ << Shadows << Midtones << Highlights;
    registerShortcut(QKeySequence(Qt::CTRL + Qt::Key_4));

    RollUpOptions options;
    options.hasToggle = true;
    options.toggleKey = fourCharCode("CFen");
    options.toggleToolTip = tr("Enable Color processing");
    rollUp_ = new BFRollUpControl(tr("Color"), QStringLiteral("Color"), container(), options);
    addControl(rollUp_, nullptr, true);
    QBoxLayout* content = rollUp_->contentLayout();

    // Colour filter.
    filterGroup_ = new PresetGroupbox(fourCharCode("PRcf"), fourCharCode("PRds"), this->window(), tr("Color Filter"),
                                      tr("Select the preset for the color filter"), QStringLiteral("ColorFilter"), 1,
                                      1, false);
    addControl(filterGroup_, content, false);
    // Written with this-> because the constructor's parameter is also called window and hides the
    // method. Without a window the width is -1.
    const int filterWidth = this->window() ? this->window()->sliderLabelWidth({ tr("Density"), tr("Cool/Warm"),
                                                                               tr("Color") })
                                           : -1;
    addControlToPresetGroup(new IntSliderControl(fourCharCode("CFfd"), tr("Density"),
                                                 tr("Higher values make the filter color the light more intensely"),
                                                 0, 100, filterWidth),
                            filterGroup_, true);
    if (filterColor)
        addControlToPresetGroup(filterColor, filterGroup_, true);
    else
        LogToConsole(QStringLiteral("ColorPanel: no colour control for the filter colour; \"Color\" is left out"));
    coolWarm_ = new IntSliderControl(fourCharCode("CFwa"), tr("Cool/Warm"),
                                     tr("Positive values warm the image, negative values cool it (independent of "
                                        "color filtering above)"),
                                     -100, 100, filterWidth);
    addControlToPresetGroup(coolWarm_, filterGroup_, true);
    addControlToPresetGroup(new CheckboxControl(fourCharCode("CFpb"), tr("Preserve Brightness"),
                                                tr("Prevents brightness changes due to color filtering or "
                                                   "cooling/warming")),
                            filterGroup_, true);

    // Black-and-white sensitivities.
    sensitivityGroup_ = new PresetGroupbox(fourCharCode("PRcc"), fourCharCode("PRds"), this->window(),
                                           tr("Color Sensitivity"), tr("Select the preset for color conversion"),
                                           QStringLiteral("ColorConversion"), 1, 1, false);
    addControl(sensitivityGroup_, content, false);
    if (colorConverter)
        addControlToPresetGroup(colorConverter, sensitivityGroup_, true);
    else
        LogToConsole(QStringLiteral("ColorPanel: no colour converter; \"Color Sensitivity\" is empty"));
    // The button is a bare child of the box and in no layout; positionPickerButtons places it in
    // the corner by hand.
    sensitivityPicker_ = makePickerButton(sensitivityGroup_->groupBox() ? static_cast<QWidget*>(sensitivityGroup_->groupBox())
                                                                        : sensitivityGroup_,
                                          Sensitivity);
    sensitivityPicker_->setObjectName(QStringLiteral("sensitivityPickerButton"));
    sensitivityPicker_->setToolTip(tr("Adjust Color Sensitivity by dragging in the preview window"));
    // The converter is the window's own control; its channels are sliders
    // keyed 0 to 7 inside it, and a drag moves them as the user would.
    if (colorConverter)
        for (IntSliderControl* slider : colorConverter->findChildren<IntSliderControl*>())
            if (slider->GetParameterKeys().size() == 1)
                converterSliders_.insert(slider->GetParameterKeys().first(), slider);
    // A drag needs a slider for each of the eight channels. With any other number, including none
    // when there is no converter, the map is emptied and the button hidden.
    if (converterSliders_.size() != 8) {
        converterSliders_.clear();
        sensitivityPicker_->hide();
    }

    QStringList labels;
    for (int band : colorBands_)
        labels << colorName(band, true, true, true);
    for (int adjustment : adjustments_)
        labels << adjustmentName(adjustment, true);
    for (int range : toneRanges_)
        labels << toneRangeName(range, true);
    // One width for band, adjustment and tone labels alike, so the sliders line up whichever
    // grouping is shown.
    const int labelWidth = this->window() ? this->window()->sliderLabelWidth(labels) : -1;

    divider_ = new QFrame;
    divider_->setFrameShape(QFrame::HLine);
    divider_->setProperty("HorizontalDivider", true);
    rollUp_->addWidget(divider_);
    detailedGroup_ = new PresetGroupbox(fourCharCode("PRsa"), fourCharCode("PRds"), this->window(),
                                        tr("Detailed Adjustments"),
                                        tr("Select the preset for color hue, saturation, and luminance"),
                                        QStringLiteral("ColorSaturation"), 1, 1, false);
    addControl(detailedGroup_, content, false);

    aceWidget_ = new QWidget;
    aceWidget_->setObjectName(QStringLiteral("aceWidget"));
    auto* aceRow = flat(new QHBoxLayout(aceWidget_));
    acePopout_ = new QToolButton;
    acePopout_->setObjectName(QStringLiteral("acePopoutButton"));
    acePopout_->setCheckable(true);
    acePopout_->setIconSize(QSize(20, 20));
    QIcon popoutIcon;
    // The On state belongs to the checked button, so the icon offers to collapse while the editor
    // window is open and to expand otherwise.
    popoutIcon.addFile(QStringLiteral(":/res/expand-all-normal.png"), QSize(), QIcon::Normal, QIcon::Off);
    popoutIcon.addFile(QStringLiteral(":/res/expand-all-active.png"), QSize(), QIcon::Active, QIcon::Off);
    popoutIcon.addFile(QStringLiteral(":/res/collapse-all-normal.png"), QSize(), QIcon::Normal, QIcon::On);
    popoutIcon.addFile(QStringLiteral(":/res/collapse-all-active.png"), QSize(), QIcon::Active, QIcon::On);
    acePopout_->setIcon(popoutIcon);
    auto* aceButton = new QToolButton;
    aceButton->setObjectName(QStringLiteral("aceButton"));
    aceButton->setText(tr("Advanced Color Editor"));
    auto* aceWheel = new QToolButton;
    aceWheel->setObjectName(QStringLiteral("aceWheelButton"));
    aceWheel->setIconSize(QSize(26, 26));
    aceWheel->setIcon(QIcon(wheelIcon(qApp->devicePixelRatio())));
    aceRow->addWidget(acePopout_);
    aceRow->addWidget(aceButton);
    aceRow->addWidget(aceWheel);
    aceRow->addStretch();
    // The wheel and the text button forward their clicks to the popout button, whose checked state
    // thus stays the one record of whether the editor is open.
    connect(aceWheel, &QToolButton::clicked, acePopout_, &QToolButton::click);
    rollUp_->addWidget(aceWidget_);
    rollUp_->addSpacing(4);
    connect(acePopout_, &QToolButton::clicked, this, &ColorPanel::onColorEditorClicked);
    connect(aceButton, &QToolButton::clicked, acePopout_, &QToolButton::click);

    groupByWidget_ = new QWidget(this);
    groupByWidget_->setObjectName(QStringLiteral("groupByWidget"));
    auto* groupRow = flat(new QHBoxLayout(groupByWidget_));
    groupRow->addWidget(new QLabel(tr("Group by:")));
    groupBy_ = new PicklistWidget;
    groupBy_->setObjectName(QStringLiteral("groupByPicklist"));
    groupBy_->addItem(tr("HSL"));
    groupBy_->addItem(tr("Color"));
    groupRow->addWidget(groupBy_);
    groupRow->addStretch();
    compact_ = new QCheckBox(tr("Compact"));
    compact_->setObjectName(QStringLiteral("compactCheckBox"));
    groupRow->addWidget(compact_);
    groupRow->addSpacing(4);
    rollUp_->addWidget(groupByWidget_);
    connect(groupBy_, &PicklistWidget::currentIndexEdited, this, &ColorPanel::updateLayouts);
    connect(compact_, &QCheckBox::clicked, this, &ColorPanel::updateLayouts);

    hslCompact_ = new QWidget;
    hslCompact_->setObjectName(QStringLiteral("hslCompactWidget"));
    auto* hslLayout = flat(new QVBoxLayout(hslCompact_));
    auto* hslRow = flat(new QHBoxLayout);
    hslLayout->addLayout(hslRow);
    for (int adjustment : adjustments_) {
        auto* button = new QToolButton;
        button->setObjectName(adjustmentName(adjustment, false) + QStringLiteral("SwitcherButton"));
        button->setText(adjustmentName(adjustment, true));
        // onHslCompactSwitcherClicked reads this property from its sender to learn which
        // adjustment was chosen.
        button->setProperty("adjustment", adjustment);
        button->setCheckable(true);
        connect(button, &QToolButton::clicked, this, &ColorPanel::onHslCompactSwitcherClicked);
        hslSwitchers_.insert(adjustment, button);
        hslRow->addWidget(button);
        hslRow->addStretch();
    }
    // Made without a parent because the row's layout adopts it, which also spares it from
    // positionPickerButtons. updateLayouts changes its adjustment to follow the selected switcher.
    hslCompactPicker_ = makePickerButton(nullptr, Hue);
    hslCompactPicker_->setObjectName(QStringLiteral("hslCompactPickerButton"));
    hslRow->addWidget(hslCompactPicker_);
    rollUp_->addWidget(hslCompact_);

    saturationCompact_ = new QWidget;
    saturationCompact_->setObjectName(QStringLiteral("saturationCompactWidget"));
    // The constructor installs the layout on the widget, and putInArea later fetches it through
    // layout(), so the returned pointer is not needed here.
    flat(new QVBoxLayout(saturationCompact_));
    rollUp_->addWidget(saturationCompact_);

    colorCompact_ = new QWidget;
    colorCompact_->setObjectName(QStringLiteral("colorCompactWidget"));
    auto* colorLayout = flat(new QVBoxLayout(colorCompact_));
    auto* colorRow = flat(new QHBoxLayout);
    colorLayout->addLayout(colorRow);
    for (int band : colorBands_) {
        auto* button = new QToolButton;
        button->setObjectName(colorName(band, true, true, false) + QStringLiteral("SwitcherButton"));
        button->setToolTip(colorName(band, true, true, true));
        button->setProperty("color", band);
        button->setProperty("FilterButton", true);
        QPixmap swatch(12, 12);
        swatch.fill(QColor::fromHsv(HueCenters[band], 192, 255, 255));
        button->setIcon(QIcon(swatch));
        button->setIconSize(QSize(12, 12));
        button->setFixedSize(20, 20);
        button->setCheckable(true);
        connect(button, &QToolButton::clicked, this, &ColorPanel::onColorCompactSwitcherClicked);
        colorSwitchers_.insert(band, button);
        colorRow->addWidget(button);
        // Stretches go between the swatches but not after the last, which spreads the row across
        // the full width.
        if (band != colorBands_.last())
            colorRow->addStretch();
    }
    rollUp_->addWidget(colorCompact_);

    // By adjustment.
    for (int adjustment : adjustments_) {
        StandardGroupBox* section = addSection(adjustmentName(adjustment, true));
        adjustmentGroups_.insert(adjustment, section);
        for (int band : colorBands_)
            hslSliders_[adjustment].insert(
                band, makeBandSlider(adjustment, band, colorName(band, true, true, true), labelWidth, section));
        // The saturation section also holds the tone sliders, set apart by a small spacer. Both
        // are kept in members because the compact view moves them out and back.
        if (adjustment == Saturation) {
            saturationSpacer_ = new QWidget;
            saturationSpacer_->setFixedSize(8, 8);
            putInSection(saturationSpacer_, section);
            for (int range : toneRanges_)
                toneSliders_.insert(range, makeToneSlider(range, labelWidth, section));
        }
        // A child of the section's content but in no layout, so it floats over the rows; see
        // positionPickerButtons.
        QToolButton* picker = makePickerButton(section->contentWidget(), adjustment);
        picker->setObjectName(adjustmentName(adjustment, false) + QStringLiteral("PickerButton"));
        picker->setToolTip(pickerToolTip(adjustmentName(adjustment, true)));
        pickerButtons_.insert(adjustment, picker);
    }
    // The tone ranges of the by-colour grouping: a set of their own.
    toneSaturationGroup_ = addSection(adjustmentName(Saturation, true));
    // The returned pointers are dropped on purpose: these sliders never change place, and their
    // section is shown or hidden as a whole.
    for (int range : toneRanges_)
        makeToneSlider(range, labelWidth, toneSaturationGroup_);
    // By band.
    for (int band : colorBands_) {
        StandardGroupBox* section = addSection(colorName(band, true, true, true));
        colorGroups_.insert(band, section);
        for (int adjustment : adjustments_)
            colorSliders_[band].insert(adjustment, makeBandSlider(adjustment, band, adjustmentName(adjustment, true),
                                                                  labelWidth, section));
    }
    rollUp_->addSpacing(4);

    // The colour editor lives with the panel and shows in its own window.
    colorEditor_ = new ColorEditorWidget(this->window());
    connect(colorEditor_, &ColorEditorWidget::addColorConstraint, this, &ColorPanel::addColorConstraint);
    // Registered as a control but given no layout to sit in, unlike the groups above.
    addControl(colorEditor_, nullptr, true);
    rollUp_->addResetControl(colorEditor_);

    // Stored values that name no switcher fall back to the first.
    QSettings settings;
    settings.beginGroup(SettingsGroup);
    // Only a stored 1 changes the picklist; any other number leaves it at the index it came up
    // with.
    if (settings.value(QStringLiteral("groupBy"), groupBy_->currentIndex()).toInt() == 1)
        groupBy_->setCurrentIndex(1);
    compact_->setChecked(settings.value(QStringLiteral("compact"), compact_->isChecked()).toBool());
    int adjustment = settings.value(QStringLiteral("compactAdjustment"), 0).toInt();
    // The check also protects the next line, where a key without a button would yield a null
    // pointer.
    if (!hslSwitchers_.contains(adjustment))
        adjustment = Hue;
    hslSwitchers_.value(adjustment)->setChecked(true);
    int band = settings.value(QStringLiteral("compactColor"), 0).toInt();
    if (!colorSwitchers_.contains(band))
        band = Red;
    colorSwitchers_.value(band)->setChecked(true);
    settings.endGroup();

    pickDrag_ = new PickDrag(this);
    connect(pickDrag_, &PickDrag::finished, this, [this](bool changed) {
        // A drag that moved nothing is no step.
        if (changed)
            emit rollUp_->AddUndoStep(QStringLiteral("Adjusted %1").arg(adjustmentName(activeAdjustment_, true)));
        // Armed again after each drag, without the hint, so the user can make several adjustments
        // in a row until the picking is cancelled.
        if (activePicker_)
            startPicker(activePicker_, false);
    });
    connect(pickDrag_, &PickDrag::cancelled, this, [this] {
        if (activePicker_)
            activePicker_->setChecked(false);
        // Clearing the pointer along with the check mark ends the loop, as there is no button left
        // to start again for.
        activePicker_ = nullptr;
    });

    // Needed explicitly, because setChecked() does not emit clicked() and so the restored switches
    // have not arranged anything yet.
    updateLayouts();
    setContentWidget(rollUp_);
    setControlBarWidget(rollUp_->headerWidget());
    connect(this, &ControlPanel::expandedChanged, this, &ColorPanel::onExpandedChanged);
    // The signal reports later changes only; a panel that is already expanded has to activate its
    // editor here.
    if (isExpanded())
        colorEditor_->setActive(true);
}

// Takes down the dialog first, then the editor, and stores the view choices last. The picklist,
// check box and switchers are child widgets that Qt destroys after this body, so they can still be
// read here.
ColorPanel::~ColorPanel()
{
    // The window hands the editor back as it goes; only then is it ours to delete.
    delete colorEditorDialog_.data();
    delete colorEditor_;
    NativeSettings settings;
    settings.beginGroup(SettingsGroup);
    settings.setValue(QStringLiteral("groupBy"), groupBy_->currentIndex());
    settings.setValue(QStringLiteral("compact"), compact_->isChecked());
    settings.setValue(QStringLiteral("compactAdjustment"), selectedAdjustment());
    settings.setValue(QStringLiteral("compactColor"), selectedBand());
    settings.endGroup();
}

// The parent may be null if a layout will adopt the button. The stored adjustment tells
// startPicker what a drag will change.
QToolButton* ColorPanel::makePickerButton(QWidget* parent, int adjustment)
{
    auto* button = new QToolButton(parent);
    button->setProperty("adjustment", adjustment);
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(20, 20);
    button->setCheckable(true);
    button->setProperty("FilterButton", true);
    button->setIcon(QIcon(QStringLiteral(":/res/targeted_adjustment.png")));
    // Enabled once the preview's eyedropper is known.
    button->setEnabled(false);
    connect(button, &QToolButton::clicked, this, &ColorPanel::onPickerClicked);
    return button;
}

// Finds the slider that a drag moves for a band. Sensitivity goes through the converter's own
// channel numbering and gives null when converterSliders_ was emptied, so callers must check the
// result.
IntSliderControl* ColorPanel::dragSlider(int adjustment, int band) const
{
    if (adjustment == Sensitivity)
        return converterSliders_.value(TargetedAdjustment::converterChannel(band));
    return hslSlider(adjustment, band);
}

// Switches the picker buttons on or off together; a null picker disables them, and startPicker
// then returns at once.
void ColorPanel::setHuePicker(PreviewHuePicker* picker)
{
    huePicker_ = picker;
    for (QToolButton* button : pickerButtons_)
        button->setEnabled(picker);
    sensitivityPicker_->setEnabled(picker);
    hslCompactPicker_->setEnabled(picker);
}

// Puts each button 8 pixels from the right edge and 4 from the top of its parent: in a box 300
// wide, a 20-pixel button lands at x 272. raise() keeps it above the rows. It must run again
// whenever widths change, hence the calls from the show and resize events.
void ColorPanel::positionPickerButtons()
{
    QList<QToolButton*> buttons = pickerButtons_.values();
    if (sensitivityPicker_)
        buttons << sensitivityPicker_;
    for (QToolButton* button : qAsConst(buttons))
        if (QWidget* box = button->parentWidget()) {
            button->move(box->width() - button->width() - 8, 4);
            button->raise();
        }
}

void ColorPanel::showEvent(QShowEvent* event)
{
    ParameterControlPanel::showEvent(event);
    positionPickerButtons();
}

void ColorPanel::resizeEvent(QResizeEvent* event)
{
    ParameterControlPanel::resizeEvent(event);
    positionPickerButtons();
}

void ColorPanel::onPickerClicked()
{
    if (auto* button = qobject_cast<QToolButton*>(sender()))
        startPicker(button, true);
}

// Arms the preview picker for one button. The hint is shown for a user's click and left out when
// the loop starts the picker again.
void ColorPanel::startPicker(QToolButton* button, bool hint)
{
    if (!huePicker_)
        return;
    // Clicking while a pick is under way ends that pick and starts no new one.
    if (huePicker_->picking()) {
        huePicker_->cancelPicking();
        return;
    }
    // onPickerFinished drops this connection again; the unique flag keeps repeated starts from
    // delivering one result several times.
    connect(huePicker_, &PreviewHuePicker::finished, this, &ColorPanel::onPickerFinished, Qt::UniqueConnection);
    if (!huePicker_->startPicking(2)) {
        disconnect(huePicker_, &PreviewHuePicker::finished, this, &ColorPanel::onPickerFinished);
        button->setChecked(false);
        return;
    }
    if (hint && window())
        window()->showUIActionNotification(tr("Pick a color and drag to adjust"), 2000);
    // Recorded only after the picker has started, so a failed start leaves the previous button and
    // adjustment untouched.
    activePicker_ = button;
    activeAdjustment_ = button->property("adjustment").toInt();
}

// Handles the end of a pick. A refusal releases the button and forgets the adjustment; an accepted
// colour leads either to another try or to a drag that starts at the cursor.
void ColorPanel::onPickerFinished(bool accepted)
{
    disconnect(huePicker_, &PreviewHuePicker::finished, this, &ColorPanel::onPickerFinished);
    if (!accepted) {
        if (activePicker_)
            activePicker_->setChecked(false);
        activePicker_ = nullptr;
        activeAdjustment_ = 0;
        return;
    }
    const double hue = huePicker_->hue();
    // A grey sample has no hue: pick again.
    if (hue < 0 || hue > 1) {
        if (activePicker_)
            startPicker(activePicker_, false);
        return;
    }
    // Copied to a local so that the callback keeps the adjustment this drag began with, even if
    // activeAdjustment_ changes.
    const int adjustment = activeAdjustment_;
    // The picker gives the hue as a fraction of a full turn, while the weights are looked up in
    // degrees: 0.25 becomes 90.
    const QHash<int, double> weights = TargetedAdjustment::bandWeights(360 * hue, adjustment);
    QHash<int, int> starts;
    // Each band's starting value is noted before the drag begins. Bands without a slider get no
    // entry, and the callback below skips them too.
    for (auto it = weights.cbegin(); it != weights.cend(); ++it)
        if (IntSliderControl* slider = dragSlider(adjustment, it.key()))
            starts.insert(it.key(), int(std::lround(slider->sliderValue())));
    pickDrag_->begin(QCursor::pos(), weights, starts, -100, 100, [this, adjustment](int band, int value) {
        IntSliderControl* slider = dragSlider(adjustment, band);
        if (!slider)
            return;
        // Shown and reported under the slider's key, so the preview follows.
        slider->setValueQuietly(value);
    });
}

StandardGroupBox* ColorPanel::addSection(const QString& title)
{
    // A section that opens and closes, as the user last left a section of
    // this title; its rows sit close together.
    StandardGroupBox* section = StandardGroupBox::addTo(rollUp_->contentLayout(), title, true, false, true);
    section->clearContentSpacing();
    return section;
}

// Makes one slider for a pair of adjustment and band. The constructor calls it twice per pair,
// once for each grouping, so two sliders carry the same parameter key. Both are connected to
// detailedGroup_, although they sit in sections outside it.
IntSliderControl* ColorPanel::makeBandSlider(int adjustment, int band, const QString& label, int labelWidth,
                                             StandardGroupBox* section)
{
    auto* slider = new IntSliderControl(parameterKey(adjustment, band), label, colorSliderToolTip(adjustment, band),
                                        -100, 100, labelWidth);
    // Builds a property name such as "HueRedSlider" from the untranslated words, so it is the same
    // in every language.
    const QByteArray flag = (adjustmentName(adjustment, false) + colorName(band, true, false, false)
                             + QStringLiteral("Slider"))
                                .toLatin1();
    slider->setProperty(flag.constData(), true);
    addControlToGroupBox(slider, section, false);
    detailedGroup_->connectControl(slider);
    return slider;
}

// The counterpart of makeBandSlider for tone ranges, with the key taken from toneKey and a
// property name such as "SaturationShadowsSlider".
IntSliderControl* ColorPanel::makeToneSlider(int range, int labelWidth, StandardGroupBox* section)
{
    auto* slider = new IntSliderControl(toneKey(range), toneRangeName(range, true), toneSaturationToolTip(range), -100,
                                        100, labelWidth);
    const QByteArray flag =
        (QStringLiteral("Saturation") + toneRangeName(range, false) + QStringLiteral("Slider")).toLatin1();
    slider->setProperty(flag.constData(), true);
    addControlToGroupBox(slider, section, false);
    detailedGroup_->connectControl(slider);
    return slider;
}

void ColorPanel::putInSection(QWidget* widget, StandardGroupBox* section)
{
    // Appended at the end, moved out of wherever it stood.
    addToGroupBox(widget, section);
}

// The area must already have a layout. Qt hides a widget when it gets a new parent, so it has to
// be shown again.
void ColorPanel::putInArea(QWidget* widget, QWidget* area)
{
    area->layout()->addWidget(widget);
    widget->show();
}

bool ColorPanel::byColor() const
{
    return groupBy_->currentIndex() == 1;
}

bool ColorPanel::isCompact() const
{
    return compact_->isChecked();
}

int ColorPanel::selectedAdjustment() const
{
    return lastChecked(hslSwitchers_, adjustments_, Hue);
}

int ColorPanel::selectedBand() const
{
    return lastChecked(colorSwitchers_, colorBands_, Red);
}

// Puts the sliders where the current view needs them. Since widgets are appended at the end, whole
// sections are refilled in band order, which restores their order after earlier moves. In a
// compact view only the active grouping's set is moved.
void ColorPanel::updateLayouts()
{
    StandardGroupBox* saturation = adjustmentGroups_.value(Saturation);
    if (isCompact() && byColor()) {
        const int selected = selectedBand();
        for (int adjustment : adjustments_)
            for (int band : colorBands_) {
                IntSliderControl* slider = colorSliders_[band][adjustment];
                // The selected band's three sliders go to the compact area; the others return to
                // their sections, so the previously selected band does not linger there.
                if (band == selected)
                    putInArea(slider, colorCompact_);
                else
                    putInSection(slider, colorGroups_.value(band));
            }
    } else if (isCompact()) {
        const int selected = selectedAdjustment();
        for (int adjustment : adjustments_)
            for (int band : colorBands_) {
                IntSliderControl* slider = hslSliders_[adjustment][band];
                if (adjustment == selected)
                    putInArea(slider, hslCompact_);
                else
                    putInSection(slider, adjustmentGroups_.value(adjustment));
            }
        hslCompactPicker_->setProperty("adjustment", selected);
        hslCompactPicker_->setToolTip(pickerToolTip(adjustmentName(selected, true)));
        // Saturation takes the spacer and the tone sliders along into the compact area. The early
        // return is essential, as the code at the end would pull them back into the section.
        if (selected == Saturation) {
            putInArea(saturationSpacer_, saturationCompact_);
            for (int range : toneRanges_)
                putInArea(toneSliders_.value(range), saturationCompact_);
            updateVisibility();
            return;
        }
    } else {
        for (int adjustment : adjustments_)
            for (int band : colorBands_) {
                putInSection(hslSliders_[adjustment][band], adjustmentGroups_.value(adjustment));
                putInSection(colorSliders_[band][adjustment], colorGroups_.value(band));
            }
    }
    // The saturation section's order: band sliders, spacer, tone sliders.
    putInSection(saturationSpacer_, saturation);
    for (int range : toneRanges_)
        putInSection(toneSliders_.value(range), saturation);
    updateVisibility();
}

// Decides visibility from the filter mode, grouping, compact state and selected switcher alone,
// and moves nothing. It can therefore be called by itself, as setFilterMode does.
void ColorPanel::updateVisibility()
{
    const bool blackAndWhite = filterMode_ == fourCharCode("e4bw");
    // In black and white the sensitivity group takes the place of the colour adjustments and
    // cool/warm is disabled. The return keeps the lines below from showing the hidden widgets
    // again.
    if (blackAndWhite) {
        for (QWidget* widget : { static_cast<QWidget*>(divider_), static_cast<QWidget*>(detailedGroup_),
                                 groupByWidget_, hslCompact_, saturationCompact_, colorCompact_, aceWidget_ })
            widget->hide();
        for (StandardGroupBox* section : adjustmentGroups_)
            section->hide();
        for (StandardGroupBox* section : colorGroups_)
            section->hide();
        toneSaturationGroup_->hide();
        sensitivityGroup_->show();
        coolWarm_->setEnabled(false);
        return;
    }
    divider_->show();
    detailedGroup_->show();
    groupByWidget_->show();
    const bool compact = isCompact();
    const bool color = byColor();
    hslCompact_->setVisible(compact && !color);
    // Appears together with hslCompact_, because the tone sliders belong to the saturation view
    // and not to hue or luminance.
    saturationCompact_->setVisible(compact && !color && selectedAdjustment() == Saturation);
    colorCompact_->setVisible(compact && color);
    for (StandardGroupBox* section : adjustmentGroups_)
        section->setVisible(!color && !compact);
    toneSaturationGroup_->setVisible(color && !compact);
    for (StandardGroupBox* section : colorGroups_)
        section->setVisible(color && !compact);
    sensitivityGroup_->hide();
    coolWarm_->setEnabled(true);
    aceWidget_->show();
}

ColorEditorDialog* ColorPanel::colorEditorDialog() const
{
    return colorEditorDialog_.data();
}

// Follows the popout button's new state: checked opens the editor window, unchecked accepts it. An
// open window is never doubled.
void ColorPanel::onColorEditorClicked(bool checked)
{
    if (checked) {
        if (colorEditorDialog_)
            return;
        colorEditorDialog_ = new ColorEditorDialog(colorEditor_);
        // Runs however the dialog ends, so closing the window itself also resets the button.
        // setChecked() emits no clicked(), so this slot is not entered again. deleteLater() is
        // used because the dialog is still emitting its signal.
        connect(colorEditorDialog_, &QDialog::finished, this, [this] {
            if (colorEditorDialog_)
                colorEditorDialog_->deleteLater();
            colorEditorDialog_ = nullptr;
            acePopout_->setChecked(false);
        });
        colorEditorDialog_->show();
    } else if (colorEditorDialog_) {
        colorEditorDialog_->accept();
    }
}

// The editor is active only while the panel is expanded. Collapsing also closes its window, and
// the finished handler then releases the popout button.
void ColorPanel::onExpandedChanged(bool expanded)
{
    colorEditor_->setActive(expanded);
    if (!expanded && colorEditorDialog_)
        colorEditorDialog_->accept();
}

// Expands the panel first, which activates the editor through onExpandedChanged, then adds the
// edit and opens the window.
void ColorPanel::addColorEdit(const QString& colorEditJson)
{
    if (!isExpanded())
        toggleExpanded();
    colorEditor_->addColorEdit(colorEditJson);
    // The button toggles, so clicking it while the window is open would close it.
    if (!colorEditorDialog_)
        acePopout_->click();
}

// Only the black-and-white code is told apart in updateVisibility; any other mode gets the colour
// layout.
void ColorPanel::setFilterMode(int mode)
{
    filterMode_ = mode;
    updateVisibility();
}

// Makes the switchers exclusive by hand. Clicking the one already checked would uncheck it, and
// the loop checks it again, so a choice remains for selectedAdjustment to find.
void ColorPanel::onHslCompactSwitcherClicked()
{
    const int chosen = sender() ? sender()->property("adjustment").toInt() : Hue;
    for (auto it = hslSwitchers_.cbegin(); it != hslSwitchers_.cend(); ++it)
        it.value()->setChecked(it.key() == chosen);
    updateLayouts();
}

// Works like its counterpart for adjustments, with the band read from the sender's "color"
// property.
void ColorPanel::onColorCompactSwitcherClicked()
{
    const int chosen = sender() ? sender()->property("color").toInt() : Red;
    for (auto it = colorSwitchers_.cbegin(); it != colorSwitchers_.cend(); ++it)
        it.value()->setChecked(it.key() == chosen);
    updateLayouts();
}

// Serves both display and internal names: for band 0, capitalised and plural, the untranslated
// result is "Reds", as used in "RedsSwitcherButton". Internal names must stay untranslated so they
// do not change with the language.
QString ColorPanel::colorName(int band, bool capitalised, bool plural, bool translated)
{
    QString name;
    if (band >= 0 && band < 8) {
        if (translated)
            name = plural ? tr(PluralBands[band]) : tr(Bands[band]);
        else
            name = QLatin1String(Bands[band]) + (plural ? QStringLiteral("s") : QString());
    } else if (plural && !translated) {
        // An unknown band still gets the bare plural ending in the untranslated form; in the other
        // forms the name is empty.
        name = QStringLiteral("s");
    }
    // The length check matters, since an empty name has no first character to raise.
    if (capitalised && !name.isEmpty())
        name[0] = name.at(0).toUpper();
    return name;
}

// Accepts 0 to 3, one more than parameterKey, because the sensitivity entry has a name but no row
// in BandKeys.
QString ColorPanel::adjustmentName(int adjustment, bool translated)
{
    if (adjustment < 0 || adjustment > 3)
        return QString();
    return translated ? tr(Adjustments[adjustment]) : QLatin1String(Adjustments[adjustment]);
}

QString ColorPanel::toneRangeName(int range, bool translated)
{
    if (range < 0 || range > 3)
        return QString();
    return translated ? tr(Ranges[range]) : QLatin1String(Ranges[range]);
}

// The band name is singular and in lower case because it stands in the middle of a sentence, as in
// "red areas".
QString ColorPanel::colorSliderToolTip(int adjustment, int band)
{
    const QString name = colorName(band, false, false, true);
    switch (adjustment) {
    case Hue:
        return tr("Amount to shift the hue of %1 areas").arg(name);
    case Saturation:
        return tr("Amount to saturate %1 areas").arg(name);
    case Luminance:
        return tr("Amount to adjust the luminance of %1 areas").arg(name);
    default:
        return QString();
    }
}

QString ColorPanel::toneSaturationToolTip(int range)
{
    switch (range) {
    case Master:
        return tr("Amount to increase/decrease overall saturation");
    case Shadows:
        return tr("Amount to increase/decrease overall saturation in shadows (dark areas)");
    case Midtones:
        return tr("Amount to increase/decrease overall saturation in midtones");
    case Highlights:
        return tr("Amount to increase/decrease overall saturation in highlights (bright areas)");
    default:
        return QString();
    }
}

// Looks the key up by row and column: adjustment 1 with band 3 gives the code for "CSbg". Indices
// outside the table give 0 instead of reading past it.
int ColorPanel::parameterKey(int adjustment, int band)
{
    if (adjustment < 0 || adjustment > 2 || band < 0 || band > 7)
        return 0;
    return fourCC(BandKeys[adjustment][band]);
}

// Range 2 gives the code for "CSmi"; a range outside the table gives 0, as in parameterKey.
int ColorPanel::toneKey(int range)
{
    return range >= 0 && range < 4 ? fourCC(ToneKeys[range]) : 0;
}
