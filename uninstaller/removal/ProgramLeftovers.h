#pragma once

#include <QString>
#include <QStringList>

// What using the installed programs leaves in the user's home beside what
// the install record lists: Amplon 3's settings folders in the data folder,
// made empty at its starts, and the programs' own configuration files (and
// Qt's file dialog's). Only real folders and files of this user are
// touched, never through a link, and a folder only once empty.
class ProgramLeftovers
{
public:
    // The empty folders below <dataHome>/Brackenfold/Amplon 3, deepest
    // first, then it and Brackenfold once empty: the paths removed. The
    // user's settings files stay, with the folders that hold them.
    static QStringList removeEmptySettingsFolders(const QString& dataHome);
    // For a configuration folder the install made: the programs' files in
    // <configHome>/Lumivane Software (*.conf), the folder once empty, and
    // Qt's QtProject.conf. The paths removed.
    static QStringList removeConfiguration(const QString& configHome);
};
