/*
 * Ties the queries of a group to string tags. addTaggedQuery() gives each query a watcher and
 * enters its tag in the pending set; the outcome takes the tag out again through finish(), which
 * reports done when the set is empty. Tags must be unique within an operation, as two queries
 * under one tag would count as one.
 */
#include "DBOpTaggedGroup.h"

#include "DBQueryWatcher.h"

DBOpTaggedGroup::DBOpTaggedGroup(QObject* parent)
    : DBOp(parent)
{
}

void DBOpTaggedGroup::addTaggedQuery(DBQueryGroup& group, const DBQuery& query, const DBQueryValues& values,
                                     const QString& tag)
{
    auto* watcher = new DBQueryWatcher(query, DBQueryWatcher::OutcomesOnly, this);
    connect(watcher, &DBQueryWatcher::commited, this, [this, tag] { finish(tag, true); });
    connect(watcher, &DBQueryWatcher::failed, this, [this, tag] { finish(tag, false); });
    // A cancel is reported for the operation as a whole; the tag stays pending and is not listed
    // as failed.
    connect(watcher, &DBQueryWatcher::canceled, this, [this] { notifyCanceled(); });
    group.addQuery(query, values);
    m_pending.insert(tag);
}

void DBOpTaggedGroup::startTaggedStatement(const QString& statement, int targetDatabase, const TaggedValues& tagged)
{
    DBQueryGroup group;
    group.priority = priority();
    group.keepOnQuit = true;
    group.targetDatabases = targetDatabase;
    const QStringList statements { statement };
    for (const auto& entry : tagged) {
        DBQuery query(statements, [](BasicQueryGroup& s, int p, DBQueryValues& v) {
            if (p != -1)
                return 1;
            // Every value of the tag is bound, so the statement must have a placeholder for each
            // key.
            for (auto value = v.constBegin(); value != v.constEnd(); ++value)
                s[0].bindValue(value.key(), value.value());
            return 0;
        });
        addTaggedQuery(group, query, entry.second, entry.first);
    }
    execQueryGroup(group);
}

void DBOpTaggedGroup::finish(const QString& tag, bool committed)
{
    // A second outcome for the same tag stops here, so that a failure is not listed twice.
    if (!m_pending.remove(tag))
        return;
    if (!committed) {
        m_failed << tag;
        tagFailed(tag);
    }
    if (m_pending.isEmpty() && isRunning())
        notifyDone();
}

DBOpTaggedGroup::TaggedValues DBOpTaggedGroup::taggedByPathId(const QList<qint64>& pathIds)
{
    TaggedValues tagged;
    // Id 42 gives the tag "42" with the number 42 as its bound value.
    for (const qint64 id : pathIds)
        tagged.append({ QString::number(id), { { QStringLiteral(":virtualpathid"), id } } });
    return tagged;
}
