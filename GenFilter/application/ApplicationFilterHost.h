#pragma once

#include "FilterHost.h"

// The filter host of the main program: the launch mode of the application's
// host adapter. The main window's current edit is not offered yet (the
// editing window has no edit of its own so far), so titles and mode queries
// outside plug-in mode see no main window.
//
// Install it once the application object exists, next to creating the
// general filter service:
//   static ApplicationFilterHost host;
//   FilterHost::install(&host);
class ApplicationFilterHost : public FilterHost
{
public:
    // The host adapter's launch mode; Standalone without an application
    // object or adapter.
    int launchMode() const override;
    std::shared_ptr<const MediaParams> mainWindowParameters() const override;
    // Through the main window's setModifiedFlag(bool); false, with a log
    // line, for a main window without it.
    bool setMainWindowModified(bool modified) override;
};
