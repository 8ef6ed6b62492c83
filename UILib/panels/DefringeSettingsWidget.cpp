/*
 * Builds one fringe colour row and turns clicks, slider moves and eyedropper picks into signals.
 * The answer comes back through the setters, which store the new state and refresh the swatch and
 * the visible parts that depend on it. An entry index of -1 means the colour has no entry in the
 * settings, and a hue below 0 that none is chosen. A pick can span several calls, with pickedHues_
 * holding the hues averaged so far while Shift is held.
 */
#include "DefringeSettingsWidget.h"

#include "ClickableColorWidget.h"
#include "DefringeColorPresetManager.h"
#include "DefringeSettings.h"
#include "DoubleSliderControl.h"
#include "LensDefringe.h"
#include "PreviewHuePicker.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Keeps just the hue of the colour and gives it a fixed saturation of 0.8 and value of 0.5, the
// look of a switched-off row. Grey and white have a hue of -1 in Qt, which is raised to 0 because
// fromHsvF wants 0 to 1.
QColor dimmed(const QColor& color)
{
    return QColor::fromHsvF(std::max(0.0, color.hsvHueF()), 0.8, 0.5, 1.0);
}

} // namespace

DefringeSettingsWidget::DefringeSettingsWidget(PreviewHuePicker* huePicker, QWidget* parent)
    : QWidget(parent), huePicker_(huePicker)
{
    setObjectName(QStringLiteral("DefringeSettingsWidget"));
    resize(220, 100);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* tools = new QWidget;
    tools->setObjectName(QStringLiteral("toolsHolder"));
    auto* toolsRow = new QHBoxLayout(tools);
    toolsRow->setContentsMargins(0, 0, 0, 0);
    toolsRow->setSpacing(4);
    color_ = new ClickableColorWidget;
    color_->setObjectName(QStringLiteral("colorWidget"));
    color_->setFixedWidth(60);
    name_ = new QCheckBox;
    name_->setObjectName(QStringLiteral("nameCheckBox"));
    custom_ = new QCheckBox(tr("Custom"));
    custom_->setObjectName(QStringLiteral("customCheckBox"));
    picker_ = new QToolButton;
    picker_->setObjectName(QStringLiteral("pickerButton"));
    picker_->setFixedSize(24, 24);
    picker_->setIcon(QIcon(QStringLiteral(":/res/eyedropper-white-normal.png")));
    picker_->setIconSize(QSize(20, 20));
    picker_->setPopupMode(QToolButton::InstantPopup);
    picker_->setAutoRaise(true);
    picker_->setProperty("MenuIndicator", false);
    picker_->setToolTip(tr("Select a point in the preview window to specify the color to defringe;\nhold "
                           "\"shift\" to select multiple values to average"));
    builtIns_ = new QToolButton;
    builtIns_->setObjectName(QStringLiteral("builtInsButton"));
    builtIns_->setFixedSize(24, 24);
    {
        QIcon icon;
        icon.addFile(QStringLiteral(":/res/manage_preset.png"), QSize(), QIcon::Normal);
        icon.addFile(QStringLiteral(":/res/manage_preset_disabled.png"), QSize(), QIcon::Disabled);
        icon.addFile(QStringLiteral(":/res/manage_preset_active.png"), QSize(), QIcon::Active);
        builtIns_->setIcon(icon);
    }
    builtIns_->setPopupMode(QToolButton::InstantPopup);
    builtIns_->setAutoRaise(true);
    builtIns_->setProperty("MenuIndicator", false);
    builtIns_->setToolTip(tr("Saved hues"));
    remove_ = new QToolButton;
    remove_->setObjectName(QStringLiteral("removeButton"));
    remove_->setFixedSize(22, 22);
    remove_->setIcon(stateIcon(QStringLiteral("trash-icon-normal"), QStringLiteral("trash-icon-active"),
                               QStringLiteral("trash-icon-disabled")));
    remove_->setIconSize(QSize(18, 18));
    remove_->setAutoRaise(true);
    remove_->setProperty("MenuIndicator", false);
    remove_->setToolTip(tr("Remove this defringe color"));
    toolsRow->addWidget(color_);
    toolsRow->addWidget(name_);
    toolsRow->addWidget(custom_);
    toolsRow->addStretch();
    // The eyedropper and the saved hues both choose the hue: one group.
    auto* hueButtons = new QWidget;
    hueButtons->setObjectName(QStringLiteral("widget"));
    auto* hueButtonsRow = new QHBoxLayout(hueButtons);
    hueButtonsRow->setContentsMargins(0, 0, 0, 0);
    hueButtonsRow->setSpacing(0);
    hueButtonsRow->addWidget(picker_);
    hueButtonsRow->addWidget(builtIns_);
    toolsRow->addWidget(hueButtons);
    toolsRow->addWidget(remove_);
    layout->addWidget(tools);

    auto* sliders = new QWidget;
    sliders->setObjectName(QStringLiteral("sliderHolder"));
    auto* grid = new QGridLayout(sliders);
    grid->setContentsMargins(16, 0, 0, 0);
    grid->setSpacing(4);
    hueShiftLabel_ = new QLabel(tr("Hue Shift"));
    hueShiftLabel_->setObjectName(QStringLiteral("hueShiftLabel"));
    hueShiftLabel_->setToolTip(tr("Slightly adjust the selected hue"));
    hueRangeLabel_ = new QLabel(tr("Hue Range"));
    hueRangeLabel_->setObjectName(QStringLiteral("hueRangeLabel"));
    hueRangeLabel_->setToolTip(tr("Adjust how wide the range of hues is that will be affected"));
    hueShift_ = new DoubleSliderControl(0, QString(), hueShiftLabel_->toolTip(), 0, 1, -30, 30, 1);
    hueShift_->setObjectName(QStringLiteral("hueShiftSlider"));
    hueShift_->setStepSizes(0.1, 1, 5);
    hueShift_->setFallbackDefault(0);
    hueShift_->showValue(0);
    hueRange_ = new DoubleSliderControl(0, QString(), hueRangeLabel_->toolTip(), 0, 1, 0, 60, 1);
    hueRange_->setObjectName(QStringLiteral("hueRangeSlider"));
    hueRange_->setStepSizes(0.1, 1, 5);
    // A double click puts the range back to its starting width.
    hueRange_->setFallbackDefault(10);
    hueRange_->showValue(10);
    for (QLabel* label : { hueShiftLabel_, hueRangeLabel_ })
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Each slider sits in a holder of its own, which a style sheet can reach.
    auto holderOf = [](QWidget* slider, const QString& name) {
        auto* holder = new QWidget;
        holder->setObjectName(name);
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(slider);
        return holder;
    };
    grid->addWidget(hueShiftLabel_, 0, 0);
    grid->addWidget(holderOf(hueShift_, QStringLiteral("hueShiftControls")), 0, 1);
    grid->addWidget(hueRangeLabel_, 1, 0);
    grid->addWidget(holderOf(hueRange_, QStringLiteral("hueRangeControls")), 1, 1);
    layout->addWidget(sliders);

    connect(color_, &ClickableColorWidget::clicked, this, &DefringeSettingsWidget::onColorWidgetClicked);
    // Wired to clicked and not toggled: setChecked in the setters emits no clicked, so state
    // handed in by the owner does not come back as a user action.
    connect(name_, &QCheckBox::clicked, this, &DefringeSettingsWidget::onNameCheckBoxClicked);
    connect(custom_, &QCheckBox::clicked, this, &DefringeSettingsWidget::onCustomCheckBoxClicked);
    connect(picker_, &QToolButton::clicked, this, &DefringeSettingsWidget::onPickerClicked);
    connect(remove_, &QToolButton::clicked, this, &DefringeSettingsWidget::remove);
    connect(builtIns_, &QToolButton::clicked, this, &DefringeSettingsWidget::showPopover);
    // The swatch includes the shift, so it follows the slider at once. The owner hears a preview
    // for each reported value and a commit when the slider asks for an undo step.
    connect(hueShift_, &ParameterControl::ValueChanged, this, [this](int, const QVariant& value) {
        updateColorWidget();
        emit previewHueShift(value.toDouble());
    });
    connect(hueShift_, &SliderControl::AddUndoStep, this, &DefringeSettingsWidget::commitHueShift);
    connect(hueRange_, &ParameterControl::ValueChanged, this,
            [this](int, const QVariant& value) { emit previewHueRange(value.toDouble()); });
    connect(hueRange_, &SliderControl::AddUndoStep, this, &DefringeSettingsWidget::commitHueRange);
    // This has to come last, as it uses widget pointers that have no value until the lines above
    // have set them.
    updateVisibility();
}

