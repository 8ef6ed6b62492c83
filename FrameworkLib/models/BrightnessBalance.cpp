/*
 * Turns measurements of a photograph into one exposure correction in code values. run() stores the
 * tools it is given and asks for a predicted level, blended from an edge predictor, a strip
 * predictor and, when the picture has too few edges, the mean luminance. The distance from that
 * level to the target is then scaled and limited in either direction. The predictors read their
 * images through the stored tools pointer, which only run() sets, so run() has to come first.
 */
#include "BrightnessBalance.h"

#include "AutoAnalysisTools.h"
#include "BFImageBuffer.h"
#include "ColorSpaceConversion.h"

#include <algorithm>
#include <cmath>

namespace {

float unit(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

float value(BFImageBufferPtr const& image, int x, int y)
{
    return *TypedSample<float>(*image, x, y, 0);
}

}  // namespace

void BrightnessBalance::setStrength(float x)
{
    strength = unit(x);
}

void BrightnessBalance::setOffset(float x)
{
    x = std::min(std::max(x, -1.0f), 1.0f);
    // Maps -1..1 linearly onto offsetMin..offsetMax, in stops: with the default -2..2, an x of 0
    // gives 0 and 0.5 gives -2 + 4 * 1.5 / 2 = 1. A positive offset lowers the predicted level,
    // which raises the correction.
    offset = std::min(std::max(offsetMin + (offsetMax - offsetMin) * (x + 1.0f) / 2.0f, offsetMin), offsetMax);
}

bool BrightnessBalance::calc_edgePredictor()
{
    if (!tools->calc_edge_mask())
        return false;
    BFImageBufferPtr values = tools->lcc;
    if (edgeUsesMaxes)
    {
        if (!tools->calc_maxes())
            return false;
        values = tools->maxes;
    }
    BFImageBufferPtr const& lcc = tools->lcc;
    double numerator = 0.0, denominator = 0.0;
    int count = 0;
    for (int y = lcc->area.top; y < lcc->area.bottom; ++y)
        for (int x = lcc->area.left; x < lcc->area.right; ++x)
        {
            float const e = value(tools->edgeMask, x, y);
            if (!(e > 0.0f))
                continue;
            ++count;
            // satWeighting is read but not calculated here, so predictLevel() has it calculated
            // before calling this method.
            double const w = double(e) * value(tools->gaussian, x, y) *
                             (useSatWeighting ? value(tools->satWeighting, x, y) : 1.0f);
            numerator += w * value(values, x, y);
            denominator += w;
        }
    edgeCount = count;
    edgeFraction = float(count) / float(std::max(1, lcc->Width() * lcc->Height()));
    // With no weighted edge pixel the mean is set to 0 instead of dividing by zero.
    Evalue_o = denominator > 0.0 ? float(numerator / denominator) : 0.0f;
    return true;
}

bool BrightnessBalance::calc_stripPredictor()
{
    Svalue_o = 0.0f;
    BFImageBufferPtr const& input = tools->input;
    // The maxes are used only if already calculated, as calc_edgePredictor() does when
    // edgeUsesMaxes is set; otherwise the strips read the input.
    BFImageBufferPtr const& values = stripUsesMaxes && tools->maxesDone ? tools->maxes : input;
    if (stripCount < 1 || !values)
        return true;
    IntRect const c = tools->centerRect;
    IntRect const a = input->area;
    int const t = c.top, b = c.bottom, h = (b - t) / stripCount;
    float const H = float(input->Height());
    double sum = 0.0, weights = 0.0;
    for (int i = 0; i < stripCount; ++i)
    {
        // The last strip also takes the rows left over by the integer division: 103 rows in 5
        // strips give four of 20 and one of 23.
        int const first = t + i * h, last = i == stripCount - 1 ? b : t + (i + 1) * h;
        float strip = -1e30f;
        for (int y = first; y < last; ++y)
            for (int x = c.left; x < c.right; ++x)
            {
                int const px = a.left + x, py = a.top + y;
                if (stripEdgesOnly && !(value(tools->edgeMask, px, py) > 0.0f))
                    continue;
                strip = std::max(strip, value(values, px, py));
            }
        // A strip with no accepted pixel still holds -1e30 and drops out here.
        if (!(strip > 0.0f))
            continue;
        // Strips count less the further their middle lies from centerY: with H = 100 and
        // centerSpread = 4 the spread is 25, so a strip 25 rows away weighs exp(-0.5), about 0.61.
        float const spread = H / tools->centerSpread;
        float const d = float(first - 0) + float(h) / 2.0f - tools->centerY * H;
        double const w = std::exp(-double(d) * d / (2.0 * spread * spread));
        sum += w * strip;
        weights += w;
    }
    if (weights > 0.0)
        Svalue_o = float(sum / weights);
    return true;
}

bool BrightnessBalance::predictLevel()
{
    if (!tools->calc_meanLuminance() || (useSatWeighting && !tools->calc_satWeighting()) || !calc_edgePredictor())
        return false;
    calc_stripPredictor();
    float const stop = tools->codeValuesPerStop;
    Elevel = Evalue_o - Ecnst * stop;
    Slevel = Svalue_o - Wcnst * stop;
    Ecoef = unit(Ecoef);
    cwaWeight = unit(cwaWeight);
    // Only positive strips enter the mean, so exactly 0 means that no strip counted and the edge
    // level takes the full weight.
    float const e = Svalue_o == 0.0f ? 1.0f : Ecoef;
    float level = e * Elevel + (1.0f - e) * Slevel;
    // Too few edges make the edge level unreliable, so the blend above is replaced: by default 0.8
    // of the mean level and 0.2 of the strip level.
    if (tools->minEdgeFraction > edgeFraction)
    {
        Cvalue_o = tools->meanLuminance;
        Clevel = Cvalue_o - Ccnst * stop;
        level = cwaWeight * Clevel + (1.0f - cwaWeight) * Slevel;
    }
    float const target = tools->targetLevel;
    // Strength scales only the distance to the target; at 0 the offset alone remains.
    predictedLevel = (level - target) * strength + target - stop * offset;
    return true;
}

bool BrightnessBalance::run(AutoAnalysisTools& tools_)
{
    tools = &tools_;
    if (!predictLevel())
        return false;
    float const stop = tools->codeValuesPerStop;
    float const a = predictedLevel, target = tools->targetLevel;
    if (a > target)
        correction = -std::min(kappaOverMax * stop, (a - target) * betaOver);
    else
        correction = std::min(kappaUnderMax * stop, (target - a) * betaUnder);
    // The level is restated to match the limited correction: 5 stops over the target, with the
    // default limits, gives -4 stops and a level 4 stops over.
    predictedLevel = target - correction;
    predictedLinear = ColorSpaceConversion::RLSEToCameraValue(predictedLevel);
    return true;
}

// Before the first run() there are no tools and both thresholds print as 0; afterwards the tools
// passed to run() must still exist.
void BrightnessBalance::print(FILE* stream, char const* heading) const
{
    FILE* out = stream ? stream : stdout;
    std::fprintf(out, "\n");
    if (heading)
        std::fprintf(out, "%s", heading);
    std::fprintf(out, "brightness balance parameters:\n");
    std::fprintf(out, "\t%5.2f  Ecoef            edge coefficient\n", Ecoef);
    std::fprintf(out, "\t%5.2f  Ecnst            edge offset constant\n", Ecnst);
    std::fprintf(out, "\t%5.2f  Ethr1            edge threshold 1\n", tools ? tools->Ethr1 : 0.0f);
    std::fprintf(out, "\t%5.2f  Ethr2            edge threshold 2\n", tools ? tools->Ethr2 : 0.0f);
    std::fprintf(out, "\t%5.2f  Wcnst            strip offset constant\n", Wcnst);
    std::fprintf(out, "\t%5.2f  Ccnst            cwa offset constant\n", Ccnst);
    std::fprintf(out, "\t%5.1f  Evalue_o         calculated edge predictor value\n", Evalue_o);
    std::fprintf(out, "\t%5.1f  Svalue_o         calculated strip predictor value\n", Svalue_o);
    std::fprintf(out, "\t%5.1f  Cvalue_o         calculated center-weighted-average predictor value\n", Cvalue_o);
    std::fprintf(out, "\t%5.2f  betaUnder        correction factor for under-exposures\n", betaUnder);
    std::fprintf(out, "\t%5.2f  betaOver         correction factor for over-exposures\n", betaOver);
    std::fprintf(out, "\t%5.2f  kappaUnderMax    maximum correction factor for under-exposures (in buttons)\n",
                 kappaUnderMax);
    std::fprintf(out, "\t%5.2f  kappaOverMax     maximum correction factor for over-exposures (in buttons)\n",
                 kappaOverMax);
}
