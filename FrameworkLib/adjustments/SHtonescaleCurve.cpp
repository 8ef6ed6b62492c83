// The tone scaling's curve: zone layout and offsets, the exponential zone
// solver, the curve with its range blend, its slope table and its character.
#include "SHtonescale.h"

#include "ImagingAlgorithm.h"

#include <algorithm>
#include <cmath>

namespace {

float clamped(float v, float low, float high)
{
    return std::min(std::max(v, low), high);
}

void limit(float& v, float low, float high)
{
    v = clamped(v, low, high);
}

}  // namespace

// Distances are stops from grey times CvPerStop, so the floor, black and shadow anchors lie below
// greyCv and the others above it. With the default wide zones and 1000 code values per stop, black
// sits at 15526.068 - 4260 = 11266.068. Black and white distances are the same in both layouts.
void SHtonescale::set_zone_layout()
{
    float const c = CvPerStop;
    if (wideZones)
    {
        floorDistance = 10.0f * c, blackDistance = 4.26f * c, shadowDistance = 2.85f * c;
        highlightDistance = 1.6f * c, whiteDistance = 3.2f * c, ceilingDistance = 5.6f * c;
    }
    else
    {
        floorDistance = 7.0f * c, blackDistance = 4.26f * c, shadowDistance = 2.18f * c;
        highlightDistance = 2.0f * c, whiteDistance = 3.2f * c, ceilingDistance = 3.676f * c;
    }
    floorCv = greyCv - floorDistance;
    blackAnchor = greyCv - blackDistance;
    shadowAnchor = greyCv - shadowDistance;
    highlightAnchor = greyCv + highlightDistance;
    whiteAnchor = greyCv + whiteDistance;
    ceilingCv = greyCv + ceilingDistance;
}

// A positive offset moves its zone towards grey on either side, hence plus for the dark zones and
// minus for the bright ones; a negative offset moves it away. The curve builders work from anchor
// and offset and derive the same targets themselves.
void SHtonescale::update_targets()
{
    blackTarget = blackAnchor + blackOffset;
    shadowTarget = shadowAnchor + shadowOffset;
    highlightTarget = highlightAnchor - highlightOffset;
    whiteTarget = whiteAnchor - whiteOffset;
}

// Dark zones use the reciprocal of the factor, bright zones the factor itself, so that above 1
// brightens in all four. By default a black factor of 2 gives (1 - 0.5) * 4260 * 1.5 = 3195, a
// lift towards grey, while a highlight factor of 1.25 gives -0.25 * 1600 = -400, a push away from
// it. A factor of zero would divide by zero in the dark zones.
void SHtonescale::set_zone_factors(float fB, float fS, float fH, float fW)
{
    set_zone_layout();
    blackOffset = (1.0f - 1.0f / fB) * blackDistance * (fB >= 1.0f ? blackLiftGain : blackPushGain);
    shadowOffset = (1.0f - 1.0f / fS) * shadowDistance * (fS >= 1.0f ? shadowLiftGain : shadowPushGain);
    highlightOffset = (1.0f - fH) * highlightDistance * (fH < 1.0f ? highlightRecoveryGain : highlightPushGain);
    whiteOffset = (1.0f - fW) * whiteDistance * (fW < 1.0f ? whiteRecoveryGain : whitePushGain);
    // Offsets this close to zero become exactly zero, so a nearly neutral factor takes the
    // non-negative branch wherever the sign of an offset is tested.
    for (float* o : {&blackOffset, &shadowOffset, &highlightOffset, &whiteOffset})
        if (std::fabs(*o) < offsetDeadZone)
            *o = 0.0f;
    update_targets();
}

void SHtonescale::set_dynamic(float value)
{
    dynamic = std::min(std::max(value, dynamicMin), dynamicMax);
}

