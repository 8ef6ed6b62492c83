/*
 * Works out the model constants for one shot from the calibration samples of a lens.
 * modelParameters picks one table each for distortion, TCA and vignetting; the first two go
 * through overFocal, while PA vignetting narrows the samples by focal length, then aperture, then
 * distance, and mixes the results on the way back. The helpers need at least one sample:
 * modelParameters tests each table for emptiness first, and the nested steps filter only by values
 * that bracket took from the samples.
 */
#include "LensProfile.h"

#include <algorithm>
#include <iterator>

namespace {

// Constants of a table entry, in the order the models carry them.
std::vector<double> constantsOf(const XML::Poly3Distortion& d) { return {d.k1}; }
// One overload per table type lets overFocal serve them all; the value type of the map selects it.
std::vector<double> constantsOf(const XML::Poly5Distortion& d) { return {d.k1, d.k2}; }
std::vector<double> constantsOf(const XML::PTLensDistortion& d) { return {d.a, d.b, d.c}; }
std::vector<double> constantsOf(const XML::LinearTCA& t) { return {t.kr, t.kb}; }
std::vector<double> constantsOf(const XML::Poly3TCA& t) { return {t.br, t.cr, t.vr, t.bb, t.cb, t.vb}; }

// Both lists must have the same length, which holds when they come from the same constantsOf
// overload.
std::vector<double> blend(const std::vector<double>& a, const std::vector<double>& b, double t)
{
    std::vector<double> result(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        result[i] = a[i] + t * (b[i] - a[i]);
    return result;
}

// Linear interpolation over focal length between the two neighbouring
// samples; no extrapolation on either side.
template <typename Map>
ModelParameters overFocal(const Map& table, LensProfileModel model, float focalLength)
{
    const double focal = focalLength;
    // The first sample not below the focal length. On an exact hit past the first sample it is the
    // upper neighbour with t = 1, which gives that sample's constants.
    auto upper = table.lower_bound(focal);
    ModelParameters result;
    result.model = model;
    // Past the last sample, its constants hold. An empty table would also land here and has no
    // previous element, so callers must rule it out.
    if (upper == table.end()) {
        result.constants = constantsOf(std::prev(upper)->second);
    } else if (upper == table.begin()) {
        result.constants = constantsOf(upper->second);
    } else {
        const auto lower = std::prev(upper);
        // With samples at 24 and 70, a focal length of 35 gives t = 11 / 46, about 0.24. Map keys
        // differ, so the divisor is not zero.
        const float t = float((focal - lower->first) / (upper->first - lower->first));
        result.constants = blend(constantsOf(lower->second), constantsOf(upper->second), t);
    }
    return result;
}

using PASample = std::pair<XML::FocalApertureDistance, XML::PAVignetting>;
using Coefficients = std::vector<double>;

// The brackets of x among the sample values (clamped into their range): the
// largest value not above x (and not below 0) and the smallest not below x
// (and not above 10000).
template <typename Value>
std::pair<double, double> bracket(const std::vector<PASample>& samples, Value value, double x)
{
    double low = value(samples.front());
    double high = value(samples.back());
    for (const PASample& s : samples) {
        low = std::min(low, value(s));
        high = std::max(high, value(s));
    }
    // For samples at 50, 100 and 200, x = 120 gives 100 and 200, x = 100 gives 100 twice, and x =
    // 300 is held to 200 and gives 200 twice. Callers test for equal ends before they divide, so
    // such values outside the samples are not extrapolated.
    x = std::clamp(x, low, high);
    // Starting from the extremes keeps both results equal to the value of some sample, whatever
    // the limits below reject.
    double below = low;
    double above = high;
    for (const PASample& s : samples) {
        const double v = value(s);
        if (v <= x && v >= 0 && v > below)
            below = v;
        if (v >= x && v <= 10000 && v < above)
            above = v;
    }
    return {below, above};
}

// Exact comparison works because v is an unchanged sample value from bracket; for such a v the
// result is never empty.
template <typename Value>
std::vector<PASample> withValue(const std::vector<PASample>& samples, Value value, double v)
{
    std::vector<PASample> result;
    for (const PASample& s : samples) {
        if (value(s) == v)
            result.push_back(s);
    }
    return result;
}

Coefficients coefficientsOf(const PASample& s)
{
    return {s.second.k1, s.second.k2, s.second.k3};
}

Coefficients mix(const Coefficients& a, const Coefficients& b, double t)
{
    return {(1 - t) * a[0] + t * b[0], (1 - t) * a[1] + t * b[1], (1 - t) * a[2] + t * b[2]};
}

// Distances blend in reciprocal distance.
Coefficients overDistance(const std::vector<PASample>& samples, double distance)
{
    const auto byDistance = [](const PASample& s) { return s.first.distance; };
    const auto [d0, d1] = bracket(samples, byDistance, distance);
    const Coefficients lower = coefficientsOf(withValue(samples, byDistance, d0).front());
    // Compares the reciprocals because their difference is the divisor below; equal ones would
    // divide by zero.
    if (1 / d0 == 1 / d1)
        return lower;
    const Coefficients upper = coefficientsOf(withValue(samples, byDistance, d1).front());
    // Between samples at 1 and 10, a distance of 2 gives (0.5 - 1) / (0.1 - 1), about 0.56, where
    // plain distance would give 0.11.
    return mix(lower, upper, (1 / distance - 1 / d0) / (1 / d1 - 1 / d0));
}

Coefficients overAperture(const std::vector<PASample>& samples, double aperture, double distance)
{
    const auto byAperture = [](const PASample& s) { return s.first.aperture; };
    const auto [a0, a1] = bracket(samples, byAperture, aperture);
    // Distance is settled inside each aperture group first, so the groups may be calibrated at
    // different distances.
    const Coefficients lower = overDistance(withValue(samples, byAperture, a0), distance);
    if (a0 == a1)
        return lower;
    const Coefficients upper = overDistance(withValue(samples, byAperture, a1), distance);
    return mix(lower, upper, (aperture - a0) / (a1 - a0));
}

Coefficients paVignetting(const std::map<XML::FocalApertureDistance, XML::PAVignetting>& table, double focal,
                          double aperture, double distance)
{
    // A flat copy of the table, since the samples are filtered by each part of the key in turn. At
    // most eight of them enter a result: two focal lengths, two apertures, two distances.
    const std::vector<PASample> samples(table.begin(), table.end());
    const auto byFocal = [](const PASample& s) { return s.first.focal; };
    const auto [f0, f1] = bracket(samples, byFocal, focal);
    const Coefficients lower = overAperture(withValue(samples, byFocal, f0), aperture, distance);
    if (f0 == f1)
        return lower;
    const Coefficients upper = overAperture(withValue(samples, byFocal, f1), aperture, distance);
    return mix(lower, upper, (focal - f0) / (f1 - f0));
}

} // namespace

// Takes over the lens, which must not be null: modelParameters reads it without a test.
LensProfile::LensProfile(std::unique_ptr<XML::Lens> lens, double cameraCropFactor)
    : entry(std::move(lens)), cropFactor(cameraCropFactor)
{
}

void LensProfile::modelParameters(float focalLength, float aperture, float distance, ModelParameters& distortion,
                                  ModelParameters& tca, ModelParameters& vignetting) const
{
    // Resetting first means that a kind without a usable table comes back in its default state,
    // not with the caller's earlier values.
    distortion = ModelParameters();
    tca = ModelParameters();
    vignetting = ModelParameters();
    const XML::Calibration& c = entry->calibration;

    const XML::DistortionModels& d = c.distortionModels;
    // The empty branch is deliberate: a "none" entry wins over the other tables and leaves the
    // default. Otherwise the order of the tests decides when a lens has several tables: PTLens,
    // Poly5, Poly3.
    if (!d.noneDistortionForFocal.empty()) {
    } else if (!d.ptlensDistortionForFocal.empty()) {
        distortion = overFocal(d.ptlensDistortionForFocal, LensProfileModel::DistortionPTLens, focalLength);
    } else if (!d.poly5DistortionForFocal.empty()) {
        distortion = overFocal(d.poly5DistortionForFocal, LensProfileModel::DistortionPoly5, focalLength);
    } else if (!d.poly3DistortionForFocal.empty()) {
        distortion = overFocal(d.poly3DistortionForFocal, LensProfileModel::DistortionPoly3, focalLength);
    }

    const XML::TCAModels& t = c.tcaModels;
    // Same scheme: "none" first, then linear before Poly3.
    if (!t.noneTCAForFocal.empty()) {
    } else if (!t.linearTCAForFocal.empty()) {
        tca = overFocal(t.linearTCAForFocal, LensProfileModel::TCALinear, focalLength);
    } else if (!t.poly3TCAForFocal.empty()) {
        tca = overFocal(t.poly3TCAForFocal, LensProfileModel::TCAPoly3, focalLength);
    }

    const XML::VignettingModels& v = c.vignettingModels;
    if (!v.noneVignettingForFocalApertureDistance.empty()) {
        // Here a "none" entry still gives a model, made from the f-number alone: f/2.8 yields the
        // constants 2.8 and 0.8. An f-number outside the range, or NaN, leaves the default.
        if (aperture > 0.5f && aperture <= 22.0f)
            vignetting = {LensProfileModel::VignettingNatural, {double(aperture), double(0.8f)}};
    } else if (!v.paVignettingForFocalApertureDistance.empty()) {
        vignetting = {LensProfileModel::VignettingPA,
                      paVignetting(v.paVignettingForFocalApertureDistance, focalLength, aperture, distance)};
    }
}
