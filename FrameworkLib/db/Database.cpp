/*
 * Opens one SQLite catalog file, brings it to the schema of the init script and hands queries to a
 * reader or a writer thread. openFile decides whether a file is created, used, carried over, kept
 * for later or replaced, while openFileReadOnly either accepts the file as it is or refuses it.
 * The script paths have to be set before either runs, and threads can be created only once a
 * connection exists. All threads get the same m_connection pointer, so shutdown ends them before
 * it deletes the connection.
 */
#include "Database.h"

#include "CatalogDamage.h"
#include "CatalogDiskFull.h"
#include "CatalogFileSet.h"
#include "DBConnection.h"
#include "DBQuery.h"
#include "DBQueryMode.h"
#include "DBReader.h"
#include "DBThread.h"
#include "DBThreadController.h"
#include "DBUtil.h"
#include "DBWriter.h"
#include "LogToConsole.h"
#include "OwnFile.h"
#include "PrivateFiles.h"
#include "SearchIndexSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays at file scope. The
// functions that look for a script call it first, so that scripts compiled in as resources are
// found.
static void initSqlResources()
{
    Q_INIT_RESOURCE(sql);
}

namespace {

// What the system refused a statement (room, a read or write, memory, a
// lock) says nothing of the file's content: the file is kept for a later
// try.
bool isSystemRefusal(const QSqlError& error)
{
    bool ok = false;
    // SQLite's extended codes carry the primary code in their low byte: SQLITE_IOERR_WRITE is 778,
    // and 778 & 0xff is 10, which is SQLITE_IOERR.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    // An error that was never set has no numeric code and does not count as a refusal; carryOver
    // relies on this when a step script is missing.
    if (!ok)
        return false;
    switch (code) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_NOMEM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_INTERRUPT:
    case SQLITE_PROTOCOL:
        return true;
    default:
        return false;
    }
}

} // namespace

Database::Database(const QString& name, const DBOperationParams& params)
    : m_name(name)
    , m_params(params)
{
}

Database::~Database()
{
    // After an explicit shutdown() this second call finds no threads and no connection, and does
    // nothing.
    shutdown();
}

void Database::setScripts(const QString& initScriptPath, const QString& preloadScriptPath)
{
    m_initScriptPath = initScriptPath;
    m_preloadScriptPath = preloadScriptPath;
}

bool Database::isOpen() const
{
    return m_connection && m_connection->isOpen();
}

// The first line has to read like "#Version 12"; the statements follow, separated by ";;;" so that
// one of them, such as a trigger, can contain single semicolons. `version` comes back as -1 when
// the file cannot be read or lacks that line, and as 0 when the number does not parse.
QStringList Database::readSchemaScript(const QString& path, int& version)
{
    initSqlResources();
    version = -1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LogToConsole(QStringLiteral("Failed to read the database initialization script: %1").arg(path));
        return {};
    }
    const QString firstLine = QString::fromUtf8(file.readLine()).trimmed();
    if (!firstLine.startsWith(QLatin1String("#Version")))
        return {};
    bool ok = false;
    version = firstLine.split(QLatin1Char(' ')).last().toInt(&ok);
    if (!ok) {
        LogToConsole(QStringLiteral("Failed to read schema version from the initialization script. Invalid version value: %1")
                         .arg(firstLine));
        version = 0;
    }
    const QString rest = QString::fromUtf8(file.readAll());
    // SkipEmptyParts keeps a part that holds only a line break, as after the last ";;;";
    // executeStatements trims and skips it.
    const QStringList statements = rest.split(QStringLiteral(";;;"), Qt::SkipEmptyParts);
    if (statements.isEmpty())
        LogToConsole(QStringLiteral("Error: Schema initialization script does not contain any commands: %1").arg(rest));
    return statements;
}

