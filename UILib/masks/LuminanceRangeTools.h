#pragma once

#include "LinearRangeTools.h"

// The luminance slider's strip: grey swatches at the lightness of their range.
class LuminanceRangeTools : public LinearRangeTools
{
    Q_OBJECT

public:
    LuminanceRangeTools(LCHPickerCoordinator* coordinator, QuadRangeParameterControl* control,
                        RangePresetManager* presetManager, QWidget* parent = nullptr);
};
