/*
 * Reads a point from text, replacing a bad part or a wrongly divided text by fixed values.
 */
#include "ParsePointText.h"

#include <QStringList>

#include <cmath>

namespace {

double partValue(const QString &part)
{
    bool ok = false;
    const double value = part.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace

QPointF parsePointText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return QPointF(0.5, 0.5);
    return QPointF(partValue(parts.at(0)), partValue(parts.at(1)));
}
