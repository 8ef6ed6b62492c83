#include "SettingsManager.h"

#include <QRegularExpression>

namespace {
SettingsManager *&installed()
{
    static SettingsManager *manager = nullptr;
    return manager;
}
} // namespace

SettingsManager::~SettingsManager()
{
    if (installed() == this)
        installed() = nullptr;
}

SettingsManager *SettingsManager::instance()
{
    static SettingsManager empty;
    return installed() ? installed() : &empty;
}

void SettingsManager::setInstance(SettingsManager *manager)
{
    installed() = manager;
}

QString SettingsManager::findSettingKey(const QString &, const QString &, bool) const
{
    return QString();
}

bool SettingsManager::loadSetting(const QString &, MediaParams &) const
{
    return false;
}

QString SettingsManager::unescapeFileName(const QString &stored)
{
    static const QRegularExpression prefix(QStringLiteral("^[^:]*: "));
    QString name = stored;
    name.remove(prefix);
    const int separator = name.indexOf(QLatin1String("__"));
    if (separator >= 0)
        name.replace(separator, 2, QStringLiteral(" > "));
    // The escape codes of preset file names.
    static const char *const characters[] = {"\\", ":", "<", ">", "/", "|", "\"", "*", "?", "'"};
    for (int i = 0; i < 10; ++i)
        name.replace(QStringLiteral("-%1-").arg(i + 1), QString::fromLatin1(characters[i]));
    return name;
}
