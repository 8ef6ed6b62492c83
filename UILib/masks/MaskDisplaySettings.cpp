/*
 * Keeps each display option in two places, the stored settings and the global DisplayParams, with
 * the constructor's flag choosing between the mask set and the overlay set. A setter checks its
 * value, stores it, then changes the matching field of the global copy through writeDisplay. The
 * single getters read the settings, while overlay() reads the global copy, so loadIntoDisplay has
 * to run before that copy reflects what was stored earlier.
 */
#include "MaskDisplaySettings.h"

#include "SharedSettings.h"

#include <cmath>
#include <functional>

namespace {

const char* const kGroup = "FilterDialog";

} // namespace

QString MaskDisplaySettings::key(const char* maskKey, const char* overlayKey) const
{
    // Callers pass both names and the flag picks one, for example FilterDialog/overlayHue or
    // FilterDialog/maskHue.
    return QStringLiteral("%1/%2").arg(QLatin1String(kGroup), QLatin1String(overlayOptions ? overlayKey : maskKey));
}

float MaskDisplaySettings::fraction(const char* maskKey, const char* overlayKey, float fallback) const
{
    bool ok = false;
    // A missing key gives the fallback through value(); text that is not a number, or a number
    // outside 0..1, gives it through the test below.
    const float value = SharedSettings().value(key(maskKey, overlayKey), fallback).toFloat(&ok);
    return ok && std::isfinite(value) && value >= 0.0f && value <= 1.0f ? value : fallback;
}

bool MaskDisplaySettings::setFraction(const char* maskKey, const char* overlayKey, float value) const
{
    // NaN needs its own test because both comparisons are false for it. The result tells the
    // setter whether to update the global copy, so a refused value changes neither place.
    if (!std::isfinite(value) || value < 0.0f || value > 1.0f)
        return false;
    SharedSettings().setValue(key(maskKey, overlayKey), value);
    return true;
}

void MaskDisplaySettings::writeDisplay(const std::function<void(DisplayParams::ColorRangeOverlay&)>& change) const
{
    DisplayParams global;
    // The whole option set is read, changed and written back, so the options that the callback
    // leaves alone keep their global values.
    DisplayParams::ColorRangeOverlay display = overlayOptions ? global.overlayDisplay() : global.maskDisplay();
    change(display);
    if (overlayOptions)
        global.writeOverlayDisplayInPlace(display);
    else
        global.writeMaskDisplayInPlace(display);
}

float MaskDisplaySettings::hue() const
{
    // A fraction of the colour circle, which MaskTools shows as 0..360.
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
    // The modes run from 0 to 4, matching the item data of the picklist in MaskTools; a bad entry
    // falls back to 0, the plain overlay.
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
    if (setFraction("maskHue", "overlayHue", value))
        writeDisplay([=](DisplayParams::ColorRangeOverlay& d) { d.hue = value; });
}

void MaskDisplaySettings::setGreyLevel(float value) const
{
    if (setFraction("maskGreyscale", "overlayGreyscale", value))
        writeDisplay([=](DisplayParams::ColorRangeOverlay& d) { d.greyLevel = value; });
}

void MaskDisplaySettings::setGreyscale(bool greyscale) const
{
    SharedSettings().setValue(key("maskIsGreyscale", "overlayIsGreyscale"), greyscale);
    writeDisplay([=](DisplayParams::ColorRangeOverlay& d) { d.greySwitch = greyscale; });
}

void MaskDisplaySettings::setMode(int value) const
{
    // Refused before either write, so settings and display stay equal.
    if (value < 0 || value > 4)
        return;
    SharedSettings().setValue(key("maskMode", "overlayMode"), value);
    writeDisplay([=](DisplayParams::ColorRangeOverlay& d) { d.mode = value; });
}

void MaskDisplaySettings::setHueOpacity(float value) const
{
    if (setFraction("maskHueOpacity", "overlayHueOpacity", value))
        writeDisplay([=](DisplayParams::ColorRangeOverlay& d) { d.colorOpacity = value; });
}

void MaskDisplaySettings::setGreyscaleOpacity(float value) const
{
    if (setFraction("maskGreyscaleOpacity", "overlayGreyscaleOpacity", value))
        writeDisplay([=](DisplayParams::ColorRangeOverlay& d) { d.greyOpacity = value; });
}

DisplayParams::ColorRangeOverlay MaskDisplaySettings::stored() const
{
    // Reading through the checked getters means that a damaged entry reaches the display as its
    // fallback.
    DisplayParams::ColorRangeOverlay result;
    result.hue = hue();
    result.greyLevel = greyLevel();
    result.greySwitch = isGreyscale();
    result.mode = mode();
    result.colorOpacity = hueOpacity();
    result.greyOpacity = greyscaleOpacity();
    return result;
}

DisplayParams::ColorRangeOverlay MaskDisplaySettings::overlay() const
{
    const DisplayParams global;
    return overlayOptions ? global.overlayDisplay() : global.maskDisplay();
}

void MaskDisplaySettings::loadIntoDisplay()
{
    DisplayParams global;
    // Both sets are loaded by building one object for each flag value, so no existing instance is
    // needed.
    global.writeMaskDisplayInPlace(MaskDisplaySettings(false).stored());
    global.writeOverlayDisplayInPlace(MaskDisplaySettings(true).stored());
}
