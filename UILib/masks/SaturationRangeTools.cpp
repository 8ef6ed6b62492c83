/*
 * Configures the shared linear range tools for saturation, handing the base class its settings and
 * a function that colours a given saturation fraction.
 */
#include "SaturationRangeTools.h"

#include "StyleManager.h"

#include <algorithm>

namespace {

QColor saturationShade(double fraction)
{
    QColor action = StyleManager::instance() ? StyleManager::instance()->color(QStringLiteral("Action")) : QColor();
    if (!action.isValid())
        action = QColor(0x98, 0xdc, 0xfb);
    // A grey action colour has hue -1, which fromHsvF would not treat as a colour, so it becomes
    // 0. Fraction 0 then gives white and 1 the pure hue.
    const double hue = std::max(0.0, action.hsvHueF());
    return QColor::fromHsvF(hue, std::clamp(fraction, 0.0, 1.0), 1.0);
}

} // namespace

SaturationRangeTools::SaturationRangeTools(LCHPickerCoordinator* coordinator, QuadRangeParameterControl* control,
                                           RangePresetManager* presetManager, QWidget* parent)
    : LinearRangeTools(coordinator, control, presetManager,
                       { 2, tr("Select a saturation range preset:"), QStringLiteral("Saturation"),
                         70, -7, 77, 3.5, saturationShade },
                       parent)
{
}
