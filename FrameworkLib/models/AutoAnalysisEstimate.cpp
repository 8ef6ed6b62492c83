// The automatic analysis: the estimators in their order and the tone and
// dynamic-contrast estimate through the tone scaling.
#include "AutoAnalysis.h"

#include "AutoAnalysisTools.h"
#include "BFImageBuffer.h"
#include "BrightnessBalance.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"
#include "FourCharCode.h"
#include "HazeEstimator.h"
#include "IlluminantEstimator.h"
#include "SHtonescale.h"

#include <algorithm>

namespace {

float unit(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

constexpr float kPreviewScale = 10.0f;

}  // namespace

// Runs white balance, exposure, haze and then tone with dynamic contrast, each on the analysis
// image as the previous steps left it. Only the last step clears analysisPending, so every early
// return leaves it set. Results of an earlier run are dropped even when this image is then
// refused.
bool AutoAnalysis::analyze(std::shared_ptr<BFImageBuffer> image, CaptureInfo const& capture,
                           AutoSettings const& settings_)
{
    // Strengths are percentages: 50 becomes 0.5, and 150 is held at 1.
    fractions[0] = unit(float(settings_.exposure.strength) / 100.0f);
    fractions[1] = unit(float(settings_.hazeLevel.strength) / 100.0f);
    // One tone strength fills four entries, which report_ToneFactors passes on as the separate
    // strengths of blacks, shadows, highlights and whites.
    for (int k = 2; k < 6; ++k)
        fractions[k] = unit(float(settings_.tone.strength) / 100.0f);
    fractions[6] = unit(float(settings_.dynamicContrast.strength) / 100.0f);
    analysisPending = true;
    settings = settings_;
    resultList.clear();
    tools->capture = capture;
    illuminant->gmIllToXY(0.0f, 0.0f, whiteX, whiteY);

    if (!image || std::min(image->Width(), image->Height()) < tools->minAnalysisSide)
        return false;
    AutoSettings const& s = settings;
    // With nothing checked the call succeeds with an empty result list and no analysis image is
    // made.
    if (!s.whiteBalance.checked && !s.exposure.checked && !s.hazeLevel.checked && !s.tone.checked &&
        !s.dynamicContrast.checked)
        return true;
    // setInputImage converts its argument in place, so it must be given this copy and not the
    // caller's image. The levels need the RLSE and LCC images it makes, and the dynamic range is
    // read from the levels.
    BFImageBufferPtr const copy = tools->reduceToAnalysisSize(image, tools->minAnalysisSide);
    if (!copy || !tools->setInputImage(copy) || !tools->calc_levels() || !tools->calc_dynamicRange())
        return false;

    if (s.whiteBalance.checked)
    {
        float const strength = float(s.whiteBalance.strength) / 100.0f;
        if (!illuminant->reset(*tools, strength, strength) || !illuminant->estimate())
            return false;
        estimatedTemperature = illuminant->temperature;
        estimatedTint = illuminant->tint;
        temperatureSlider.value = float(estimatedTemperature);
        tintSlider.value = float(estimatedTint);
        // clampedResults() finds the slider for an entry by the same key, so a key changed here
        // must be changed there too.
        append(unsigned(fourCharCode("CFte")), temperatureSlider.value);
        append(unsigned(fourCharCode("CFti")), tintSlider.value);
    }
    if (!estimate_Exposure())
        return false;
    // The test is on the offset and not on the check box, because estimate_Exposure() calls
    // update_Exposure() when exposure is unchecked. Image, luminance and levels have to move
    // together. Adding one constant to all codes moves each percentile by that constant, so the
    // levels are offset rather than computed again.
    if (exposureOffset != 0.0f)
    {
        apply_ExposureBalance(*tools->input, 3);
        apply_ExposureBalance(*tools->lcc, 1);
        tools->levels.offset(exposureOffset);
    }
    if (s.hazeLevel.checked)
    {
        if (!haze->run(*tools))
            return false;
        // The sign turns a positive estimate into a subtraction: an estimate of 0.02 at half
        // strength gives a shift of -0.01.
        hazeShift = -fractions[1] * haze->hazeEstimate;
        hazeValue = hazeSlider(hazeShift);
        append(unsigned(fourCharCode("Cdhz")), hazeValue);
    }
    update_HazeLevel();
    if (hazeShift != 0.0f)
    {
        // A shift of camera values moves dark codes further than bright ones, so unlike after
        // exposure the levels cannot just be offset and refresh() has to measure them again.
        apply_HazeLevel(*tools->input);
        // The luminance follows the image the haze changed.
        if (!tools->colorConversion->RLSEToLCC(*tools->input, *tools->lcc, false) || !refresh())
            return false;
    }
    tone->wideZones = true;
    if (!estimate_ToneAndContrast())
        return false;
    analysisPending = false;
    return true;
}

bool AutoAnalysis::estimate_Exposure()
{
    if (!settings.exposure.checked)
    {
        update_Exposure();
        return true;
    }
    brightness->setStrength(fractions[0]);
    // The bias is handed over as a share of the largest offset: a bias of 0.5 with a maximum of 2
    // gives 0.25.
    brightness->setOffset(settings.exposureBias / brightness->offsetMax);
    if (!brightness->run(*tools))
        return false;
    exposureOffset = brightness->correction;
    exposureSliderRange.value = exposureSlider(exposureOffset);
    append(unsigned(fourCharCode("CFex")), exposureSliderRange.value);
    return true;
}

// The order matters, as the dynamic range is the difference of two of the levels. A range that is
// not positive makes this fail and ends the analysis.
bool AutoAnalysis::refresh()
{
    return tools->calc_levels() && tools->calc_dynamicRange();
}

// Renders the current factors into the analysis image itself. Callers follow it with refresh(), so
// that the next estimate starts from levels measured after the change.
bool AutoAnalysis::preview()
{
    return apply_ToneScale(tools->input, true, kPreviewScale);
}

void AutoAnalysis::send_ToneFactors()
{
    update_ToneFactors();
    tone->set_zone_factors(blacksFactor, shadowsFactor, highlightsFactor, whitesFactor);
}

void AutoAnalysis::send_DynamicContrast()
{
    update_DynamicContrast();
    tone->set_dynamic(dynamicContrastFactor);
}

// Works in the opposite direction to send_DynamicContrast(): the estimate is read back from the
// tone scaling into the member, the slider and the result list.
void AutoAnalysis::report_DynamicContrast()
{
    dynamicContrastFactor = tone->dynamic;
    dynamicContrastSlider.value = factorSlider(dynamicContrastSlider, dynamicContrastFactor, 0.5f);
    append(unsigned(fourCharCode("DynC")), dynamicContrastSlider.value);
}

void AutoAnalysis::report_ToneFactors()
{
    // The strengths must be applied before the factors are read, so that the sliders and the
    // results already include them.
    tone->scale_zone_offsets(fractions[2], fractions[3], fractions[4], fractions[5]);
    tone->get_zone_factors(blacksFactor, shadowsFactor, highlightsFactor, whitesFactor);
    // The order has to match toneSliders and toneKeys, which are indexed with the same k.
    float const factors[4] = {blacksFactor, shadowsFactor, highlightsFactor, whitesFactor};
    for (int k = 0; k < 4; ++k)
    {
        toneSliders[k].value = factorSlider(toneSliders[k], factors[k], 0.01f);
        append(toneKeys[k], toneSliders[k].value);
    }
}

// There are four cases, depending on which of tone and dynamic contrast is to be estimated. A
// setting that is not estimated is rendered first where needed, so that the estimate of the other
// one takes it into account.
bool AutoAnalysis::estimate_ToneAndContrast()
{
    bool const toneChecked = settings.tone.checked, dynamicChecked = settings.dynamicContrast.checked;
    // This points at the tools' own levels and is no copy, so after each refresh() the estimators
    // below read the new values.
    float const* levels = tools->levels.percentileLevels;
    // Dynamic contrast is estimated first and rendered. The zone offsets are then estimated from
    // the refreshed levels, so they only deal with what the contrast left over.
    if (toneChecked && dynamicChecked)
    {
        tone->estimate_dynamic(levels, fractions[6]);
        report_DynamicContrast();
        if (!preview() || !refresh())
            return false;
        tone->reset_black_mix();
        float w[4];
        tone->get_base_zone_weights(w[0], w[1], w[2], w[3]);
        float const f = fractions[2];
        tone->set_zone_weights(w[0] * f, w[1] * f, w[2] * f, w[3] * f);
        tone->estimate_zone_offsets(levels);
        report_ToneFactors();
        send_DynamicContrast();
        // When the first call returns true the second is not made; one preview is enough for both,
        // since apply_ToneScale sets all the factors again.
        if (update_ToneFactors() || update_DynamicContrast())
            return preview() && refresh();
        return true;
    }
    if (dynamicChecked)
    {
        send_ToneFactors();
        tone->reset_black_mix();
        if (update_ToneFactors() && !preview())
            return false;
        if (!refresh())
            return false;
        tone->clear_zone_offsets();
        tone->estimate_dynamic(levels, fractions[6]);
        report_DynamicContrast();
        // The zone offsets were cleared for the estimate, so the tone factors are sent again
        // before the final rendering.
        send_ToneFactors();
        if (update_DynamicContrast())
            return preview() && refresh();
        return true;
    }
    if (toneChecked)
    {
        send_DynamicContrast();
        tone->clear_zone_offsets();
        // A factor of 1 skips the rendering, but the levels are still refreshed.
        if (dynamicContrastFactor != 1.0f && !preview())
            return false;
        if (!refresh())
            return false;
        tone->reset_black_mix();
        tone->estimate_zone_offsets(levels);
        report_ToneFactors();
        send_DynamicContrast();
        if (update_ToneFactors())
            return preview() && refresh();
        return true;
    }
    send_DynamicContrast();
    send_ToneFactors();
    if (update_ToneFactors())
        return preview() && refresh();
    return true;
}

// Works in RLSE and in place. A linear image is converted on entry and converted back at the end.
// Several steps can fail in between, so after a false result a caller must not rely on the image's
// contents or colour space.
bool AutoAnalysis::apply_ToneScale(std::shared_ptr<BFImageBuffer> image, bool clear, float scale)
{
    if (!image)
        return false;
    ColorSpaceConversion& conversion = ColorSpaceConversion::instance();
    // Noted before the conversion, because the last step has to know what the image was on entry.
    bool const linear = image->organization.colorSpace == ColorManager::kLinearProPhotoRGB;
    if (linear && !conversion.cameraToRLSE(*image, *image, true))
        return false;
    SHtonescale& t = *tone;
    t.pedestalForMarkedInput = false;
    update_Exposure();
    t.set_analysis_area(image->area);
    t.set_desaturation_shift(exposureOffset);
    t.set_zone_factors(blacksFactor, shadowsFactor, highlightsFactor, whitesFactor);
    t.set_dynamic(dynamicContrastFactor);
    if (!t.update_tables())
        return false;
    // The pedestal switch is the caller's again on every way out.
    struct Restore
    {
        SHtonescale& t;
        bool saved;
        ~Restore() { t.turnOffPedestal = saved; }
    } const restore{t, t.turnOffPedestal};
    // This must stay below restore, which saves the old value when it is constructed.
    if (clear)
        t.turnOffPedestal = false;
    t.deviceMode = false;
    if (!t.set_image(image))
        return false;
    t.set_analysis_area(image->area);
    t.set_scale(scale);
    if (!t.apply_tone_scale())
        return false;
    // Samples that are not finite cannot be saturated or clamped into sense.
    if (containsNonFinite(*image))
        return false;
    if (update_Saturation())
        apply_Saturation(*image);
    // Comes after saturation, whose RLSE form can push channels past the ends of the range.
    apply_ExposureWarp(*image);
    if (linear && image->organization.colorSpace == ColorManager::kRLSE)
        return conversion.RLSEToCamera(*image, *image, true);
    return true;
}

std::vector<SliderResult> AutoAnalysis::clampedResults() const
{
    // The limits are applied to a copy; resultList keeps the values as estimated.
    std::vector<SliderResult> out = resultList;
    for (SliderResult& r : out)
    {
        // Stays null for the haze key, which is limited to -100..100 directly, and for a key that
        // matches nothing, whose value goes out unchanged.
        UISlider const* slider = nullptr;
        if (r.key == unsigned(fourCharCode("CFte")))
            slider = &temperatureSlider;
        else if (r.key == unsigned(fourCharCode("CFti")))
            slider = &tintSlider;
        else if (r.key == unsigned(fourCharCode("CFex")))
            slider = &exposureSliderRange;
        else if (r.key == unsigned(fourCharCode("DynC")))
            slider = &dynamicContrastSlider;
        else if (r.key == unsigned(fourCharCode("Cdhz")))
            r.value = std::min(std::max(r.value, -100.0f), 100.0f);
        for (int k = 0; k < 4; ++k)
            if (r.key == toneKeys[k])
                slider = &toneSliders[k];
        // With a slider running from -100 to 100, a result of 130 is reported as 100.
        if (slider)
            r.value = std::min(std::max(r.value, slider->min), slider->max);
    }
    return out;
}
