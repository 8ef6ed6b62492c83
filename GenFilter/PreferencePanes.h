#pragma once

#include <QList>
#include <QString>

// The panes the main window registers with the preferences dialog, in
// their order, and the launches each exists in. The dialog and its panes
// come with the preferences subsystem; the table fixes what each launch
// will register.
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
