/*
 * Reads whole-number preferences through QSettings, opening the store anew on each call and
 * caching nothing.
 */
#include "AmplonSettings.h"

#include <QSettings>

#include <algorithm>

namespace amplon {

namespace {

int ReadInt(QString const& key, int fallback)
{
    QSettings settings(QStringLiteral("Lumivane Software"), QStringLiteral("amplon3"));
    bool ok = false;
    int const value = settings.value(key, fallback).toInt(&ok);
    // A stored text such as "fast" fails the conversion and gives the fallback, not toInt's 0.
    return ok ? value : fallback;
}

} // namespace

int AmplonSettings::FavorSpeedFactor()
{
    return std::clamp(ReadInt(QStringLiteral("Favor Speed Factor"), 50), 0, 100);
}

int AmplonSettings::CropMode()
{
    return ReadInt(QStringLiteral("FilterDialog/Crop Mode"), 0);
}

} // namespace amplon
