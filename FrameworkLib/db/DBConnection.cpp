#include "DBConnection.h"

#include "DBTokenizers.h"
#include "DBUtil.h"
#include "LogToConsole.h"

#include <QFile>
#include <QSqlError>

DBConnection::DBConnection(const QString& connectionName, const DBOperationParams& params)
    : m_connectionName(connectionName)
    , m_database(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName))
    , m_params(params)
{
}

DBConnection::~DBConnection()
{
    if (m_database.isValid()) {
        // The log limit holds the raw SQLite handle, so it must let go before close() makes that
        // handle invalid.
        m_logLimit.forget();
        m_database.close();
        // Qt wants no handle left when a connection is removed, and this member is one: an empty
        // one takes its place first.
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

void DBConnection::setFilePath(const QString& path)
{
    m_filePath = path;
    m_database.setDatabaseName(path);
}

bool DBConnection::open()
{
    const bool writable = m_params.access == DBOperationParams::Writable;
    if (writable) {
        m_database.setDatabaseName(m_filePath);
        m_database.setConnectOptions(m_connectOptions);
    } else {
        m_database.setDatabaseName(readOnlyUri(m_filePath, m_params.access));
        // The name set above is a URI; without QSQLITE_OPEN_URI SQLite may take it, options
        // included, for a plain file name.
        m_database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    }
    if (!m_database.open()) {
        LogToConsole(QStringLiteral("Failed opening the database: %1 with error: %2")
                         .arg(m_filePath, m_database.lastError().text()));
        return false;
    }
    // SQLite keeps cache_size, synchronous and foreign_keys for the connection, not in the file,
    // so each opening has to set them again.
    applyCacheSize();
    applySynchronous();
    // A file only read keeps the journal it has: a change would be a write.
    if (writable)
        applyJournalMode();
    applyForeignKeys();
    // A limit that cannot be set is logged but does not fail the opening: the log works without
    // it. The journal mode is compared without case, as SQLite reads it.
    if (writable && m_params.journal_mode.compare(QLatin1String("WAL"), Qt::CaseInsensitive) == 0 &&
        !m_logLimit.install(DBUtil::sqliteHandle(m_database)))
        LogToConsole(QStringLiteral("The catalog's log has no size limit on %1.").arg(m_connectionName));
    // Statement journals and sorts stay off the disk.
    if (m_params.temp_store >= 0)
        DBUtil::setDBOperationParam(m_database, QStringLiteral("temp_store"), m_params.temp_store);
    if (!registerTokenizer(m_database, 1)) {
        LogToConsole(QStringLiteral("Initializing tokenizers failed."));
        // Closed again, so that isOpen() does not report a connection that lacks its tokenizers.
        m_database.close();
        return false;
    }
    return true;
}

QString DBConnection::readOnlyUri(const QString& path, DBOperationParams::Access access)
{
    // The path's own bytes, so that a name that is no UTF-8 names the same
    // file; SQLite takes "?" and "#" as the end of the path.
    const QByteArray name = QFile::encodeName(path).toPercentEncoding("/");
    // readonly_shm: the index of an open log is only read, also where the
    // file itself could be written.
    const QLatin1String options = access == DBOperationParams::Immutable ? QLatin1String("immutable=1")
                                                                          : QLatin1String("mode=ro&readonly_shm=1");
    // For example "/data/a b#1.db", opened as Immutable, becomes
    // "file:/data/a%20b%231.db?immutable=1". Both parts go in with one arg call, since a second
    // call could take a percent escape in the name for a place marker.
    return QStringLiteral("file:%1?%2").arg(QString::fromLatin1(name), options);
}

void DBConnection::close()
{
    m_logLimit.forget();
    if (m_database.isValid())
        m_database.close();
}

DBConnection* DBConnection::clone(const QString& name) const
{
    // The caller owns the copy. The name must not be in use: addDatabase replaces a connection
    // already registered under it.
    auto* copy = new DBConnection(name, m_params);
    copy->setFilePath(m_filePath);
    return copy;
}

void DBConnection::applyCacheSize()
{
    DBUtil::setDBOperationParam(m_database, QStringLiteral("cache_size"), m_params.cache_size);
}

void DBConnection::applySynchronous()
{
    DBUtil::setDBOperationParam(m_database, QStringLiteral("synchronous"), m_params.synchronous);
}

void DBConnection::applyJournalMode()
{
    DBUtil::setDBOperationParam(m_database, QStringLiteral("journal_mode"), m_params.journal_mode);
}

void DBConnection::applyForeignKeys()
{
    DBUtil::setDBOperationParam(m_database, QStringLiteral("foreign_keys"), m_params.foreign_keys);
}

void DBConnection::applyAutoVacuum()
{
    // SQLite switches between no auto-vacuum and the other modes only before the first table is
    // made or at a VACUUM. open() does not call this.
    DBUtil::setDBOperationParam(m_database, QStringLiteral("auto_vacuum"), m_params.auto_vacuum);
}

void DBConnection::applyUserVersion()
{
    // Unlike the cache size, this number is stored in the file itself; open() leaves it alone.
    DBUtil::setDBOperationParam(m_database, QStringLiteral("user_version"), m_params.user_version);
}

int DBConnection::readInt(const char* name, bool* ok)
{
    int value = -1;
    const bool read = DBUtil::getDBOperationParam(m_database, QString::fromLatin1(name), value);
    // A negative cache_size is a valid setting in SQLite, so the returned number alone does not
    // prove a failed read; ok does.
    if (ok)
        *ok = read;
    return value;
}

QString DBConnection::readText(const char* name, bool* ok)
{
    QString value;
    const bool read = DBUtil::getDBOperationParam(m_database, QString::fromLatin1(name), value);
    if (ok)
        *ok = read;
    return value;
}

int DBConnection::readUserVersion(bool* ok) { return readInt("user_version", ok); }
int DBConnection::readCacheSize(bool* ok) { return readInt("cache_size", ok); }
int DBConnection::readSynchronous(bool* ok) { return readInt("synchronous", ok); }
QString DBConnection::readJournalMode(bool* ok) { return readText("journal_mode", ok); }
QString DBConnection::readAutoVacuum(bool* ok) { return readText("auto_vacuum", ok); }

bool DBConnection::readForeignKeys(bool* ok)
{
    int value = 0;
    const bool read = DBUtil::getDBOperationParam(m_database, QStringLiteral("foreign_keys"), value);
    if (ok)
        *ok = read;
    // A failed read counts as off; ok tells the two apart.
    return read && value != 0;
}

DBOperationParams DBConnection::readParams()
{
    // No ok is passed on, so failed reads go unreported here; access and temp_store are not read
    // back.
    DBOperationParams params;
    params.user_version = readUserVersion();
    params.cache_size = readCacheSize();
    params.synchronous = readSynchronous();
    params.journal_mode = readJournalMode();
    params.foreign_keys = readForeignKeys();
    params.auto_vacuum = readAutoVacuum();
    return params;
}