// Sets which kind of row this is. The index selects the swatch in LensDefringe and matters just
// for a standard row; a custom row is drawn from its hue.
void DefringeSettingsWidget::setStandard(bool standard, const QString& name, int standardIndex)
{
    standard_ = standard;
    standardIndex_ = standardIndex;
    name_->setText(name);
    color_->setToolTip(standard ? tr("Enable or disable removing this common fringe color")
                                : tr("Fringe color to be removed; click to change"));
    updateVisibility();
    updateColorWidget();
}

void DefringeSettingsWidget::setActive(bool active)
{
    active_ = active;
    custom_->setChecked(active);
    updateVisibility();
    updateColorWidget();
}

// Ties the row to its entry in the settings, -1 for none. For a standard row having an entry is
// the same as being switched on, so the name checkbox follows it.
void DefringeSettingsWidget::setEntryIndex(int index)
{
    entryIndex_ = index;
    name_->setChecked(index != -1);
    updateVisibility();
    updateColorWidget();
}

void DefringeSettingsWidget::setHue(double hue)
{
    if (hue == hue_)
        return;
    hue_ = hue;
    updateColorWidget();
}

void DefringeSettingsWidget::setHueShift(double hueShift)
{
    hueShift_->showValue(hueShift);
    updateColorWidget();
}

