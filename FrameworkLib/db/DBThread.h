#pragma once

#include "DBOperationParams.h"
#include "DBStatementCache.h"
#include "Stateful.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class AbstractDBThreadController;
class DBConnection;
class DBThreadController;

// A thread that owns one catalog connection (and optionally a second one to
// the other file). It opens its own connections when it starts, runs an
// event loop in which its processor works, and closes them at the end.
class DBThread : public QThread, public Stateful
{
    Q_OBJECT
public:
    enum Kind { Reader = 0, Writer = 1, Pool = 2 };

    // connection is the template: the thread makes its own connection to the
    // same file, named name, on the thread itself.
    DBThread(int kind, DBConnection* connection, const QString& name, QObject* parent = nullptr);
    ~DBThread() override;

    int kind() const { return m_kind; }
    QString name() const { return m_name; }

    bool isQuitting() const { return m_quitting; }
    bool isIdle() const { return m_idle; }
    void setIdle(bool idle) { m_idle = idle; }

    void setController(AbstractDBThreadController* controller);
    DBThreadController* threadController() const { return m_threadController; }

    // Ends the event loop at once, without asking the controller.
    void quit();
    // The quit protocol: ends the loop when the controller is ready, else
    // asks again later on this thread.
    void internalQuit();

    void attachSecondaryDatabase(DBConnection* connection, const QString& name);

    // On the database thread while it runs.
    DBConnection* connection() const { return m_connection; }
    DBStatementCache* statementCache() { return m_statementCache.get(); }
    DBConnection* secondaryConnection() const { return m_secondaryConnection; }
    DBStatementCache* secondaryStatementCache() { return m_secondaryStatementCache.get(); }
    QSqlQuery prepare(const QString& sql, bool* ok = nullptr);
    void release(QSqlQuery& query);
    QSqlQuery prepareSecondary(const QString& sql, bool* ok = nullptr);
    void releaseSecondary(QSqlQuery& query);

    // Runs one statement on the thread's connection, retrying up to three
    // times at once when the database is busy. On the database thread.
    static bool execQuery(DBThread* thread, DBStatementCache* connection, const QString& sql,
                          const std::function<void(QSqlQuery&)>& bind,
                          const std::function<void(const QSqlRecord&)>& onRow);
    // The same, handing each row as the query positioned on it, for readers
    // of many rows that take a few values each (no record is built).
    static bool execQueryRows(DBThread* thread, DBStatementCache* connection, const QString& sql,
                              const std::function<void(QSqlQuery&)>& bind,
                              const std::function<void(const QSqlQuery&)>& onRow);

signals:
    void aboutToFinish();

public slots:
    // Slot form of the quit protocol, for queued calls.
    void internalQuitSlot() { internalQuit(); }

protected:
    void run() override;

private:
    struct Template
    {
        QString filePath;
        DBOperationParams params;
        QString name;
        bool present = false;
    };

    void releaseConnections();

    int m_kind;
    QString m_name;
    Template m_template;
    Template m_secondaryTemplate;
    DBConnection* m_connection = nullptr;
    std::unique_ptr<DBStatementCache> m_statementCache;
    DBConnection* m_secondaryConnection = nullptr;
    std::unique_ptr<DBStatementCache> m_secondaryStatementCache;
    std::atomic<bool> m_quitting { false };
    std::atomic<bool> m_idle { true };
    AbstractDBThreadController* m_controller = nullptr;
    DBThreadController* m_threadController = nullptr;
};
