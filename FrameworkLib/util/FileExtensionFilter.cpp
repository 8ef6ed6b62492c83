/*
 * Decides by extension which files pass, using a set that each filter copies when it is built. The
 * process-wide set sits behind a mutex and is handed out by value, so replacing it later leaves
 * existing filters unchanged.
 */
#include "FileExtensionFilter.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& supportedMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString>& supportedSet()
{
    static QSet<QString> set;
    return set;
}

} // namespace

FileExtensionFilter::FileExtensionFilter(bool acceptAll)
    : acceptAll(acceptAll)
    , extensions(supportedExtensions())
{
}

FileExtensionFilter::FileExtensionFilter(bool acceptAll, const QSet<QString>& extensions)
    : acceptAll(acceptAll)
    , extensions(extensions)
{
}

bool FileExtensionFilter::accepts(const QString& extension) const
{
    if (acceptAll)
        return true;
    if (extension.isEmpty())
        return false;
    // The argument alone is lowered here: "JPG" matches a stored "jpg", but a stored "JPG" would
    // never match.
    return extensions.contains(extension.toLower());
}

QSet<QString> FileExtensionFilter::supportedExtensions()
{
    QMutexLocker locker(&supportedMutex());
    return supportedSet();
}

void FileExtensionFilter::setSupportedExtensions(const QSet<QString>& extensions)
{
    QMutexLocker locker(&supportedMutex());
    supportedSet() = extensions;
}
