// A function handed to a QThreadPool as ThreadSanitizer sees it. The pool
// hands the task to its thread under Qt's own locks, which the sanitizer
// cannot see, so what the starter did before would seem unordered with what
// the task does. The start releases a point of its own that the task
// acquires before it runs. Linked only into the sanitized thread tests.
#include "QtFunction.h"

#include <QThreadPool>

#include <sanitizer/tsan_interface.h>

#include <functional>
#include <memory>

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    using Start = void (*)(QThreadPool*, std::function<void()>, int);
    static const auto start = qtFunction<Start>("_ZN11QThreadPool5startESt8functionIFvvEEi");
    if (!functionToRun) {
        start(this, std::move(functionToRun), priority);
        return;
    }
    // Owned by the task, so a point is never reused while a task waits.
    auto point = std::make_shared<char>();
    __tsan_release(point.get());
    start(this,
          [point, task = std::move(functionToRun)] {
              __tsan_acquire(point.get());
              task();
          },
          priority);
}
