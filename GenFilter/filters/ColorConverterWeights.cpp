/*
 * Converts the eight converter values from and to blank-separated text.
 */
#include "ColorConverterWeights.h"

#include <QStringList>

void ColorConverterWeights::parseNumberList(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() < 6)
        return;
    // Only exactly eight parts reach the last two values. Seven parts, or nine and more, fill six
    // and leave values[6] and values[7] as they were.
    const int count = parts.size() == 8 ? 8 : 6;
    for (int i = 0; i < count; ++i)
        values[i] = parts.at(i).toDouble(); // 0 for a part that is no number
}

QString ColorConverterWeights::toText() const
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
        .arg(values[0])
        .arg(values[1])
        .arg(values[2])
        .arg(values[3])
        .arg(values[4])
        .arg(values[5])
        .arg(values[6])
        .arg(values[7]);
}
