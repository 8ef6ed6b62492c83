/*
 * Re-expresses a setting's relative temperature and tint sliders against another image's white.
 * The stored x, y white is read first; with it and the target white, each adjusted layer goes from
 * sliders to absolute temperature and tint and back to sliders. The result overwrites the layer,
 * so a second run with the same two whites would start from already converted values.
 */
#include "SettingWhiteBalance.h"

#include "DngTemperature.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "TempTintUtils.h"

#include <cmath>

namespace {

constexpr int kTemperature = fourCharCode("CFte");
constexpr int kTint = fourCharCode("CFti");

WhiteBalance balanceOf(const QPointF& white)
{
    WhiteBalance balance;
    DngTemperature::xyToTemperatureTint(white.x(), white.y(), balance.temperature, balance.tint);
    return balance;
}

// One slider off 0 is enough: a layer at temperature 0 and tint 5 counts, and its temperature is
// then rewritten too.
bool offZero(const MediaParams& setting, int layer)
{
    return setting.value(kTemperature, layer).toDouble() != 0.0 || setting.value(kTint, layer).toDouble() != 0.0;
}

} // namespace

namespace SettingWhiteBalance {

bool settingWhitePoint(const MediaParams& setting, QPointF& white)
{
    const auto& stored = setting.global().values;
    const int xKey = fourCharCode("CFbx");
    const int yKey = fourCharCode("CFby");
    // A registered default is not a shot's white: only a stored one counts.
    if (!stored.contains(xKey) || !stored.contains(yKey))
        return false;
    bool xRead = false;
    bool yRead = false;
    const double x = stored.value(xKey).toDouble(&xRead);
    const double y = stored.value(yKey).toDouble(&yRead);
    // NaN fails every comparison, so the negated x > 0.0 rejects it as well; infinity passes that
    // test and needs isfinite. On any failure white keeps the caller's value.
    if (!xRead || !yRead || !(x > 0.0) || !(y > 0.0) || !std::isfinite(x) || !std::isfinite(y))
        return false;
    white = QPointF(x, y);
    return true;
}

bool hasRelativeWhiteBalance(const MediaParams& setting)
{
    for (int layer = 0; layer < setting.layerCount(); ++layer)
        if (offZero(setting, layer))
            return true;
    return false;
}

void landOnCameraWhite(MediaParams& setting, const QPointF& settingWhite, const QPointF& cameraWhite)
{
    const WhiteBalance from = balanceOf(settingWhite);
    const WhiteBalance to = balanceOf(cameraWhite);
    for (int layer = 0; layer < setting.layerCount(); ++layer) {
        if (!offZero(setting, layer))
            continue;
        // A fresh copy for each layer, because the conversion changes it in place and the next
        // layer must start from the setting's white again.
        WhiteBalance absolute = from;
        TempTintUtils::slidersToTempTint(absolute, setting.value(kTemperature, layer).toDouble(),
                                         setting.value(kTint, layer).toDouble());
        double temperature = 0.0;
        double tint = 0.0;
        TempTintUtils::tempTintToSliders(to, absolute, temperature, tint);
        setting.setValue(layer, kTemperature, temperature);
        setting.setValue(layer, kTint, tint);
    }
}

} // namespace SettingWhiteBalance
