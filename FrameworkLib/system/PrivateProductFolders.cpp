#include "PrivateProductFolders.h"

#include "PrivateFiles.h"
#include "ProductFolders.h"
#include "SharedSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

void makeProductFoldersPrivate()
{
    // The machine's data folder (the catalog) and the user's content folder,
    // which are one folder unless the user moved the user folder.
    const QString data = QDir::cleanPath(defaultProductDataFolder());
    for (const QString& product : {data, userProductFolder()}) {
        PrivateFiles::makeFolder(product);
        PrivateFiles::restrictFolder(QFileInfo(product).absolutePath());
    }
    PrivateFiles::restrictFile(SharedSettings::filePath());
    // The caches: <cache>/<company>/<program>.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty() && QFileInfo(QFileInfo(cache).absolutePath()).fileName() == companyFolderNameForVersion(-1)) {
        PrivateFiles::makeFolder(cache);
        PrivateFiles::restrictFolder(QFileInfo(cache).absolutePath());
    }
    // The native settings: <config>/<company>/<program>.conf.
    // Its folder is made ahead of the first write, so that the file is never
    // readable to others, not even on the first run.
    const QFileInfo native(QSettings().fileName());
    if (native.absoluteDir().dirName() == companyFolderNameForVersion(-1))
        PrivateFiles::makeFolder(native.absolutePath());
    PrivateFiles::restrictFile(native.absoluteFilePath());
}
