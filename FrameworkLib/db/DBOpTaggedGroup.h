#pragma once

#include "DBOp.h"
#include "DBQuery.h"
#include "DBQueryGroup.h"

#include <QSet>
#include <QStringList>

// An operation that builds one query group itself, one query per tag (a
// folder, say); done() follows once every tag's query has ended, committed
// or failed.
class DBOpTaggedGroup : public DBOp
{
    Q_OBJECT
public:
    explicit DBOpTaggedGroup(QObject* parent = nullptr);

    // The tags whose query did not reach the catalog.
    QStringList failedTags() const { return m_failed; }
    bool hasFailed() const override { return !m_failed.isEmpty() || DBOp::hasFailed(); }

protected:
    using TaggedValues = QList<QPair<QString, DBQueryValues>>;

    // One tag per virtual path id, its decimal text, with the id bound to
    // ":virtualpathid".
    static TaggedValues taggedByPathId(const QList<qint64>& pathIds);
    void addTaggedQuery(DBQueryGroup& group, const DBQuery& query, const DBQueryValues& values, const QString& tag);
    // Runs one statement once per tag, bound with that tag's values, in one
    // group for the given catalog file (1 main, 2 extra) that the writer
    // keeps when asked to quit.
    void startTaggedStatement(const QString& statement, int targetDatabase, const TaggedValues& tagged);
    // A tag's query ended without committing; called before done().
    virtual void tagFailed(const QString&) {}

private:
    void finish(const QString& tag, bool committed);

    QSet<QString> m_pending;
    QStringList m_failed;
};
