#pragma once

#include <QString>
#include <QStringList>

// The user's folder of imported looks (camera profiles, LUTs). A preset
// names its file by a plain name that the user's preset store holds, so
// nothing is removed by a name with a folder part, or through a link that
// leads out of the folder.
class UserLookFolder
{
public:
    // Removes `storedName` and, for each suffix, the file named by it with
    // the suffix appended ("Warm.cube", "Warm.cubebin"). Missing files are
    // passed over. False, with nothing removed, when the name is not a plain
    // file name of the folder; false also when a file could not be removed.
    static bool removeFiles(const QString& folder, const QString& storedName, const QStringList& suffixes);
    // Whether the name is a plain, visible-or-hidden file name: no folder
    // separator, not empty, not "." or "..".
    static bool isPlainName(const QString& name);
};