QStringList Database::readPreloadScript(const QString& path)
{
    initSqlResources();
    // The preload script is optional: executeStatements takes the empty list as success.
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LogToConsole(QStringLiteral("Failed to read the database preload script: %1").arg(path));
        return {};
    }
    const QString text = QString::fromUtf8(file.readAll());
    // Here each single semicolon ends a statement, unlike in the schema script, so a preload
    // statement cannot contain one, not even inside a quoted text.
    const QStringList statements = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (statements.isEmpty())
        LogToConsole(QStringLiteral("Warning: Preload script does not contain any commands: %1").arg(text));
    return statements;
}

// Runs the statements in order and stops at the first that fails. It opens no transaction, so
// undoing the earlier ones is up to the caller. `failed` may be null, and it is written only on
// failure.
bool Database::executeStatements(const QStringList& statements, QSqlError* failed)
{
    QSqlQuery query(m_connection->database());
    for (const QString& raw : statements) {
        const QString statement = raw.trimmed();
        if (statement.isEmpty())
            continue;
        if (!query.prepare(statement)) {
            LogToConsole(QStringLiteral("Error preparing sql. SQL: %1  Error: %2").arg(statement, query.lastError().text()));
            if (failed)
                *failed = query.lastError();
            return false;
        }
        if (!query.exec()) {
            LogToConsole(QStringLiteral("Error executing sql. SQL: %1  Error: %2").arg(statement, query.lastError().text()));
            if (failed)
                *failed = query.lastError();
            return false;
        }
    }
    return true;
}

bool Database::runScripts()
{
    int version = -1;
    const QStringList schema = readSchemaScript(m_initScriptPath, version);
    // One transaction: a schema that fails half-way leaves nothing behind.
    QSqlDatabase database = m_connection->database();
    database.transaction();
    // The preload statements run second because they may use the tables the schema makes; when the
    // schema fails, their script is not even read.
    const bool ok = executeStatements(schema) && executeStatements(readPreloadScript(m_preloadScriptPath));
    if (!ok) {
        database.rollback();
        return false;
    }
    // The commit can still fail, for instance when the disk fills up; createFile then removes the
    // file as it does after a failed statement.
    return database.commit();
}

// Makes the schema in a file that does not exist yet. The version is stamped
// only after every statement succeeded; a file that failed is removed.
bool Database::createFile(bool replacing)
{
    m_created = true;
    // A mark left by an earlier file at this path would make the next openFile() take the new file
    // for a damaged one and replace it.
    CatalogDamage::removeMark(m_filePath);
    // SQLite gives its log and index files the mode of the file itself.
    if (!PrivateFiles::createFile(m_filePath))
        LogToConsole(QStringLiteral("The catalog file %1 could not be made private to its user.").arg(m_filePath));
    const bool opened = m_connection->open();
    // On a plain creation a failed open ends here. After a replacement the old file already lies
    // in its backup, so a failed open goes on to the cleanup below, and the next try starts
    // without a file.
    if (!opened && !replacing)
        return false;
    if (!opened || !runScripts()) {
        // Asked before close(), because the answer comes from the connection that did the writing.
        m_pastSizeLimit = CatalogDiskFull::wentPastSizeLimit(m_connection->database());
        LogToConsole(m_pastSizeLimit ? QStringLiteral("Init DB %1 Failed: %2.").arg(m_filePath, pastSizeLimitWords())
                                     : QStringLiteral("Init DB %1 Failed.").arg(m_filePath));
        m_connection->close();
        CatalogFileSet::remove(m_filePath);
        return false;
    }
    m_connection->applyUserVersion();
    return true;
}

// With an init script "x/catalog_init.sql", version 5 gives "x/catalog_to_5.sql". An init script
// whose name ends otherwise gives an empty path, which carryOver reports as a missing step.
QString Database::stepScriptPath(int version) const
{
    static const QLatin1String kSchemaEnd("_init.sql");
    if (!m_initScriptPath.endsWith(kSchemaEnd))
        return QString();
    return m_initScriptPath.left(m_initScriptPath.size() - kSchemaEnd.size()) + QStringLiteral("_to_%1.sql").arg(version);
}

