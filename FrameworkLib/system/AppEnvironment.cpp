#include "AppEnvironment.h"

#include "ProductFolders.h"
#include "SharedFolderLinks.h"
#include "WholeLocalPath.h"

#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>
#include <QStorageInfo>

#include <unistd.h>

AppEnvironment &AppEnvironment::instance()
{
    static AppEnvironment environment;
    return environment;
}

namespace {

// How many folders up from the program's own a data folder is looked for:
// the program and the benchmarks of a build sit one below the build's share
// folder; its tests, deeper, keep a data folder of their own so that nothing
// they write lands among the build's factory data.
constexpr int kFolderLevelsUp = 1;

QString dataFolderOfRunningProgram()
{
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    const QString folder = QFileInfo(program.canonicalFilePath()).absolutePath();
    if (folder.isEmpty() || !program.exists())
        return QStringLiteral("/usr/local/share");
    return AppEnvironment::dataFolderForProgramIn(folder);
}

} // namespace

QString AppEnvironment::dataFolderForProgramIn(const QString &programFolder)
{
    const QString company = companyFolderNameForVersion(-1);
    QDir folder(programFolder);
    for (int level = 0; level < kFolderLevelsUp && folder.cdUp(); ++level) {
        if (QFileInfo(folder.filePath(QStringLiteral("share/") + company)).isDir())
            return QDir::cleanPath(folder.filePath(QStringLiteral("share")));
    }
    return QDir::cleanPath(programFolder + QStringLiteral("/../share"));
}

AppEnvironment::AppEnvironment()
    : m_systemApplicationSupportPath(dataFolderOfRunningProgram())
    , m_localeName(normalizeLocaleName(QLocale::system().name()))
    // Where udisks, the desktop and older mounters put removable volumes.
    , m_removableMountPatterns({QStringLiteral("/media/*"), QStringLiteral("/media/*/*"),
                                QStringLiteral("/run/media/*/*"), QStringLiteral("/Volumes/*")})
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

QString AppEnvironment::systemVariableDataPath() const
{
    const QString prefix = QDir::cleanPath(m_systemApplicationSupportPath + QStringLiteral("/.."));
    // The file system hierarchy keeps /usr free of data written at run time.
    if (prefix == QLatin1String("/usr"))
        return QStringLiteral("/var/lib/lumivane");
    return prefix + QStringLiteral("/var/lib/lumivane");
}

QString AppEnvironment::userApplicationSupportPath() const
{
    QMutexLocker lock(&m_userPathMutex);
    if (m_userApplicationSupportPath.isEmpty()) {
        QString path = m_userSupportFolderQuery ? m_userSupportFolderQuery() : userApplicationSupportFolder();
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        // The system's folder exists once asked for, as every caller expects.
        // A plain warning: the launcher answers --help through this file and
        // must not load the program's log (which brings in the widgets).
        if (!path.isEmpty() && !QFileInfo(path).isDir() && !QDir().mkpath(path))
            qWarning("AppEnvironment: the user's support folder %s could not be made", qPrintable(path));
        m_userApplicationSupportPath = path;
    }
    return m_userApplicationSupportPath;
}

void AppEnvironment::setUserSupportFolderQuery(SupportFolderQuery query)
{
    QMutexLocker lock(&m_userPathMutex);
    m_userSupportFolderQuery = std::move(query);
    m_userApplicationSupportPath.clear();
}

QString AppEnvironment::defaultUserFolder() const
{
    return userApplicationSupportPath();
}

bool AppEnvironment::makePath(const QString &path) const
{
    // Folders named by settings: a relative one would land in the working folder.
    if (!isWholeLocalPath(path.toUtf8().toStdString()))
        return false;
    return makePath(QDir(QString()), path);
}

bool AppEnvironment::makePath(const QDir &base, const QString &path) const
{
    if (path.isEmpty())
        return false;
    QString target = path;
    if (QDir::isRelativePath(path))
        target = base.absolutePath() + QLatin1Char('/') + path;
    // Qt counts a ":name" (one of its resources) as absolute and as existing.
    if (!isWholeLocalPath(target.toUtf8().toStdString()))
        return false;
    target = QDir::cleanPath(target);
    // Never made or entered through another user's link in a shared folder.
    QString refused;
    const int existing = SharedFolderLinks::openFolder(target, false, &refused);
    if (existing >= 0) {
        ::close(existing);
        return true;
    }
    if (!refused.isEmpty())
        return false;

    const QStringList roots = volumeRootsOf(target);
    if (!roots.isEmpty()) {
        bool mounted = false;
        for (const QString &root : roots)
            mounted = mounted || isMountPoint(root);
        if (!mounted)
            return false;
    }
    return SharedFolderLinks::makeFolder(target);
}

QStringList AppEnvironment::removableMountPatterns() const
{
    return m_removableMountPatterns;
}

void AppEnvironment::setRemovableMountPatterns(const QStringList &patterns)
{
    m_removableMountPatterns = patterns;
}

QStringList AppEnvironment::volumeRootsOf(const QString &path) const
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList roots;
    for (const QString &pattern : m_removableMountPatterns) {
        const QStringList wanted = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // The root itself is the mount point; a path must lie below it or be it.
        if (wanted.isEmpty() || parts.size() < wanted.size())
            continue;
        bool matches = true;
        for (int i = 0; i < wanted.size() && matches; ++i)
            matches = wanted.at(i) == QLatin1String("*") || wanted.at(i) == parts.at(i);
        if (matches)
            roots << QLatin1Char('/') + parts.mid(0, wanted.size()).join(QLatin1Char('/'));
    }
    return roots;
}

bool AppEnvironment::isMountPoint(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    const QStorageInfo storage(folder);
    return storage.isValid() && QDir::cleanPath(storage.rootPath()) == QDir::cleanPath(folder);
}

QString AppEnvironment::localeName() const
{
    return m_localeName;
}

void AppEnvironment::setLocaleName(const QString &name)
{
    m_localeName = normalizeLocaleName(name);
}

QString AppEnvironment::normalizeLocaleName(const QString &name)
{
    return name.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

void AppEnvironment::setLaunchModeQuery(LaunchModeQuery query)
{
    QMutexLocker lock(&m_launchModeMutex);
    m_launchModeQuery = std::move(query);
}

int AppEnvironment::launchMode() const
{
    LaunchModeQuery query;
    {
        QMutexLocker lock(&m_launchModeMutex);
        query = m_launchModeQuery;
    }
    return query ? query() : 0;
}
