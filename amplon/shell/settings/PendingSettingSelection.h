#pragma once

#include <QString>

namespace amplon {

// A setting to be selected in the window's lists once the window is up,
// asked for by whoever knows of it before the window exists. Process-wide;
// the window takes it at start-up, and a request is taken once.
class PendingSettingSelection
{
public:
    struct Request
    {
        // The custom list's setting, else the built-in list's.
        bool userList = false;
        QString category;
        QString name;
        // The setting was changed since it was loaded: it is shown, not
        // loaded again, and not left selected.
        bool modified = false;
    };

    static void request(Request const& what);
    // The request, cleared; false when none is pending.
    static bool take(Request& what);
    static bool pending();
};

} // namespace amplon
