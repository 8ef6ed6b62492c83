#include "RoundingIntValidator.h"

#include "DecimalPointValidator.h"

RoundingIntValidator::RoundingIntValidator(int bottom, int top, QObject* parent) : QIntValidator(bottom, top, parent)
{
}

QValidator::State RoundingIntValidator::validate(QString& input, int& position) const
{
    input = DecimalPointValidator::withDecimalPoint(input);
    const int point = input.indexOf(QLatin1Char('.'));
    if (point < 0)
        return QIntValidator::validate(input, position);
    // The whole part as the integer field takes it, then digits only.
    QString whole = input.left(point);
    int wholePosition = whole.size();
    const State wholeState = whole.isEmpty() || whole == QLatin1String("-")
                                 ? Intermediate
                                 : QIntValidator::validate(whole, wholePosition);
    if (wholeState == Invalid)
        return Invalid;
    for (const QChar c : input.mid(point + 1))
        if (!c.isDigit())
            return Invalid;
    return Intermediate;
}
