// Runs a worker on a pooled thread under an application object, hands it
// to deleteLater as a panel going with its window does, then lets the
// application go while the process goes on: prints "stopped" when the
// worker was deleted on its own thread and that thread had ended with the
// application, "running" when the thread's event loop outlived it (where a
// late event would reach the application already gone).
#include "BFThread.h"
#include "BFThreadPool.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> deletedOnItsThread{false};
std::atomic<QThread*> runThread{nullptr};
QSemaphore ran;

class Worker : public BFThread
{
public:
    ~Worker() override { deletedOnItsThread = QThread::currentThread() == runThread.load(); }
    void process() override
    {
        runThread = QThread::currentThread();
        ran.release();
    }
};

} // namespace

int main(int argc, char** argv)
{
    auto* app = new QCoreApplication(argc, argv);
    BFThreadPool* pool = BFThreadPool::instance();
    auto* worker = new Worker;
    pool->addThread(QStringLiteral("AtExit"), worker);
    pool->start(worker);
    if (!ran.tryAcquire(1, 10000)) {
        std::fprintf(stderr, "the worker never ran\n");
        return 2;
    }
    QThread* thread = worker->thread();
    pool->removeThread(worker);
    worker->deleteLater();
    delete app;
    const bool stopped = deletedOnItsThread && !thread->isRunning();
    std::printf(stopped ? "stopped\n" : "running\n");
    std::fflush(stdout);
    return 0;
}