void DefringeSettingsWidget::setHueRange(double hueRange)
{
    // The range does not show in the swatch, so nothing is redrawn.
    hueRange_->showValue(hueRange);
}

// Derives the visible and enabled parts from standard_, entryIndex_, active_ and the two weak
// pointers, so it has to run after a setter changes one of these. A pointer that turns null by
// itself does not call it, which is why the slots test their pointers again.
void DefringeSettingsWidget::updateVisibility()
{
    const bool custom = !standard_;
    const bool showSliders = entryIndex_ != -1 && active_;
    name_->setVisible(standard_);
    custom_->setVisible(custom);
    // A custom colour without an entry has nothing to switch on or off. Its eyedropper still works
    // while the row is active, since the first pick asks for the entry.
    custom_->setEnabled(entryIndex_ != -1);
    picker_->setVisible(custom);
    // Without the preview's eyedropper there is nothing to pick with.
    picker_->setEnabled(active_ && huePicker_);
    remove_->setVisible(custom);
    builtIns_->setVisible(custom);
    builtIns_->setEnabled(active_ && colorPresets_);
    for (QWidget* part : std::initializer_list<QWidget*> { hueShiftLabel_, hueShift_, hueRangeLabel_, hueRange_ })
        part->setVisible(showSliders);
}

void DefringeSettingsWidget::updateColorWidget()
{
    if (hue_ < 0) {
        color_->setColor(Qt::white);
        color_->setText(tr("Select"));
        return;
    }
    const double shift = hueShift_->sliderValue();
    QColor color;
    if (standard_ && standardIndex_ >= 0 && standardIndex_ < LensDefringe::kStandardColors) {
        unsigned char red = 0, green = 0, blue = 0;
        LensDefringe().StandardColorSwatch(standardIndex_, red, green, blue, float(shift));
        color = QColor(red, green, blue);
        // A standard colour without an entry is dimmed from its plain hue; with a shift set, the
        // shifted swatch stays.
        if (shift == 0 && entryIndex_ == -1)
            color = dimmed(QColor::fromHsvF(hue_ / 360.0, 1, 1));
    } else {
        // Hue plus shift can leave the circle: 345 + 30 = 375 is shown as 15, and 10 - 25 = -15 as
        // 345.
        double shown = hue_ + shift;
        if (shown >= 360)
            shown -= 360;
        else if (shown < 0)
            shown += 360;
        color = DefringeSettings::hueToColor(shown);
        if (!active_)
            color = dimmed(color);
    }
    color_->setColor(color);
    color_->setText(QString());
}

void DefringeSettingsWidget::onColorWidgetClicked()
{
    // The swatch stands in for the button that fits the row's state. click() runs the same slots
    // as a real click and does nothing on a disabled button, such as the picker of a row without
    // an eyedropper.
    if (standard_)
        name_->click();
    else if (active_)
        picker_->click();
    else
        custom_->click();
}

