#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AbstractMediaItemsPoolPrivate;
class Database;
class DBQuery;
class DBQueryGroup;
class DBThread;

// The catalog's entry point: static functions over one process-wide
// manager that owns the two catalog files ("lumivane.db" and "extra.db" in
// the folder "db" of the application data folder), their threads and the
// status object. Everything but the two query functions and isOpen runs on
// the main thread. A catalog whose disk had no room at start is opened again
// once it has, its files checked on a thread of their own. A catalog whose
// folder cannot be written is opened read-only, without a writer.
class DBManager
{
public:
    enum InitFlags {
        InvalidateValidity = 0x01,
        ResetOnStartup = 0x02,
        NoMediaItemsPool = 0x04,
        UseClone = 0x10,
        WaitForThreads = 0x20,
    };

    static bool initialize(int flags);
    static bool shutdown();
    static bool cancelAllProcessing();
    static void execQuery(const DBQuery& query);
    static void execQueryGroup(const DBQueryGroup& group);
    // Both files are open and their threads started or starting; any thread.
    static bool isOpen();
    // Whether this process tried to open the catalog and could not.
    static bool openFailed();
    // The catalog could not be opened because a write went past the
    // process's file-size limit (ulimit -f).
    static bool openRefusedPastSizeLimit();
    // The catalog could not be opened because another process holds it
    // (its folder's lock, or a file locked); it opens by itself once that
    // process lets it go.
    static bool openRefusedLocked();
    // The catalog is open for reading only: its folder cannot be written (a
    // read-only home, say). Nothing is written to it or beside it; the
    // changes of this run are not stored.
    static bool isReadOnly();
    // The system's error (errno) for which the catalog's folder cannot be
    // written, when the catalog is open read-only; 0 otherwise.
    static int readOnlyCause();
    // Why a catalog in a folder that cannot be written could not be read as
    // it is ("the catalog file ... is damaged (...)"); empty when it was, or
    // when no such try was made.
    static QString readOnlyRefusal();
    // The catalog was opened read-only without what its last run left in
    // its log of changes (-wal), whose index (-shm) is missing.
    static bool readOnlyLogLeftUnread();
    // The folder of the catalog files: the one this run opened (or tried to
    // open), else where the next opening looks, "db" in the product data
    // folder.
    static QString catalogFolder();
    static bool isBusy();
    static QObject* status();
    static Database* mainDatabase();
    static Database* extraDatabase();
    static std::shared_ptr<DBThread> mediaItemsPoolThread();
    // Counts the catalog's openings in this process: what was made over one
    // opening tells a later one apart, also while the earlier one closes.
    static int catalogGeneration();
    static int flags();
    static bool resetOnStartup();

    // Backups made at start-up of catalog files that could not be used.
    static QStringList backups();
    // Why each of them could not be used, in the same order ("is damaged
    // (...)", "has an older schema ...").
    static QStringList backupReasons();
    // Catalog files found damaged while in use this run (DBStatus::Damaged).
    static QStringList damagedFiles();

    // Work that holds item changes not yet handed to the writers (the media
    // items pool's operations buffer) registers here; shut-down and cancel run
    // every flush, in registration order, before the threads are asked to end.
    // Returns an id for removePendingWritesFlush.
    static int addPendingWritesFlush(const std::function<void()>& flush);
    static void removePendingWritesFlush(int id);

    static QString stateName();
    static QString state();
    static QStringList details();

    // Starts the process's media items pool over its catalog thread (null
    // when the catalog did not open) and tells whether the pool it gives
    // works with the catalog. The pool library installs it at start; without
    // it the catalog start-up fails with a log line.
    using PoolStarter = std::function<std::shared_ptr<AbstractMediaItemsPoolPrivate>(
        const std::shared_ptr<DBThread>& thread, bool& withCatalog)>;
    static void installPoolStarter(PoolStarter starter);
    static PoolStarter poolStarter();
};
