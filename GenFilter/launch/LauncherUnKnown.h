#pragma once

#include "LauncherBase.h"

// The event loop of a launch whose mode is not known.
class LauncherUnKnown : public LauncherBase
{
public:
    static constexpr int kOffset = 2;

    int run(QApplication& application) override;
    int modeOffset() const override { return kOffset; }
};
