#include "DoubleMaxValidator.h"

DoubleMaxValidator::DoubleMaxValidator(double bottom, double top, int decimals, QObject* parent)
    : QDoubleValidator(bottom, top, decimals, parent)
{
}

QValidator::State DoubleMaxValidator::validate(QString& input, int& position) const
{
    if (input.toDouble() > top())
        return Invalid;
    return QDoubleValidator::validate(input, position);
}