// Climbs one schema at a time, each step in a transaction of its own: if the step to 7 fails on
// the way from 5 to 8, the file is a complete schema 6 and a later try goes on from there. Returns
// an empty string on success, otherwise the reason. `failed` is set only when a statement fails,
// so a missing or unreadable script leaves it without a code.
QString Database::carryOver(int from, int to, QSqlError& failed)
{
    initSqlResources();
    QSqlDatabase database = m_connection->database();
    for (int step = from + 1; step <= to; ++step) {
        const QString script = stepScriptPath(step);
        if (script.isEmpty() || !QFile::exists(script))
            return QStringLiteral("no step leads from schema %1 to %2").arg(step - 1).arg(step);
        int stated = -1;
        const QStringList statements = readSchemaScript(script, stated);
        // A script whose version line disagrees with its file name is refused before any of its
        // statements run.
        if (stated != step || statements.isEmpty())
            return QStringLiteral("the step to schema %1 is unreadable").arg(step);
        // The commit by a statement of its own keeps SQLite's code: a full
        // disk refuses the step's pages only there.
        QStringList run = statements;
        // The version is written inside the transaction, so a rollback takes it back together with
        // the step's changes; the number in the file thus tells which steps are complete.
        run << QStringLiteral("PRAGMA user_version = %1").arg(step) << QStringLiteral("COMMIT");
        database.transaction();
        const bool ok = executeStatements(run, &failed);
        if (!ok) {
            database.rollback();
            return QStringLiteral("the step to schema %1 failed (%2)").arg(step).arg(failed.text());
        }
        LogToConsole(QStringLiteral("The catalog file %1 was carried over to schema %2.").arg(m_filePath).arg(step));
    }
    return QString();
}

// `reason` is a verb phrase that completes "The catalog file X ...". The connection is closed
// before the move, so that SQLite does not hold files that change their names; createFile then
// opens the same connection object on the new file.
bool Database::replaceWithNewFile(const QString& reason)
{
    m_connection->close();
    const QString backup = CatalogFileSet::moveToBackup(m_filePath);
    // Without a backup nothing is created, since the old file still lies at the path.
    if (backup.isEmpty()) {
        LogToConsole(QStringLiteral("Error: Failed to move the database file aside: %1").arg(m_filePath));
        return false;
    }
    m_backupPath = backup;
    m_backupReason = reason;
    LogToConsole(QStringLiteral("The catalog file %1 %2; it was moved to %3 and a new one is created.")
                     .arg(m_filePath, reason, backup));
    return createFile(true);
}

// Has three outcomes: an empty result with `notRun` unset means the pages are sound, a text
// describes the damage, and an empty result with `notRun` set means that the check could not run.
// Callers have to look at `notRun` first, or an unchecked file would pass as sound.
QString Database::quickCheck(QSqlError& notRun)
{
    QSqlQuery check(m_connection->database());
    if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next()) {
        const QSqlError error = check.lastError();
        // The check ran but gave no row and no error; this counts as damage, because a sound file
        // answers "ok".
        if (!error.isValid())
            return QStringLiteral("no answer");
        if (CatalogDamage::isDamage(error))
            return error.databaseText();
        notRun = error;
        return QString();
    }
    const QString first = check.value(0).toString();
    if (first == QLatin1String("ok"))
        return QString();
    // SQLite's lines start with the schema's name ("*** in database main
    // ***"); the rest name a page each.
    QStringList problems = first.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    problems.erase(std::remove_if(problems.begin(), problems.end(),
                                  [](const QString& line) { return line.startsWith(QLatin1String("***")); }),
                   problems.end());
    // The first row may hold several lines, while each further row adds one entry. Four problems
    // in all read as the first one followed by "and 3 more problems".
    while (check.next())
        problems << check.value(0).toString();
    // When the answer held nothing but header lines, the raw text is returned, because an empty
    // string would mean a sound file.
    if (problems.isEmpty())
        return first;
    return problems.size() == 1 ? problems.first()
                                : QStringLiteral("%1, and %2 more problems").arg(problems.first()).arg(problems.size() - 1);
}

