/*
 * Builds the ready-made and saved swatches of a straight range slider and reads the slider's
 * present handles. Everything is worked out from the Scale a derived class hands to the
 * constructor, so the same code serves scales of different lengths. Positions are in slider units,
 * while colours are looked up by fraction of the full value.
 */
#include "LinearRangeTools.h"

#include "QuadRangeParameterControl.h"
#include "QuadSlider.h"

LinearRangeTools::LinearRangeTools(LCHPickerCoordinator* coordinator, QuadRangeParameterControl* control,
                                   RangePresetManager* presetManager, const Scale& kind, QWidget* parent)
    : ColorRangeTools(coordinator, kind.target, presetManager, kind.popoverLabel, kind.category, parent)
    , control(control)
    , scale(kind)
{
}

QStringList LinearRangeTools::valueNames() const
{
    return { QStringLiteral("leftFeather"), QStringLiteral("left"), QStringLiteral("right"),
             QStringLiteral("rightFeather") };
}

QList<QList<ColorRangeTools::Range>> LinearRangeTools::readyMadeRanges() const
{
    QList<QList<Range>> rows;
    for (int n = 7; n >= 1; --n) {
        QList<Range> row;
        for (int i = 0; i < n; ++i) {
            // On a 0..100 scale with feather width 5, the second of four cells has a = 0.25 and b
            // = 0.5, giving 20, 25, 50, 55.
            const double a = double(i) / n;
            const double b = double(i + 1) / n;
            Range range;
            range.values[1] = scale.full * a;
            range.values[2] = scale.full * b;
            // The single full-range cell takes the default ends in place of the feather width.
            const bool whole = n == 1;
            range.values[0] = whole ? scale.defaultLowerFeather : range.values[1] - scale.featherWidth;
            range.values[3] = whole ? scale.defaultUpperFeather : range.values[2] + scale.featherWidth;
            range.colour = scale.shade((a + b) / 2);
            range.brush = across(scale.shade(a), scale.shade(b));
            row << range;
        }
        rows << row;
    }
    return rows;
}

ColorRangeTools::Range LinearRangeTools::savedRange(const double values[4]) const
{
    Range range;
    for (int i = 0; i < 4; ++i)
        range.values[i] = values[i];
    // The swatch shows the middle of the inner span as a fraction: 20 and 60 on a scale of 100
    // give 0.4. The feathers do not affect it.
    range.colour = scale.shade((values[1] + values[2]) / (2 * scale.full));
    range.brush = across(scale.shade(values[1] / scale.full), scale.shade(values[2] / scale.full));
    return range;
}

void LinearRangeTools::currentValues(double values[4]) const
{
    handleValues(control ? control->slider() : nullptr, values);
}
