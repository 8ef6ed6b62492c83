/*
 * Builds a button whose popover edits the options kept by MaskDisplaySettings, for either the mask
 * or the overlay set. Opening it runs loadOptions, which selects the stored mode and lets
 * updateForMaskMode set and enable the other controls. Edits go the other way: a slot stores the
 * option and emits optionsChanged, and the list edits and slider undo steps refresh the thumbnail
 * as well. The lists' edited signals write options, while their changed signals adjust the
 * widgets.
 */
#include "MaskTools.h"

#include <QAction>

#include "ActionCheckBox.h"
#include "EditWindowServices.h"
#include "IntSliderControl.h"
#include "PicklistWidget.h"
#include "OptionsPopoverButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

int rounded(float value)
{
    // Truncation could lose a whole step when a stored fraction times 360 or 100 lands just below
    // an integer.
    return int(std::lround(value));
}

} // namespace

MaskTools::MaskTools(bool overlay, QWidget* parent)
    : QWidget(parent)
    , options(overlay)
    , overlayFlavour(overlay)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    button = new OptionsPopoverButton(QStringLiteral("maskSettingsButton"),
                                      overlay ? tr("Overlay options") : tr("Mask options"), this);
    // Passed as a function, so the setting can be read later than construction.
    button->setDialogMode(
        [] { return QSettings().value(QStringLiteral("Debug/MaskOptionsAsDialog"), false).toBool(); });
    row->addWidget(button);
    // Loading at each opening picks up options that were changed elsewhere since the last one.
    connect(button, &OptionsPopoverButton::aboutToOpen, this, &MaskTools::loadOptions);
    connect(this, &MaskTools::closePopover, button, &OptionsPopoverButton::closePopover);
    contentWidget = button->content();
    // The cast is unchecked, so the button's content widget must have a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(contentWidget->layout());
    auto* title = new QHBoxLayout;
    title->setSpacing(4);
    title->addWidget(new QLabel(overlay ? tr("Overlay Options:") : tr("Mask Options:"), contentWidget));
    title->addStretch(1);
    layout->addLayout(title);
    layout->addSpacing(8);

    auto* colourRow = new QHBoxLayout;
    colourRow->setContentsMargins(3, 0, 0, 0);
    colourRow->setSpacing(4);
    colorOption = OptionsPopoverButton::makeColourOptionPicklist(contentWidget);
    colourRow->addWidget(colorOption);
    colourRow->addStretch(1);
    // The overlay flavour gets no check box, which is why setShowMaskAction tests for one.
    if (!overlay) {
        showMask = new ActionCheckBox(contentWidget);
        showMask->setObjectName(QStringLiteral("showMaskCheckBox"));
        showMask->setText(tr("Show Mask"));
        colourRow->addWidget(showMask);
    }
    layout->addLayout(colourRow);

    const int labelWidth = OptionsPopoverButton::sliderLabelWidth(this);
    // The sliders work in whole degrees or percent, while the options are stored as fractions;
    // updateForMaskMode and store convert between them.
    hue = new IntSliderControl(0, tr("Hue"), QString(), 0, 360, labelWidth);
    greyscale = new IntSliderControl(0, tr("Greyscale"), QString(), 0, 100, labelWidth);
    hueOpacity = new IntSliderControl(0, tr("Opacity"), QString(), 0, 100, labelWidth);
    greyscaleOpacity = new IntSliderControl(0, tr("Opacity"), QString(), 0, 100, labelWidth);
    // These defaults repeat the fallbacks in MaskDisplaySettings (0, 1, 0.3 and 1) in slider
    // units, so the two places must be changed together.
    hue->setFallbackDefault(0);
    greyscale->setFallbackDefault(100);
    hueOpacity->setFallbackDefault(30);
    greyscaleOpacity->setFallbackDefault(100);
    hue->setProperty("HueSlider", true);
    greyscale->setProperty("GreyscaleSlider", true);
    hue->setObjectName(QStringLiteral("hueSlider"));
    greyscale->setObjectName(QStringLiteral("greyscaleSlider"));
    hueOpacity->setObjectName(QStringLiteral("hueOpacitySlider"));
    greyscaleOpacity->setObjectName(QStringLiteral("greyscaleOpacitySlider"));
    connect(hue, &ParameterControl::ValueChanged, this, &MaskTools::onHueValueChanged);
    connect(greyscale, &ParameterControl::ValueChanged, this, &MaskTools::onGreyscaleValueChanged);
    connect(hueOpacity, &ParameterControl::ValueChanged, this, &MaskTools::onHueOpacityValueChanged);
    connect(greyscaleOpacity, &ParameterControl::ValueChanged, this, &MaskTools::onGreyscaleOpacityValueChanged);
    for (IntSliderControl* slider : { hue, greyscale, hueOpacity, greyscaleOpacity }) {
        // The sliders are created without a parent; this makes the popover content own them.
        slider->setParent(contentWidget);
        connect(slider, &SliderControl::AddUndoStep, this, &MaskTools::onAddUndoStep);
        layout->addWidget(slider);
    }
    // Both pairs share the same place and both have a slider labelled Opacity, so one pair is
    // hidden from the start.
    greyscale->hide();
    greyscaleOpacity->hide();
    layout->addSpacing(8);

    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(4);
    modeRow->addWidget(new QLabel(tr("Mode:"), contentWidget));
    modes = new PicklistWidget(contentWidget);
    modes->setObjectName(QStringLiteral("maskModePicklist"));
    // The item data is the stored mode number, not the position: Transparency is third in the list
    // but has number 4. Code must therefore go through findData and currentData, never the index.
    modes->addItem(tr("Overlay"), 0);
    modes->addItem(tr("Mask Only"), 1);
    modes->addItem(tr("Transparency"), 4);
    modes->addItem(tr("Visualize Luminance"), 2);
    modes->addItem(tr("Visualize Saturation"), 3);
    modeRow->addWidget(modes);
    modeRow->addStretch(1);
    layout->addLayout(modeRow);

    connect(colorOption, &PicklistWidget::currentIndexEdited, this, &MaskTools::onColorOptionEdited);
    // Connected to the changed signal, so the visible pair also follows when updateForMaskMode
    // sets the list. The item data is true for the greyscale choice.
    connect(colorOption, &PicklistWidget::currentIndexChanged, this,
            [this](int) { showSliderPair(colorOption->currentData().toBool()); });
    connect(modes, &PicklistWidget::currentIndexEdited, this, &MaskTools::onMaskModeEdited);
    connect(modes, &PicklistWidget::currentIndexChanged, this, &MaskTools::updateForMaskMode);
}