bool Database::initialize(bool reset)
{
    // With a connection in place `reset` is not looked at; shutdown() has to come first to open
    // the file anew.
    if (m_connection)
        return true;
    // An earlier read-only session leaves its mode in m_params, and openFile copies m_params into
    // the new connection.
    m_params.access = DBOperationParams::Writable;
    if (!openFile(reset)) {
        // A later try starts from the file, not from this try's connection.
        closeConnection();
        return false;
    }
    // Only for speed: a file that keeps the default still works.
    SearchIndexSettings::apply(DBUtil::sqliteHandle(m_connection->database()));
    return true;
}

bool Database::initializeReadOnly()
{
    // A connection that is open for writing does not count as success here.
    if (m_connection)
        return isReadOnly();
    m_readOnlyRefusal.clear();
    m_logLeftUnread = false;
    if (!openFileReadOnly()) {
        closeConnection();
        // openFileReadOnly may already have stored its read-only mode; it is put back so that a
        // failed try does not leave the object marked as read-only.
        m_params.access = DBOperationParams::Writable;
        return false;
    }
    return true;
}

// Returns false so that a caller can refuse and leave in one statement. `reason` has to start with
// a verb, as in "is not there", because the log line puts the file name before it.
bool Database::refuseReadOnly(const QString& reason)
{
    m_readOnlyRefusal = reason;
    LogToConsole(QStringLiteral("The catalog file %1 %2; it is not opened, and left as it is").arg(m_filePath, reason));
    return false;
}

bool Database::openFileReadOnly()
{
    m_backupPath.clear();
    m_backupReason.clear();
    m_refusedForRoom = false;
    m_refusedLocked = false;
    m_pastSizeLimit = false;
    m_created = false;
    int version = -1;
    // Only the version is wanted here; the statements are dropped, as nothing is created in this
    // mode.
    readSchemaScript(m_initScriptPath, version);
    if (version < 0) {
        LogToConsole(QStringLiteral("Error: Invalid schema initialization script version: %1").arg(version));
        return false;
    }
    if (!CatalogFileSet::exists(m_filePath))
        return refuseReadOnly(QStringLiteral("is not there"));
    // Nothing can be set aside here: a file read through a link, or one of
    // another user's, is not read at all.
    for (const QString& file : QStringList{ m_filePath } + CatalogFileSet::companions(m_filePath)) {
        const QString problem = OwnFile::problem(file);
        if (!problem.isEmpty())
            return refuseReadOnly(file == m_filePath ? problem
                                                     : QStringLiteral("has a companion %1 that %2").arg(file, problem));
    }
    // SQLite reads the log of changes of a file it may not write only
    // through the log's index; without both it reads the file alone, as one
    // nothing changes.
    const QFileInfo log(m_filePath + QStringLiteral("-wal"));
    const bool withLog = log.exists() && QFileInfo::exists(m_filePath + QStringLiteral("-shm"));
    // An empty log holds no changes, so leaving it out loses nothing. A log of 4096 bytes without
    // its index sets the flag, and one of 0 bytes does not.
    m_logLeftUnread = !withLog && log.exists() && log.size() > 0;
    DBOperationParams params = m_params;
    params.user_version = version;
    params.access = withLog ? DBOperationParams::ReadOnly : DBOperationParams::Immutable;
    m_params.access = params.access;
    m_connection = new DBConnection(m_name, params);
    m_connection->setFilePath(m_filePath);
    if (!m_connection->open())
        return refuseReadOnly(
            QStringLiteral("could not be opened for reading (%1)").arg(m_connection->database().lastError().text()));
    if (m_logLeftUnread)
        LogToConsole(QStringLiteral("The catalog file %1 is read without the changes in its log %1-wal: that log's "
                                    "index %1-shm is missing, and none can be made")
                         .arg(m_filePath));
    if (CatalogDamage::isMarked(m_filePath))
        return refuseReadOnly(QStringLiteral("was found damaged while it was in use"));
    QSqlError unread;
    const int stored = readStoredVersion(unread);
    if (stored < 0)
        return refuseReadOnly(QStringLiteral("could not be read (%1)").arg(unread.text()));
    // Only an equal schema is read. With the script at 12, files at 13 and at 11 are both refused,
    // where openFile would replace the first and carry the second over.
    if (stored > version)
        return refuseReadOnly(QStringLiteral("was written by a newer version of the program (schema %1, this one %2)")
                                  .arg(stored)
                                  .arg(version));
    if (stored < version)
        return refuseReadOnly(QStringLiteral("has an older schema (%1, this one %2), which cannot be carried over "
                                             "where it cannot be written")
                                  .arg(stored)
                                  .arg(version));
    QSqlError unchecked;
    const QString damage = quickCheck(unchecked);
    if (unchecked.isValid())
        return refuseReadOnly(QStringLiteral("could not be checked (%1)").arg(unchecked.text()));
    if (!damage.isEmpty())
        return refuseReadOnly(QStringLiteral("is damaged (%1)").arg(damage));
    LogToConsole(QStringLiteral("The catalog file %1 is open read-only%2")
                     .arg(m_filePath, withLog ? QStringLiteral(", with its log of changes")
                                              : QStringLiteral(", as a file nothing changes")));
    return true;
}