void DefringeSettingsWidget::onNameCheckBoxClicked()
{
    if (!standard_)
        return;
    // The box has already changed when clicked arrives, so checked means just switched on. The new
    // entry starts without a shift but with the slider's present range; clearing the box sends the
    // same signal as the trash button.
    if (name_->isChecked())
        emit add(hue_, 0, hueRange_->sliderValue(), true);
    else
        emit remove();
}

void DefringeSettingsWidget::onCustomCheckBoxClicked()
{
    if (!standard_)
        emit isActiveChanged(custom_->isChecked());
}

void DefringeSettingsWidget::onPickerClicked()
{
    if (!picker_ || !huePicker_)
        return;
    if (huePicker_->picking()) {
        huePicker_->cancelPicking();
        return;
    }
    // A click starts a new series, so hues from an earlier one do not enter the average.
    pickedHues_.clear();
    // The eyedropper is shared, so the row listens just while its own pick runs; otherwise it
    // would take in the picks of other rows. Connecting comes first so that an early finish is
    // heard, and is undone when picking does not start.
    connect(huePicker_, &PreviewHuePicker::finished, this, &DefringeSettingsWidget::onPickerFinished,
            Qt::UniqueConnection);
    if (!huePicker_->startPicking(1))
        disconnect(huePicker_, &PreviewHuePicker::finished, this, &DefringeSettingsWidget::onPickerFinished);
}

// Adds the hues up as unit vectors and takes the direction of the sum, because a plain mean fails
// across red: 0.95 and 0.05 average to 0.5, which is cyan, while here the sines cancel and the
// cosines add up to 1.9, giving 0 degrees. An empty list gives 0 as well.
double DefringeSettingsWidget::averageHue(const QList<double>& fractions)
{
    double sine = 0, cosine = 0;
    for (double fraction : fractions) {
        sine += std::sin(2 * M_PI * fraction);
        cosine += std::cos(2 * M_PI * fraction);
    }
    double degrees = std::atan2(sine, cosine) * 180 / M_PI;
    // atan2 answers between -180 and 180: a single fraction of 0.75 comes out as -90 and becomes
    // 270.
    while (degrees < 0)
        degrees += 360;
    // atan2 of a rounding error near zero gives 360 for 0.
    return degrees >= 360 - 1e-9 ? 0 : degrees;
}

void DefringeSettingsWidget::onPickerFinished(bool accepted)
{
    if (!huePicker_)
        return;
    disconnect(huePicker_, &PreviewHuePicker::finished, this, &DefringeSettingsWidget::onPickerFinished);
    const double fraction = huePicker_->hue();
    const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    // The average so far is reported after each pick, so picking 0.1 and then 0.2 with Shift held
    // sends 36 and then 54 degrees. A row without an entry asks for one; with an entry in place
    // the pick replaces the hue and sends a shift of 0 and a range of 10.
    if (accepted && fraction >= 0 && fraction <= 1) {
        pickedHues_.append(fraction);
        const double hue = averageHue(pickedHues_);
        if (entryIndex_ == -1)
            emit add(hue, 0, 10, false);
        else
            emit hueSelected(hue, 0, 10);
    }
    // Without Shift the series ends here; with it, pickedHues_ is kept and the eyedropper starts
    // again at once.
    if (!shift) {
        pickedHues_.clear();
        return;
    }
    connect(huePicker_, &PreviewHuePicker::finished, this, &DefringeSettingsWidget::onPickerFinished,
            Qt::UniqueConnection);
    if (!huePicker_->startPicking(1))
        disconnect(huePicker_, &PreviewHuePicker::finished, this, &DefringeSettingsWidget::onPickerFinished);
}

QIcon DefringeSettingsWidget::stateIcon(const QString& normal, const QString& active, const QString& disabled)
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/%1.png").arg(normal), QSize(), QIcon::Normal);
    icon.addFile(QStringLiteral(":/res/%1.png").arg(active), QSize(), QIcon::Active);
    icon.addFile(QStringLiteral(":/res/%1.png").arg(disabled), QSize(), QIcon::Disabled);
    return icon;
}
