/*
 * Supplies what ColorRangeTools needs to know about hue: the names of the four values, the
 * ready-made sectors and how a stored range is coloured. The values are degrees in the order low
 * feather, low end, high end, high feather, while the colour wheel takes fractions of a turn,
 * hence the divisions by 360.
 */
#include "HueRangeTools.h"

#include "CIELABColorWheel.h"
#include "QuadWheel.h"
#include "QuadWheelParameterControl.h"

HueRangeTools::HueRangeTools(LCHPickerCoordinator* coordinator, QuadWheelParameterControl* control,
                             RangePresetManager* presetManager, QWidget* parent)
    : ColorRangeTools(coordinator, 3, presetManager, tr("Select a hue range preset:"), QStringLiteral("Hue"), parent)
    , control(control)
{
}

QStringList HueRangeTools::valueNames() const
{
    return { QStringLiteral("featherFrom"), QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("featherTo") };
}

QList<QList<ColorRangeTools::Range>> HueRangeTools::readyMadeRanges() const
{
    const CIELABColorWheel& wheel = CIELABColorWheel::instance();
    QList<Range> sectors;
    for (int i = 0; i < 8; ++i) {
        // Sector i is centred on i * 45° and reaches 15° to each side. Sector 0 would start at
        // -15°, which wraps to 345°, so it runs from 345 to 15 with feathers at 334.2 and 25.8.
        double from = i * 0.125 - 1.0 / 24;
        if (from < 0)
            from += 1;
        double to = i * 0.125 + 1.0 / 24;
        if (to >= 1)
            to -= 1;
        Range range;
        range.values[1] = from * 360;
        range.values[2] = to * 360;
        range.values[0] = range.values[1] - featherWidth;
        if (range.values[0] < 0)
            range.values[0] += 360;
        range.values[3] = range.values[2] + featherWidth;
        if (range.values[3] >= 360)
            range.values[3] -= 360;
        range.colour = wheel.qColorForHue(i * 0.125);
        range.brush = across(wheel.qColorForHue(from), wheel.qColorForHue(to));
        sectors << range;
    }
    Range white;
    white.colour = Qt::white;
    white.brush = QBrush(Qt::white);
    return { sectors, { white } };
}

ColorRangeTools::Range HueRangeTools::savedRange(const double values[4]) const
{
    const CIELABColorWheel& wheel = CIELABColorWheel::instance();
    Range range;
    for (int i = 0; i < 4; ++i)
        range.values[i] = values[i];
    // Forward round the circle from the low to the high end.
    double to = values[2];
    // A range from 350 to 10 is read as 350 to 370, with its middle at 360. Without the added turn
    // the middle would be 180, the opposite hue.
    if (to < values[1])
        to += 360;
    range.colour = wheel.qColorForHue((values[1] + to) / 2 / 360);
    range.brush = QBrush(wheel.hueGradient(false, values[1] / 360, to / 360));
    return range;
}

void HueRangeTools::currentValues(double values[4]) const
{
    handleValues(control ? control->wheel() : nullptr, values);
}
