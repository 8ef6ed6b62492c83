/*
 * Judges zoom text in two passes: a pattern built from kDecimals fixes the shape, then the parsed
 * number is held against both limits, so 100.5 is refused, 5 stays Intermediate and 12.5 is
 * Acceptable.
 */
#include "ZoomValidator.h"

#include <QRegularExpression>

namespace amplon {

ZoomValidator::ZoomValidator(QObject* parent) : QValidator(parent) {}

QValidator::State ZoomValidator::validate(QString& input, int&) const
{
    QString number = input;
    if (number.endsWith(QLatin1Char('%')))
        number.chop(1);
    static QRegularExpression const form(QStringLiteral("^[0-9]*(\\.[0-9]{0,%1})?$").arg(kDecimals));
    if (!form.match(number).hasMatch())
        return Invalid;
    if (number.isEmpty() || number == QLatin1String("."))
        return Intermediate;
    double const value = number.toDouble();
    if (value > kHighest)
        return Invalid;
    return value >= kLowest ? Acceptable : Intermediate;
}

} // namespace amplon
