#pragma once

#include "IntRect.h"

#include <memory>

class BFImageBuffer;
class GPDevice;
class GPImage;
class MediaParams;
using GPImagePtr = std::shared_ptr<GPImage>;

// The automatic analysis as the basic panel's tone step uses it: the slider
// model of the edit (slider values and their engine values) and the tone
// step's queries and render.
//
// The tone scaling itself (blacks, shadows, highlights, whites and dynamic
// contrast as a local tone mapping) is not part of this build: a render
// whose tone factors are not neutral reports failure and leaves the image
// alone. Always allocate on the heap; delete through the virtual destructor.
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

    // Whether any adjustment of the model is active (exposure, haze, tone
    // factors, dynamic contrast, saturation).
    bool has_Adjustments();

    // The border in pixels that the tone step needs around area: 0 when the
    // tone factors are neutral.
    int calc_ToneMargin(IntRect const& area, bool flag, float scale);

    // The tone step on image, in place: true without touching the image when
    // the tone factors are neutral.
    bool render_ToneStep(std::shared_ptr<BFImageBuffer> image, IntRect const& area, std::shared_ptr<GPDevice> device,
                         GPImagePtr deviceImage, bool uploadAllowed, float scale);

    // Slider values, in the order they are read.
    float temperature = 0.0f;
    float tint = 0.0f;
    float exposure = 0.0f;
    float blacks = 0.0f;
    float shadows = 0.0f;
    float highlights = 0.0f;
    float whites = 0.0f;
    float dynamicContrast = 0.0f;
    float haze = 0.0f;
    float saturation = 0.0f;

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
};
