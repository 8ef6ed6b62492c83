#include "CarriedFavorites.h"

QStringList carriedFavorites(const QString& text, const QHash<QString, QString>& renamedUserSettings,
                             const std::function<void(QString& path)>& renameFactorySetting,
                             const std::function<bool(const QString& path)>& factorySettingExists)
{
    QStringList kept;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Each line is a setting's key: "<" or ">" and its path below the
        // user or factory folder, which starts with "/".
        if (line.startsWith(QLatin1String("</"))) {
            const QString key = line.mid(2);
            if (renamedUserSettings.contains(key))
                kept << QStringLiteral("</") + renamedUserSettings.value(key);
        } else if (line.startsWith(QLatin1String(">/"))) {
            QString path = line.mid(2);
            if (renameFactorySetting)
                renameFactorySetting(path);
            // No way out of the factory folder.
            const bool leaves = path.isEmpty() || path.startsWith(QLatin1Char('/'))
                                || path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
            if (!leaves && factorySettingExists && factorySettingExists(path))
                kept << QStringLiteral(">/") + path;
        }
    }
    return kept;
}
