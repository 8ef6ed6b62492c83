#include "VirtualCopiesFromSidecar.h"

#include <QHash>

QString normalizedColorLabel(const QString& label)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("RED"), QStringLiteral("Red")},     {QStringLiteral("YELLOW"), QStringLiteral("Yellow")},
        {QStringLiteral("GREEN"), QStringLiteral("Green")}, {QStringLiteral("BLUE"), QStringLiteral("Blue")},
        {QStringLiteral("PURPLE"), QStringLiteral("Purple")},
    };
    return names.value(label.toUpper());
}
