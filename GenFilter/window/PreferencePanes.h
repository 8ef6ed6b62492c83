#pragma once

#include <QList>
#include <QString>

// The panes the main window registers with the preferences dialog, in
// their order, and the launches each exists in. How the window builds each
// one is listed in LumivaneWindowPreferences.cpp; a pane listed here without
// a builder there is said in the log and not registered.
class PreferencePanes
{
public:
    struct Pane
    {
        QString identifier;
        int number;
    };
    // Launch mode 1 standalone, 2 external editor, 3 plug-in server;
    // standalone as the host adapter says it (the DNG pane needs it).
    static QList<Pane> forLaunch(int launchMode, bool standalone);
    static QStringList identifiers(int launchMode, bool standalone);
};