// Solves T = s * (1 - exp(-d / s)) for a compression (o >= 0), or T = s * (exp(d / s) - 1) for an
// expansion, by stepping s up or down by a factor f. On the dark side d and s are both negative,
// so growing s means growing its magnitude.
double SHtonescale::solve_exponential_scale(double d, double o, double& knee) const
{
    double const T = d > 0.0 ? d - o : d + o;
    bool const compression = o >= 0.0;
    double s = compression ? T : d;
    double f = 1.1;
    double const tolerance = compression ? 0.01 : 0.1;
    auto residual = [&](double v) {
        return compression ? T - v * (1.0 - std::exp(-d / v)) : T - v * (std::exp(d / v) - 1.0);
    };
    bool previousPositive = false;
    for (int i = 0; i < 100; ++i)
    {
        double const r = residual(s);
        bool const positive = r > 0.0;
        // A change of sign means the step jumped over the solution, so the excess of f over 1 is
        // halved: 1.1, 1.05, 1.025. With a zero offset the sign does not change and s climbs to
        // about 13780 times d in 100 rounds, where the curve is practically a straight line.
        if (i > 0 && positive != previousPositive)
            f = 1.0 + (f - 1.0) / 2.0;
        previousPositive = positive;
        // A larger s raises the magnitude of the compression formula and lowers that of the
        // expansion formula, and negative values turn the residual's sign around; the four cases
        // follow from this.
        bool const grow = compression ? (T >= 0.0 ? positive : !positive) : (d < 0.0 ? positive : !positive);
        s = grow ? s * f : s / f;
        if (std::fabs(r) <= tolerance)
            break;
    }
    double const q = d / s;
    if (compression)
    {
        // The knee is the t at which the curve of amplitude s, or E in the expansion case, reaches
        // d. Where the logarithm has no usable argument, a far value of the right sign stands in
        // for it.
        if (d >= 0.0)
            knee = (d > s || q > 0.999) ? 15.0 * CvPerStop : -s * std::log(1.0 - q);
        else
            knee = (s > d || q > 0.999) ? -15.0 * CvPerStop : -s * std::log(1.0 - q);
    }
    else
    {
        double const E = s * std::exp(d / s);
        double const qe = d / E;
        if (d >= 0.0)
            knee = (d > E || qe > 0.999) ? 2000.0 : -s * std::log(1.0 - qe);
        else
            knee = (E > d || qe > 0.999) ? -2000.0 : -s * std::log(1.0 - qe);
    }
    return s;
}

double SHtonescale::ZoneCurve::exponential(double t) const
{
    // A vanishing scale (a zone pushed onto grey) leaves the straight line.
    if (s == 0.0 || !std::isfinite(s) || !std::isfinite(amplitude) || d == 0.0)
        return d == 0.0 ? t : target / d * t;
    return amplitude * (1.0 - std::exp(-t / s));
}

// Both parts run through grey and through (d, target), so the mix changes the shape between and
// beyond these points but not the points themselves.
double SHtonescale::ZoneCurve::operator()(double t) const
{
    double const line = d == 0.0 ? t : target / d * t;
    return (1.0 - mix) * exponential(t) + mix * line;
}

SHtonescale::ZoneCurve SHtonescale::zone_curve(double d, double o, double mix) const
{
    ZoneCurve c;
    c.d = d;
    c.target = d > 0.0 ? d - o : d + o;
    c.mix = mix;
    double knee = 0.0;
    c.s = solve_exponential_scale(d, o, knee);
    bool const kneeInside = d >= 0.0 ? knee < d : knee > d;
    // An expansion reaches d before t = d, so its knee lies inside and the amplitude becomes s *
    // exp(d / s); a compression keeps s. Either way exponential(d) comes out at the target. For d
    // = 1600 and target 2000, s is about 3720 and the amplitude about 5720.
    c.amplitude = kneeInside ? c.s * std::exp(d / c.s) : c.s;
    return c;
}

