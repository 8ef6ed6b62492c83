// A QThread's end as ThreadSanitizer sees it. Qt's threads are detached and
// never joined: wait() learns of the end under a Qt lock the sanitizer cannot
// see, so what the thread did would seem unordered with what the waiter does
// next. A thread started from our code releases, as it finishes, what a wait
// that saw it end acquires. Linked only into the sanitized thread tests.
#include "QtFunction.h"

#include <QThread>

#include <sanitizer/tsan_interface.h>

void QThread::start(Priority priority)
{
    static const auto start = qtFunction<void (*)(QThread*, Priority)>("_ZN7QThread5startENS_8PriorityE");
    // Emitted on the finishing thread itself, once run() has returned.
    QObject::connect(this, &QThread::finished, [this] { __tsan_release(this); });
    start(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto wait = qtFunction<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = wait(this, deadline);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    static const auto wait = qtFunction<bool (*)(QThread*, unsigned long)>("_ZN7QThread4waitEm");
    const bool ended = wait(this, time);
    if (ended)
        __tsan_acquire(this);
    return ended;
}
