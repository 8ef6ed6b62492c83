#pragma once

#include "DisplayParams.h"

#include <functional>

// The six display options of a mask shown over the preview, kept in the
// shared settings group "FilterDialog": one set for a layer's mask and one
// for the colour editor's overlay. Values outside their range read as the
// fallback the options name; setters ignore values outside 0..1 (and modes
// outside 0..4). A setter stores the value and writes it into the global
// display part, from which every mask display reads.
class MaskDisplaySettings
{
public:
    explicit MaskDisplaySettings(bool overlay) : overlayOptions(overlay) {}

    float hue() const;
    float greyLevel() const;
    bool isGreyscale() const;
    int mode() const;
    float hueOpacity() const;
    float greyscaleOpacity() const;

    void setHue(float hue) const;
    void setGreyLevel(float level) const;
    void setGreyscale(bool greyscale) const;
    void setMode(int mode) const;
    void setHueOpacity(float opacity) const;
    void setGreyscaleOpacity(float opacity) const;

    // The options as the preview's overlay and the render's mask display
    // take them: the global display part's copy, which every setter here
    // keeps equal to the stored settings.
    DisplayParams::ColorRangeOverlay overlay() const;
    // Fills the global display part's mask and overlay options from the
    // stored settings (once, when the window is assembled).
    static void loadIntoDisplay();

private:
    QString key(const char* maskKey, const char* overlayKey) const;
    float fraction(const char* maskKey, const char* overlayKey, float fallback) const;
    bool setFraction(const char* maskKey, const char* overlayKey, float value) const;
    DisplayParams::ColorRangeOverlay stored() const;
    void writeDisplay(const std::function<void(DisplayParams::ColorRangeOverlay&)>& change) const;

    bool overlayOptions;
};
