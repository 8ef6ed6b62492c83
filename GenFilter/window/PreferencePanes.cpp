/*
 * Filters one fixed table of preference panes by launch mode and the standalone flag. Panes come
 * out in table order, which is not number order, and a pane's position shifts with the launch, so
 * its number is what identifies it. The name list is built from the filtered panes, so the two
 * stay in step.
 */
#include "PreferencePanes.h"

#include "IHostAdapter.h"

namespace {

enum Launches { Always, NotPlugin, StandaloneOrExternal, StandaloneHost };

struct Row
{
    const char* identifier;
    int number;
    Launches launches;
};

// Number 2 belongs to a pane of another part of the program.
const Row kPanes[] = {
    { "General", 0, Always },
    { "Performance", 1, Always },
    { "Workspaces", 3, Always },
    { "Controls", 4, NotPlugin },
    { "External Editors", 8, NotPlugin },
    { "Export", 7, StandaloneOrExternal },
    { "Shortcuts", 5, Always },
    { "Video", 9, NotPlugin },
    { "Paste Previous", 10, NotPlugin },
    { "Camera Presets", 11, Always },
    { "GPU", 12, Always },
    { "DNG", 13, StandaloneHost },
    // The preview area's own page.
    { "Preview", 6, Always },
};

// The standalone flag decides for StandaloneHost rows alone. Launch mode 2 without it gets Export
// (7) and Video (9) but not DNG (13). Mode 0 passes NotPlugin yet fails StandaloneOrExternal.
bool exists(Launches launches, int launchMode, bool standalone)
{
    switch (launches) {
    case NotPlugin:
        return launchMode != IHostAdapter::PluginServer;
    case StandaloneOrExternal:
        return launchMode == IHostAdapter::Standalone || launchMode == IHostAdapter::ExternalEditor;
    case StandaloneHost:
        return standalone;
    case Always:
        break;
    }
    return true;
}

} // namespace

QList<PreferencePanes::Pane> PreferencePanes::forLaunch(int launchMode, bool standalone)
{
    QList<Pane> panes;
    for (const Row& row : kPanes)
        if (exists(row.launches, launchMode, standalone))
            panes.append({ QLatin1String(row.identifier), row.number });
    return panes;
}

QStringList PreferencePanes::identifiers(int launchMode, bool standalone)
{
    QStringList names;
    for (const Pane& pane : forLaunch(launchMode, standalone))
        names << pane.identifier;
    return names;
}
