#pragma once

#include <functional>
#include <string>

// Where blocking alerts go. The application installs a handler that shows a
// dialog and returns once the user has dismissed it; without one, or when the
// handler cannot show the alert (no display, another thread), callers fall
// back to their own plain output.
class AlertHook
{
public:
    // True when the alert was shown and dismissed.
    using Handler = std::function<bool(const std::string& header, const std::string& message)>;

    // Installs a handler and returns the one installed before (empty removes it).
    static Handler SetHandler(Handler handler);
    // Calls the installed handler on the calling thread; false when none is
    // installed or it showed nothing.
    static bool Show(const std::string& header, const std::string& message);
};
