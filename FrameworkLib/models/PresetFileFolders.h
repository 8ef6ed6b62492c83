#pragma once

#include <QString>

// The folders of files that presets name (camera profiles, LUTs): a user
// folder beside the user's store and a factory folder beside the factory
// store, each holding files by plain name.
namespace PresetFileFolders {

// The folder `name` in `base`, created when missing; empty for an empty base.
QString userFolderIn(const QString &base, const QString &name);
// The folder `name` in `base`, never created; empty for an empty base.
QString factoryFolderIn(const QString &base, const QString &name);
// A stored file name reduced to a plain name: empty when it names a folder
// ("", ".", "..") or holds a separator, so that it never reaches outside
// its folder.
QString plainFileName(const QString &fileName);
// Whether the folder holds the plain file name as a file.
bool holds(const QString &folder, const QString &fileName);
// Copies every file of `from` into `to`; a file already there is first kept
// as "<name>.bak" (replacing an older one). Failures are skipped.
void copyFilesKeepingBackups(const QString &from, const QString &to);

} // namespace PresetFileFolders
