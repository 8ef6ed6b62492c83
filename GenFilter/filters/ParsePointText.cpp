/*
 * Splits the text at blanks and yields the centre unless exactly two parts parse; "0.3 x" loses
 * its valid 0.3 too.
 */
#include "ParsePointText.h"

#include <QStringList>

QPointF parsePointText(const QString &text)
{
    const QPointF centre(0.5, 0.5);
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return centre;
    bool okX = false;
    bool okY = false;
    const double x = parts.at(0).toDouble(&okX);
    const double y = parts.at(1).toDouble(&okY);
    return okX && okY ? QPointF(x, y) : centre;
}
