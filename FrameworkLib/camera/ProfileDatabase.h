#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// The common base of the SQLite caches of profile files (camera and lens
// profiles): the connection, the schema version stamp in "pragma
// user_version", the "Attribute" table that holds the checksum of the profile
// set the database was filled from, a mutex that serialises every operation,
// and the scrambler the subclasses pass stored profile bytes through.
//
// SQL problems are not reported to callers as failures of single lookups: a
// database that could not be set up has no prepared queries and finds
// nothing. Why it could not be set up is kept in lastError().
class ProfileDatabase : public QObject
{
    Q_OBJECT

public:
    ProfileDatabase(const QString& name, int schemaVersion, QObject* parent = nullptr);
    ~ProfileDatabase() override;

    enum class Access
    {
        ReadWrite,
        // For a file the program only reads (one machine-wide): a missing
        // file is not made, nothing is ever written, and a file of an older
        // version is read as it stands when the queries fit it.
        ReadOnly,
    };

    // Opens or creates the file (":memory:" for a database in memory),
    // stamps a new file with the schema version and prepares the queries
    // when the file's version is the expected one. A file that is not a
    // database, or of a newer version, is left untouched and unused.
    void open(const QString& path, Access access = Access::ReadWrite);
    bool isReadOnly() const;

    QString databasePath() const;
    // The connection is open.
    bool isValid() const;
    // The queries are prepared: the database can be filled and read.
    bool isUsable() const;
    // Why open left the database unusable; empty when it is usable.
    QString lastError() const;

    // Every subclass row and the checksum removed, then the file compacted.
    void clear();
    // clear() without the compaction, so that it can run inside a
    // transaction.
    void clearRows();
    void vacuum();

    // A fill runs in one transaction so that a failure or a crash half-way
    // leaves the previous content.
    bool transaction();
    bool commit();
    void rollback();

    void setChecksum(const QByteArray& checksum);
    QByteArray getChecksum();

    // XOR with a keystream that restarts at every call: applying it twice
    // gives the input back.
    static void scramble(QByteArray& bytes);

protected:
    // Called with mutex held by open and clear.
    virtual bool createTables() = 0;
    virtual void prepareQueries() = 0;
    virtual bool clearTables() = 0;
    // Brings a file of an older foundVersion up to schemaVersion.
    virtual bool upgrade(int foundVersion);

    // A query of this connection prepared with statement; unprepared (and
    // failing every exec) when the statement does not prepare.
    QSqlQuery prepared(const QString& statement) const;
    // Runs one statement without parameters; false on an SQL error.
    bool run(const QString& statement);

    QString name;
    int schemaVersion;
    QSqlDatabase database;
    mutable QMutex mutex;

private:
    void releaseConnection();
    void setUpOpenFile();

    QSqlQuery deleteAttributeQuery;
    QSqlQuery deleteAllAttributesQuery;
    QSqlQuery insertAttributeQuery;
    QSqlQuery selectAttributeQuery;
    QString path;
    QString connectionName;
    QString error;
    // Why the first statement since the last set-up did not prepare.
    mutable QString unprepared;
    bool usable = false;
    Access access = Access::ReadWrite;
};
