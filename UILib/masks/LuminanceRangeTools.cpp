/*
 * Sets up the linear strip for a 0..100 scale with feathers 5 wide, and colours its swatches grey.
 */
#include "LuminanceRangeTools.h"

#include <algorithm>
#include <cmath>

namespace {

QColor grey(double fraction)
{
    // Clamping keeps the channel within 0..255 when a saved value lies off the scale; 0.5 gives
    // 128.
    const int g = int(std::lround(std::clamp(fraction, 0.0, 1.0) * 255.0));
    return QColor(g, g, g);
}

} // namespace

LuminanceRangeTools::LuminanceRangeTools(LCHPickerCoordinator* coordinator, QuadRangeParameterControl* control,
                                         RangePresetManager* presetManager, QWidget* parent)
    : LinearRangeTools(coordinator, control, presetManager,
                       { 1, tr("Select a luminance range preset:"), QStringLiteral("Luminance"),
                         100, -10, 110, 5, grey },
                       parent)
{
}
