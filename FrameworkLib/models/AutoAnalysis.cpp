/*
 * Turns slider values into engine values and back, and runs the tone step of the basic panel.
 * load_Sliders fills the slider table, the update methods derive factors and offsets from it, and
 * the queries and the render call those updates themselves before using the results. Rendering
 * goes through the one shared tone scale object, either on a device or on the processor, with the
 * processor stepping in when a device run fails.
 */
#include "AutoAnalysis.h"

#include "AutoAnalysisTools.h"
#include "BFImageBuffer.h"
#include "BrightnessBalance.h"
#include "HazeEstimator.h"
#include "IlluminantEstimator.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"
#include "FourCharCode.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "MediaParams.h"
#include "SHtonescale.h"
#include "SliderResponse.h"

#include <QDebug>
#include <QVariant>

#include <cmath>

namespace {

float ReadDouble(MediaParams const& params, unsigned key)
{
    bool ok = false;
    double const v = params.value(key).toDouble(&ok);
    return ok ? float(v) : 0.0f;
}

// Goes through int, so a slider read this way takes whole values only.
float ReadInt(MediaParams const& params, unsigned key)
{
    bool ok = false;
    int const v = params.value(key).toInt(&ok);
    return ok ? float(v) : 0.0f;
}

// Factor sliders: 2^(v / |min|) below 0, 2^(v / max) above, neutral within 0.01.
float FactorOf(UISlider const& slider)
{
    // On a slider from -100 to 100, 50 gives 2^0.5 = 1.414 and -100 gives 0.5.
    float const v = slider.value;
    float f = 1.0f;
    if (v < 0.0f)
        f = std::pow(2.0f, v / std::fabs(slider.min));
    else if (v > 0.0f)
        f = std::pow(2.0f, v / slider.max);
    // A slider at 1 gives 1.007 and becomes exactly 1, which lets the callers test for neutral
    // with a plain comparison.
    if (std::fabs(f - 1.0f) < 0.01f)
        f = 1.0f;
    return f;
}

}  // namespace

AutoAnalysis::AutoAnalysis()
    : toneKeys{unsigned(fourCharCode("20bl")), unsigned(fourCharCode("20sh")), unsigned(fourCharCode("20hi")),
               unsigned(fourCharCode("20wh"))},
      tools(std::make_unique<AutoAnalysisTools>()), illuminant(std::make_unique<IlluminantEstimator>()),
      brightness(std::make_unique<BrightnessBalance>()), haze(std::make_unique<HazeEstimator>()),
      tone(std::make_unique<SHtonescale>())
{
    codeValuesPerStop = ColorSpaceConversion::RLSE_codes_per_stop;
}

AutoAnalysis::~AutoAnalysis() = default;

// Must run before the update methods, which see only this table. The tone sliders follow the order
// of toneKeys, and update_ToneFactors relies on the same indices.
void AutoAnalysis::load_Sliders(MediaParams const& params)
{
    temperatureSlider.value = ReadDouble(params, fourCharCode("CFte"));
    tintSlider.value = ReadDouble(params, fourCharCode("CFti"));
    exposureSliderRange.value = ReadDouble(params, fourCharCode("CFex"));
    for (int k = 0; k < 4; ++k)
        toneSliders[k].value = ReadDouble(params, toneKeys[k]);
    dynamicContrastSlider.value = ReadDouble(params, fourCharCode("DynC"));
    hazeValue = ReadDouble(params, fourCharCode("Cdhz"));
    saturationSlider.value = ReadInt(params, fourCharCode("BAsa"));
}

bool AutoAnalysis::update_Exposure()
{
    UISlider const& s = exposureSliderRange;
    float const n = s.value < 0.0f ? s.value / std::fabs(s.min) : s.value / s.max;
    // n is the slider's share of its range: 1 of 5 gives 0.2, times the range of 5 is one stop, or
    // codeValuesPerStop code values.
    exposureOffset = kExposureRange * codeValuesPerStop * n;
    if (std::fabs(exposureOffset) < 0.01f)
        exposureOffset = 0.0f;
    return exposureOffset != 0.0f;
}

