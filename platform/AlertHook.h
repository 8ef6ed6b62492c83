#pragma once

#include <functional>
#include <string>

// Where blocking alerts go. The application installs a handler that shows a
// dialog and returns once the user has dismissed it; without one, callers
// fall back to their own plain output.
class AlertHook
{
public:
    using Handler = std::function<void(const std::string& header, const std::string& message)>;

    // Installs a handler and returns the one installed before (empty removes it).
    static Handler SetHandler(Handler handler);
    // Calls the installed handler on the calling thread; false when none is
    // installed, and then nothing was shown.
    static bool Show(const std::string& header, const std::string& message);
};
