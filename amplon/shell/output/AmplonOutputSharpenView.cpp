/*
 * Builds the output sharpening controls, two combos and a slider, and keeps them in step with
 * three parameters. A choice made by hand goes out as ValueChanged for its key, followed by
 * AddUndoStep; a value from the parameters comes in through SetValueWithKey. The method index
 * decides whether the slider takes input, and a method other than the custom one also fixes the
 * radius, which showRadius then puts on the slider.
 */
#include "AmplonOutputSharpenView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ComboBox.h"
#include "DoubleSliderControl.h"
#include "EnlargementGeometry.h"
#include "ParameterKeys.h"

namespace amplon {

namespace {

// The zero-based position of Custom in typeBox's list, where None is 0. The index is itself the
// value sent out for the method, so reordering or inserting items changes both this number and the
// meaning of stored values.
int const kCustom = 5;

} // namespace

AmplonOutputSharpenView::AmplonOutputSharpenView()
    : radiusSlider(new DoubleSliderControl(0, tr("Custom Sharpening Radius"),
                                           tr("The radius of the sharpening (only active with the Custom output "
                                              "device type)"),
                                           0.5, 30.0)),
      amountBox(new ComboBox),
      typeBox(new ComboBox)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    setToolTip(tr("Controls for adjusting output sharpening"));
    keyList = {keys::OutputSharpeningRadius, keys::OutputSharpeningMethod, keys::OutputSharpeningAmount};
    amountBox->addItems({tr("Low"), tr("Medium"), tr("High")});
    amountBox->setToolTip(tr("Amount of output sharpening"));
    amountBox->setCurrentIndex(0);
    typeBox->addItems({tr("None"), tr("Screen (web)"), tr("Inkjet Matte Paper"), tr("Inkjet Luster Paper"),
                       tr("Inkjet Glossy Paper"), tr("Custom")});
    typeBox->setToolTip(tr("Sharpen for the chosen output device type. Use the Custom option to change the sharpening "
                           "radius."));
    typeBox->setCurrentIndex(0);
    connect(amountBox, &ComboBox::sanitizedCurrentIndexChanged, this, &AmplonOutputSharpenView::SetAmountFromUI);
    connect(typeBox, &ComboBox::sanitizedCurrentIndexChanged, this, &AmplonOutputSharpenView::SetTypeFromUI);
    connect(radiusSlider, &DoubleSliderControl::ValueChanged, this, &AmplonOutputSharpenView::SetCustomRadiusFromUI);
    connect(this, &AmplonOutputSharpenView::EnableSlider, radiusSlider, &QWidget::setEnabled);
    // The combos and the slider were made without a parent. The layouts hand them to this view,
    // which then owns and deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    // Named with mnemonics, so that the keyboard reaches both combos.
    auto* typeLabel = new QLabel(tr("&Device:"), this);
    typeLabel->setBuddy(typeBox);
    auto* amountLabel = new QLabel(tr("A&mount:"), this);
    amountLabel->setBuddy(amountBox);
    row->addWidget(typeLabel);
    row->addWidget(typeBox, 0, Qt::AlignRight);
    row->addSpacing(8);
    row->addWidget(amountLabel);
    row->addWidget(amountBox, 0, Qt::AlignRight);
    layout->addLayout(row);
    layout->addSpacing(10);
    layout->addWidget(radiusSlider);
}

void AmplonOutputSharpenView::showRadius(double radius)
{
    // The slider shows the radius in use even while it is off.
    bool const disabled = !radiusSlider->isEnabled();
    if (disabled)
        emit EnableSlider(true);
    // The signal's connection runs at once, so the slider is already on when the value is set, and
    // an originally disabled one is off again before this method returns.
    radiusSlider->SetValueWithKey(0, QVariant(radius));
    if (disabled)
        emit EnableSlider(false);
}

void AmplonOutputSharpenView::SetTypeFromUI(int index)
{
    emit EnableSlider(index == kCustom);
    emit ValueChanged(keys::OutputSharpeningMethod, QVariant(index));
    // A fixed method brings its own radius, so method and radius both go out before the single
    // undo step. Custom sends no radius and leaves the slider's value as it is.
    if (index != kCustom)
    {
        double const radius = double(OutputSharpeningRadiusForMethod(index));
        showRadius(radius);
        emit ValueChanged(keys::OutputSharpeningRadius, QVariant(radius));
    }
    emit AddUndoStep();
}

void AmplonOutputSharpenView::SetAmountFromUI(int index)
{
    emit ValueChanged(keys::OutputSharpeningAmount, QVariant(index));
    emit AddUndoStep();
}

void AmplonOutputSharpenView::SetCustomRadiusFromUI(int, QVariant value)
{
    emit ValueChanged(keys::OutputSharpeningRadius, value);
    emit AddUndoStep();
}

void AmplonOutputSharpenView::SetValueWithKey(int key, QVariant value)
{
    // Keys other than the three in keyList fall through and change nothing.
    if (key == keys::OutputSharpeningAmount)
        amountBox->setCurrentIndex(value.toInt());
    else if (key == keys::OutputSharpeningMethod)
    {
        emit EnableSlider(value.toInt() == kCustom);
        typeBox->setCurrentIndex(value.toInt());
    }
    else if (key == keys::OutputSharpeningRadius)
        showRadius(value.toDouble());
}

} // namespace amplon
