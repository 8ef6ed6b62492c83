#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// The lines of an earlier version's favourites file ("Fav.dat") that stay
// true in the current one: "</" and a user setting's file name, for the
// settings brought in (under their new file names); ">/" and a factory
// setting's path, once renamed, for the factory settings that exist and lie
// inside the factory folder. Every other line is dropped.
QStringList carriedFavorites(const QString& text, const QHash<QString, QString>& renamedUserSettings,
                             const std::function<void(QString& path)>& renameFactorySetting,
                             const std::function<bool(const QString& path)>& factorySettingExists);