void Database::refuseWrite(const DBQueryGroup& group)
{
    // exchange() returns the previous value, so only the first refused write is logged, however
    // many follow.
    if (!m_writeRefusalLogged.exchange(true))
        LogToConsole(QStringLiteral("Database: the catalog file %1 is open read-only; the changes made in this run are "
                                    "not stored")
                         .arg(m_filePath));
    for (const auto& entry : group.queries) {
        // The group is const, so markFailed() is called on a copy of the query. Without the call,
        // whoever waits for the query would not hear that it failed.
        DBQuery failed = entry.first;
        failed.markFailed();
    }
}

// Returns -1 and fills `error` when the version cannot be read. Zero is a valid answer: it is what
// SQLite reports for a file that was never stamped.
int Database::readStoredVersion(QSqlError& error)
{
    QSqlQuery query(m_connection->database());
    if (query.exec(QStringLiteral("PRAGMA user_version")) && query.next())
        return query.value(0).toInt();
    error = query.lastError();
    return -1;
}

// Leaves the file where it is and records why it could not be used: no room, locked by another
// user of the file, or past the size limit. It returns false in every case, and initialize() then
// drops the connection so that a later try starts anew.
bool Database::keepFile(const QString& what, const QSqlError& error)
{
    m_refusedForRoom = CatalogDiskFull::isFull(error);
    // The low byte covers the extended codes too: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is
    // 5, which is SQLITE_BUSY. An error without a number gives 0 and sets neither case.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    m_refusedLocked = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    // SQLite's words say only "disk I/O error"; the connection still knows why.
    m_pastSizeLimit = CatalogDiskFull::wentPastSizeLimit(m_connection->database());
    if (m_pastSizeLimit)
        LogToConsole(QStringLiteral("The catalog file %1 %2: %3 (%4); it is kept as it is, to be opened again under a "
                                    "higher limit")
                         .arg(m_filePath, what, pastSizeLimitWords(), error.text()));
    else
        LogToConsole(QStringLiteral("The catalog file %1 %2 (%3); it is kept as it is, to be opened again")
                         .arg(m_filePath, what, error.text()));
    return false;
}

QString Database::pastSizeLimitWords()
{
    return QStringLiteral("a write went past the file-size limit of this process (ulimit -f)");
}

