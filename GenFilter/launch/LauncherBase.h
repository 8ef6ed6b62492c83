#pragma once

class QApplication;

// Runs the application's event loop for one launch mode. run returns the
// loop's exit code plus modeOffset(); main subtracts the offset again.
class LauncherBase
{
public:
    virtual ~LauncherBase() = default;
    virtual int run(QApplication& application) = 0;
    virtual int modeOffset() const = 0;

    // The launcher for a host adapter's launch mode: 1 standalone, 2 external
    // editor, 3 plug-in; anything else, or no adapter, the undetermined one.
    // The caller owns the result.
    static LauncherBase* create(bool hasHostAdapter, int launchMode);
};
