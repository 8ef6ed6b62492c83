/*
 * Keeps the locale name and the support folder in one object for the whole process. The
 * constructor gives both a default and the setters replace them without a lock, so they must run
 * before other threads read.
 */
#include "AppEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

AppEnvironment &AppEnvironment::instance()
{
    static AppEnvironment environment;
    return environment;
}

AppEnvironment::AppEnvironment()
    : m_systemApplicationSupportPath(QStringLiteral("/usr/local/share"))
    , m_localeName(QLocale::system().name().toLower().replace(QLatin1Char('_'), QLatin1Char('-')))
{
}

QString AppEnvironment::systemApplicationSupportPath() const
{
    return m_systemApplicationSupportPath;
}

void AppEnvironment::setSystemApplicationSupportPath(const QString &path)
{
    m_systemApplicationSupportPath = path;
}

bool AppEnvironment::makePath(const QString &path) const
{
    if (path.isEmpty())
        return false;
    // mkpath also succeeds for an existing folder.
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

QString AppEnvironment::localeName() const
{
    return m_localeName;
}

void AppEnvironment::setLocaleName(const QString &name)
{
    // Same form as the constructor's default: "de_DE" becomes "de-de".
    m_localeName = name.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}
