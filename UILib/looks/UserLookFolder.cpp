/*
 * Deletes an imported look's file together with its companion files, keeping to one folder. The
 * name is checked first; then each path is built, skipped if absent, and removed only if its
 * resolved parent is the resolved folder.
 */
#include "UserLookFolder.h"

#include "LogToConsole.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool UserLookFolder::isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && QFileInfo(name).fileName() == name;
}

bool UserLookFolder::removeFiles(const QString& folder, const QString& storedName, const QStringList& suffixes)
{
    // Empty when the folder does not exist, which ends the call below.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty() || !isPlainName(storedName)) {
        LogToConsole(QStringLiteral("UserLookFolder: not removing \"%1\" from \"%2\": not a file of the folder")
                         .arg(storedName, folder));
        return false;
    }
    bool removed = true;
    // The empty first suffix stands for the stored file itself.
    for (const QString& suffix : QStringList(QString()) + suffixes) {
        const QString path = root + QLatin1Char('/') + storedName + suffix;
        const QFileInfo file(path);
        // exists follows links and is false for a dangling one, hence the second test.
        if (!file.exists() && !file.isSymLink())
            continue;
        // A link is removed itself; what it leads to stays.
        const QString parent = QFileInfo(file.absolutePath()).canonicalFilePath();
        if (parent != root) {
            removed = false;
            continue;
        }
        if (!QFile::remove(path)) {
            LogToConsole(QStringLiteral("UserLookFolder: cannot remove \"%1\"").arg(path));
            removed = false;
        }
    }
    return removed;
}
