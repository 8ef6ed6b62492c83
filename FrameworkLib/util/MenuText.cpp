/*
 * Doubles ampersands in a copy, since replace() changes its string.
 */
#include "MenuText.h"

namespace MenuText {

QString literal(const QString& name)
{
    return QString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace MenuText
