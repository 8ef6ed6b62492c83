/*
 * Packs its arguments into a SliderDescription and hands that to SliderControl, which is given
 * everything through it; the class adds no state of its own.
 */
#include "DoubleSliderControl.h"

// The form without a pivot passes 0.0 for both pivot values. The overloads differ only in argument
// count, eight here and ten below.
DoubleSliderControl::DoubleSliderControl(int key, const QString& label, const QString& toolTip, int labelWidth,
                                         int decimals, double minimum, double maximum, double step)
    : SliderControl(key, description(label, toolTip, labelWidth, decimals, minimum, maximum, 0.0, 0.0, step))
{
}

DoubleSliderControl::DoubleSliderControl(int key, const QString& label, const QString& toolTip, int labelWidth,
                                         int decimals, double minimum, double maximum, double pivotFraction,
                                         double pivotValue, double step)
    : SliderControl(key,
                    description(label, toolTip, labelWidth, decimals, minimum, maximum, pivotFraction, pivotValue, step))
{
}

// Static because it runs while the base class's argument is being built, before any part of the
// object exists.
SliderDescription DoubleSliderControl::description(const QString& label, const QString& toolTip, int labelWidth,
                                                   int decimals, double minimum, double maximum,
                                                   double pivotFraction, double pivotValue, double step)
{
    SliderDescription d;
    d.label = label;
    d.toolTip = toolTip;
    d.minimum = minimum;
    d.maximum = maximum;
    d.pivotFraction = pivotFraction;
    d.pivotValue = pivotValue;
    d.step = step;
    // Marks the values as decimal, the setting that goes with decimals below.
    d.integerMode = false;
    d.labelWidth = labelWidth;
    d.decimals = decimals;
    return d;
}
