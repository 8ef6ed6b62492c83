#pragma once

#include "ColorRangeTools.h"

class QuadWheelParameterControl;

// The hue wheel's strip: eight 30° sectors round the circle, and the white
// swatch (all four values 0).
class HueRangeTools : public ColorRangeTools
{
    Q_OBJECT

public:
    static constexpr double featherWidth = 10.8;

    HueRangeTools(LCHPickerCoordinator* coordinator, QuadWheelParameterControl* control,
                  RangePresetManager* presetManager, QWidget* parent = nullptr);

    QList<QList<Range>> readyMadeRanges() const override;
    Range savedRange(const double values[4]) const override;

protected:
    QStringList valueNames() const override;
    void currentValues(double values[4]) const override;

private:
    QuadWheelParameterControl* control;
};