// Writes the limited values back into the public fields, so callers see them changed after a curve
// build.
void SHtonescale::clamp_parameters()
{
    for (float& w : zoneWeights)
        limit(w, 0.0f, 1.0f);
    for (float* v : {&darkLinearMix, &darkLinearMixExpand, &brightLinearMix, &brightLinearMixExpand, &blackMix,
                     &whiteMix, &blackBlendStart, &whiteBlendStart, &shadowTextureExpand, &highlightTextureExpand,
                     &shadowTextureCompress, &highlightTextureCompress, &shadowSaturationExpand,
                     &highlightSaturationExpand, &shadowSaturationCompress, &highlightSaturationCompress,
                     &shadowDesatMinimum, &shadowDesatLinearMix, &highlightDesatMinimum, &highlightDesatLinearMix})
        limit(*v, 0.0f, 1.0f);
    limit(ataSmoothing, 0.0f, 5.0f);
    limit(asrSmoothing, 0.0f, 5.0f);
    limit(shadowTextureMax, 1.0f, 5.0f);
    limit(highlightTextureMax, 1.0f, 5.0f);
    limit(shadowDesatWidth, 0.5f, 15.0f);
}

// The tables set up here share one length and range, so an index means the same code value in
// each; the range blend and the slope table depend on that.
bool SHtonescale::init_table(FunctionTable& table) const
{
    return table.init(tableLength, tableMinCv, tableMaxCv);
}

void SHtonescale::dump_table(FunctionTable const& table, char const* name) const
{
    if (debugDumps)
        table.dump(ImagingAlgorithm::dumpFolder() + QLatin1Char('/') + QLatin1String(name), 1);
}

// Builds each side outward from grey, then applies the optional dip, the clamp, the smoothing and
// the range blend, in that order. The slope limits act on the zone curves only, so the later steps
// can still change the slopes.
bool SHtonescale::build_TSC()
{
    if (!tscTable.hasData() && !(init_table(tscTable) && tscTable.fillIdentity()))
        return false;
    clamp_parameters();
    int const last = tscTable.length - 1;
    int const gi = int(tscTable.indexOf(greyCv));
    float* tsc = tscTable.values.data();

    double const dH = double(highlightAnchor - greyCv), dW = double(whiteAnchor - greyCv);
    ZoneCurve const cH = zone_curve(dH, highlightOffset, highlightOffset >= 0 ? brightLinearMix : brightLinearMixExpand);
    ZoneCurve const cW = zone_curve(dW, whiteOffset, whiteOffset >= 0 ? brightLinearMix : brightLinearMixExpand);
    double tPrevious = 0.0, vPrevious = 0.0;
    for (int n = std::max(gi, 0); n <= last; ++n)
    {
        double const t = double(tscTable.valueAt(n)) - double(greyCv);
        if (t < 0.0)
            continue;
        double const start = double(whiteBlendStart) * dW;
        // The highlight curve holds alone up to the blend start and the white curve alone from its
        // anchor on. By default the blend runs from 2400 to 3200 above grey, so at 2800 each has
        // half the weight.
        double const w = std::min(std::max((t - start) / (dW - start), 0.0), 1.0);
        double v = (1.0 - w) * cH(t) + w * cW(t);
        // The slope is measured against the previous value after its own limiting, so a correction
        // carries on outward and the curve keeps rising. The first sample away from grey has no
        // such neighbour and is left as it is.
        if (tPrevious > 0.0)
        {
            double const q = (v - vPrevious) / (t - tPrevious);
            if (q > maxHighlightSlope)
                v = vPrevious + (t - tPrevious) * maxHighlightSlope;
            else if (q < minHighlightSlope)
                v = vPrevious + (t - tPrevious) * minHighlightSlope;
        }
        tsc[n] = float(double(greyCv) + v);
        tPrevious = t;
        vPrevious = v;
    }

    double const dS = double(shadowAnchor - greyCv), dB = double(blackAnchor - greyCv);
    ZoneCurve const cS = zone_curve(dS, shadowOffset, shadowOffset >= 0 ? darkLinearMix : darkLinearMixExpand);
    ZoneCurve const cB = zone_curve(dB, blackOffset, blackOffset >= 0 ? darkLinearMix : darkLinearMixExpand);
    tPrevious = vPrevious = 0.0;
    for (int n = std::min(gi, last); n >= 0; --n)
    {
        double const t = double(tscTable.valueAt(n)) - double(greyCv);
        if (t > 0.0)
            continue;
        double const start = double(blackBlendStart) * dB;
        // Numerator and denominator are both negative here, so the weight still runs from 0 to 1.
        // By default the blend starts at -1491, and the shadow anchor at -2850 already takes about
        // 0.49 of the black curve.
        double const w = std::min(std::max((t - start) / (dB - start), 0.0), 1.0);
        double v = (1.0 - w) * cS(t) + w * cB(t);
        if (tPrevious < 0.0)
        {
            double const q = (v - vPrevious) / (t - tPrevious);
            if (q > maxShadowSlope)
                v = vPrevious + (t - tPrevious) * maxShadowSlope;
            else if (q < minShadowSlope)
                v = vPrevious + (t - tPrevious) * minShadowSlope;
        }
        tsc[n] = std::max(0.0f, float(double(greyCv) + v));
        tPrevious = t;
        vPrevious = v;
    }

    if (applyBlackDip && blackDipDepth > 0.0f && blackDipWidth > 0.2f)
        for (int n = 0; n <= last; ++n)
        {
            // The dip is a Gaussian centred on the table's lower end: with depth and width of 2
            // stops it takes 2000 code values off there and about 1213 at 2000 above it.
            double const z = double(tscTable.valueAt(n) - tableMinCv) / double(blackDipWidth * CvPerStop);
            tsc[n] -= float(double(blackDipDepth * CvPerStop) * std::exp(-0.5 * z * z));
        }
    for (int n = 0; n <= last; ++n)
        tsc[n] = clamped(tsc[n], 0.0f, tableMaxCv);
    if (tscSmoothing > 0.0f && !tscTable.smooth(int(tscSmoothing * CvPerStop)))
        return false;
    dump_table(tscTable, "TSC1.txt");
    build_Dynamic(true);
    dump_table(tscTable, "TSC2.txt");
    return true;
}

