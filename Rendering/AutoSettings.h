#pragma once

#include "AutoTypeSettings.h"

// The complete choice of an automatic analysis, copied into each analysis
// request. The analysis reads the fields by position, so their order is
// fixed.
struct AutoSettings
{
    AutoTypeSettings whiteBalance;
    AutoTypeSettings exposure;
    AutoTypeSettings hazeLevel;
    AutoTypeSettings tone;
    AutoTypeSettings dynamicContrast;
    float exposureBias = 0.0f; // stops; negative is darker

    // Every category left out, strengths 50: what a request holds until its
    // sender copies a choice in.
    static AutoSettings unchecked()
    {
        AutoSettings settings;
        settings.whiteBalance.checked = false;
        settings.exposure.checked = false;
        settings.hazeLevel.checked = false;
        settings.tone.checked = false;
        settings.dynamicContrast.checked = false;
        return settings;
    }

    bool operator==(const AutoSettings &other) const
    {
        return whiteBalance == other.whiteBalance && exposure == other.exposure
            && hazeLevel == other.hazeLevel && tone == other.tone
            && dynamicContrast == other.dynamicContrast && exposureBias == other.exposureBias;
    }
    bool operator!=(const AutoSettings &other) const { return !(*this == other); }
};
