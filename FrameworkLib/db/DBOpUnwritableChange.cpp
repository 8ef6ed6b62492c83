/*
 * Reports a change as failed without running a query: start() logs the reason and sets one flag,
 * which moves the items from mediaItems() to failedMediaItems().
 */
#include "DBOpUnwritableChange.h"

#include "LogToConsole.h"

DBOpUnwritableChange::DBOpUnwritableChange(int kind, const MediaList& items, const QString& reason, QObject* parent)
    : DBOp(parent)
    , m_kind(kind)
    , m_items(items)
    , m_reason(reason)
{
}

void DBOpUnwritableChange::start()
{
    LogToConsole(QStringLiteral("DBOpUnwritableChange::start: a change of kind %1 (%2 items) is not written: %3")
                     .arg(m_kind)
                     .arg(m_items.size())
                     .arg(m_reason));
    // Set before the notifications, so that a listener asking hasFailed() during them gets true.
    m_started = true;
    notifyStarted();
    notifyDone();
}
