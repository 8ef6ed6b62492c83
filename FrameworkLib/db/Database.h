#pragma once

#include "DBOperationParams.h"
#include "DBQueryGroup.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class DBConnection;
class DBQuery;
class DBReader;
class DBThread;
class DBWriter;
class QSqlError;

// One catalog file: creates or checks it from its scripts, owns the
// connection used for that (the template of its threads' connections),
// creates its writer and reader threads, routes queries to them and shuts
// them down. A file of an older schema is carried over one version at a time
// by the step scripts beside the schema script ("main_init.sql" has
// "main_to_59.sql" for 58 to 59), each step in a transaction of its own. A
// file it cannot use (a newer schema, an older one without its steps or
// whose step does not fit it, none of SQLite's, damaged or marked as found
// damaged in use) is moved aside to a dated backup beside it, never deleted.
// A file the system refused to open, read, check or carry over (a full disk,
// an I/O error) is kept as it is and not opened: a later initialize tries the
// same file again. The files it makes are private to the user (0600).
class Database
{
public:
    using StartedFlag = std::shared_ptr<std::atomic<bool>>;

    Database(const QString& name, const DBOperationParams& params);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString name() const { return m_name; }
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString& path) { m_filePath = path; }
    void setScripts(const QString& initScriptPath, const QString& preloadScriptPath);
    bool created() const { return m_created; }
    // The backup the last initialize moved the old file to; empty when none.
    QString backupPath() const { return m_backupPath; }
    // Why the file was moved there, as the log says it ("is damaged (...)").
    QString backupReason() const { return m_backupReason; }
    // The last initialize kept the file unopened because SQLite found its
    // disk full.
    bool refusedForRoom() const { return m_refusedForRoom; }
    // The last opening was refused because another process holds the file
    // locked (SQLite's busy or locked): the file is whole and is tried again.
    bool refusedLocked() const { return m_refusedLocked; }
    // The last initialize failed because a write went past the process's
    // file-size limit (ulimit -f): no room comes while the program runs.
    bool refusedPastSizeLimit() const { return m_pastSizeLimit; }
    DBConnection* connection() const { return m_connection; }
    bool isOpen() const;
    DBOperationParams params() const { return m_params; }

    // reset moves an existing file aside first (its partner file was created
    // anew); false when that fails. A false leaves no connection: initialize
    // may be called again.
    bool initialize(bool reset);
    // Opens the existing file for reading only, as one in a folder that
    // cannot be written: nothing is made, moved, carried over or changed,
    // beside it neither. A file that could only be used after a change (of
    // another schema, damaged, none of the user's own) is not opened; false,
    // with the reason in readOnlyRefusal(). Writes handed to it fail at once.
    bool initializeReadOnly();
    bool isReadOnly() const { return m_params.access != DBOperationParams::Writable; }
    // Why the last initializeReadOnly did not open the file.
    QString readOnlyRefusal() const { return m_readOnlyRefusal; }
    // The file was opened without the changes its log of changes (-wal)
    // holds: their index (-shm) is missing, and no new one can be made.
    bool logLeftUnread() const { return m_logLeftUnread; }

    void createWriter(const QString& name, const StartedFlag& started = StartedFlag());
    void createReader(const QString& name, const StartedFlag& started = StartedFlag());
    std::shared_ptr<DBThread> createThread(int kind, const QString& name, const StartedFlag& started = StartedFlag());
    QList<std::shared_ptr<DBThread>> threads() const;

    void execQuery(const DBQuery& query);
    void execQueryGroup(const DBQueryGroup& group);

    bool isAnyThreadRunning() const;
    void quitThreadOfKind(int kind);
    void quitAllThreads();
    void shutdown();

    // The statements of a schema script and its version (-1 when unreadable).
    static QStringList readSchemaScript(const QString& path, int& version);
    static QStringList readPreloadScript(const QString& path);

private:
    bool openFile(bool reset);
    bool openFileReadOnly();
    bool refuseReadOnly(const QString& reason);
    // Fails the queries of a write handed to a file only read.
    void refuseWrite(const DBQueryGroup& group);
    bool runScripts();
    // Stops at the first statement that fails, whose error goes to `failed`.
    bool executeStatements(const QStringList& statements, QSqlError* failed = nullptr);
    // `replacing`: the file takes the place of one moved aside, so that a
    // new file that cannot be opened either is the catalog's failure too.
    bool createFile(bool replacing = false);
    // Takes the open file from schema `from` to `to` through the step
    // scripts; the reason when a step is missing or fails, the file then
    // left at the last step that ran whole, and the failed statement's
    // error in `failed`.
    QString carryOver(int from, int to, QSqlError& failed);
    QString stepScriptPath(int version) const;
    bool replaceWithNewFile(const QString& reason);
    // Logs why the file is kept unopened; false.
    bool keepFile(const QString& what, const QSqlError& error);
    static QString pastSizeLimitWords();
    // The file's user_version; -1 with SQLite's error when it is not read.
    int readStoredVersion(QSqlError& error);
    // SQLite's quick check of the open file: empty when it passes, else the
    // first problem it names. A check that could not run for another cause
    // than damage gives its error in `notRun`.
    QString quickCheck(QSqlError& notRun);
    void closeConnection();

    QString m_name;
    DBOperationParams m_params;
    QString m_filePath;
    QString m_initScriptPath;
    QString m_preloadScriptPath;
    QString m_backupPath;
    QString m_backupReason;
    bool m_refusedForRoom = false;
    bool m_refusedLocked = false;
    bool m_pastSizeLimit = false;
    bool m_created = false;
    QString m_readOnlyRefusal;
    bool m_logLeftUnread = false;
    std::atomic<bool> m_writeRefusalLogged { false };
    DBConnection* m_connection = nullptr;
    QHash<QString, std::shared_ptr<DBThread>> m_threads;
    std::shared_ptr<DBWriter> m_dbWriter;
    std::shared_ptr<DBReader> m_dbReader;
};
