#pragma once

#include <functional>
#include <string>
#include <vector>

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

    // A blocking question: its text, the informative text below it and the
    // buttons' titles, the first the default. The index of the button chosen,
    // or -1 when nothing was shown.
    using QuestionHandler =
        std::function<int(const std::string& text, const std::string& informative, const std::vector<std::string>& buttons)>;

    static QuestionHandler SetQuestionHandler(QuestionHandler handler);
    // Calls the installed question handler on the calling thread; -1 when
    // none is installed or it showed nothing.
    static int Ask(const std::string& text, const std::string& informative, const std::vector<std::string>& buttons);
};
