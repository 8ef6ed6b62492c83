#include "DBQueryProcessor.h"

#include "DBThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutexLocker>
#include <QTimer>

#include <chrono>

DBQueryProcessor::DBQueryProcessor(std::shared_ptr<DBThread> thread)
    : m_thread(thread)
{
    qRegisterMetaType<DBQuery>("DBQuery");
    qRegisterMetaType<DBRows>("DBRows");
    // A timer the thread starts for itself wakes nothing: a posted call
    // would write to the thread's own wake-up descriptor, twice a group.
    m_nextTurn = new QTimer(this);
    m_nextTurn->setSingleShot(true);
    m_nextTurn->setInterval(0);
    connect(m_nextTurn, &QTimer::timeout, this, &DBQueryProcessor::extract);
    moveToThread(thread.get());
    connect(thread.get(), &QThread::started, this, &DBQueryProcessor::onThreadStarted);
    connect(thread.get(), &DBThread::aboutToFinish, m_nextTurn, &QTimer::stop, Qt::DirectConnection);
    connect(thread.get(), &DBThread::aboutToFinish, this, &DBQueryProcessor::onAboutToFinish, Qt::DirectConnection);
    thread->setController(this);
}

DBQueryProcessor::~DBQueryProcessor()
{
    QList<DBQueryGroup> left;
    {
        QMutexLocker lock(&m_queueMutex);
        left.swap(m_queue);
    }
    failGroups(left);
}

void DBQueryProcessor::start()
{
    if (auto thread = m_thread.lock())
        thread->start(QThread::InheritPriority);
}

void DBQueryProcessor::readyToQuit(bool& ok)
{
    QMutexLocker lock(&m_queueMutex);
    ok = m_queue.isEmpty() || holdsQueue();
}

bool DBQueryProcessor::isIdle() const
{
    QMutexLocker lock(&m_queueMutex);
    return m_queue.isEmpty();
}

int DBQueryProcessor::queuedCount() const
{
    QMutexLocker lock(&m_queueMutex);
    return m_queue.size();
}

void DBQueryProcessor::quit()
{
    auto thread = m_thread.lock();
    if (!thread)
        return;
    if (!m_threadKeepAlive)
        m_threadKeepAlive = thread;
    thread->quit();
    QMutexLocker lock(&m_queueMutex);
    m_arrived.store(true, std::memory_order_release);
    m_queued.wakeAll();
}

bool DBQueryProcessor::isQuitting() const
{
    auto thread = m_thread.lock();
    return !thread || thread->isQuitting();
}

bool DBQueryProcessor::isThreadRunning() const
{
    auto thread = m_thread.lock();
    return thread && thread->isRunning();
}

DBStatementCache DBQueryProcessor::connection()
{
    auto thread = m_thread.lock();
    if (thread && thread->statementCache())
        return *thread->statementCache();
    return m_ownConnection;
}

void DBQueryProcessor::invokeIfIdle()
{
    // Called with the queue mutex held.
    if (m_waiting) {
        m_arrived.store(true, std::memory_order_release);
        if (!m_awake) {
            m_arrivedAt = std::chrono::steady_clock::now();
            m_queued.wakeOne();
        }
        return;
    }
    auto thread = m_thread.lock();
    if (!thread || thread->isIdle())
        QMetaObject::invokeMethod(this, "extract", Qt::QueuedConnection);
}

void DBQueryProcessor::extract()
{
    // An extract() posted before this turn began, and taken between its
    // groups, leaves the queue to the turn.
    if (m_inTurn)
        return;
    m_inTurn = true;
    QElapsedTimer turn;
    turn.start();
    for (;;) {
        {
            auto thread = m_thread.lock();
            if (!thread || thread->isQuitting())
                break;
        }
        if (!processNextQueryGroup())
            break;
        // The next group on a later turn, so that the thread's other events
        // are not held up by a long burst.
        if (m_turnBudgetMilliseconds <= 0 || turn.elapsed() >= m_turnBudgetMilliseconds) {
            m_nextTurn->start();
            break;
        }
        // What was posted to the thread meanwhile (a quit, a call) is
        // taken between the groups, as between turns.
        QCoreApplication::sendPostedEvents();
    }
    m_inTurn = false;
}

