/*
 * Forwards static calls to one manager object, which exists from initialize to shutdown. Outside
 * that span the accessors answer with false, 0, null, an empty list or an empty database, and
 * queries are marked failed. The pool starter is kept apart from the manager, since initialize
 * needs it already installed unless the flags leave the pool out. The manager pointer has no lock;
 * only the opening counter is atomic.
 */
#include "DBManager.h"

#include "DBManagerPrivate.h"
#include "DBQuery.h"
#include "DBQueryGroup.h"
#include "DBStatus.h"
#include "DBThread.h"
#include "LogToConsole.h"

#include "InstalledAccessor.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <atomic>

namespace {

DBManagerPrivate* g_manager = nullptr;
std::atomic<int> g_generation { 0 };

// A function-local static: the install runs while static objects are made.
InstalledAccessor<DBManager::PoolStarter>& installedStarter()
{
    static InstalledAccessor<DBManager::PoolStarter> accessor;
    return accessor;
}

// One object for both files: with no manager, mainDatabase and extraDatabase return the same
// pointer, and never null.
Database& emptyDatabase()
{
    static Database database { QString(), DBOperationParams() };
    return database;
}

// SQLite's memory statistics take one process-wide lock around every
// allocation and free of every connection: the catalog's writer, readers and
// the pool's loaders wait on each other there. Nothing here reads the
// statistics. Possible only before SQLite's first use in the process.
void configureSqlite()
{
    // Runs once per process, through the static's initializer: after SQLite has started,
    // sqlite3_config refuses, so a second initialize would log the line below without cause.
    static const bool configured = [] {
        if (sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK)
            return true;
        LogToConsole(QStringLiteral("DBManager: SQLite was in use before the catalog; its memory statistics stay on."));
        return false;
    }();
    Q_UNUSED(configured)
}

} // namespace

bool DBManager::initialize(int flags)
{
    // A second call opens nothing and ignores its flags; it only tells whether a catalog thread
    // runs.
    if (g_manager)
        return g_manager->mainDatabase.isAnyThreadRunning() || g_manager->extraDatabase.isAnyThreadRunning();
    configureSqlite();
    ++g_generation;
    // The pointer is set before the files are opened and stays when that fails: openFailed and the
    // refusal functions read the cause from it, and a later try after a full disk or a held lock
    // may still open the catalog.
    g_manager = new DBManagerPrivate(flags);
    return g_manager->initialize();
}

bool DBManager::shutdown()
{
    if (!g_manager) {
        LogToConsole(QStringLiteral("DBManager::shutdown(): [Warning] - DBManager not initialized."));
        return true;
    }
    // The manager is still reachable while it shuts down, so the pending flushes it runs can pass
    // their writes to execQuery. Were the pointer cleared first, those writes would be marked
    // failed.
    g_manager->shutdown();
    delete g_manager;
    g_manager = nullptr;
    return true;
}

bool DBManager::cancelAllProcessing()
{
    if (g_manager)
        g_manager->cancelAllProcessing();
    return true;
}

void DBManager::execQuery(const DBQuery& query)
{
    if (!g_manager) {
        LogToConsole(QStringLiteral("DBManager::execQuery - DBManager destroyed - ignoring request."));
        DBQuery dropped = query;
        dropped.markFailed();
        return;
    }
    g_manager->mainDatabase.execQuery(query);
}

void DBManager::execQueryGroup(const DBQueryGroup& group)
{
    if (!g_manager) {
        LogToConsole(QStringLiteral("DBManager::execQueryGroup - DBManager destroyed - ignoring request."));
        for (const auto& entry : group.queries) {
            DBQuery dropped = entry.first;
            dropped.markFailed();
        }
        return;
    }
    // The value 1 stands for the main file, 2 for the extra one. A group goes to just one of them:
    // 2 alone picks the extra file, while 0, 1 and 3 go to the main one.
    if ((group.targetDatabases & 1) || !(group.targetDatabases & 2))
        g_manager->mainDatabase.execQueryGroup(group);
    else
        g_manager->extraDatabase.execQueryGroup(group);
}

