#pragma once

#include <functional>

class WhatsNewPane;

// One page of the introduction: the version it belongs to, its place within
// that version, and how to make it.
struct WhatsNewPaneRegistration
{
    int majorVersion = 0;
    int minorVersion = 0;
    int index = 0;
    // Returns a new pane, the caller's.
    std::function<WhatsNewPane*(int majorVersion, int minorVersion, int index)> factory;
};
