#pragma once

#include <QHash>

// The rules of a targeted colour adjustment: which colour bands a picked hue
// belongs to and with what weights, the colour converter's channel of each
// band, and the value a band takes for a vertical drag.
class TargetedAdjustment
{
public:
    enum ColorBand { Red = 0, Orange, Yellow, Green, Cyan, Blue, Purple, Magenta };
    enum Adjustment { Hue = 0, Saturation = 1, Luminance = 2, Sensitivity = 3 };

    // Band to weight for a hue in degrees (wrapped into 0..360); the weights
    // add up to 1 and change continuously around the circle. The hue,
    // saturation and luminance sliders and the colour converter's
    // sensitivities have bands centred apart.
    static QHash<int, double> bandWeights(double degrees, int adjustment);
    // The converter's channel of a band (0 reds, 1 yellows, 2 greens,
    // 3 cyans, 4 blues, 5 magentas, 6 oranges, 7 purples); 0 outside.
    static int converterChannel(int band);
    // start + weight x delta (halves away from zero), held to the range.
    static int dragValue(double weight, int delta, int start, int minimum, int maximum);
};
