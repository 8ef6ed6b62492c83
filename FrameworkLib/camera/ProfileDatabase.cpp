/*
 * Opens an SQLite file, checks its version stamp and either prepares the queries or leaves an
 * error text and an unusable object. open() drops the former connection, connects and hands over
 * to setUpOpenFile(), which creates or upgrades a writable file and calls the subclass hooks for
 * tables and queries. The later operations share that one connection under mutex, so a hook must
 * not call a method that locks it again.
 */
#include "ProfileDatabase.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlError>
#include <QVariant>

#include <cstdint>

namespace {

// Constants of the scrambler's linear congruential generator; every reader
// and writer of a profile database uses these.
constexpr uint32_t kScrambleSeed = 0x4C564D58u;
constexpr uint32_t kScrambleMultiplier = 1664525u;
constexpr uint32_t kScrambleIncrement = 1013904223u;

} // namespace

ProfileDatabase::ProfileDatabase(const QString& name, int schemaVersion, QObject* parent)
    : QObject(parent)
    , name(name)
    , schemaVersion(schemaVersion)
{
}

ProfileDatabase::~ProfileDatabase()
{
    releaseConnection();
}

void ProfileDatabase::releaseConnection()
{
    // Queries hold on to their connection, so they are replaced by empty ones before it is closed
    // and removed.
    deleteAttributeQuery = QSqlQuery();
    deleteAllAttributesQuery = QSqlQuery();
    insertAttributeQuery = QSqlQuery();
    selectAttributeQuery = QSqlQuery();
    if (connectionName.isEmpty())
        return;
    // The subclass queries went with the subclass part of the object.
    database.close();
    // The member is itself a handle to the connection and must let go before the name is removed.
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
    connectionName.clear();
}

void ProfileDatabase::open(const QString& filePath, Access mode)
{
    QMutexLocker lock(&mutex);
    // The state of an earlier open() goes before any check, so a failed reopen leaves no link to
    // the former file.
    releaseConnection();
    usable = false;
    error.clear();
    path = filePath;
    access = mode;
    if (access == Access::ReadOnly && !QFileInfo(filePath).isFile()) {
        error = QStringLiteral("%1 does not exist").arg(filePath);
        return;
    }
    // The object's address keeps two owners of one file (tests, a second
    // manager) on connections of their own.
    connectionName = objectName() + filePath + QLatin1Char('#') + QString::number(quintptr(this), 16);
    database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    database.setDatabaseName(filePath);
    // Connect options take effect only when set before the connection is opened.
    if (access == Access::ReadOnly)
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!database.open()) {
        error = QStringLiteral("cannot open %1: %2").arg(filePath, database.lastError().text());
        return;
    }
    setUpOpenFile();
}

void ProfileDatabase::setUpOpenFile()
{
    // SQLite reads the file only when a statement needs it, so a successful open() does not yet
    // show that this is a database.
    QSqlQuery versionQuery(database);
    if (!versionQuery.exec(QStringLiteral("pragma user_version"))) {
        // A file that is not a database at all: never written to.
        error = QStringLiteral("%1 is not a profile database: %2").arg(path, versionQuery.lastError().text());
        return;
    }
    // SQLite reports 0 for a file that was never stamped, which is how a new file is told from an
    // existing one.
    int found = versionQuery.next() ? versionQuery.value(0).toInt() : -1;
    versionQuery.finish();
    const QString stamp = QStringLiteral("pragma user_version = %1").arg(schemaVersion);
    // An older file opened only to read is read as it stands when every
    // query fits it.
    const bool readOlder = access == Access::ReadOnly && found > 0 && found < schemaVersion;
    // With a schemaVersion of 5, a writable file at 3 goes through upgrade() and is stamped 5, one
    // at 0 gets its tables, and one at 7 falls through to the error below. Opened read-only, 3
    // sets readOlder, while 0 and 7 are refused.
    if (access == Access::ReadOnly) {
        // Neither made nor brought up to date here.
    } else if (found > 0) {
        // The stamp comes last, so a failed upgrade keeps the old version number and found stays
        // too low to be accepted.
        if (found < schemaVersion && upgrade(found) && run(stamp))
            found = schemaVersion;
    } else if (run(QStringLiteral("create table Attribute ( Key text primary key, Value text )")) &&
               createTables() && run(stamp)) {
        found = schemaVersion;
    }
    if (found != schemaVersion && !readOlder) {
        error = found > schemaVersion
                    ? QStringLiteral("%1 has schema version %2, newer than %3").arg(path).arg(found).arg(schemaVersion)
                    : QStringLiteral("%1 could not be set up as a profile database").arg(path);
        return;
    }
    deleteAttributeQuery = prepared(QStringLiteral("delete from Attribute where Key = :Key"));
    deleteAllAttributesQuery = prepared(QStringLiteral("delete from Attribute"));
    insertAttributeQuery = prepared(QStringLiteral("insert into Attribute ( Key, Value ) values ( :Key, :Value )"));
    selectAttributeQuery = prepared(QStringLiteral("select Value from Attribute where Key = :Key"));
    // From here on unprepared gathers only what the subclass statements report, and the check
    // below judges an older file by that.
    unprepared.clear();
    prepareQueries();
    if (readOlder && !unprepared.isEmpty()) {
        error = QStringLiteral("%1 has schema version %2, older than %3, and cannot be read until an import brings "
                               "it up to date: %4")
                    .arg(path)
                    .arg(found)
                    .arg(schemaVersion)
                    .arg(unprepared);
        // The queries prepared so far find nothing on a closed connection.
        database.close();
        return;
    }
    usable = true;
}