bool DBManager::isOpen()
{
    // Set once both files are open and before the pool starts, so it can be true although
    // initialize returned false.
    return g_manager && g_manager->catalogOpen;
}

bool DBManager::openFailed()
{
    return g_manager && !isOpen();
}

bool DBManager::openRefusedPastSizeLimit()
{
    return openFailed() && g_manager->openRefusedPastSizeLimit;
}

bool DBManager::openRefusedLocked()
{
    return openFailed() && g_manager->openRefusedLocked;
}

bool DBManager::isReadOnly()
{
    return isOpen() && g_manager->readOnlyCause != 0;
}

int DBManager::readOnlyCause()
{
    return isReadOnly() ? g_manager->readOnlyCause : 0;
}

QString DBManager::readOnlyRefusal()
{
    if (!g_manager || isOpen())
        return QString();
    for (const Database* database : { &g_manager->extraDatabase, &g_manager->mainDatabase }) {
        if (!database->readOnlyRefusal().isEmpty())
            return QStringLiteral("the catalog file %1 %2").arg(database->filePath(), database->readOnlyRefusal());
    }
    return QString();
}

bool DBManager::readOnlyLogLeftUnread()
{
    return isReadOnly() && (g_manager->mainDatabase.logLeftUnread() || g_manager->extraDatabase.logLeftUnread());
}

QString DBManager::catalogFolder()
{
    if (g_manager && !g_manager->catalogFolder.isEmpty())
        return g_manager->catalogFolder;
    return DBManagerPrivate::defaultCatalogFolder();
}

bool DBManager::isBusy()
{
    return g_manager && (g_manager->mainDatabase.isAnyThreadRunning() || g_manager->extraDatabase.isAnyThreadRunning());
}

// The manager owns the object and deletes it with itself, so the pointer must not be used past
// shutdown.
QObject* DBManager::status()
{
    return g_manager ? g_manager->status : nullptr;
}

Database* DBManager::mainDatabase()
{
    return g_manager ? &g_manager->mainDatabase : &emptyDatabase();
}

Database* DBManager::extraDatabase()
{
    return g_manager ? &g_manager->extraDatabase : &emptyDatabase();
}

std::shared_ptr<DBThread> DBManager::mediaItemsPoolThread()
{
    return g_manager ? g_manager->createMediaItemsPoolThread() : nullptr;
}

int DBManager::catalogGeneration()
{
    return g_generation;
}

int DBManager::flags()
{
    return g_manager ? g_manager->flags : 0;
}

bool DBManager::resetOnStartup()
{
    return flags() & ResetOnStartup;
}

QStringList DBManager::backups()
{
    return g_manager ? g_manager->backups : QStringList();
}

QStringList DBManager::backupReasons()
{
    return g_manager ? g_manager->backupReasons : QStringList();
}

QStringList DBManager::damagedFiles()
{
    return g_manager ? g_manager->damagedFiles : QStringList();
}

int DBManager::addPendingWritesFlush(const std::function<void()>& flush)
{
    if (!g_manager)
        return 0;
    const int id = g_manager->nextFlushId++;
    g_manager->pendingWritesFlushes.insert(id, flush);
    return id;
}

// A flush round works on a copy of the registrations: one removed during the round may still be
// called in it, so what it uses must live until the round ends.
void DBManager::removePendingWritesFlush(int id)
{
    if (g_manager)
        g_manager->pendingWritesFlushes.remove(id);
}

QString DBManager::stateName()
{
    return QStringLiteral("Database");
}

QString DBManager::state()
{
    return g_manager ? g_manager->state() : QCoreApplication::translate("QObject", "Closed");
}

QStringList DBManager::details()
{
    return g_manager ? g_manager->details() : QStringList();
}

void DBManager::installPoolStarter(PoolStarter starter)
{
    // install takes a function that gives the value; as the starter is itself a function, it is
    // wrapped in one that returns it.
    installedStarter().install([starter] { return starter; });
}

DBManager::PoolStarter DBManager::poolStarter()
{
    return installedStarter().get();
}