// Builds the range curve, whose white and black anchors move to D times their distance from grey.
// With blend it also scales tscTable in place, so a second blend without a fresh zone curve would
// apply the range factor twice.
bool SHtonescale::build_Dynamic(bool blend)
{
    if (!dynamicTable.hasData() && !(init_table(dynamicTable) && dynamicTable.fillIdentity()))
        return false;
    limit(dynamicLinearMix, 0.0f, 1.0f);
    double const m = dynamicLinearMix, D = dynamic;
    int const last = dynamicTable.length - 1;
    int const gi = int(dynamicTable.indexOf(greyCv));
    float* dyn = dynamicTable.values.data();
    double const dW = double(whiteAnchor - greyCv), dB = double(blackAnchor - greyCv);
    // These offsets make the targets dW * D and dB * D; a D above 1 makes both negative, an
    // expansion. The curves' own mix is 0 because the loops add the linear part m * D * t
    // themselves.
    ZoneCurve const bright = zone_curve(dW, dW * (1.0 - D), 0.0);
    ZoneCurve const dark = zone_curve(dB, dB * (D - 1.0), 0.0);
    for (int n = std::max(gi, 0); n <= last; ++n)
    {
        double const t = double(dynamicTable.valueAt(n)) - double(greyCv);
        if (t >= 0.0)
            dyn[n] = float(double(greyCv) + m * D * t + (1.0 - m) * bright.exponential(t));
    }
    for (int n = std::min(gi, last); n >= 0; --n)
    {
        double const t = double(dynamicTable.valueAt(n)) - double(greyCv);
        if (t <= 0.0)
            dyn[n] = float(double(greyCv) + m * D * t + (1.0 - m) * dark.exponential(t));
    }
    if (blend)
    {
        if (!tscTable.hasData())
            return false;
        float* tsc = tscTable.values.data();
        for (int n = 0; n <= last; ++n)
        {
            double const x = double(tscTable.valueAt(n)) - double(greyCv);
            // The range curve acts as a gain taken at the input value, not at the zone curve's
            // output. With x = 1000, a zone result of 800 and a range result of 1200 above grey,
            // the entry becomes 960 above grey. At x = 0 there is no ratio and the entry stays.
            if (x != 0.0)
                tsc[n] = float(double(greyCv) + double(tsc[n] - greyCv) * double(dyn[n] - greyCv) / x);
        }
    }
    dump_table(dynamicTable, "Dynamic.txt");
    return true;
}