// Sorts the file step by step, and the order matters: whose file it is, whether it exists, opens
// and gives a version, whether its pages are sound, and only then the schema steps that change it.
// A refusal by the system ends in keepFile, which leaves the file for a later try. Damage or a
// schema that cannot be used ends in replaceWithNewFile, which moves it to a backup.
bool Database::openFile(bool reset)
{
    m_backupPath.clear();
    m_backupReason.clear();
    m_refusedForRoom = false;
    m_refusedLocked = false;
    m_pastSizeLimit = false;
    int version = -1;
    readSchemaScript(m_initScriptPath, version);
    // Without a version there is nothing to compare the file with, so this returns before a reset
    // or a check can move anything.
    if (version < 0) {
        LogToConsole(QStringLiteral("Error: Invalid schema initialization script version: %1").arg(version));
        return false;
    }
    DBOperationParams params = m_params;
    params.user_version = version;
    // The connection is only prepared here and opened further down, so the file and its companions
    // can still be moved while SQLite does not hold them.
    m_connection = new DBConnection(m_name, params);
    m_connection->setFilePath(m_filePath);

    if (reset && CatalogFileSet::exists(m_filePath)) {
        const QString backup = CatalogFileSet::moveToBackup(m_filePath);
        if (backup.isEmpty()) {
            LogToConsole(QStringLiteral("Error: Failed to remove the database file: %1").arg(m_filePath));
            return false;
        }
        // With the old file moved away, the test for an existing file further down fails and
        // createFile() makes the new one.
        m_backupPath = backup;
        m_backupReason = QStringLiteral("belonged to a catalog that was created anew");
        LogToConsole(QStringLiteral("The catalog file %1 belonged to a catalog that was created anew; it was moved to %2.")
                         .arg(m_filePath, backup));
    }

    // The catalog is never read or written through a link, nor as a file of
    // another user's: such a companion is set aside alone (the catalog keeps
    // what it committed), such a catalog file with its companions.
    for (const QString& companion : CatalogFileSet::companions(m_filePath)) {
        const QString problem = OwnFile::problem(companion);
        if (problem.isEmpty())
            continue;
        QString why;
        const QString backup = OwnFile::setAside(companion, problem, &why);
        if (backup.isEmpty()) {
            LogToConsole(QStringLiteral("The catalog's file %1 %2 and could not be set aside (%3); the catalog is not "
                                        "opened")
                             .arg(companion, problem, why));
            return false;
        }
        LogToConsole(QStringLiteral("The catalog's file %1 %2; it was set aside as %3.").arg(companion, problem, backup));
    }
    const QString foreign = OwnFile::problem(m_filePath);
    if (!foreign.isEmpty())
        return replaceWithNewFile(QStringLiteral("%1, which the catalog is never read or written through").arg(foreign));

    if (!CatalogFileSet::exists(m_filePath))
        return createFile();

    // If this file has to be replaced after all, createFile() sets the flag to true again.
    m_created = false;
    // Files of earlier runs were made readable to everyone.
    for (const char* companion : { "", "-wal", "-shm", "-journal" })
        PrivateFiles::restrictFile(m_filePath + QLatin1String(companion));
    // Only a file SQLite finds damaged, or none of its own, is set aside:
    // a full disk (no room for its shared-memory index, say) or another
    // refusal of the system says nothing of the file, which is kept.
    if (!m_connection->open())
        return keepFile(QStringLiteral("could not be opened"), m_connection->database().lastError());
    // The mark settles the matter without a check of the pages; createFile() removes it, so the
    // new file does not inherit it.
    if (CatalogDamage::isMarked(m_filePath))
        return replaceWithNewFile(QStringLiteral("was found damaged while it was in use"));
    QSqlError unread;
    const int stored = readStoredVersion(unread);
    // A failed read is split in two: an error that is not damage keeps the file, and one that is
    // damage falls through to the replacement below.
    if (stored < 0 && !CatalogDamage::isDamage(unread))
        return keepFile(QStringLiteral("could not be read"), unread);
    if (stored < 0)
        return replaceWithNewFile(QStringLiteral("is unreadable or corrupt"));
    // Steps lead only upwards, so a file at schema 13 cannot be used with a script at 12.
    if (stored > version)
        return replaceWithNewFile(QStringLiteral("was written by a newer version of the program (schema %1, this one %2)")
                                      .arg(stored)
                                      .arg(version));
    // A file with damaged pages would fail query after query all run long;
    // it is caught here, before anything uses or changes it.
    QSqlError unchecked;
    const QString damage = quickCheck(unchecked);
    if (unchecked.isValid())
        return keepFile(QStringLiteral("could not be checked"), unchecked);
    if (!damage.isEmpty())
        return replaceWithNewFile(QStringLiteral("is damaged (%1)").arg(damage));
    if (stored == version)
        return true;
    QSqlError stepFailed;
    // From stored schema 10 to version 12 this runs the steps to 11 and to 12.
    const QString left = carryOver(stored, version, stepFailed);
    if (left.isEmpty())
        return true;
    // The step was rolled back: the file stays at its schema until a later
    // try has the room.
    if (isSystemRefusal(stepFailed))
        return keepFile(QStringLiteral("could not be carried over from schema %1 to %2 yet").arg(stored).arg(version),
                        stepFailed);
    // Reached when a step script is missing or unreadable, or when its SQL failed for a reason of
    // its own; trying again later would not change that, so waiting does not help.
    return replaceWithNewFile(
        QStringLiteral("has an older schema (%1, this one %2) that cannot be carried over: %3").arg(stored).arg(version).arg(left));
}

