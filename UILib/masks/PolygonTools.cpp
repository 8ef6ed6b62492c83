/*
 * Builds an options popover that edits how the polygon control draws its overlay. The popover
 * holds no settings of its own: loadOptions copies the control's values into the widgets each time
 * it is about to open, and edits go straight back through the control's setters. Colour is either
 * a fully saturated hue or a grey, so one picklist decides which of two sliders is shown and
 * written. The loading and editing paths do nothing when the control pointer is null.
 */
#include "PolygonTools.h"

#include "IntSliderControl.h"
#include "PicklistWidget.h"
#include "PolygonPreviewControl.h"
#include "OptionsPopoverButton.h"
#include "StyleManager.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The style's action hue, read once.
double styleHue()
{
    // The static lives until exit, so a later style change has no effect here. A grey action
    // colour reports hue -1, which is raised to 0; a missing style or invalid colour gives 0.55, a
    // slider default of 198.
    static const double hue = [] {
        const QColor action = StyleManager::instance() ? StyleManager::instance()->color(QStringLiteral("Action"))
                                                       : QColor();
        return action.isValid() ? std::max(0.0, action.hsvHueF()) : 0.55;
    }();
    return hue;
}

} // namespace

PolygonTools::PolygonTools(PolygonPreviewControl* control, QWidget* parent)
    : QWidget(parent)
    , control(control)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    button = new OptionsPopoverButton(QStringLiteral("polygonSettingsButton"), tr("Selection overlay options"), this);
    row->addWidget(button);
    connect(button, &OptionsPopoverButton::aboutToOpen, this, &PolygonTools::loadOptions);
    connect(button, &OptionsPopoverButton::popupInProgressChanged, this, &PolygonTools::popupInProgressChanged);
    connect(this, &PolygonTools::closePopover, button, &OptionsPopoverButton::closePopover);
    contentWidget = button->content();
    // The cast is unchecked: the popover's content must already have a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(contentWidget->layout());
    auto* colourRow = new QHBoxLayout;
    colourRow->setContentsMargins(3, 0, 0, 0);
    colourRow->setSpacing(4);
    colourRow->addWidget(new QLabel(tr("Overlay Color:"), contentWidget));
    colorOption = OptionsPopoverButton::makeColourOptionPicklist(contentWidget);
    colourRow->addWidget(colorOption);
    colourRow->addStretch(1);
    layout->addLayout(colourRow);
    const int labelWidth = OptionsPopoverButton::sliderLabelWidth(this);
    hue = new IntSliderControl(0, tr("Hue"), QString(), 0, 360, labelWidth);
    greyscale = new IntSliderControl(0, tr("Greyscale"), QString(), 0, 100, labelWidth);
    opacity = new IntSliderControl(0, tr("Opacity"), QString(), 0, 100, labelWidth);
    hue->setFallbackDefault(std::lround(styleHue() * 360));
    greyscale->setFallbackDefault(100);
    opacity->setFallbackDefault(75);
    hue->setProperty("HueSlider", true);
    greyscale->setProperty("GreyscaleSlider", true);
    // The sliders are built without a parent, so setParent gives the content widget ownership of
    // them. All three share key 0, which is why each has its own slot and the slots ignore the
    // key.
    for (IntSliderControl* slider : { hue, greyscale, opacity }) {
        slider->setParent(contentWidget);
        layout->addWidget(slider);
    }
    connect(hue, &ParameterControl::ValueChanged, this, &PolygonTools::onHueValueChanged);
    connect(greyscale, &ParameterControl::ValueChanged, this, &PolygonTools::onGreyscaleValueChanged);
    connect(opacity, &ParameterControl::ValueChanged, this, &PolygonTools::onOpacityValueChanged);
    interior = new QCheckBox(tr("Interior Outline"), contentWidget);
    layout->addWidget(interior);
    connect(colorOption, &PicklistWidget::currentIndexEdited, this, &PolygonTools::onColorOptionEdited);
    // clicked fires on user action only, so setChecked in loadOptions does not write back to the
    // control. The constructor parameter hides the member, hence this->control.
    connect(interior, &QCheckBox::clicked, this, [this](bool on) {
        if (this->control)
            this->control->setInteriorOutline(on);
    });
}

PolygonTools::~PolygonTools() = default;

QToolButton* PolygonTools::settingsButton() const
{
    return button;
}

void PolygonTools::showPair(bool greyscalePair)
{
    hue->setVisible(!greyscalePair);
    greyscale->setVisible(greyscalePair);
}

void PolygonTools::loadOptions()
{
    if (!control)
        return;
    const QColor colour = control->overlayColor();
    // Zero saturation means grey, black and white included; such colours have no hue to show.
    const bool grey = colour.hsvSaturation() == 0;
    colorOption->setCurrentIndex(colorOption->findData(grey));
    showPair(grey);
    if (grey)
        greyscale->showValue(std::lround(colour.valueF() * 100));
    else
        hue->showValue(std::lround(std::max(0.0, colour.hsvHueF()) * 360));
    // Rounding matters because 0.29 * 100 is slightly below 29 in floating point and would
    // truncate to 28.
    opacity->showValue(std::lround(control->overlayOpacity() * 100));
    interior->setChecked(control->interiorOutline());
}

void PolygonTools::showPopover()
{
    button->open();
}

void PolygonTools::onColorOptionEdited(int)
{
    if (!control)
        return;
    // The new colour comes from the slider just revealed. loadOptions refreshes only the slider in
    // use, so the other contributes whatever value it already held.
    const bool grey = colorOption->currentData().toBool();
    showPair(grey);
    if (grey)
        control->setOverlayColor(QColor::fromHsvF(0, 0, greyscale->sliderValue() / 100.0));
    else
        control->setOverlayColor(QColor::fromHsvF(hue->sliderValue() / 360.0, 1, 1));
}

void PolygonTools::onHueValueChanged(int, QVariant value)
{
    // Degrees become a fraction, so 180 gives 0.5, cyan. Saturation and value are always 1, which
    // keeps loadOptions from taking the result for a grey.
    if (control)
        control->setOverlayColor(QColor::fromHsvF(std::clamp(value.toDouble() / 360.0, 0.0, 1.0), 1, 1));
}

void PolygonTools::onGreyscaleValueChanged(int, QVariant value)
{
    if (control)
        control->setOverlayColor(QColor::fromHsvF(0, 0, std::clamp(value.toDouble() / 100.0, 0.0, 1.0)));
}

void PolygonTools::onOpacityValueChanged(int, QVariant value)
{
    if (control)
        control->setOverlayOpacity(std::clamp(value.toDouble() / 100.0, 0.0, 1.0));
}