bool DBQueryProcessor::processNextQueryGroup()
{
    auto thread = m_thread.lock();
    if (!thread)
        return false;
    DBQueryGroup group;
    int remaining = 0;
    bool emptied = false;
    {
        // Finding the queue empty and marking the thread idle happen under
        // one lock, so a group queued meanwhile always gets its extract().
        // While the thread waits on the queue it is not idle: a group queued
        // then wakes the wait instead.
        QMutexLocker lock(&m_queueMutex);
        if (m_queue.isEmpty())
            waitForNextGroup();
        if (!m_queue.isEmpty() && !holdsQueue()) {
            group = takeNextGroup();
            remaining = m_queue.size();
            thread->setIdle(false);
        } else {
            thread->setIdle(true);
            emptied = true;
        }
    }
    if (emptied) {
        onQueueEmptied();
        return false;
    }
    const QString tail = stateSuffix();
    setThreadState(QStringLiteral("Executing query group. Size: %1 Queue size: %2.").arg(group.size()).arg(remaining) +
                   tail);
    const int errors = runQueryGroup(group);
    setThreadState(QStringLiteral("Executed query group. Size = %1. Errors: %2 Queue size: %3.")
                       .arg(group.size())
                       .arg(errors)
                       .arg(remaining) +
                   tail);
    return true;
}

namespace {

// Tells the core that this is a wait loop: the other hardware thread of the
// core runs on, and the loop draws less power.
inline void pauseBriefly()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

void DBQueryProcessor::waitForNextGroup()
{
    if (m_idleWaitMicroseconds <= 0)
        return;
    const QDeadlineTimer deadline(std::chrono::microseconds(m_idleWaitMicroseconds), Qt::PreciseTimer);
    m_waiting = true;
    const std::chrono::microseconds awakeWait(m_awakeWaitMicroseconds);
    const bool stayAwake = awakeWait.count() > 0 && m_awakePays;
    const auto since = std::chrono::steady_clock::now();
    if (stayAwake) {
        m_awake = true;
        m_arrived.store(false, std::memory_order_relaxed);
        m_queueMutex.unlock();
        while (!m_arrived.load(std::memory_order_acquire) && std::chrono::steady_clock::now() - since < awakeWait)
            pauseBriefly();
        m_queueMutex.lock();
        m_awake = false;
        // Reads that trickle in, each after the awake wait, would each cost
        // one of a core: the next wait sleeps at once.
        m_awakePays = !m_queue.isEmpty();
    }
    while (m_queue.isEmpty() && !isQuitting() && !deadline.hasExpired())
        m_queued.wait(&m_queueMutex, deadline);
    // A read that woke the thread within the awake wait: a burst again.
    if (!stayAwake && !m_queue.isEmpty() && m_arrivedAt - since < awakeWait)
        m_awakePays = true;
    m_waiting = false;
}

DBQueryGroup DBQueryProcessor::takeNextGroup()
{
    return m_queue.takeFirst();
}

int DBQueryProcessor::runQueryGroup(const DBQueryGroup& group)
{
    // Cancels and quit requests are seen between groups: extract() runs the
    // next one on a later turn of the event loop, or after taking the calls
    // posted to the processor meanwhile.
    return execQueryGroup(group);
}

void DBQueryProcessor::setThreadState(const QString& line)
{
    if (auto thread = m_thread.lock())
        thread->setStatusLine(line);
}

void DBQueryProcessor::extractResults(DBQuery& query)
{
    if (!query.hasRows())
        return;
    query.beginExtraction();
    while (!isQuitting() && query.fetch(DBQuery::FetchBatch)) {
    }
    query.endExtraction();
    emit resultsFetched(query);
}

void DBQueryProcessor::failGroups(const QList<DBQueryGroup>& groups)
{
    for (const DBQueryGroup& group : groups) {
        for (const auto& entry : group.queries) {
            DBQuery query = entry.first;
            query.markFailed();
        }
    }
}