MaskTools::~MaskTools() = default;

void MaskTools::setShowMaskAction(QAction* action)
{
    if (showMask)
        showMask->setAction(action);
}

QToolButton* MaskTools::settingsButton() const
{
    return button;
}

void MaskTools::showSliderPair(bool greyscalePair)
{
    hue->setVisible(!greyscalePair);
    hueOpacity->setVisible(!greyscalePair);
    greyscale->setVisible(greyscalePair);
    greyscaleOpacity->setVisible(greyscalePair);
}

void MaskTools::loadOptions()
{
    // A mode with no matching item gives -1, and the current selection is then kept.
    const int index = modes->findData(options.mode());
    if (index >= 0)
        modes->setCurrentIndex(index);
    // Called directly so that the controls are reloaded even when the selected mode stays the
    // same.
    updateForMaskMode();
}

void MaskTools::showPopover()
{
    button->open();
}

void MaskTools::updateForMaskMode()
{
    const int mode = modes->currentData().toInt();
    // Modes that do not use a slider pass false and 100, so a disabled slider shows 100 whatever
    // its stored option is.
    const auto show = [](IntSliderControl* slider, bool enabled, int value) {
        slider->setEnabled(enabled);
        slider->SetValueWithKey(0, value);
    };
    const int storedHue = rounded(options.hue() * 360.0f);
    const int storedHueOpacity = rounded(options.hueOpacity() * 100.0f);
    const int storedGreyOpacity = rounded(options.greyscaleOpacity() * 100.0f);
    // Positions are looked up by data, so this does not depend on the order of the colour list.
    const int blackAndWhite = colorOption->findData(true);
    const int colour = colorOption->findData(false);
    // Mask Only is fixed to black and white and leaves nothing to adjust.
    if (mode == 1) {
        colorOption->setEnabled(false);
        colorOption->setCurrentIndex(blackAndWhite);
        show(hue, false, 100);
        show(greyscale, false, 100);
        show(hueOpacity, false, 100);
        show(greyscaleOpacity, false, 100);
    } else if (mode == 2 || mode == 3) {
        // Both visualizing modes are fixed to colour and leave the hue and its opacity adjustable.
        colorOption->setEnabled(false);
        colorOption->setCurrentIndex(colour);
        show(hue, true, storedHue);
        show(greyscale, false, 100);
        show(hueOpacity, true, storedHueOpacity);
        show(greyscaleOpacity, false, 100);
    } else if (mode == 4) {
        // Transparency is fixed to black and white, with opacity as its one adjustable value.
        colorOption->setEnabled(false);
        colorOption->setCurrentIndex(blackAndWhite);
        show(hue, false, 100);
        show(greyscale, false, 100);
        show(hueOpacity, false, 100);
        show(greyscaleOpacity, true, storedGreyOpacity);
    } else {
        colorOption->setEnabled(true);
        // The stored flag decides here. Since onMaskModeEdited overwrites it for the fixed modes,
        // going from Mask Only back to Overlay shows black and white.
        colorOption->setCurrentIndex(options.isGreyscale() ? blackAndWhite : colour);
        show(hue, true, storedHue);
        show(greyscale, true, rounded(options.greyLevel() * 100.0f));
        show(hueOpacity, true, storedHueOpacity);
        show(greyscaleOpacity, true, storedGreyOpacity);
    }
}