// The default suits a schema whose older files need no change: the caller then just writes the new
// stamp.
bool ProfileDatabase::upgrade(int)
{
    return true;
}

QSqlQuery ProfileDatabase::prepared(const QString& statement) const
{
    QSqlQuery query(database);
    if (!query.prepare(statement)) {
        // The first failure is kept as the reason open() can report; later ones do not replace it.
        if (unprepared.isEmpty())
            unprepared = query.lastError().text();
        return QSqlQuery();
    }
    return query;
}

// Takes no lock, because setUpOpenFile() and vacuum() call it with mutex already held.
bool ProfileDatabase::run(const QString& statement)
{
    if (!database.isOpen())
        return false;
    QSqlQuery query(database);
    return query.exec(statement);
}

QString ProfileDatabase::databasePath() const
{
    return path;
}

bool ProfileDatabase::isReadOnly() const
{
    QMutexLocker lock(&mutex);
    return access == Access::ReadOnly;
}

bool ProfileDatabase::isValid() const
{
    return database.isValid();
}

bool ProfileDatabase::isUsable() const
{
    QMutexLocker lock(&mutex);
    return usable;
}

QString ProfileDatabase::lastError() const
{
    QMutexLocker lock(&mutex);
    return error;
}

void ProfileDatabase::clearRows()
{
    QMutexLocker lock(&mutex);
    if (!usable)
        return;
    clearTables();
    deleteAllAttributesQuery.exec();
}

// Each step locks mutex itself, so the caller must not hold it, and another thread may get in
// between the two.
void ProfileDatabase::clear()
{
    clearRows();
    vacuum();
}

void ProfileDatabase::vacuum()
{
    QMutexLocker lock(&mutex);
    if (!usable || !database.isOpen())
        return;
    // A file without free pages (a fresh fill) has nothing to give back:
    // rewriting it would cost a whole copy and its syncs for nothing.
    qint64 freePages = -1;
    {
        // The block ends this query before the vacuum, which SQLite refuses while another
        // statement is active.
        QSqlQuery query(database);
        if (query.exec(QStringLiteral("pragma freelist_count")) && query.next())
            freePages = query.value(0).toLongLong();
    }
    // A count that could not be read stays -1 and still leads to a vacuum.
    if (freePages != 0)
        run(QStringLiteral("vacuum"));
}

// The mutex is held for this call alone, not until commit(), so statements of other threads on
// this connection can fall inside the transaction.
bool ProfileDatabase::transaction()
{
    QMutexLocker lock(&mutex);
    return usable && database.transaction();
}

bool ProfileDatabase::commit()
{
    QMutexLocker lock(&mutex);
    return usable && database.commit();
}

void ProfileDatabase::rollback()
{
    QMutexLocker lock(&mutex);
    if (usable)
        database.rollback();
}

void ProfileDatabase::setChecksum(const QByteArray& checksum)
{
    // Locked as well, since lookups of other threads share the connection.
    QMutexLocker lock(&mutex);
    // Key is the primary key, so the old row has to go first; inserting beside it would be
    // rejected.
    deleteAttributeQuery.bindValue(QStringLiteral(":Key"), QStringLiteral("Checksum"));
    deleteAttributeQuery.exec();
    insertAttributeQuery.bindValue(QStringLiteral(":Key"), QStringLiteral("Checksum"));
    insertAttributeQuery.bindValue(QStringLiteral(":Value"), checksum);
    insertAttributeQuery.exec();
}

// Gives an empty array when no checksum is stored or the query was never prepared.
QByteArray ProfileDatabase::getChecksum()
{
    QMutexLocker lock(&mutex);
    selectAttributeQuery.bindValue(QStringLiteral(":Key"), QStringLiteral("Checksum"));
    QByteArray checksum;
    if (selectAttributeQuery.exec() && selectAttributeQuery.next())
        checksum = selectAttributeQuery.value(0).toByteArray();
    // Ends the select, so that the kept query does not hold a read lock on the file until its next
    // use.
    selectAttributeQuery.finish();
    return checksum;
}

void ProfileDatabase::scramble(QByteArray& bytes)
{
    uint32_t state = kScrambleSeed;
    // data() detaches a shared array, so other copies of it keep their bytes.
    char* data = bytes.data();
    for (int i = 0; i < bytes.size(); ++i) {
        // The sequence relies on unsigned arithmetic wrapping modulo 2^32. The key byte is taken
        // from bits 16 to 23; the low bits of such a generator repeat in short cycles, the lowest
        // one merely alternating.
        state = state * kScrambleMultiplier + kScrambleIncrement;
        data[i] = char(uint8_t(data[i]) ^ uint8_t(state >> 16));
    }
}
