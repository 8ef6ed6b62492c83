#pragma once

class MetadataEditBar;
class PanelMaster;
class QWidget;
class WindowConfiguration;

// What the secondary display's window needs of the main window, which lives
// in a layer above it: the window arrangement (whose preview area it shows
// while the display is on), the panel groups its side docks borrow, the
// filmstrip its bottom dock borrows and the binding of its own bar. The main
// window implements it and hands itself to the secondary window.
class SecondaryWindowHost
{
public:
    virtual ~SecondaryWindowHost() = default;

    // The actions that say whether the display and which of its docks are
    // on; null where the main window has none (no display is made then).
    virtual WindowConfiguration* secondaryDisplayConfiguration() const = 0;
    // The main window's panel groups; null without panels.
    virtual PanelMaster* secondaryDisplayPanels() const = 0;
    // The filmstrip dock, taken out of the main window's bottom dock; null
    // where the launch has none (plug-in).
    virtual QWidget* lendFilmstripDock() = 0;
    // The filmstrip dock goes back where it was lent from.
    virtual void restoreFilmstripDock() = 0;
    // Binds the secondary window's bar to the main window's preview, grid,
    // selection, player and preferences.
    virtual void setUpSecondaryEditBar(MetadataEditBar* bar) = 0;
};
