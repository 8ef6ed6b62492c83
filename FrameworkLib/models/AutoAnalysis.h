#pragma once

#include "AutoSettings.h"
#include "IntRect.h"

#include <memory>
#include <vector>

class AutoAnalysisTools;
class BFImageBuffer;
class BrightnessBalance;
class GPDevice;
class IlluminantEstimator;
struct CaptureInfo;
struct HazeEstimator;
class GPImage;
class MediaParams;
class SHtonescale;
using GPImagePtr = std::shared_ptr<GPImage>;

// One adjustment slider: its range, neutral position and current value.
struct UISlider
{
    float min = 0.0f;
    float max = 0.0f;
    float defaultValue = 0.0f;
    float value = 0.0f;
};

// One estimate of the automatic analysis: a parameter key and its slider value.
struct SliderResult
{
    unsigned key = 0;
    float value = 0.0f;
};

// The automatic analysis: estimates white balance, exposure, haze, the four
// tone sliders and dynamic contrast of one image on a small analysis copy,
// each estimate applied to the copy before the next looks at it. The basic
// panel's tone step uses the same class for its slider model (slider values
// and their engine values), its queries and its render through the shadow
// and highlight tone scaling. Always allocate on the heap; delete through the
// virtual destructor.
class AutoAnalysis
{
public:
    AutoAnalysis();
    virtual ~AutoAnalysis();

    AutoAnalysis(AutoAnalysis const&) = delete;
    AutoAnalysis& operator=(AutoAnalysis const&) = delete;

    // Reads every slider of the model from the edit's current layer; values
    // that do not convert read as 0.
    void load_Sliders(MediaParams const& params);

    // Engine values from the sliders; each is true when its value is not neutral.
    bool update_Exposure();
    bool update_HazeLevel();
    bool update_DynamicContrast();
    bool update_ToneFactors();
    bool update_Saturation();

    // Slider values from engine values (the estimates' reports).
    float exposureSlider(float offset) const;
    float hazeSlider(float shift) const;
    // Factor to slider for one of the factor sliders; the dead zone is 0.01
    // slider units, or 0.5 for dynamic contrast.
    static float factorSlider(UISlider const& slider, float factor, float deadZone);

    // Whether any adjustment of the model is active (exposure, haze, tone
    // factors, dynamic contrast, saturation).
    bool has_Adjustments();

    // The border in pixels that the tone step needs around area at scale: 0
    // when the tone factors are neutral.
    int calc_ToneMargin(IntRect const& area, bool flag, float scale);

    // The tone step on image, in place: true without touching the image when
    // the tone factors are neutral. Given a device and a linear three-channel
    // float device image, the step runs there in place; should the device
    // fail, the processor renders the tile and writes it to the device image.
    // Without one, an allowed upload sends the image to a device only when
    // this tone scale's last preparation used the pedestal (never for a new
    // one); otherwise, or when no device takes it, the processor renders it.
    bool render_ToneStep(std::shared_ptr<BFImageBuffer> image, IntRect const& area, std::shared_ptr<GPDevice> device,
                         GPImagePtr deviceImage, bool uploadAllowed, float scale);

    // The estimates of every checked kind, in the order they were made; false
    // when the analysis stopped (the list is then to be ignored). The caller's
    // image is never changed.
    bool analyze(std::shared_ptr<BFImageBuffer> image, CaptureInfo const& capture, AutoSettings const& settings);
    std::vector<SliderResult> const& results() const { return resultList; }
    // The white (x, y) that a neutral of the analysed image stands for: the
    // reference against which the white-balance estimate ("CFte", "CFti")
    // becomes slider positions. The image comes balanced (a raw at its
    // shot's white), so a correct white estimates this one. Set by analyze.
    double whiteX = 0.0;
    double whiteY = 0.0;
    // Set by the caller before analyze: how the image relates to the
    // camera's white balance (red and blue gains against green, and the
    // image's level of the camera's white); 1 each for an image that was
    // not camera colour.
    float channelFactors[2] = {1.0f, 1.0f};
    float overallFactor = 1.0f;
    // The results held to their sliders' ranges, as an edit takes them.
    std::vector<SliderResult> clampedResults() const;

