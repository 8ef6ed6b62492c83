#pragma once

#include "CatalogLogLimit.h"
#include "DBOperationParams.h"

#include <QSqlDatabase>
#include <QString>

// A named Qt SQL connection ("QSQLITE") with the settings applied whenever it
// opens. Each connection belongs to the thread that created it.
class DBConnection
{
public:
    DBConnection(const QString& connectionName, const DBOperationParams& params);
    ~DBConnection();
    DBConnection(const DBConnection&) = delete;
    DBConnection& operator=(const DBConnection&) = delete;

    QString connectionName() const { return m_connectionName; }
    QSqlDatabase& database() { return m_database; }
    DBOperationParams& params() { return m_params; }
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString& path);

    // Opens the file, applies cache_size, synchronous, journal_mode and
    // foreign_keys, and registers the "synonym" tokenizer. A connection
    // with a write-ahead log keeps it bounded when it commits. A file whose
    // params are not Writable is opened read-only, as they say, and keeps
    // its journal mode.
    bool open();
    void close();
    bool isOpen() const { return m_database.isValid() && m_database.isOpen(); }
    // The bound on the connection's write-ahead log.
    CatalogLogLimit& logLimit() { return m_logLimit; }

    // A new, closed connection to the same file under another name, with the
    // same settings. Call it on the thread that will use the clone.
    DBConnection* clone(const QString& name) const;

    void applyCacheSize();
    void applySynchronous();
    void applyJournalMode();
    void applyForeignKeys();
    void applyAutoVacuum();
    void applyUserVersion();

    int readUserVersion(bool* ok = nullptr);
    int readCacheSize(bool* ok = nullptr);
    int readSynchronous(bool* ok = nullptr);
    QString readJournalMode(bool* ok = nullptr);
    bool readForeignKeys(bool* ok = nullptr);
    QString readAutoVacuum(bool* ok = nullptr);
    DBOperationParams readParams();

private:
    // The URI SQLite opens a file under to read it only.
    static QString readOnlyUri(const QString& path, DBOperationParams::Access access);
    int readInt(const char* name, bool* ok);
    QString readText(const char* name, bool* ok);

    QString m_connectionName;
    QSqlDatabase m_database;
    QString m_connectOptions;
    QString m_filePath;
    DBOperationParams m_params;
    CatalogLogLimit m_logLimit;
};
