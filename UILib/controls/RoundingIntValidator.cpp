/*
 * Lets a decimal stand in an integer field while it is typed and turns the committed text into an
 * int. A text with a point is at best Intermediate; one without gets QIntValidator's own verdict.
 */
#include "RoundingIntValidator.h"

#include "DecimalPointValidator.h"

#include <algorithm>
#include <climits>
#include <cmath>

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
    // A separate cursor position, so that checking the whole part leaves the caller's alone.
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

int RoundingIntValidator::wholeNumber(const QString& text)
{
    bool ok = false;
    const int whole = text.toInt(&ok);
    if (ok)
        return whole;
    const double x = DecimalPointValidator::withDecimalPoint(text).toDouble(&ok);
    if (!ok || !std::isfinite(x))
        return 0;
    // Halves round upwards: 1.5 gives 2, -1.5 gives -1. The clamp comes before the cast because
    // converting a double outside the int range is undefined.
    return int(std::clamp(std::floor(x + 0.5), double(INT_MIN), double(INT_MAX)));
}
