#pragma once

#include "FilterHost.h"

#include <memory>

#include <QList>

// A filter host whose launch mode and main-window edit the test sets; it
// records the modified states asked of the main window.
class FakeFilterHost : public FilterHost
{
public:
    int mode = Standalone;
    std::shared_ptr<const MediaParams> params;
    QList<bool> modifiedStates;
    int launchMode() const override { return mode; }
    std::shared_ptr<const MediaParams> mainWindowParameters() const override { return params; }
    bool setMainWindowModified(bool modified) override
    {
        modifiedStates.append(modified);
        return true;
    }
};