bool AutoAnalysis::update_HazeLevel()
{
    sliderToValue(hazeShift, kHazeRange, hazeValue);
    return hazeShift != 0.0f;
}

bool AutoAnalysis::update_DynamicContrast()
{
    dynamicContrastFactor = FactorOf(dynamicContrastSlider);
    return dynamicContrastFactor != 1.0f;
}

bool AutoAnalysis::update_ToneFactors()
{
    blacksFactor = FactorOf(toneSliders[0]);
    shadowsFactor = FactorOf(toneSliders[1]);
    highlightsFactor = FactorOf(toneSliders[2]);
    whitesFactor = FactorOf(toneSliders[3]);
    // All five factors are refreshed before any is tested, because render_ToneStep uses them all
    // after this one call.
    bool const dynamic = update_DynamicContrast();
    return dynamic || blacksFactor != 1.0f || shadowsFactor != 1.0f || highlightsFactor != 1.0f ||
           whitesFactor != 1.0f;
}

bool AutoAnalysis::update_Saturation()
{
    UISlider const& s = saturationSlider;
    // Maps the range linearly to 0..2: on -100 to 100, -100 gives 0, 0 gives 1 and 50 gives 1.5.
    double v = (double(s.value) - double(s.min)) * 2.0 / (double(s.max) - double(s.min));
    if (std::fabs(v - 1.0) < 0.01)
        v = 1.0;
    saturationFactor = float(v);
    return v != 1.0;
}

float AutoAnalysis::exposureSlider(float offset) const
{
    UISlider const& s = exposureSliderRange;
    // Inverse of update_Exposure: an offset of one stop gives slider value 1. The result is not
    // held to the slider's range.
    return offset * (offset < 0.0f ? std::fabs(s.min) : s.max) / (kExposureRange * codeValuesPerStop);
}

float AutoAnalysis::hazeSlider(float shift) const
{
    return valueToSlider(kHazeRange, shift);
}

// Inverse of FactorOf: on a slider from -100 to 100, 0.5 gives -100 and 1.414 gives 50, while 4
// would give 200 and is held to 100. Factors up to 0.001 go straight to the minimum, so log2 never
// sees zero or a negative number.
float AutoAnalysis::factorSlider(UISlider const& slider, float factor, float deadZone)
{
    float v;
    if (factor <= 0.001f)
        v = slider.min;
    else if (factor < 1.0f)
        v = std::max(std::log2(factor) * std::fabs(slider.min), slider.min);
    else
        v = std::min(std::log2(factor) * slider.max, slider.max);
    if (std::fabs(v - slider.defaultValue) < deadZone)
        v = slider.defaultValue;
    return v;
}

// Returns at the first active adjustment, so the engine values of later kinds may still be those
// of an earlier call; code that needs them must run their update itself.
bool AutoAnalysis::has_Adjustments()
{
    // While an analysis is pending, its illuminant values count as an adjustment even if every
    // slider is neutral.
    if (analysisPending && (illuminant->p_gm != 0.0f || illuminant->p_ill != 0.0f))
        return true;
    if (update_Exposure())
        return true;
    if (update_HazeLevel())
        return true;
    if (update_ToneFactors())
        return true;
    if (update_DynamicContrast())
        return true;
    return update_Saturation();
}

int AutoAnalysis::calc_ToneMargin(IntRect const& area, bool flag, float scale)
{
    if (!update_ToneFactors())
        return 0;
    // The current factors go in first, so that the margin is worked out for the sliders as they
    // stand.
    tone->set_zone_factors(blacksFactor, shadowsFactor, highlightsFactor, whitesFactor);
    return tone->prepare_for_area(area, flag, scale);
}

