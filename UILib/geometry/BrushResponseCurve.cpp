/*
 * Converts slider positions to brush size, feather and opacity and back, each pair of functions
 * sharing one curve. Sizes are fractional and depend on the scene's diagonal; feather and opacity
 * are whole numbers.
 */
#include "BrushResponseCurve.h"

#include <algorithm>
#include <cmath>

namespace {

// Halves go away from zero: 2.5 gives 3, -2.5 gives -3.
int rounded(double v)
{
    return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// An empty scene counts as 1000 x 800, giving about 1.28 to 126.8.
void limits(const QSizeF& scene, double& minimum, double& maximum)
{
    const QSizeF s = scene.isEmpty() ? QSizeF(1000, 800) : scene;
    const double r = std::hypot(s.width(), s.height()) / 10;
    minimum = 0.01 * r;
    maximum = 0.99 * r;
}

} // namespace

double BrushResponseCurve::forward(double t) const
{
    if (linear)
        return t;
    const double d = 1 - t - b;
    // At the hyperbola's pole the division is impossible, so the nearer end is returned.
    if (d == 0)
        return t < 0.5 ? 0 : 1;
    return std::clamp(a / d + b, 0.0, 1.0);
}

double BrushResponseCurve::inverse(double u) const
{
    if (linear)
        return u;
    const double d = b - u;
    if (d == 0)
        return u < 0.5 ? 0 : 1;
    return std::clamp(a / d - b + 1, 0.0, 1.0);
}

const BrushResponseCurve& BrushResponseCurve::sizeCurve()
{
    static const BrushResponseCurve curve{false, 0.56, -0.4};
    return curve;
}

const BrushResponseCurve& BrushResponseCurve::featherCurve()
{
    // Slider 50 gives feather 70.
    static const BrushResponseCurve curve{false, 1.3125, 1.75};
    return curve;
}

const BrushResponseCurve& BrushResponseCurve::opacityCurve()
{
    // Slider 50 gives opacity 20.
    static const BrushResponseCurve curve{false, 4.0 / 9.0, -1.0 / 3.0};
    return curve;
}

double BrushResponseCurve::sizeFromSlider(double s, const QSizeF& scene)
{
    double minimum = 0, maximum = 0;
    limits(scene, minimum, maximum);
    return sizeCurve().forward(std::clamp(s / 100, 0.0, 1.0)) * (maximum - minimum) + minimum;
}

double BrushResponseCurve::sliderFromSize(double d, const QSizeF& scene)
{
    double minimum = 0, maximum = 0;
    limits(scene, minimum, maximum);
    // NaN and infinities give 0 too.
    if (!std::isfinite(d) || d < minimum)
        return 0;
    if (d > maximum)
        return 100;
    return 100 * sizeCurve().inverse((d - minimum) / (maximum - minimum));
}

int BrushResponseCurve::featherFromSlider(double s)
{
    return rounded(100 * featherCurve().forward(s / 100));
}

int BrushResponseCurve::sliderFromFeather(double v)
{
    return rounded(100 * featherCurve().inverse(v / 100));
}

int BrushResponseCurve::opacityFromSlider(double s)
{
    return rounded(100 * opacityCurve().forward(s / 100));
}

int BrushResponseCurve::sliderFromOpacity(double v)
{
    // Rounding both ways loses steps: slider 2 stores 1, which reads back as 4.
    return rounded(100 * opacityCurve().inverse(v / 100));
}
