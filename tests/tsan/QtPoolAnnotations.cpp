// Work handed to a QThreadPool as ThreadSanitizer sees it. The pool hands a
// task to its thread under Qt's own locks, which the sanitizer cannot see,
// so what the starter did before would seem unordered with what the task
// does. Every start releases one shared point once the task is made, and
// every task acquires it before it runs: coarse, but it never orders less.
// One point, not one per task: the task could not read its own point before
// the acquire without racing with the start that wrote it. A runnable runs
// inside a runnable of ours that acquires first (QtConcurrent starts its
// tasks and map-reduce threads this way). The way back, from the end of
// the work to whoever waits for it, is told where the waits are: the
// pool's waitForDone, and a future's finish and the waits on it. The pool's
// own bookkeeping (its queue, its threads) is guarded by Qt's locks too: its
// reads and writes are not checked, in a start and on a pool thread between
// two tasks, where only Qt's code runs.
// Linked only into the sanitized thread tests.
#include "QtFunction.h"

#include <QFutureInterfaceBase>
#include <QRunnable>
#include <QThreadPool>

#include <sanitizer/tsan_interface.h>

#include <functional>

// In the sanitizer's run-time, not in its header.
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

namespace {

char poolStarts;
char poolTasksDone;

// A pool thread between two tasks, in the pool's own code, until the
// thread ends (the sanitizer wants no thread to end unchecked).
struct BetweenTasks
{
    bool now = false;
    ~BetweenTasks()
    {
        if (now)
            __tsan_ignore_thread_end();
    }
};

thread_local BetweenTasks betweenTasks;

void taskBegins()
{
    if (betweenTasks.now) {
        __tsan_ignore_thread_end();
        betweenTasks.now = false;
    }
    __tsan_acquire(&poolStarts);
}

void taskEnds()
{
    __tsan_release(&poolTasksDone);
    __tsan_ignore_thread_begin();
    betweenTasks.now = true;
}

// The pool's bookkeeping in a start, unchecked while it lives.
struct PoolBookkeeping
{
    PoolBookkeeping() { __tsan_ignore_thread_begin(); }
    ~PoolBookkeeping() { __tsan_ignore_thread_end(); }
    PoolBookkeeping(const PoolBookkeeping&) = delete;
    PoolBookkeeping& operator=(const PoolBookkeeping&) = delete;
};

// Runs the runnable it was made for once the start is acquired, and deletes
// it afterwards when the pool would have. The pool's count of starts of one
// auto-deleting runnable is not kept: none of ours is started twice.
class AcquiringRunnable : public QRunnable
{
public:
    explicit AcquiringRunnable(QRunnable* runnable)
        : runnable_(runnable)
        , owned_(runnable->autoDelete())
    {
    }

    // A task the pool drops unrun (clear()) goes with it, as in the pool.
    ~AcquiringRunnable() override
    {
        if (owned_ && !ran_)
            delete runnable_;
    }

    // The caller keeps its runnable (a start the pool refused).
    void disown() { owned_ = false; }

    void run() override
    {
        taskBegins();
        ran_ = true;
        // A runnable not owned may be gone once its run returns (a map-reduce
        // thread that ends last deletes its engine).
        runnable_->run();
        if (owned_)
            delete runnable_;
        taskEnds();
    }

private:
    QRunnable* runnable_;
    bool owned_;
    bool ran_ = false;
};

// The function run once the start is acquired; the start is released here,
// once the task is made.
std::function<void()> acquiringTask(std::function<void()> functionToRun)
{
    std::function<void()> task = [run = std::move(functionToRun)]() mutable {
        taskBegins();
        run();
        // What the function holds goes here, not in the pool's code after.
        run = nullptr;
        taskEnds();
    };
    __tsan_release(&poolStarts);
    return task;
}

} // namespace

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    using Start = void (*)(QThreadPool*, std::function<void()>, int);
    static const auto start = qtFunction<Start>("_ZN11QThreadPool5startESt8functionIFvvEEi");
    if (!functionToRun) {
        start(this, std::move(functionToRun), priority);
        return;
    }
    std::function<void()> task = acquiringTask(std::move(functionToRun));
    PoolBookkeeping bookkeeping;
    start(this, std::move(task), priority);
}

void QThreadPool::start(QRunnable* runnable, int priority)
{
    static const auto start = qtFunction<void (*)(QThreadPool*, QRunnable*, int)>("_ZN11QThreadPool5startEP9QRunnablei");
    if (!runnable) {
        start(this, runnable, priority);
        return;
    }
    auto* task = new AcquiringRunnable(runnable);
    __tsan_release(&poolStarts);
    PoolBookkeeping bookkeeping;
    start(this, task, priority);
}

bool QThreadPool::tryStart(QRunnable* runnable)
{
    static const auto tryStart = qtFunction<bool (*)(QThreadPool*, QRunnable*)>("_ZN11QThreadPool8tryStartEP9QRunnable");
    if (!runnable)
        return tryStart(this, runnable);
    auto* task = new AcquiringRunnable(runnable);
    __tsan_release(&poolStarts);
    bool started;
    {
        PoolBookkeeping bookkeeping;
        started = tryStart(this, task);
    }
    if (started)
        return true;
    task->disown();
    delete task;
    return false;
}

bool QThreadPool::tryStart(std::function<void()> functionToRun)
{
    using TryStart = bool (*)(QThreadPool*, std::function<void()>);
    static const auto tryStart = qtFunction<TryStart>("_ZN11QThreadPool8tryStartESt8functionIFvvEE");
    if (!functionToRun)
        return tryStart(this, std::move(functionToRun));
    std::function<void()> task = acquiringTask(std::move(functionToRun));
    bool started;
    {
        PoolBookkeeping bookkeeping;
        started = tryStart(this, std::move(task));
    }
    return started;
}

bool QThreadPool::waitForDone(int msecs)
{
    static const auto waitForDone = qtFunction<bool (*)(QThreadPool*, int)>("_ZN11QThreadPool11waitForDoneEi");
    const bool done = waitForDone(this, msecs);
    if (done)
        __tsan_acquire(&poolTasksDone);
    return done;
}

namespace {

// The point a future's finish releases and its waits acquire: the mutex its
// copies share stands for the state they share.
void* finishPoint(const QFutureInterfaceBase* future)
{
    return &future->mutex(0);
}

} // namespace

void QFutureInterfaceBase::reportFinished()
{
    static const auto reportFinished = qtFunction<void (*)(QFutureInterfaceBase*)>("_ZN20QFutureInterfaceBase14reportFinishedEv");
    __tsan_release(finishPoint(this));
    reportFinished(this);
}

void QFutureInterfaceBase::waitForFinished()
{
    static const auto waitForFinished = qtFunction<void (*)(QFutureInterfaceBase*)>("_ZN20QFutureInterfaceBase15waitForFinishedEv");
    waitForFinished(this);
    __tsan_acquire(finishPoint(this));
}

void QFutureInterfaceBase::waitForResult(int resultIndex)
{
    static const auto waitForResult = qtFunction<void (*)(QFutureInterfaceBase*, int)>("_ZN20QFutureInterfaceBase13waitForResultEi");
    waitForResult(this, resultIndex);
    // A wait for one result may end before the finish; acquiring then orders
    // nothing more than the result's own lock does.
    __tsan_acquire(finishPoint(this));
}