bool AutoAnalysis::render_ToneStep(std::shared_ptr<BFImageBuffer> image, IntRect const& area,
                                   std::shared_ptr<GPDevice> device, GPImagePtr deviceImage, bool uploadAllowed,
                                   float scale)
{
    // Cleared even when the step turns out neutral; from here has_Adjustments judges by the
    // sliders alone.
    analysisPending = false;
    if (!update_ToneFactors())
        return true;
    SHtonescale& t = *tone;
    t.pedestalForMarkedInput = false;
    t.set_analysis_area(area);
    t.set_zone_factors(blacksFactor, shadowsFactor, highlightsFactor, whitesFactor);
    t.set_dynamic(dynamicContrastFactor);
    // Comes after the area, the zone factors and the dynamic contrast are set, and before any
    // image is handed over, so a failure here leaves the image untouched.
    if (!t.update_tables())
        return false;
    if (device && deviceImage)
        return render_ToneStepOnDevice(device, deviceImage, area, scale);
    // A tone scale whose last preparation used the pedestal may take the
    // tile to a device; a new one, or a tile no device takes, stays here.
    if (uploadAllowed && t.usePedestal)
    {
        // Only -1 falls through to the processor below; 0 and 1 both end the step.
        int const uploaded = render_ToneStepByUpload(image, area, scale);
        if (uploaded >= 0)
            return uploaded == 1;
    }
    t.deviceMode = false;
    if (!t.set_image(image))
        return false;
    t.set_analysis_area(area);
    t.set_scale(scale);
    return t.apply_tone_scale();
}

// Every -1 is returned before the device step starts, so the caller's processor path begins with
// an unrendered tile.
int AutoAnalysis::render_ToneStepByUpload(std::shared_ptr<BFImageBuffer> image, IntRect const& area, float scale)
{
    constexpr int kToneScaleAlgorithm = 7;
    // The device reads three float channels and takes its images for unmarked
    // ones (a marked tile has no pedestal on the processor).
    if (!image || !image->data || image->bytesPerSample != 4 || image->IsPlanar() ||
        image->organization.totalChannels != 3 || image->userFlag ||
        image->organization.colorSpace != ColorManager::kLinearProPhotoRGB)
        return -1;
    std::shared_ptr<GPDevice> const device = GPEngine::instance()->nextDevice(kToneScaleAlgorithm);
    GPImagePtr const deviceImage = device ? device->uploadImage(image, device->defaultBufferKind()) : nullptr;
    if (!deviceImage)
        return -1;
    // From here the tile may be the device image's own memory.
    if (!render_ToneStepOnDevice(device, deviceImage, area, scale))
        return 0;
    // A failed copy gives 0 rather than -1: the tile may already hold rendered pixels, and a
    // second run would apply the tone scale twice.
    if (!device->copyImage(image, deviceImage, IntRect()))
    {
        qWarning() << "Tone step: the device result cannot be read back";
        return 0;
    }
    return 1;
}

bool AutoAnalysis::render_ToneStepOnDevice(std::shared_ptr<GPDevice> device, GPImagePtr deviceImage,
                                           IntRect const& area, float scale)
{
    SHtonescale& t = *tone;
    // The device image is passed twice for a run in place. Its pixels are overwritten, which is
    // why the copy below must exist before the run.
    if (!t.setGPUImages(device, deviceImage, deviceImage, nullptr))
        return false;
    // The tile as it came, for the processor should the device fail half way.
    BFImageBufferPtr const tile = t.downloadImage(deviceImage);
    if (!tile)
    {
        qWarning() << "Tone step: the device image cannot be read back";
        t.deviceMode = false;
        return false;
    }
    t.set_scale(scale);
    bool const done = t.apply_tone_scale();
    // The tone scale object outlives this call, so device mode is switched off on success and
    // before the processor takes over.
    t.deviceMode = false;
    if (done)
        return true;
    qWarning() << "Tone step: the device run failed; the processor renders the tile";
    // The downloaded copy is labelled with the colour space that render_ToneStepByUpload also
    // demands of its tiles, before the processor takes it as input.
    tile->organization.SetColorSpace(ColorManager::kLinearProPhotoRGB);
    tile->maxValue = 1;
    if (!t.set_image(tile))
        return false;
    t.set_analysis_area(area);
    t.set_scale(scale);
    if (!t.apply_tone_scale())
        return false;
    // The caller expects the result in the device image whichever side rendered it, so a
    // successful fallback still returns true.
    if (!t.uploadImage(tile, deviceImage))
    {
        qWarning() << "Tone step: the processor's tile cannot be written to the device";
        return false;
    }
    return true;
}
