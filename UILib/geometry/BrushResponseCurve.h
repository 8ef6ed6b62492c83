#pragma once

#include <QSizeF>

// How a spot-fix slider (0..100) maps to a stored value and back: a
// hyperbola through (0, 0) and (1, 1), steep where small values need fine
// steps. f(t) = a / (1 - t - b) + b, g(u) = a / (b - u) - b + 1, both
// limited to 0..1.
struct BrushResponseCurve
{
    bool linear = false;
    double a = 0;
    double b = 0;

    double forward(double t) const;
    double inverse(double u) const;

    static const BrushResponseCurve& sizeCurve();
    static const BrushResponseCurve& featherCurve();
    static const BrushResponseCurve& opacityCurve();

    // Brush diameters in scene units for a scene of the given size (the
    // visible preview; 1000 x 800 outside a scene): from one hundredth to
    // ninety-nine hundredths of a tenth of its diagonal.
    static double sizeFromSlider(double s, const QSizeF& scene);
    static double sliderFromSize(double diameter, const QSizeF& scene);
    static int featherFromSlider(double s);
    static int sliderFromFeather(double stored);
    static int opacityFromSlider(double s);
    static int sliderFromOpacity(double stored);
};
