#pragma once

#include "Database.h"
#include "StateQueryable.h"

#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class AbstractMediaItemsPoolPrivate;
class CatalogOpenThread;
class CatalogRoomWatch;
class DBStatus;
class DBThread;
class SingleInstanceLock;

// The process-wide state behind DBManager.
class DBManagerPrivate : public StateQueryable
{
public:
    explicit DBManagerPrivate(int flags);
    ~DBManagerPrivate() override;

    bool initialize();
    void shutdown();
    void cancelAllProcessing();

    QString name() const override;
    QString state() const override;
    QStringList details() const override;

    // "db" in the product data folder.
    static QString defaultCatalogFolder();

    std::shared_ptr<DBThread> createMediaItemsPoolThread();
    void flushPendingWrites();

    int flags;
    // The folder the catalog files are opened from, settled at the start
    // of initialize.
    QString catalogFolder;
    Database mainDatabase;
    Database extraDatabase;
    DBStatus* status;
    QStringList backups;
    // For each backup, why its file could not be used.
    QStringList backupReasons;
    // Files found damaged while in use; they are set aside at the next start.
    QStringList damagedFiles;
    // The last try to open the catalog was refused by the process's
    // file-size limit (ulimit -f).
    bool openRefusedPastSizeLimit = false;
    // The last try found the catalog held by another process.
    bool openRefusedLocked = false;
    // Why the catalog's folder cannot be written (errno), once both files
    // were opened read-only for it; 0 for a catalog opened to be written.
    int readOnlyCause = 0;
    QMap<int, std::function<void()>> pendingWritesFlushes;
    int nextFlushId = 1;
    bool shutDownDone = false;
    // Both files are open, told by the window's thread once an opening has
    // ended (DBManager::isOpen, for any thread).
    std::atomic<bool> catalogOpen { false };
    // The catalog keeps the process's pool alive while it is open.
    std::shared_ptr<AbstractMediaItemsPoolPrivate> pool;

private:
    // A new catalog's schema and first rows fit in this.
    static constexpr qint64 kRoomForAStart = 1024 * 1024;

    // What one try to open the two files found.
    struct Attempt
    {
        bool opened = false;
        // The errno of the folder's refusal when it was opened read-only.
        int readOnlyCause = 0;
        bool extraCreated = false;
        bool mainCreated = false;
        QStringList backups;
        QStringList backupReasons;
        // The disk has no room: the try is made again once it has.
        bool waitForRoom = false;
        // A write went past the process's file-size limit: only a new start
        // under a higher limit opens it.
        bool pastSizeLimit = false;
        // Another process holds the catalog (its folder's lock or a file's):
        // the try is made again, as for a full disk.
        bool locked = false;
        QString probed;
    };

    Attempt openCatalogFiles();
    bool openBothFiles(Attempt& attempt);
    // Both files there in a folder that cannot be written, for the errno
    // given: opened read-only, nothing made, locked or changed.
    bool openBothReadOnly(int cause);
    // Why the catalog's folder may not be written by this process (errno),
    // when it is there with both files in it; 0 otherwise. Asked of the
    // system, nothing written.
    int readOnlyFolderCause() const;
    // On the window's thread: tells what the try found and starts the
    // catalog's threads once both files are open.
    bool finishOpening(const Attempt& attempt);
    void waitForRoom(const QString& probed);
    void waitForTheLock();
    void openOnceThereIsRoom();
    void stopOpening();
    bool openDatabase(Database& database, const QString& fileName, const QString& initScript,
                      const QString& preloadScript, bool reset);
    QString databaseFilePath(const QString& fileName);
    QString prepareDatabaseFile(const QString& path);
    bool lockCatalogFolder(const QString& folder);
    bool forgetLostVirtualPaths();
    void initDBThreads(Database& database);
    bool initMediaItemsPool();

    std::unique_ptr<SingleInstanceLock> m_folderLock;
    std::unique_ptr<CatalogRoomWatch> roomWatch;
    std::unique_ptr<CatalogOpenThread> opener;
    // The extra file was made anew in a try whose main file did not open.
    bool extraMadeAnew = false;
    // Another process held the catalog folder's lock at the last try.
    bool folderLockHeldElsewhere = false;
};
