#pragma once

#include "LauncherBase.h"

// The event loop of a plug-in server launch.
class LauncherPlugin : public LauncherBase
{
public:
    static constexpr int kOffset = 4;

    int run(QApplication& application) override;
    int modeOffset() const override { return kOffset; }
};