// Keeps one thread for each name and returns the existing one while it has not finished, without
// comparing its kind. The result is null when there is no connection yet or when the thread of
// that name has ended, so callers have to test it. For an existing thread `started` is left
// untouched.
std::shared_ptr<DBThread> Database::createThread(int kind, const QString& name, const StartedFlag& started)
{
    if (!m_connection)
        return nullptr;
    auto found = m_threads.find(name);
    // A thread that has ended is never started again.
    if (found != m_threads.end())
        return found.value()->isFinished() ? nullptr : found.value();
    auto thread = std::make_shared<DBThread>(kind, m_connection, name);
    m_threads.insert(name, thread);
    if (started) {
        *started = false;
        StartedFlag flag = started;
        // The direct connection sets the flag in the new thread as soon as it starts. A queued one
        // would wait for the event loop of the thread that created it. The lambda captures its own
        // copy of the flag's handle, so it does not depend on the caller's variable.
        QObject::connect(thread.get(), &QThread::started, thread.get(), [flag] { *flag = true; }, Qt::DirectConnection);
    }
    return thread;
}

void Database::createWriter(const QString& name, const StartedFlag& started)
{
    // A file only read has no writer: its writes fail as they come.
    if (m_threads.contains(name) || isReadOnly())
        return;
    auto thread = createThread(DBThread::Writer, name, started);
    // The writer refers to its thread weakly, so the entry in m_threads keeps the thread alive. A
    // call with another name replaces m_dbWriter, and later writes go to the new one.
    if (thread)
        m_dbWriter = std::make_shared<DBWriter>(thread);
}

void Database::createReader(const QString& name, const StartedFlag& started)
{
    if (m_threads.contains(name))
        return;
    auto thread = createThread(DBThread::Reader, name, started);
    if (thread)
        m_dbReader = std::make_shared<DBReader>(thread);
}

QList<std::shared_ptr<DBThread>> Database::threads() const
{
    return m_threads.values();
}

