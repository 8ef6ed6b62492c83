/*
 * Rewrites the decimal point in the caller's text, then refuses numbers above the top before the
 * inherited checks: with top 10, "10.5" is Invalid.
 */
#include "DoubleMaxValidator.h"

DoubleMaxValidator::DoubleMaxValidator(double bottom, double top, int decimals, QObject* parent)
    : DecimalPointValidator(bottom, top, decimals, parent)
{
}

QValidator::State DoubleMaxValidator::validate(QString& input, int& position) const
{
    input = withDecimalPoint(input);
    if (input.toDouble() > top())
        return Invalid;
    return DecimalPointValidator::validate(input, position);
}
