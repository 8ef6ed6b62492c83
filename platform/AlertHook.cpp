#include "AlertHook.h"

#include <mutex>

namespace
{
std::mutex& HandlerMutex()
{
    static std::mutex mutex;
    return mutex;
}

AlertHook::Handler& CurrentHandler()
{
    static AlertHook::Handler handler;
    return handler;
}

AlertHook::QuestionHandler& CurrentQuestionHandler()
{
    static AlertHook::QuestionHandler handler;
    return handler;
}
} // namespace

AlertHook::Handler AlertHook::SetHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(HandlerMutex());
    Handler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

bool AlertHook::Show(const std::string& header, const std::string& message)
{
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(HandlerMutex());
        handler = CurrentHandler();
    }
    if (!handler)
        return false;
    // Not under the lock: the handler blocks until the alert is dismissed.
    return handler(header, message);
}

AlertHook::QuestionHandler AlertHook::SetQuestionHandler(QuestionHandler handler)
{
    std::lock_guard<std::mutex> lock(HandlerMutex());
    QuestionHandler previous = std::move(CurrentQuestionHandler());
    CurrentQuestionHandler() = std::move(handler);
    return previous;
}

int AlertHook::Ask(const std::string& text, const std::string& informative, const std::vector<std::string>& buttons)
{
    QuestionHandler handler;
    {
        std::lock_guard<std::mutex> lock(HandlerMutex());
        handler = CurrentQuestionHandler();
    }
    if (!handler)
        return -1;
    // Not under the lock: the handler blocks until a button is chosen.
    return handler(text, informative, buttons);
}
