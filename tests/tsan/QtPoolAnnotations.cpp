// A function handed to a QThreadPool as ThreadSanitizer sees it. The pool
// hands the task to its thread under Qt's own locks, which the sanitizer
// cannot see, so what the starter did before would seem unordered with what
// the task does. Every start releases one shared point once the task is
// made, and every task acquires it before it runs: coarse, but it never
// orders less. One point, not one per task: the task could not read its own
// point before the acquire without racing with the start that wrote it.
// Linked only into the sanitized thread tests.
#include "QtFunction.h"

#include <QThreadPool>

#include <sanitizer/tsan_interface.h>

#include <functional>

namespace {

char poolStarts;

} // namespace

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    using Start = void (*)(QThreadPool*, std::function<void()>, int);
    static const auto start = qtFunction<Start>("_ZN11QThreadPool5startESt8functionIFvvEEi");
    if (!functionToRun) {
        start(this, std::move(functionToRun), priority);
        return;
    }
    std::function<void()> task = [run = std::move(functionToRun)] {
        __tsan_acquire(&poolStarts);
        run();
    };
    __tsan_release(&poolStarts);
    start(this, std::move(task), priority);
}
