/*
 * Derives display texts and a rounded f-number from raw capture values; the functions stand alone
 * and share no state.
 */
#include "CaptureDataFromMetadata.h"

#include <cmath>

QString exposureTimeFromPrinted(const QString& printed)
{
    QString text = printed;
    text.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    bool ok = false;
    // The unit is removed from a copy, so that text which is no plain number, such as "1/250 s",
    // is returned below with its unit.
    const double seconds = QString(text).remove(QLatin1String(" s")).trimmed().toDouble(&ok);
    if (ok && std::isfinite(seconds))
        return QString::number(seconds, 'f', 1) + QLatin1String(" s");
    return text;
}

QString exposureTimeFromShutter(float seconds)
{
    if (!std::isfinite(seconds))
        return QString();
    if (seconds >= 1.0f || seconds == 0.0f)
        return QString::number(double(seconds), 'f', 1) + QLatin1String(" s");
    static const int denominators[] = {2,   4,   8,   10,  20,   25,   30,   50,   60,   80,   100,
                                       125, 150, 160, 200, 250,  300,  320,  333,  400,  500,  640,
                                       800, 1000, 1250, 1500, 1600, 2000, 3000, 3200, 4000, 8000};
    // Compared in single precision, as the raw decoder reports the time.
    const float reciprocal = 1.0f / seconds;
    // A time of 0.004 s has a reciprocal of about 250 and gives "1/250 s"; 0.3 s gives 3.33,
    // matches no entry and ends as "0.30000001 s".
    for (int d : denominators) {
        if (std::fabs(float(d) - reciprocal) < 0.001f)
            return QStringLiteral("1/%1 s").arg(d);
    }
    return QString::number(double(seconds), 'g', 8) + QLatin1String(" s");
}

float fNumberFromApertureValue(double apex)
{
    const double f = std::pow(2.0, apex / 2.0);
    if (!std::isfinite(f))
        return 0.0f;
    return float(std::round(f * 10.0) / 10.0);
}
