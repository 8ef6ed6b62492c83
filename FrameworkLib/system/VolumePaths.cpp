/*
 * Decides by string comparison alone whether a path lies below a mount prefix and on a given
 * volume. isPathOnVolume rests on prefixLength, which reads the list handed out by prefixes: the
 * custom one when setPrefixes has stored entries, else the defaults. The custom list is shared
 * between threads, so both accessors take one mutex.
 */
#include "VolumePaths.h"

#include <QMutex>
#include <QMutexLocker>

#include <pwd.h>
#include <unistd.h>

namespace {

QMutex& prefixMutex()
{
    static QMutex mutex;
    return mutex;
}

QStringList& customPrefixes()
{
    static QStringList prefixes;
    return prefixes;
}

QString currentUserName()
{
    for (const char* name : {"USER", "LOGNAME"}) {
        const QString value = QString::fromLocal8Bit(qgetenv(name));
        // A slash would add a path element to the prefixes built from the name, so such a value is
        // passed over.
        if (!value.isEmpty() && !value.contains(QLatin1Char('/')))
            return value;
    }
    if (const passwd* entry = getpwuid(getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString();
}

bool withSlash(const QString& s)
{
    return s.endsWith(QLatin1Char('/'));
}

} // namespace

QStringList VolumePaths::defaultPrefixes()
{
    QStringList prefixes;
    const QString user = currentUserName();
    if (!user.isEmpty())
        prefixes << QStringLiteral("/media/") + user + QLatin1Char('/')
                 << QStringLiteral("/run/media/") + user + QLatin1Char('/');
    prefixes << QStringLiteral("/mnt/");
    return prefixes;
}

QStringList VolumePaths::prefixes()
{
    QMutexLocker locker(&prefixMutex());
    if (!customPrefixes().isEmpty())
        return customPrefixes();
    // The defaults need no lock: a function-local static is set once, so later changes of USER or
    // LOGNAME have no effect.
    locker.unlock();
    static const QStringList defaults = defaultPrefixes();
    return defaults;
}

void VolumePaths::setPrefixes(const QStringList& prefixes)
{
    QStringList cleaned;
    for (QString prefix : prefixes) {
        if (prefix.isEmpty())
            continue;
        if (!withSlash(prefix))
            prefix += QLatin1Char('/');
        cleaned << prefix;
    }
    QMutexLocker locker(&prefixMutex());
    customPrefixes() = cleaned;
}

int VolumePaths::prefixLength(const QString& path)
{
    int best = -1;
    for (const QString& prefix : prefixes()) {
        if (prefix.size() > best && path.startsWith(prefix, Qt::CaseSensitive))
            best = prefix.size();
    }
    return best;
}

bool isPathOnVolume(const QString& volumeRoot, const QString& path)
{
    if (VolumePaths::isVolumePath(path)) {
        if (!VolumePaths::isVolumePath(volumeRoot))
            return false;
        // With slashes on both, "/mnt/Card2" does not count as on "/mnt/Card", while the root
        // itself does.
        const QString p = withSlash(path) ? path : path + QLatin1Char('/');
        const QString r = withSlash(volumeRoot) ? volumeRoot : volumeRoot + QLatin1Char('/');
        return p.startsWith(r, Qt::CaseSensitive);
    }
    return volumeRoot == QLatin1String("/");
}
