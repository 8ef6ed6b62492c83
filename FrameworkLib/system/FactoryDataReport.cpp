/*
 * Builds the log line in three cases, tested in this order: the product folder is no directory,
 * one or more parts hold nothing, or all parts hold something.
 */
#include "FactoryDataReport.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

struct Part
{
    const char* folder;
    const char* what;
};

// What the build installs, each in a folder of its own.
const Part kParts[] = {
    {"Lumivane", "the factory presets"},
    {"Textures", "the factory textures"},
};

bool holdsFiles(const QString& folder)
{
    // A folder that does not exist lists no entries and so counts as empty. A lone subfolder is
    // enough to count as filled; hidden entries are not listed.
    return !QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
}

} // namespace

QString FactoryDataReport::lineFor(const QString& productFolder)
{
    if (!QFileInfo(productFolder).isDir())
        return QStringLiteral("Factory data: %1 does not exist; the panels offer no factory presets or textures")
            .arg(productFolder);
    QStringList missing;
    for (const Part& part : kParts) {
        // With only Textures filled, the line says that the folder lacks "the factory presets
        // (Lumivane/)".
        if (!holdsFiles(QDir(productFolder).filePath(QLatin1String(part.folder))))
            missing << QStringLiteral("%1 (%2/)").arg(QLatin1String(part.what), QLatin1String(part.folder));
    }
    if (missing.isEmpty())
        return QStringLiteral("Factory data: %1").arg(productFolder);
    return QStringLiteral("Factory data: %1 lacks %2; the panels offer none of them")
        .arg(productFolder, missing.join(QStringLiteral(" and ")));
}
