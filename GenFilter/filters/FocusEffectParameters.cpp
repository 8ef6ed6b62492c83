#include "FocusEffectParameters.h"

#include "EditValue.h"
#include "FourCharCode.h"
#include "IntRect.h"
#include "MediaParams.h"

#include <algorithm>

namespace {

float longSide(IntRect const& image)
{
    if (image.IsEmpty())
        return 0.0f;
    return float(std::max(image.right - image.left, image.bottom - image.top));
}

float clamped(MediaParams const& params, const char (&code)[5], double low, double high)
{
    return float(std::clamp(EditValue::readDouble(params, fourCharCode(code)), low, high));
}

}  // namespace

float focusBlurOpacity(MediaParams const& params)
{
    return clamped(params, "CFbo", 0.0, 100.0) / 100.0f;
}

bool focusBlurActive(MediaParams const& params)
{
    return EditValue::readBool(params, fourCharCode("FOen")) && focusBlurOpacity(params) > 0.0f;
}

float focusBlurSigma(MediaParams const& params, IntRect const& image)
{
    if (!focusBlurActive(params))
        return 0.0f;
    return clamped(params, "CFbr", 0.0, 100.0) * longSide(image) / 1000.0f;
}

float sharpenSigma(MediaParams const& params, IntRect const& image)
{
    if (EditValue::readDouble(params, fourCharCode("CFsa")) <= 0.0)
        return 0.0f;
    return clamped(params, "CFsr", 0.0, 100.0) * 0.1f * longSide(image) / 7000.0f;
}

float halationSigma(MediaParams const& params, IntRect const& image)
{
    if (EditValue::readInt(params, fourCharCode("IRho")) < 1)
        return 0.0f;
    return std::max(1.0f, clamped(params, "IRhg", 1.0, 100.0) * 0.5f * longSide(image) / 1000.0f);
}
