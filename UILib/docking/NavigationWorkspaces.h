#pragma once

#include <QList>
#include <QString>
#include <QUuid>

// The workspaces the navigation popover lists beside the panels: what the
// workspace presets offer, seen from the window frame.
class NavigationWorkspaces
{
public:
    struct Workspace
    {
        QUuid uuid;
        QString name;
        bool current = false;
    };

    virtual ~NavigationWorkspaces() = default;

    virtual QList<Workspace> navigationWorkspaces() const = 0;
    // Applies the workspace; false when it is gone.
    virtual bool applyNavigationWorkspace(const QUuid& uuid) = 0;
};
