#pragma once

#include "LinearRangeTools.h"

// The saturation slider's strip: swatches of the style's action hue at the
// saturation of their range.
class SaturationRangeTools : public LinearRangeTools
{
    Q_OBJECT

public:
    SaturationRangeTools(LCHPickerCoordinator* coordinator, QuadRangeParameterControl* control,
                         RangePresetManager* presetManager, QWidget* parent = nullptr);
};
