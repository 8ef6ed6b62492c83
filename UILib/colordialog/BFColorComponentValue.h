#pragma once

#include <QColor>
#include <QMetaType>

// A colour component the pickers run along: 0 hue, 1 saturation,
// 2 brightness (HSB), 3 red, 4 green, 5 blue (RGB).
using DominantComponentId = int;

// One component and its value on the component's scale (hue in degrees,
// the others 0..255).
struct BFColorComponentValue {
    int component = 0;
    float value = 0.0f;
};

namespace ColorComponents {

constexpr DominantComponentId kDefault = 2;

inline bool isValid(DominantComponentId id)
{
    return id >= 0 && id <= 5;
}

// An id the pickers have no colours for (a damaged setting) becomes the
// default, brightness.
inline DominantComponentId sanitized(DominantComponentId id)
{
    return isValid(id) ? id : kDefault;
}

// The two other components of the dominant one's model: the field's x and y.
inline int firstOf(DominantComponentId id)
{
    static const int first[] = {1, 0, 0, 4, 3, 3};
    return first[sanitized(id)];
}
inline int secondOf(DominantComponentId id)
{
    static const int second[] = {2, 2, 1, 5, 5, 4};
    return second[sanitized(id)];
}
// Full scale of the field's x axis: 360 when it is the hue.
inline int firstScaleOf(DominantComponentId id)
{
    return firstOf(id) == 0 ? 360 : 255;
}

// 360/255 in double precision.
constexpr double kDegreesPerStep = 1.411764705882353;

// A colour read as the dominant component's value and its two companions'
// (the hue in degrees, -1 for a grey; the others 0..255).
struct Reading {
    int value = 0;
    float first = 0.0f;
    float second = 0.0f;
};

inline Reading readingOf(const QColor& color, DominantComponentId id)
{
    switch (id) {
    case 0: return {color.hsvHue(), float(color.hsvSaturation()), float(color.value())};
    case 1: return {color.hsvSaturation(), float(color.hsvHue()), float(color.value())};
    case 2: return {color.value(), float(color.hsvHue()), float(color.hsvSaturation())};
    case 3: return {color.red(), float(color.green()), float(color.blue())};
    case 4: return {color.green(), float(color.red()), float(color.blue())};
    default: return {color.blue(), float(color.red()), float(color.green())};
    }
}

} // namespace ColorComponents

Q_DECLARE_METATYPE(BFColorComponentValue)
