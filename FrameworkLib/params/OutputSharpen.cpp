/*
 * Stateless lookups for print sharpening that turn small integer codes into default radii and
 * translated names.
 */
#include "OutputSharpen.h"

#include <QObject>

QMap<int, float> OutputSharpen::defaultRadiusByMediaType()
{
    // Code 3 has no entry, so QMap::value(3) yields 0 and not a usable radius.
    return {{0, 3.25f}, {1, 2.25f}, {2, 1.75f}};
}

int OutputSharpen::defaultMediaType()
{
    return 2;
}

QString OutputSharpen::mediaTypeName(int mediaType)
{
    // Translated at each call, so the name follows the translator installed at that time.
    switch (mediaType) {
    case 0:
        return QObject::tr("Matte");
    case 1:
        return QObject::tr("Luster");
    case 2:
        return QObject::tr("Glossy");
    case 3:
        return QObject::tr("Custom");
    default:
        return QString();
    }
}

QString OutputSharpen::amountName(int amount)
{
    switch (amount) {
    case 0:
        return QObject::tr("None");
    case 1:
        return QObject::tr("Low");
    case 2:
        return QObject::tr("Medium");
    case 3:
        return QObject::tr("High");
    default:
        return QString();
    }
}
