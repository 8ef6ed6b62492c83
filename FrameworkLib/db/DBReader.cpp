#include "DBReader.h"

#include <QMutexLocker>

namespace {
// Reads come in bursts (a search, then the rows it shows): the next one
// usually arrives within this many microseconds of the last.
const int kIdleWait = 2000;
// The next search of a burst comes once the window has taken the last
// one's rows, some tens of microseconds later: for that long the reader
// stays awake rather than go to sleep and be woken.
const int kAwakeWait = 50;
// A burst runs in turns of this many milliseconds of the thread's loop.
const int kTurnBudget = 5;
} // namespace

DBReader::DBReader(std::shared_ptr<DBThread> thread)
    : DBQueryProcessor(std::move(thread))
{
    setIdleWait(kIdleWait);
    setAwakeWait(kAwakeWait);
    setTurnBudget(kTurnBudget);
    start();
}

bool DBReader::queueQueryGroup(const DBQueryGroup& group)
{
    QMutexLocker lock(&m_queueMutex);
    int at = 0;
    while (at < m_queue.size() && m_queue.at(at).priority <= group.priority)
        ++at;
    m_queue.insert(at, group);
    invokeIfIdle();
    return true;
}

int DBReader::execQueryGroup(const DBQueryGroup& group)
{
    int errors = 0;
    int index = 0;
    for (; index < group.queries.size() && !isQuitting(); ++index) {
        DBQuery query = group.queries.at(index).first;
        query.holdCallOuts();
        if (!query.prepare(connection())) {
            ++errors;
            query.markFailed();
        } else if (query.exec(group.queries.at(index).second)) {
            extractResults(query);
        } else if (query.hasError()) {
            query.markFailed();
        }
        query.reset();
        query.sendCallOuts();
    }
    // Reads left when the thread started quitting are never run.
    for (; index < group.queries.size(); ++index) {
        DBQuery query = group.queries.at(index).first;
        query.markFailed();
    }
    return errors;
}

void DBReader::onAboutToFinish()
{
    QList<DBQueryGroup> dropped;
    {
        QMutexLocker lock(&m_queueMutex);
        dropped.swap(m_queue);
    }
    failGroups(dropped);
}
