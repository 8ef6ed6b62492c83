/*
 * Builds the private sidecar extension and recognises the folders that hold such sidecars. Both
 * folder tests take the company and product names of the running major version, so the folder of
 * another version does not match.
 */
#include "SidecarPaths.h"

#include "FilePathString.h"
#include "ProductFolders.h"

#include <QDir>
#include <QFileInfo>

QString versionSidecarExtension(int majorVersion)
{
    if (majorVersion < 1)
        return QStringLiteral("xmp");
    QString name = productNameForVersion(majorVersion).toLower();
    name.remove(QLatin1Char(' '));
    return name;
}

bool isVersionSidecarFolder(const QFileInfo& info)
{
    if (!info.isDir())
        return false;
    const int version = productMajorVersion();
    if (info.fileName() != productNameForVersion(version))
        return false;
    // For a directory, absolutePath() is its parent, so this compares the name one level up.
    return QFileInfo(info.absolutePath()).fileName() == companyFolderNameForVersion(version);
}

bool isInVersionSidecarFolder(const FilePathString& file)
{
    QString folder = file.extension().isEmpty() ? file.toString() : file.folder();
    folder = QDir::cleanPath(folder);
    const int version = productMajorVersion();
    const QString tail = companyFolderNameForVersion(version) + QLatin1Char('/') + productNameForVersion(version);
    return folder.endsWith(tail);
}
