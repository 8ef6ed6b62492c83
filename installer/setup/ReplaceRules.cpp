/*
 * Decides by version or by modification time whether an item may replace the one in place.
 * Versions are split at the dots into numbers by parts(), which compareVersions() and
 * versionNumber() share; times come from lstat through modificationTime(). Nothing is kept between
 * calls, and equal versions or equal times allow the replacement.
 */
#include "ReplaceRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <sys/stat.h>

namespace ReplaceRules {

namespace {

// An optional sign and the leading decimal digits, as C's atoi reads them;
// bounded, so a long run of digits cannot overflow.
qint64 leadingNumber(const QString& text)
{
    const QString part = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < part.size() && (part.at(i) == QLatin1Char('+') || part.at(i) == QLatin1Char('-')))
        negative = part.at(i++) == QLatin1Char('-');
    qint64 value = 0;
    // Held at 999999999 once reached, so two longer numbers compare equal; the 128 limit keeps to
    // ASCII digits, since isDigit() accepts other scripts too.
    for (; i < part.size() && part.at(i).isDigit() && part.at(i).unicode() < 128; ++i)
        value = qMin<qint64>(value * 10 + (part.at(i).unicode() - '0'), 999999999);
    return negative ? -value : value;
}

QVector<qint64> parts(const QString& version)
{
    QVector<qint64> numbers;
    for (const QString& part : version.split(QLatin1Char('.')))
        numbers.append(leadingNumber(part));
    return numbers;
}

bool modificationTime(const QString& path, struct timespec* time)
{
    // lstat looks at a link itself, so a dangling one still has a time.
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    *time = status.st_mtim;
    return true;
}

} // namespace

quint64 versionNumber(const QString& version)
{
    quint64 number = 0;
    const QVector<qint64> numbers = parts(version);
    // A part such as 12345 counts 9999 and a negative one 0, so no part spills into its neighbour.
    for (int i = 0; i < numbers.size() && i < 4; ++i)
        number = number * 10000 + quint64(qBound<qint64>(0, numbers.at(i), 9999));
    return number;
}

int compareVersions(const QString& source, const QString& installed)
{
    const QVector<qint64> a = parts(source);
    const QVector<qint64> b = parts(installed);
    for (int i = 0; i < qMax(a.size(), b.size()); ++i) {
        const qint64 x = i < a.size() ? a.at(i) : 0;
        const qint64 y = i < b.size() ? b.at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool okToInstallByVersion(const std::optional<QString>& sourceVersion,
                          const std::optional<QString>& installedVersion)
{
    if (!installedVersion)
        return true;
    // Reached only with a versioned item in place; when both versions are missing, the check above
    // has already allowed it.
    if (!sourceVersion)
        return false;
    return compareVersions(*sourceVersion, *installedVersion) >= 0;
}

bool okToInstallByModificationTime(const QString& source, const QString& installed)
{
    struct timespec installedTime {};
    if (!modificationTime(installed, &installedTime))
        return true;
    // An empty folder is replaced whatever its time; a link to one is judged by time instead.
    const QFileInfo info(installed);
    if (info.isDir() && !info.isSymLink()
        && QDir(installed).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return true;
    struct timespec sourceTime {};
    if (!modificationTime(source, &sourceTime))
        return false;
    if (sourceTime.tv_sec != installedTime.tv_sec)
        return sourceTime.tv_sec > installedTime.tv_sec;
    return sourceTime.tv_nsec >= installedTime.tv_nsec;
}

} // namespace ReplaceRules
