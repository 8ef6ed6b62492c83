#include "MaskDisplaySettings.h"

#include "SharedSettings.h"

#include <cmath>

namespace {

const char* const kGroup = "FilterDialog";

} // namespace

QString MaskDisplaySettings::key(const char* maskKey, const char* overlayKey) const
{
    return QStringLiteral("%1/%2").arg(QLatin1String(kGroup), QLatin1String(overlayOptions ? overlayKey : maskKey));
}

float MaskDisplaySettings::fraction(const char* maskKey, const char* overlayKey, float fallback) const
{
    bool ok = false;
    const float value = SharedSettings().value(key(maskKey, overlayKey), fallback).toFloat(&ok);
    return ok && std::isfinite(value) && value >= 0.0f && value <= 1.0f ? value : fallback;
}

void MaskDisplaySettings::setFraction(const char* maskKey, const char* overlayKey, float value) const
{
    if (!std::isfinite(value) || value < 0.0f || value > 1.0f)
        return;
    SharedSettings().setValue(key(maskKey, overlayKey), value);
}

float MaskDisplaySettings::hue() const
{
    return fraction("maskHue", "overlayHue", 0.0f);
}

float MaskDisplaySettings::greyLevel() const
{
    return fraction("maskGreyscale", "overlayGreyscale", 1.0f);
}

bool MaskDisplaySettings::isGreyscale() const
{
    return SharedSettings().value(key("maskIsGreyscale", "overlayIsGreyscale"), false).toBool();
}

int MaskDisplaySettings::mode() const
{
    bool ok = false;
    const int value = SharedSettings().value(key("maskMode", "overlayMode"), 0).toInt(&ok);
    return ok && value >= 0 && value <= 4 ? value : 0;
}

float MaskDisplaySettings::hueOpacity() const
{
    return fraction("maskHueOpacity", "overlayHueOpacity", 0.3f);
}

float MaskDisplaySettings::greyscaleOpacity() const
{
    return fraction("maskGreyscaleOpacity", "overlayGreyscaleOpacity", 1.0f);
}

void MaskDisplaySettings::setHue(float value) const
{
    setFraction("maskHue", "overlayHue", value);
}

void MaskDisplaySettings::setGreyLevel(float value) const
{
    setFraction("maskGreyscale", "overlayGreyscale", value);
}

void MaskDisplaySettings::setGreyscale(bool greyscale) const
{
    SharedSettings().setValue(key("maskIsGreyscale", "overlayIsGreyscale"), greyscale);
}

void MaskDisplaySettings::setMode(int value) const
{
    if (value >= 0 && value <= 4)
        SharedSettings().setValue(key("maskMode", "overlayMode"), value);
}

void MaskDisplaySettings::setHueOpacity(float value) const
{
    setFraction("maskHueOpacity", "overlayHueOpacity", value);
}

void MaskDisplaySettings::setGreyscaleOpacity(float value) const
{
    setFraction("maskGreyscaleOpacity", "overlayGreyscaleOpacity", value);
}

DisplayParams::ColorRangeOverlay MaskDisplaySettings::overlay() const
{
    DisplayParams::ColorRangeOverlay result;
    result.hue = hue();
    result.greyLevel = greyLevel();
    result.greySwitch = isGreyscale();
    result.mode = mode();
    result.colorOpacity = hueOpacity();
    result.greyOpacity = greyscaleOpacity();
    return result;
}