void MaskTools::onColorOptionEdited(int)
{
    // The visible slider pair is switched by the list's changed signal, so this slot just stores
    // the choice.
    options.setGreyscale(colorOption->currentData().toBool());
    emit optionsChanged();
    refreshThumbnail();
}

// Does nothing while no window services are installed.
void MaskTools::refreshThumbnail()
{
    // The current image's thumbnail shows the mask as the preview does.
    if (EditWindowServices* window = EditWindowServices::installed())
        window->refreshCurrentThumbnail();
}

// Lets the four slider slots share one path: full is the slider's maximum, so a hue of 90 with
// full 360 is stored as 0.25.
void MaskTools::store(void (MaskDisplaySettings::*setter)(float) const, const QVariant& value, double full)
{
    (options.*setter)(float(value.toDouble() / full));
    // Sent for each value change, while the thumbnail is left to onAddUndoStep so that it is not
    // redrawn at every step of a drag.
    emit optionsChanged();
}

void MaskTools::onHueValueChanged(int, QVariant value)
{
    store(&MaskDisplaySettings::setHue, value, 360.0);
}

void MaskTools::onGreyscaleValueChanged(int, QVariant value)
{
    store(&MaskDisplaySettings::setGreyLevel, value, 100.0);
}

void MaskTools::onHueOpacityValueChanged(int, QVariant value)
{
    store(&MaskDisplaySettings::setHueOpacity, value, 100.0);
}

void MaskTools::onGreyscaleOpacityValueChanged(int, QVariant value)
{
    store(&MaskDisplaySettings::setGreyscaleOpacity, value, 100.0);
}

void MaskTools::onMaskModeEdited(int)
{
    const int mode = modes->currentData().toInt();
    // The mode and the colour flag it implies are both stored before optionsChanged goes out, so a
    // listener sees them agree. Mode 0 leaves the flag as it was.
    options.setMode(mode);
    if (mode == 1 || mode == 4)
        options.setGreyscale(true);
    else if (mode == 2 || mode == 3)
        options.setGreyscale(false);
    emit optionsChanged();
    refreshThumbnail();
}

// Stores nothing itself, because the value slots above write the slider options.
void MaskTools::onAddUndoStep()
{
    // Display options never enter the undo history; the thumbnail follows.
    emit optionsChanged();
    refreshThumbnail();
}
