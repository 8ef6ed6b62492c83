#pragma once

#include <QSettings>
#include <QString>
#include <QVector>

// Settings files that QSettings cannot read whole. Its next write would put
// only what it could read in the file's place, and bookmarks and the rest
// would be gone without a trace; so at start such a file is kept beside
// itself under its backup name, and a new one takes its place with the
// values that could be read. The window tells the user of each once.
// Main thread, before the settings are read.
class DamagedSettingsFiles
{
public:
    struct SetAside
    {
        QString file;
        QString backup;
    };

    // Sets the file aside when it is damaged; true then.
    static bool setAsideIfDamaged(const QString& file, QSettings::Format format);
    // The files set aside in this run.
    static QVector<SetAside> setAside();
};
