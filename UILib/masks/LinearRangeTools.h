#pragma once

#include "ColorRangeTools.h"

#include <functional>

class QuadRangeParameterControl;

// The strip of a straight range slider (saturation or luminance): 28
// sub-ranges in rows of 7 down to 1, the last the full range with the
// default feathers, each coloured by where it lies on the scale.
class LinearRangeTools : public ColorRangeTools
{
    Q_OBJECT

public:
    QList<QList<Range>> readyMadeRanges() const override;
    Range savedRange(const double values[4]) const override;

protected:
    // What a kind's scale is: its picking target, popover label and preset
    // category, full value, default feather ends, feather width, and the
    // colour of a fraction 0..1 of it.
    struct Scale
    {
        int target;
        QString popoverLabel;
        QString category;
        double full;
        double defaultLowerFeather;
        double defaultUpperFeather;
        double featherWidth;
        std::function<QColor(double)> shade;
    };
    LinearRangeTools(LCHPickerCoordinator* coordinator, QuadRangeParameterControl* control,
                     RangePresetManager* presetManager, const Scale& kind, QWidget* parent);

    QStringList valueNames() const override;
    void currentValues(double values[4]) const override;

private:
    QuadRangeParameterControl* control;
    Scale scale;
};