bool SHtonescale::build_slope_table()
{
    // Rebuilt with every curve: slopes of an earlier curve would give the
    // saturation and texture tables and the curve's character of that curve.
    if (!tscTable.hasData())
        return false;
    if (!init_table(slopeTable) || !slopeTable.fill(1.0f))
        return false;
    float const* tsc = tscTable.values.data();
    float* slope = slopeTable.values.data();
    int const n = tableLength;
    if (n > 4)
    {
        for (int i = 0; i <= n - 5; ++i)
        {
            // The slope is taken across four steps and stored at the middle entry, which leaves
            // two entries at each end to be copied from their neighbours. The floor of 0.01 keeps
            // slopes positive where the curve is level or falls.
            float const q = (tsc[i + 4] - tsc[i]) / (slopeTable.valueAt(i + 4) - slopeTable.valueAt(i));
            slope[i + 2] = std::max(q, 0.01f);
        }
        slope[0] = slope[1] = slope[2];
        slope[n - 1] = slope[n - 2] = slope[n - 3];
    }
    if (!slopeTable.smooth(11))
        return false;
    // The starting values lie outside the usual slopes so that the first entry replaces them. A
    // side without entries keeps a minimum of 100 and then counts as flat.
    minSlopeAbove = minSlopeBelow = 100.0f;
    maxSlopeAbove = maxSlopeBelow = 0.0f;
    int const gi = int(slopeTable.indexOf(greyCv));
    // Entries within this distance of grey, 250 by default when taken as an index count, belong to
    // neither side's extremes.
    int const h = int(0.25f * CvPerStop);
    for (int i = 0; i < n; ++i)
    {
        if (i < gi - h)
        {
            minSlopeBelow = std::min(minSlopeBelow, slope[i]);
            maxSlopeBelow = std::max(maxSlopeBelow, slope[i]);
        }
        else if (i > gi + h)
        {
            minSlopeAbove = std::min(minSlopeAbove, slope[i]);
            maxSlopeAbove = std::max(maxSlopeAbove, slope[i]);
        }
    }
    dump_table(slopeTable, "slope.txt");
    return true;
}

// Mode 0 stands for compression, 1 for expansion, 2 for sides that disagree and 3 for flat. Flat
// tests only the smallest slope, above 0.9 by default, so a steep side can count as flat too. A
// lifted shadow with pushed highlights, neither flat, gives 2.
void SHtonescale::decide_tsc_mode()
{
    bool const lowFlat = minSlopeBelow > 1.0f - flatSlopeMargin;
    bool const highFlat = minSlopeAbove > 1.0f - flatSlopeMargin;
    shadowMode = lowFlat ? 3 : (shadowOffset >= 0.0f ? 0 : 1);
    highlightMode = highFlat ? 3 : (highlightOffset < 0.0f ? 1 : 0);
    if (highFlat)
        tscMode = shadowMode;
    else if (highlightOffset >= 0.0f)
        tscMode = (shadowOffset >= 0.0f || lowFlat) ? 0 : 2;
    else
        tscMode = (lowFlat || shadowOffset < 0.0f) ? 1 : 2;
    // A range factor outside the band, below 0.88 or above 1.12 by default, overrides the combined
    // mode but leaves shadowMode and highlightMode alone.
    if (dynamic < 1.0f - dynamicBand)
        tscMode = 0;
    else if (dynamic > 1.0f + dynamicBand)
        tscMode = 1;
}

// The order matters: slopes are taken from the finished curve, and the mode is decided from those
// slopes. A failure can leave the curve rewritten while later tables still belong to an earlier
// call.
bool SHtonescale::update_tables()
{
    update_targets();
    if (!build_TSC() || !build_slope_table())
        return false;
    decide_tsc_mode();
    if (!build_desaturation_table())
        return false;
    return build_ASR_ATA_tables();
}
