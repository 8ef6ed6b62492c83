#pragma once

#include "SliderControl.h"

// A slider control of decimal values (exposure -20..20 in 0.01 steps, say).
// Note the order of the doubles: the step comes last.
class DoubleSliderControl : public SliderControl
{
    Q_OBJECT

public:
    DoubleSliderControl(int key, const QString& label, const QString& toolTip, int labelWidth, int decimals,
                        double minimum, double maximum, double step);
    DoubleSliderControl(int key, const QString& label, const QString& toolTip, int labelWidth, int decimals,
                        double minimum, double maximum, double pivotFraction, double pivotValue, double step);

    static SliderDescription description(const QString& label, const QString& toolTip, int labelWidth, int decimals,
                                         double minimum, double maximum, double pivotFraction, double pivotValue,
                                         double step);
};
