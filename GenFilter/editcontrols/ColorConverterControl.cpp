/*
 * Ties eight sliders to one parameter whose value is a text of integers. A slider's change is
 * stored in values_ under its channel number, then the whole text goes out under the control's own
 * key. A text that comes in for that key is split into values_ and passed to the sliders. The
 * sliders' keys are the channel numbers 0 to 7 and are separate from key_.
 */
#include "ColorConverterControl.h"

#include "ClickableLabel.h"
#include "IntSliderControl.h"
#include "LabelWidth.h"
#include "ParameterRegistry.h"

#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Indexed by channel number, so the order has to match labels, tips and values_, not the order on
// screen.
char const* const kUndoTexts[] = {
    "Color Sensitivity;;Reds Changed",     "Color Sensitivity;;Yellows Changed",
    "Color Sensitivity;;Greens Changed",   "Color Sensitivity;;Cyans Changed",
    "Color Sensitivity;;Blues Changed",    "Color Sensitivity;;Magentas Changed",
    "Color Sensitivity;;Oranges Changed",  "Color Sensitivity;;Purples Changed"};

// Channels in the order they stand on screen: reds, oranges, yellows,
// greens, cyans, blues, purples, magentas.
int const kRowOrder[] = {0, 6, 1, 2, 3, 4, 7, 5};

// A part of a value text as a slider value: 0 when it is not a number.
int channelNumber(QString const& part)
{
    bool ok = false;
    int const v = part.toInt(&ok);
    // Numbers outside the sliders' range are held to it: "250" gives 100 and "-130" gives -100,
    // while "4.5" is no integer and gives 0.
    return ok ? std::min(100, std::max(-100, v)) : 0;
}

}  // namespace

ColorConverterControl::ColorConverterControl(int key, QWidget* parent)
    : ParameterControl(parent)
    , key_(key)
{
    QString const labels[] = {tr("Reds"), tr("Yellows"), tr("Greens"), tr("Cyans"),
                              tr("Blues"), tr("Magentas"), tr("Oranges"), tr("Purples")};
    QString const tips[] = {tr("Percent of the red channel to mix into the result"),
                            tr("Percent of the yellow channel to mix into the result"),
                            tr("Percent of the green channel to mix into the result"),
                            tr("Percent of the cyan channel to mix into the result"),
                            tr("Percent of the blue channel to mix into the result"),
                            tr("Percent of the magenta channel to mix into the result"),
                            tr("Amount that orange will impact the result"),
                            tr("Amount that purple will impact the result")};
    QStringList const defaults =
        ParameterRegistry::instance().defaultValue(key).toString().split(QLatin1Char(' '));
    QVector<QLabel*> labelsToAlign;
    for (int i = 0; i < kChannels; ++i)
    {
        // Made without a parent; adding it to the layout below makes this control its owner. The
        // channel number serves as its key.
        sliders_[i] = new IntSliderControl(i, labels[i], tips[i], -100, 100, -1);
        // A default text with fewer parts leaves the remaining sliders without a fallback from
        // here.
        if (i < defaults.size())
            sliders_[i]->setFallbackDefault(channelNumber(defaults.at(i)));
        connect(sliders_[i], &ParameterControl::ValueChanged, this, &ColorConverterControl::OnSliderValueChanged);
        connect(sliders_[i], &SliderControl::AddUndoStep, this, &ColorConverterControl::SendUndoStep);
        labelsToAlign << sliders_[i]->label();
    }
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only the rows are reordered: the second row shows sliders_[6], oranges, and the third
    // sliders_[1], yellows. The arrays stay in channel order, as the text does.
    for (int channel : kRowOrder)
        layout->addWidget(sliders_[channel]);
    shareLabelWidth(labelsToAlign);
}

int ColorConverterControl::channelValue(int channel) const
{
    return channel >= 0 && channel < kChannels ? values_[channel] : 0;
}

void ColorConverterControl::showChannelValue(int channel, int value)
{
    if (channel >= 0 && channel < kChannels)
        sliders_[channel]->showValue(value);
}

void ColorConverterControl::SetValueWithKey(int key, QVariant value)
{
    if (key != key_)
        return;
    QStringList const parts = value.toString().split(QLatin1Char(' '));
    // Fewer than six parts change nothing, so a broken or empty text keeps the present values.
    if (parts.size() < 6)
        return;
    for (int i = 0; i < 6; ++i)
        values_[i] = channelNumber(parts.at(i));
    // Oranges and purples are read only from a text of exactly eight parts. A text of six sets
    // channels 0 to 5 and leaves the last two as they were.
    if (parts.size() == kChannels)
    {
        values_[6] = channelNumber(parts.at(6));
        values_[7] = channelNumber(parts.at(7));
    }
    UpdateSlidersFromValues();
}

void ColorConverterControl::OnSliderValueChanged(int key, QVariant value)
{
    if (key < 0 || key >= kChannels)
        return;
    values_[key] = value.toInt();
    SendNewValues();
}

void ColorConverterControl::UpdateSlidersFromValues()
{
    for (int i = 0; i < kChannels; ++i)
        sliders_[i]->SetValueWithKey(i, values_[i]);
}

void ColorConverterControl::SendUndoStep(const QVariant& description)
{
    // The type is tested as well as the range, since toInt() would also turn a text or an invalid
    // variant into a number such as 0, the index of reds. An int 2 becomes the text for greens;
    // other descriptions go out as an empty variant.
    bool const isIndex = description.type() == QVariant::Int && description.toInt() >= 0 &&
                         description.toInt() < kChannels;
    emit AddUndoStep(isIndex ? QVariant(QString::fromLatin1(kUndoTexts[description.toInt()])) : QVariant());
}

void ColorConverterControl::SendNewValues()
{
    QStringList parts;
    for (int v : values_)
        parts << QString::number(v);
    emit ValueChanged(key_, parts.join(QLatin1Char(' ')));
}
