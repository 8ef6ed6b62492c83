#pragma once

#include <memory>

class MediaParams;

// What the whole-image filter and its service ask of the application: how the
// program was launched and the main window's current edit. The application
// object installs its implementation at start-up; without one the program
// counts as standalone without a main window (no user interface, bulk runs).
class FilterHost
{
public:
    // Values of launchMode().
    static constexpr int Standalone = 1;
    static constexpr int ExternalEditor = 2;
    static constexpr int PluginServer = 3;

    virtual ~FilterHost() = default;

    virtual int launchMode() const = 0;
    // The main window's current edit; null when there is no main window.
    virtual std::shared_ptr<const MediaParams> mainWindowParameters() const = 0;
    // Sets or clears the main window's modified state; false when the main
    // window keeps none (no editing window).
    virtual bool setMainWindowModified(bool modified);

    // The installed host, or null. Not owned; installed on the main thread.
    static FilterHost *current();
    static void install(FilterHost *host);

    // launchMode() of the installed host; Standalone without one.
    static int currentLaunchMode();
    // mainWindowParameters() of the installed host; null without one.
    static std::shared_ptr<const MediaParams> currentMainWindowParameters();
    // setMainWindowModified of the installed host; false without one.
    static bool setCurrentMainWindowModified(bool modified);
};
