/*
 * Converts between offset text and signed seconds, working on the magnitude and treating the sign
 * apart, so minutes count in the same direction as hours.
 */
#include "UtcOffsetText.h"

#include <QRegularExpression>

#include <cstdlib>

bool UtcOffsetText::parse(const QString& text, int& seconds)
{
    static const QRegularExpression form(QStringLiteral("^([+-])(\\d\\d):([0-5]\\d)$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return false;
    const int magnitude = match.captured(2).toInt() * 3600 + match.captured(3).toInt() * 60;
    // The pattern admits hours up to 99, so the limit is checked here: "+14:00" gives 50400 and
    // passes, "+14:01" does not.
    if (magnitude > kMaximumSeconds)
        return false;
    seconds = match.captured(1) == QLatin1String("-") ? -magnitude : magnitude;
    return true;
}

QString UtcOffsetText::of(int seconds)
{
    // For -12600 the hours are 3 and the remaining 1800 seconds are 30 minutes: "-03:30".
    const int magnitude = std::abs(seconds);
    return QStringLiteral("%1%2:%3")
        .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 3600 / 60, 2, 10, QLatin1Char('0'));
}
