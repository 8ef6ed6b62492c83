#include "PoolWorkQueue.h"

#include <QRunnable>
#include <QThreadPool>

#include <deque>
#include <mutex>

namespace amplon {

namespace {

// The queue and its lock are never destroyed: the global pool outlives the
// program's other statics, and work it still runs as the program ends (a
// block being freed, say) must find them.
std::mutex& QueueLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::deque<std::function<void()>>& Queue()
{
    static auto* queue = new std::deque<std::function<void()>>;
    return *queue;
}

// Every start of it runs the oldest queued work; it holds no state.
class QueueRunner : public QRunnable
{
public:
    QueueRunner() { setAutoDelete(false); }

    void run() override
    {
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> guard(QueueLock());
            if (Queue().empty())
                return;
            work = std::move(Queue().front());
            Queue().pop_front();
        }
        work();
    }
};

QueueRunner& Runner()
{
    // Never destroyed: the pool may still hold it as the program ends.
    static QueueRunner* runner = new QueueRunner;
    return *runner;
}

} // namespace

void PoolWorkQueue::Post(std::function<void()> work)
{
    QueueRunner& runner = Runner();
    {
        std::lock_guard<std::mutex> guard(QueueLock());
        Queue().push_back(std::move(work));
    }
    QThreadPool::globalInstance()->start(&runner);
}

} // namespace amplon
