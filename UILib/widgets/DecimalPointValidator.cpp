/*
 * Normalises a typed comma to a point before Qt's own range and decimals check, so the check and
 * the field see the same text.
 */
#include "DecimalPointValidator.h"

#include <QLocale>

DecimalPointValidator::DecimalPointValidator(double bottom, double top, int decimals, QObject* parent)
    : QDoubleValidator(bottom, top, decimals, parent)
{
    setLocale(QLocale::c());
    setNotation(QDoubleValidator::StandardNotation);
}

QString DecimalPointValidator::withDecimalPoint(const QString& text)
{
    if (text.count(QLatin1Char(',')) != 1 || text.contains(QLatin1Char('.')))
        return text;
    return QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
}

QValidator::State DecimalPointValidator::validate(QString& input, int& position) const
{
    // The field keeps what the validator makes of the text: the point.
    input = withDecimalPoint(input);
    // One character replaced another, so the length is unchanged and the cursor position still
    // fits.
    return QDoubleValidator::validate(input, position);
}
