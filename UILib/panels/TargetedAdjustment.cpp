/*
 * Splits a picked hue between neighbouring colour bands and turns a drag into a band's new value.
 * Two tables cut the colour circle into spans; bandWeights wraps the angle, chooses the table and
 * lets weightsIn find the span that holds it. No state is kept between calls.
 */
#include "TargetedAdjustment.h"

#include <algorithm>
#include <cmath>

namespace {

// The spans of a table must join without gaps or overlaps. A band reaches weight 1 where its span
// ends and starts the next one as the neighbour with weight 1, which keeps the weights continuous.
struct Span
{
    double from;      // inclusive
    double to;        // exclusive
    int band;         // weight w
    int neighbour;    // weight 1 - w; -1 for none
    double rampStart; // w = (d - rampStart) / (to - rampStart); NAN for w = 1
};

// Slider bands: red 0..5 and 355..360, orange 35, yellow 55, green 100..130,
// cyan 180, blue 240, purple 290, magenta 320.
const Span SliderSpans[] = {
    { 0, 5, TargetedAdjustment::Red, -1, NAN },
    { 5, 35, TargetedAdjustment::Orange, TargetedAdjustment::Red, 5 },
    { 35, 55, TargetedAdjustment::Yellow, TargetedAdjustment::Orange, 35 },
    { 55, 100, TargetedAdjustment::Green, TargetedAdjustment::Yellow, 55 },
    { 100, 130, TargetedAdjustment::Green, -1, NAN },
    { 130, 180, TargetedAdjustment::Cyan, TargetedAdjustment::Green, 130 },
    { 180, 240, TargetedAdjustment::Blue, TargetedAdjustment::Cyan, 180 },
    { 240, 290, TargetedAdjustment::Purple, TargetedAdjustment::Blue, 240 },
    { 290, 320, TargetedAdjustment::Magenta, TargetedAdjustment::Purple, 290 },
    { 320, 355, TargetedAdjustment::Red, TargetedAdjustment::Magenta, 320 },
    { 355, 360.0001, TargetedAdjustment::Red, -1, NAN },
};

// Converter channels: red 0 and 360, orange 15, yellow 60, green 120, cyan
// 180, blue 240, purple 285, magenta 300.
const Span ConverterSpans[] = {
    { 0, 15, TargetedAdjustment::Orange, TargetedAdjustment::Red, 0 },
    { 15, 60, TargetedAdjustment::Yellow, TargetedAdjustment::Orange, 15 },
    { 60, 120, TargetedAdjustment::Green, TargetedAdjustment::Yellow, 60 },
    { 120, 180, TargetedAdjustment::Cyan, TargetedAdjustment::Green, 120 },
    { 180, 240, TargetedAdjustment::Blue, TargetedAdjustment::Cyan, 180 },
    { 240, 285, TargetedAdjustment::Purple, TargetedAdjustment::Blue, 240 },
    { 285, 300, TargetedAdjustment::Magenta, TargetedAdjustment::Purple, 285 },
    { 300, 360.0001, TargetedAdjustment::Red, TargetedAdjustment::Magenta, 300 },
};

template <size_t N>
QHash<int, double> weightsIn(const Span (&spans)[N], double d)
{
    QHash<int, double> weights;
    for (const Span& span : spans) {
        if (d < span.from || d >= span.to)
            continue;
        if (std::isnan(span.rampStart)) {
            weights.insert(span.band, 1.0);
            return weights;
        }
        // The last span ends just past 360 so that 360 itself falls inside, but its ramp must end
        // at 360 to give exactly 1.
        const double to = std::min(span.to, 360.0);
        const double w = (d - span.rampStart) / (to - span.rampStart);
        weights.insert(span.band, w);
        weights.insert(span.neighbour, 1.0 - w);
        return weights;
    }
    return weights;
}

} // namespace

QHash<int, double> TargetedAdjustment::bandWeights(double degrees, int adjustment)
{
    // fmod keeps the sign, so -30 stays -30 and becomes 330 below.
    double d = std::fmod(degrees, 360.0);
    if (d < 0)
        d += 360.0;
    // A whole turn is red's own centre in both tables.
    if (degrees >= 360.0 && d == 0.0)
        d = 360.0;
    return adjustment == Sensitivity ? weightsIn(ConverterSpans, d) : weightsIn(SliderSpans, d);
}

// Indexed by ColorBand: Orange (1) gives 6, Magenta (7) gives 5. A band out of range gives 0, the
// same as Red.
int TargetedAdjustment::converterChannel(int band)
{
    static const int channels[] = { 0, 6, 1, 2, 3, 4, 7, 5 };
    return band >= 1 && band <= 7 ? channels[band] : 0;
}

// Weight 0.25 and delta 50 give 12.5, rounded to 13; from a start of 95 with maximum 100 the
// result is 100. The minimum must not exceed the maximum, as std::clamp requires.
int TargetedAdjustment::dragValue(double weight, int delta, int start, int minimum, int maximum)
{
    const int moved = int(std::round(weight * delta));
    return std::clamp(start + moved, minimum, maximum);
}
