#include "LinearRangeTools.h"

#include "QuadRangeParameterControl.h"
#include "QuadSlider.h"

LinearRangeTools::LinearRangeTools(LCHPickerCoordinator* coordinator, int target, QuadRangeParameterControl* control,
                                   RangePresetManager* presetManager, double full, double defaultLowerFeather,
                                   double defaultUpperFeather, double featherWidth,
                                   std::function<QColor(double)> shade, QWidget* parent)
    : ColorRangeTools(coordinator, target, presetManager, parent)
    , control(control)
    , full(full)
    , defaultLowerFeather(defaultLowerFeather)
    , defaultUpperFeather(defaultUpperFeather)
    , featherWidth(featherWidth)
    , shade(std::move(shade))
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
            const double a = double(i) / n;
            const double b = double(i + 1) / n;
            Range range;
            range.values[1] = full * a;
            range.values[2] = full * b;
            const bool whole = n == 1;
            range.values[0] = whole ? defaultLowerFeather : range.values[1] - featherWidth;
            range.values[3] = whole ? defaultUpperFeather : range.values[2] + featherWidth;
            range.colour = shade((a + b) / 2);
            range.brush = across(shade(a), shade(b));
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
    range.colour = shade((values[1] + values[2]) / (2 * full));
    range.brush = across(shade(values[1] / full), shade(values[2] / full));
    return range;
}

void LinearRangeTools::currentValues(double values[4]) const
{
    const QuadValues::Handle handles[4] = { QuadValues::LeftFeather, QuadValues::Left, QuadValues::Right,
                                            QuadValues::RightFeather };
    for (int i = 0; i < 4; ++i)
        values[i] = control && control->slider() ? control->slider()->value(handles[i]) : 0;
}