    bool estimate_Exposure();
    bool estimate_ToneAndContrast();
    bool apply_ToneScale(std::shared_ptr<BFImageBuffer> image, bool clearPedestalSwitch, float scale);
    void send_ToneFactors();
    void send_DynamicContrast();
    void report_DynamicContrast();
    void report_ToneFactors();

    // Adjustments of an analysis image in place, by its colour model.
    bool apply_ExposureBalance(BFImageBuffer& image, int channels);
    void apply_HazeLevel(BFImageBuffer& image);
    void apply_Saturation(BFImageBuffer& image);
    void apply_ExposureWarp(BFImageBuffer& image);
    // Any sample of the area that is NaN or infinite; float images only.
    static bool containsNonFinite(BFImageBuffer const& image);

    SHtonescale& toneScale() { return *tone; }
    AutoAnalysisTools& analysisTools() { return *tools; }
    IlluminantEstimator& illuminantEstimator() { return *illuminant; }

    // The slider table, in the order the sliders are read.
    UISlider temperatureSlider{2000.0f, 50000.0f, 5500.0f, 0.0f};
    UISlider tintSlider{-150.0f, 150.0f, 0.0f, 0.0f};
    UISlider exposureSliderRange{-5.0f, 5.0f, 0.0f, 0.0f};
    UISlider dynamicContrastSlider{-100.0f, 100.0f, 0.0f, 0.0f};
    UISlider toneSliders[4] = {{-100.0f, 100.0f, 0.0f, 0.0f},
                               {-100.0f, 100.0f, 0.0f, 0.0f},
                               {-100.0f, 100.0f, 0.0f, 0.0f},
                               {-100.0f, 100.0f, 0.0f, 0.0f}};
    UISlider saturationSlider{-100.0f, 100.0f, 0.0f, 0.0f};
    float hazeValue = 0.0f;
    // The parameter keys of blacks, shadows, highlights and whites.
    unsigned toneKeys[4];

    // Engine values.
    float exposureOffset = 0.0f;
    float hazeShift = 0.0f;
    float blacksFactor = 1.0f;
    float shadowsFactor = 1.0f;
    float highlightsFactor = 1.0f;
    float whitesFactor = 1.0f;
    float dynamicContrastFactor = 1.0f;
    float saturationFactor = 1.0f;

    // Code values per stop of the exposure conversion.
    float codeValuesPerStop = 1000.0f;
    // An analysis on this object has started and not succeeded.
    bool analysisPending = false;

    static constexpr float kExposureRange = 5.0f;
    static constexpr double kHazeRange = 0.2;

    // Exposure, haze, tone (four copies) and dynamic-contrast strengths, 0..1.
    float fractions[7] = {1, 1, 1, 1, 1, 1, 1};
    AutoSettings settings = AutoSettings::unchecked();
    double estimatedTemperature = 0.0, estimatedTint = 0.0;

private:
    bool render_ToneStepOnDevice(std::shared_ptr<GPDevice> device, GPImagePtr deviceImage, IntRect const& area,
                                 float scale);
    // The tile through a device chosen for the tone scale and back: 1 done, 0
    // failed (the tile may be partly rendered), -1 not taken (no device, or a
    // tile the device does not render), the tile untouched.
    int render_ToneStepByUpload(std::shared_ptr<BFImageBuffer> image, IntRect const& area, float scale);
    void append(unsigned key, float value) { resultList.push_back({key, value}); }
    bool refresh();
    bool preview();

    std::unique_ptr<AutoAnalysisTools> tools;
    std::unique_ptr<IlluminantEstimator> illuminant;
    std::unique_ptr<BrightnessBalance> brightness;
    std::unique_ptr<HazeEstimator> haze;
    std::unique_ptr<SHtonescale> tone;
    std::vector<SliderResult> resultList;
};
