#pragma once

#include "DBQueryProcessor.h"

#include <QSqlQuery>

// Runs every group that writes, each in one transaction. Each query runs
// inside a savepoint of its own: a query that fails is rolled back alone and
// its watchers hear failed(); the others are committed together. Nothing
// queued is dropped: a quit request waits until the queue is empty, and a
// thread ended at once runs what is left, in queue order, before it closes.
class DBWriter : public DBQueryProcessor
{
    Q_OBJECT
public:
    explicit DBWriter(std::shared_ptr<DBThread> thread);

    bool queueQueryGroup(const DBQueryGroup& group) override;
    int execQueryGroup(const DBQueryGroup& group) override;

protected slots:
    void onAboutToFinish() override;

protected:
    QString stateSuffix() const override { return QStringLiteral(" "); }

private:
    int insertionPoint(const DBQueryGroup& group) const;
    bool runStatement(const QString& sql);
    bool beginTransaction();
    bool endTransaction(bool commit);
    // Commit or roll back the open transaction of the thread's connection.
    bool commitTransaction();
    bool rollbackTransaction();

    bool m_transactionOpen = false;
};
