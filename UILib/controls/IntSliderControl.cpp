/*
 * Both constructors pack their arguments into one SliderDescription through description() and hand
 * it to SliderControl, so the fixed whole-number settings stand in a single place.
 */
#include "IntSliderControl.h"

// Passes 0.0 for both pivot numbers.
IntSliderControl::IntSliderControl(int key, const QString& label, const QString& toolTip, int minimum, int maximum,
                                   int labelWidth)
    : SliderControl(key, description(label, toolTip, minimum, maximum, 0.0, 0.0, labelWidth))
{
}

IntSliderControl::IntSliderControl(int key, const QString& label, const QString& toolTip, int minimum, int maximum,
                                   double pivotFraction, double pivotValue, int labelWidth)
    : SliderControl(key, description(label, toolTip, minimum, maximum, pivotFraction, pivotValue, labelWidth))
{
}

// Has to be static: it runs in the constructors' initializer lists, before the base object exists.
SliderDescription IntSliderControl::description(const QString& label, const QString& toolTip, int minimum,
                                                int maximum, double pivotFraction, double pivotValue,
                                                int labelWidth)
{
    SliderDescription d;
    d.label = label;
    d.toolTip = toolTip;
    d.minimum = minimum;
    d.maximum = maximum;
    d.pivotFraction = pivotFraction;
    d.pivotValue = pivotValue;
    // Step and integer mode are not arguments, so a caller cannot ask for a fractional slider
    // here.
    d.step = 1.0;
    d.integerMode = true;
    d.labelWidth = labelWidth;
    d.decimals = 2;
    return d;
}
