#pragma once

#include "StandaloneHostAdapter.h"
#include "TestGraphicsApplication.h"

// A host in the given launch mode, the application's while it lives.
class LaunchModeHost : public StandaloneHostAdapter
{
public:
    explicit LaunchModeHost(int mode) : StandaloneHostAdapter(Standalone), mode_(mode)
    {
        application()->setHostAdapter(this);
    }
    ~LaunchModeHost() override { application()->setHostAdapter(nullptr); }

    int launchMode() override { return mode_; }
    bool isStandalone() override { return mode_ == Standalone; }
    QString hostVersion() override { return version; }

    // What the host says of its version; nothing by default.
    QString version;

private:
    static TestGraphicsApplication* application()
    {
        return static_cast<TestGraphicsApplication*>(BaseGraphicsApplication::app());
    }
    int mode_;
};
