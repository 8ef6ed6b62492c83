/*
 * Decides by name first; the disk is searched only for the two sidecar folder names.
 */
#include "SkippedSubfolder.h"

#include "FileExtensionFilter.h"
#include "PlatformHelpers.h"
#include "StringUtils.h"

bool SkippedSubfolder::isSkipped(const QString& parentFolder, const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // "Previews.lrdata" and "Previews.LRDATA" match here; a folder named just "lrdata", without a
    // dot, does not.
    if (dot >= 0 && name.mid(dot + 1).toLower() == QLatin1String("lrdata"))
        return true;
    if (bf_pathicmp(name, QStringLiteral("Brackenfold")) != 0 && bf_pathicmp(name, QStringLiteral("Lumivane Software")) != 0)
        return false;
    const QString folder = parentFolder.endsWith(QLatin1Char('/')) ? parentFolder + name
                                                                  : parentFolder + QLatin1Char('/') + name;
    return !folderHasMatchingFileNative(folder, FileExtensionFilter(false), true);
}
