#include "AutoAnalysis.h"

#include "FourCharCode.h"
#include "MediaParams.h"

#include <QVariant>

#include <cmath>

namespace {

constexpr int kToneKeys[4] = {fourCharCode("20bl"), fourCharCode("20sh"), fourCharCode("20hi"), fourCharCode("20wh")};

float ReadDouble(MediaParams const& params, int key)
{
    bool ok = false;
    double const v = params.value(key).toDouble(&ok);
    return ok ? float(v) : 0.0f;
}

float ReadInt(MediaParams const& params, int key)
{
    bool ok = false;
    int const v = params.value(key).toInt(&ok);
    return ok ? float(v) : 0.0f;
}

// Factor sliders of range -100..100: 2^(v / 100), neutral within 0.01.
float FactorOf(float v)
{
    float f = 1.0f;
    if (v < 0.0f)
        f = std::pow(2.0f, v / 100.0f);
    else if (v > 0.0f)
        f = std::pow(2.0f, v / 100.0f);
    if (std::fabs(f - 1.0f) < 0.01f)
        f = 1.0f;
    return f;
}

}  // namespace

AutoAnalysis::AutoAnalysis() = default;
AutoAnalysis::~AutoAnalysis() = default;

void AutoAnalysis::load_Sliders(MediaParams const& params)
{
    temperature = ReadDouble(params, fourCharCode("CFte"));
    tint = ReadDouble(params, fourCharCode("CFti"));
    exposure = ReadDouble(params, fourCharCode("CFex"));
    blacks = ReadDouble(params, kToneKeys[0]);
    shadows = ReadDouble(params, kToneKeys[1]);
    highlights = ReadDouble(params, kToneKeys[2]);
    whites = ReadDouble(params, kToneKeys[3]);
    dynamicContrast = ReadDouble(params, fourCharCode("DynC"));
    haze = ReadDouble(params, fourCharCode("Cdhz"));
    saturation = ReadInt(params, fourCharCode("BAsa"));
}

bool AutoAnalysis::update_Exposure()
{
    float const n = exposure / 5.0f;
    exposureOffset = 5.0f * codeValuesPerStop * n;
    if (std::fabs(exposureOffset) < 0.01f)
        exposureOffset = 0.0f;
    return exposureOffset != 0.0f;
}

bool AutoAnalysis::update_HazeLevel()
{
    float const magnitude = 0.2f * std::pow(std::fabs(haze) / 100.0f, 1.75f);
    hazeShift = haze < 0.0f ? -magnitude : (haze > 0.0f ? magnitude : 0.0f);
    return hazeShift != 0.0f;
}

bool AutoAnalysis::update_DynamicContrast()
{
    dynamicContrastFactor = FactorOf(dynamicContrast);
    return dynamicContrastFactor != 1.0f;
}

bool AutoAnalysis::update_ToneFactors()
{
    blacksFactor = FactorOf(blacks);
    shadowsFactor = FactorOf(shadows);
    highlightsFactor = FactorOf(highlights);
    whitesFactor = FactorOf(whites);
    bool const dynamic = update_DynamicContrast();
    return dynamic || blacksFactor != 1.0f || shadowsFactor != 1.0f || highlightsFactor != 1.0f ||
           whitesFactor != 1.0f;
}

bool AutoAnalysis::has_Adjustments()
{
    if (update_Exposure())
        return true;
    if (update_HazeLevel())
        return true;
    if (update_ToneFactors())
        return true;
    if (update_DynamicContrast())
        return true;
    double s = (double(saturation) + 100.0) * 2.0 / 200.0;
    if (std::fabs(s - 1.0) < 0.01)
        s = 1.0;
    saturationFactor = float(s);
    return s != 1.0;
}

int AutoAnalysis::calc_ToneMargin(IntRect const&, bool, float)
{
    // Without the tone scaling no tone step renders, so none needs a border.
    update_ToneFactors();
    return 0;
}

bool AutoAnalysis::render_ToneStep(std::shared_ptr<BFImageBuffer>, IntRect const&, std::shared_ptr<GPDevice>,
                                   GPImagePtr, bool, float)
{
    // Neutral factors need no work; anything else needs the tone scaling,
    // which this build does not have.
    return !update_ToneFactors();
}
