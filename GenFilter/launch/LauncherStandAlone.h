#pragma once

#include "LauncherBase.h"

// The event loop of a standalone launch.
class LauncherStandAlone : public LauncherBase
{
public:
    static constexpr int kOffset = 1;

    int run(QApplication& application) override;
    int modeOffset() const override { return kOffset; }
};
