/*
 * Turns slider values into switches, opacities and pixel radii for infrared halation, focus blur
 * and sharpening, reading the edit afresh on each call. The blur radius depends on the blur
 * switch, which depends on the opacity, so a positive push step can start the blur even with
 * "CFbo" at 0.
 */
#include "FocusEffectParameters.h"

#include "EditValue.h"
#include "FilmToneFunctions.h"
#include "FourCharCode.h"
#include "IntRect.h"
#include "MediaParams.h"

#include <algorithm>
#include <cmath>

namespace {

float meanDimension(IntRect const& area)
{
    return float(area.right + area.bottom - area.left - area.top) / 2.0f;
}


}  // namespace

bool infraredActive(MediaParams const& params)
{
    return EditValue::readBool(params, fourCharCode("IRen")) && EditValue::readInt(params, fourCharCode("IRco")) > 0;
}

float infraredHalationRadius(MediaParams const& params, IntRect const& area)
{
    if (EditValue::readInt(params, fourCharCode("IRho")) < 1)
        return 0.0f;
    float const spread = float(EditValue::readSlider(params, fourCharCode("IRhg"), 1.0, 100.0));
    // With a mean dimension of 3000 and "IRhg" at 50 this gives 3000 x 0.01 = 30 pixels.
    return std::max(1.0f, meanDimension(area) * (spread * 0.01f * 0.02f));
}

float focusBlurOpacity(MediaParams const& params)
{
    float const opacity = float(EditValue::readSlider(params, fourCharCode("CFbo"), 0.0, 100.0)) * 0.01f + 0.6f * pushProcessingStep(params);
    return std::min(1.0f, std::max(0.0f, opacity));
}

bool focusBlurActive(MediaParams const& params)
{
    return EditValue::readBool(params, fourCharCode("FOen")) && focusBlurOpacity(params) > 0.0f;
}

float focusBlurRadius(MediaParams const& params, IntRect const& area)
{
    if (!focusBlurActive(params))
        return 0.0f;
    double const radius = EditValue::readSlider(params, fourCharCode("CFbr"), 0.0, 100.0);
    // At 75 this is 0.4444 / 0.5833 - 0.3333, about 0.43. The clamps below catch rounding at the
    // ends.
    double e = 0.44444444444444453 / (1.0 - radius * 0.01 + 0.33333333333333337) - 0.33333333333333337;
    e = std::min(e, 1.0);
    if (e < 0.0)
        e = 0.0;
    float const r = meanDimension(area) * (float(e) * 0.05f);
    float factor = 1.0f;
    float const g = 0.4f * grainSizeForImage(params, factor, area, 1.0);
    // Blends by the slider alone, without push: r = 30, g = 0.8 and "CFbo" 50 give 15.4.
    return (r - g) * (float(EditValue::readSlider(params, fourCharCode("CFbo"), 0.0, 100.0)) * 0.01f) + g;
}

std::pair<float, double> focusSharpenRadius(MediaParams const& params, IntRect const& area)
{
    // The negated test also sends a value that is not a number to the zero result.
    if (!(EditValue::readDouble(params, fourCharCode("CFsa")) > 0.0))
        return {0.0f, 0.0};
    double const relative = EditValue::readSlider(params, fourCharCode("CFsr"), 1.0, 100.0) * 0.01 * 0.0025;
    return {float(double(meanDimension(area)) * relative), relative};
}
