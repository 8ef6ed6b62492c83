/*
 * Narrows Qt's number check to two outcomes, so a field can be emptied or begun with a point but
 * takes no other unfinished text.
 */
#include "AmplonDoubleValidator.h"

namespace amplon {

AmplonDoubleValidator::AmplonDoubleValidator(double bottom, double top, int decimals, QObject* parent)
    : QDoubleValidator(bottom, top, decimals, parent)
{
    setNotation(QDoubleValidator::StandardNotation);
    setLocale(QLocale::c());
}

QValidator::State AmplonDoubleValidator::validate(QString& input, int& pos) const
{
    if (input.isEmpty() || input == QLatin1String("."))
        return Intermediate;
    return QDoubleValidator::validate(input, pos) == Acceptable ? Acceptable : Invalid;
}

} // namespace amplon