// Wraps the query in a group of one and queues it by mode. Write is tested before Read, so a query
// with both bits goes to the writer. A query that finds no processor is marked failed rather than
// dropped silently.
void Database::execQuery(const DBQuery& query)
{
    DBQueryGroup group;
    group.addQuery(query);
    group.mode = query.mode();
    // Tested first because a read-only catalog has no writer: refuseWrite logs once for the run,
    // while the branch below would log for every query.
    if ((query.mode() & Write) && isReadOnly()) {
        refuseWrite(group);
        return;
    }
    DBQueryProcessor* target = nullptr;
    if (query.mode() & Write) {
        target = m_dbWriter.get();
        if (!target)
            LogToConsole(QStringLiteral("Database::execQuery - _dbWriter is invalid - ignoring request."));
    } else if (query.mode() & Read) {
        target = m_dbReader.get();
        if (!target)
            LogToConsole(QStringLiteral("Database::execQuery - _dbReader is invalid - ignoring request."));
    } else {
        LogToConsole(QStringLiteral("Database::execQuery - invalid DBQueryMode: %1.").arg(query.mode()));
    }
    if (target) {
        target->queueQueryGroup(group);
    } else {
        DBQuery failed = query;
        failed.markFailed();
    }
}

// The whole group goes to one processor, chosen by group.mode; the modes of its single queries are
// not looked at, so a group that contains writes has to carry the Write bit itself.
void Database::execQueryGroup(const DBQueryGroup& group)
{
    if ((group.mode & Write) && isReadOnly()) {
        refuseWrite(group);
        return;
    }
    DBQueryProcessor* target = nullptr;
    if (group.mode & Write) {
        target = m_dbWriter.get();
        if (!target)
            LogToConsole(QStringLiteral("Database::execQueryGroup - _dbWriter is invalid - ignoring request."));
    } else if (group.mode & Read) {
        target = m_dbReader.get();
        if (!target)
            LogToConsole(QStringLiteral("Database::execQueryGroup - _dbReader is invalid - ignoring request."));
    } else {
        LogToConsole(QStringLiteral("Database::execQueryGroup - invalid DBQueryMode: %1.").arg(group.mode));
    }
    if (target) {
        target->queueQueryGroup(group);
        return;
    }
    for (const auto& entry : group.queries) {
        DBQuery failed = entry.first;
        failed.markFailed();
    }
}

// The answer is a snapshot: a thread can start or end right after it was asked.
bool Database::isAnyThreadRunning() const
{
    for (const auto& thread : m_threads) {
        if (thread->isRunning())
            return true;
    }
    return false;
}

// Asks the first running thread of that kind to quit and leaves any others of the kind running.
// The call is queued to the controller's own thread, so this returns before the thread has ended.
void Database::quitThreadOfKind(int kind)
{
    for (const auto& thread : qAsConst(m_threads)) {
        if (thread->kind() == kind && thread->isRunning()) {
            QMetaObject::invokeMethod(thread->threadController(), "quit", Qt::QueuedConnection);
            return;
        }
    }
}

// Does not wait for the threads either; shutdown() is the call that does.
void Database::quitAllThreads()
{
    for (const auto& thread : qAsConst(m_threads)) {
        if (thread->isRunning())
            QMetaObject::invokeMethod(thread->threadController(), "quit", Qt::QueuedConnection);
    }
}

void Database::shutdown()
{
    // Pool threads first: they feed the writers.
    QList<std::shared_ptr<DBThread>> order;
    for (const auto& thread : qAsConst(m_threads)) {
        if (thread->kind() == DBThread::Pool)
            order.append(thread);
    }
    for (const auto& thread : qAsConst(m_threads)) {
        if (thread->kind() != DBThread::Pool)
            order.append(thread);
    }
    // Each thread has ended before the next is told to quit, so what a pool thread queued last is
    // already with the writer when the writer's turn comes. wait() has no time limit, so this
    // blocks until the remaining work is done.
    for (const auto& thread : qAsConst(order)) {
        thread->quit();
        thread->wait();
    }
    // The processors go before the threads and the connection, because the writer's destructor
    // locks its thread and reaches through it to the connection's log limit.
    m_dbWriter.reset();
    m_dbReader.reset();
    m_threads.clear();
    // Comes last because the threads were given the bare connection pointer.
    closeConnection();
}

void Database::closeConnection()
{
    if (!m_connection)
        return;
    m_connection->close();
    delete m_connection;
    // A null pointer also means "not initialized": only with it do initialize() and
    // initializeReadOnly() open the file again.
    m_connection = nullptr;
}
