#pragma once

#include "LauncherBase.h"

// The event loop of a external-editor launch.
class LauncherExternal : public LauncherBase
{
public:
    static constexpr int kOffset = 3;

    int run(QApplication& application) override;
    int modeOffset() const override { return kOffset; }
};
