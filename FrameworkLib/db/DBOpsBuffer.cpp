#include "DBOpsBuffer.h"

#include "DBOp.h"
#include "LogToConsole.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

namespace {
const int kBatchEntries = 50;
const int kWaitMs = 500;
// No change for this long ends the run: the last changes of a scan are cut
// then, not up to kWaitMs later.
const int kQuietMs = 20;

// Each item object once, at the place of its last occurrence, so that of two
// changes of one object the later is the one written.
MediaList uniqueObjects(const MediaList& items)
{
    QSet<const MediaItem*> seen;
    MediaList kept;
    for (int i = items.size() - 1; i >= 0; --i) {
        if (seen.contains(items.at(i).get()))
            continue;
        seen.insert(items.at(i).get());
        kept.prepend(items.at(i));
    }
    return kept;
}
} // namespace

DBOpsBuffer::DBOpsBuffer(const DBIdProvider& ids, QObject* parent)
    : QObject(parent)
    , m_ids(ids)
{
    qRegisterMetaType<DBOp*>("DBOp*");
    qRegisterMetaType<DBOperationType>("DBOperationType");
}

void DBOpsBuffer::queueChange(DBOperationType kind, const MediaList& items)
{
    if (!items.isEmpty())
        append({ kind, items, QVariant() });
}

void DBOpsBuffer::queueChange(DBOperationType kind, const QVariant& extra)
{
    if (!extra.isNull())
        append({ kind, MediaList(), extra });
}

void DBOpsBuffer::queueChange(DBOperationType kind, const MediaList& items, const QVariant& extra)
{
    if (!items.isEmpty() && !extra.isNull())
        append({ kind, items, extra });
}

void DBOpsBuffer::append(const ChangeEntry& entry)
{
    QMutexLocker lock(&m_mutex);
    m_queue.append(entry);
    m_sinceLastChange.start();
    // A full batch is cut at once, not at the next look.
    if (m_queue.size() == 1 || m_queue.size() == kBatchEntries)
        QMetaObject::invokeMethod(this, "processChanges", Qt::QueuedConnection);
}

void DBOpsBuffer::beginOperation()
{
    QMutexLocker lock(&m_mutex);
    ++m_openOperations;
}

void DBOpsBuffer::endOperation()
{
    QMutexLocker lock(&m_mutex);
    if (m_openOperations == 0) {
        LogToConsole(QStringLiteral("DBOpsBuffer::endOperation: no operation was begun."));
        return;
    }
    // The looks made during the operation let their changes wait.
    if (--m_openOperations == 0 && !m_queue.isEmpty())
        QMetaObject::invokeMethod(this, "processChanges", Qt::QueuedConnection);
}

bool DBOpsBuffer::hasPendingChanges() const
{
    QMutexLocker lock(&m_mutex);
    return !m_queue.isEmpty();
}

bool DBOpsBuffer::hasUnwrittenChanges() const
{
    QMutexLocker lock(&m_mutex);
    return !m_queue.isEmpty() || m_cutting > 0 || !m_unfinished.isEmpty();
}

void DBOpsBuffer::processChanges()
{
    QMutexLocker lock(&m_mutex);
    const int count = m_queue.size();
    if (count == 0 || m_openOperations > 0)
        return;
    if (count >= kBatchEntries) {
        lock.unlock();
        flush(true);
        return;
    }
    if (m_waiting) {
        if (m_waitTimer.elapsed() < kWaitMs && m_sinceLastChange.elapsed() < kQuietMs) {
            QTimer::singleShot(kQuietMs, this, &DBOpsBuffer::processChanges);
            return;
        }
        lock.unlock();
        flush(true);
        return;
    }
    m_waiting = true;
    QTimer::singleShot(kQuietMs, this, &DBOpsBuffer::processChanges);
    m_waitTimer.start();
}

void DBOpsBuffer::flush(bool track)
{
    QVector<ChangeEntry> entries;
    {
        QMutexLocker lock(&m_mutex);
        entries.swap(m_queue);
        // The wait ends with the changes it waited for: the next change
        // begins a wait of its own rather than find this one long over.
        m_waiting = false;
        // Out of the queue and not yet in an operation: still unwritten.
        ++m_cutting;
    }
    int i = 0;
    while (i < entries.size()) {
        const ChangeEntry& first = entries.at(i);
        if (!first.extra.isNull()) {
            startGroup(first.kind, first.items, first.extra, track);
            ++i;
            continue;
        }
        MediaList items;
        int j = i;
        for (; j < entries.size() && entries.at(j).kind == first.kind && entries.at(j).extra.isNull(); ++j)
            items += entries.at(j).items;
        startGroup(first.kind, uniqueObjects(items), QVariant(), track);
        i = j;
    }
    QMutexLocker lock(&m_mutex);
    --m_cutting;
}

void DBOpsBuffer::startGroup(DBOperationType kind, const MediaList& items, const QVariant& extra, bool track)
{
    if (items.isEmpty() && extra.isNull())
        return;
    const QList<DBOp*> ops = DBOp::createOperations(m_ids, kind, items, extra, track ? this : nullptr);
    for (DBOp* op : ops) {
        if (track) {
            {
                QMutexLocker lock(&m_mutex);
                m_unfinished.insert(op);
            }
            connect(op, &DBOp::done, this, &DBOpsBuffer::onDBOpDone, Qt::QueuedConnection);
            connect(op, &DBOp::canceled, this, [this, op] {
                if (forget(op))
                    emit written();
            }, Qt::QueuedConnection);
            emit dbOpStarted(kind, op);
        } else {
            connect(op, &DBOp::done, op, &QObject::deleteLater);
            // Outcomes reach the operation on its thread: once that thread
            // has ended (the last flush at shutdown) none comes any more.
            connect(QThread::currentThread(), &QThread::finished, op, &QObject::deleteLater);
        }
        op->start();
    }
}

bool DBOpsBuffer::forget(const DBOp* op)
{
    QMutexLocker lock(&m_mutex);
    return m_unfinished.remove(op) && m_queue.isEmpty() && m_cutting == 0 && m_unfinished.isEmpty();
}

void DBOpsBuffer::onDBOpDone(DBOp* dbOp)
{
    const bool allWritten = forget(dbOp);
    emit dbOpDone(dbOp);
    if (allWritten)
        emit written();
    dbOp->deleteLater();
}
