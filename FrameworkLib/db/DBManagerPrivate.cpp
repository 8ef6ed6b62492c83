#include "DBManagerPrivate.h"

#include "CatalogDamage.h"
#include "CatalogDiskFull.h"
#include "CatalogFileSet.h"
#include "CatalogOpenThread.h"
#include "CatalogRoomWatch.h"
#include "DBManager.h"
#include "DBConnection.h"
#include "DBStatus.h"
#include "DBThread.h"
#include "LogToConsole.h"
#include "OwnFile.h"
#include "PrivateFiles.h"
#include "ProductFolders.h"
#include "SingleInstanceLock.h"
#include "WriteProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString kindWord(int kind)
{
    switch (kind) {
    case DBThread::Reader:
        return QStringLiteral("Reading");
    case DBThread::Writer:
        return QStringLiteral("Writing");
    case DBThread::Pool:
        return QStringLiteral("Loading");
    default:
        return QStringLiteral("Unknown");
    }
}

} // namespace

DBManagerPrivate::DBManagerPrivate(int flags)
    : flags(flags)
    , mainDatabase(QStringLiteral("main_db"), DBOperationParams::catalogParams())
    , extraDatabase(QStringLiteral("extra_db"), DBOperationParams::catalogParams())
    , status(new DBStatus)
{
    // Damage may be found on any catalog thread; the status is the main
    // thread's.
    QPointer<DBStatus> target = status;
    CatalogDamage::setListener([this, target](const QString& file) {
        if (!target)
            return;
        QMetaObject::invokeMethod(
            target.data(),
            [this, file] {
                if (!damagedFiles.contains(file))
                    damagedFiles << file;
                status->addStatus(DBStatus::Damaged);
            },
            Qt::QueuedConnection);
    });
    CatalogDiskFull::setListener([target](const QString&, bool full) {
        if (!target)
            return;
        QMetaObject::invokeMethod(
            target.data(),
            [target, full] {
                // Room again only clears the bit once no catalog file is full.
                if (full)
                    target->addStatus(DBStatus::DiskFull);
                else if (CatalogDiskFull::reportedFiles().isEmpty())
                    target->setStatus(target->status() & ~DBStatus::DiskFull);
            },
            Qt::QueuedConnection);
    });
}

DBManagerPrivate::~DBManagerPrivate()
{
    stopOpening();
    CatalogDiskFull::setListener({});
    CatalogDamage::setListener({});
    if (!shutDownDone && mainDatabase.isOpen() && extraDatabase.isOpen())
        shutdown();
    delete status;
    extraDatabase.shutdown();
    mainDatabase.shutdown();
}

bool DBManagerPrivate::initialize()
{
    status->addStatus(0x1);
    catalogFolder = defaultCatalogFolder();
    return finishOpening(openCatalogFiles());
}

// A catalog its disk had no room for at start opens once there is room, as
// the writer stores the changes a full disk refused: the window need not be
// started again. The same files are tried again: a full disk is no damage.
void DBManagerPrivate::waitForRoom(const QString& probed)
{
    if (!roomWatch)
        roomWatch = std::make_unique<CatalogRoomWatch>([this] { openOnceThereIsRoom(); });
    LogToConsole(QStringLiteral("DBManager: the disk holding the catalog (%1) is full; the catalog opens once it has "
                                "room (looked at again within %2 s)")
                     .arg(catalogFolder)
                     .arg(roomWatch->waitMs() / 1000));
    roomWatch->hold(probed);
}

// A catalog another process holds at start is tried again as one its disk
// had no room for: at growing waits, until the other process lets it go.
void DBManagerPrivate::waitForTheLock()
{
    if (!roomWatch)
        roomWatch = std::make_unique<CatalogRoomWatch>([this] { openOnceThereIsRoom(); });
    LogToConsole(QStringLiteral("DBManager: the catalog (%1) is held by another process; it is tried again within "
                                "%2 s, until it opens")
                     .arg(catalogFolder)
                     .arg(roomWatch->waitMs() / 1000));
    roomWatch->hold(QDir(catalogFolder).filePath(QStringLiteral("lumivane.db")));
}

// The window's thread never waits on the files: their checks, carry-over
// and the disk's probe run on a thread of their own.
void DBManagerPrivate::openOnceThereIsRoom()
{
    if (!opener)
        opener = std::make_unique<CatalogOpenThread>();
    auto attempt = std::make_shared<Attempt>();
    opener->start([this, attempt] { *attempt = openCatalogFiles(); },
                  [this, attempt] {
                      const bool wasLocked = openRefusedLocked;
                      if (finishOpening(*attempt)) {
                          LogToConsole(wasLocked ? QStringLiteral("DBManager: the other process let the catalog go; "
                                                                  "the catalog is open")
                                                 : QStringLiteral("DBManager: the disk holding the catalog has room "
                                                                  "again; the catalog is open"));
                          roomWatch->stored();
                      } else if (!roomWatch->isWaiting()) {
                          LogToConsole(QStringLiteral("DBManager: the catalog could still not be opened, and its disk "
                                                      "has room; it is not tried again (the lines above tell why)"));
                      }
                  });
}

void DBManagerPrivate::stopOpening()
{
    roomWatch.reset();
    opener.reset();
}

// Touches the two files and what only this opening uses, never what the
// window's thread reads: a late try runs it on the opener's thread. A file
// that opened in a try before stays open.
DBManagerPrivate::Attempt DBManagerPrivate::openCatalogFiles()
{
    Attempt attempt;
    // A folder that cannot be written takes no lock, journal or backup: what
    // it holds is only read. A catalog it cannot read so is not opened.
    if (const int cause = readOnlyFolderCause()) {
        attempt.opened = openBothReadOnly(cause);
        if (attempt.opened)
            attempt.readOnlyCause = cause;
        return attempt;
    }
    attempt.opened = openBothFiles(attempt);
    if (attempt.opened)
        return attempt;
    const QString file = QDir(catalogFolder).filePath(QStringLiteral("lumivane.db"));
    attempt.probed = QFileInfo::exists(catalogFolder) ? file : catalogFolder;
    const int error = WriteProbe::errorBeside(attempt.probed, kRoomForAStart);
    attempt.waitForRoom = error == ENOSPC || error == EDQUOT || mainDatabase.refusedForRoom()
        || extraDatabase.refusedForRoom();
    attempt.pastSizeLimit = mainDatabase.refusedPastSizeLimit() || extraDatabase.refusedPastSizeLimit();
    attempt.locked = !attempt.waitForRoom && !attempt.pastSizeLimit &&
                     (folderLockHeldElsewhere || mainDatabase.refusedLocked() || extraDatabase.refusedLocked());
    return attempt;
}

int DBManagerPrivate::readOnlyFolderCause() const
{
    // A fresh or cloned catalog is made, which no such folder takes.
    if (flags & (DBManager::ResetOnStartup | DBManager::UseClone))
        return 0;
    const QDir folder(catalogFolder);
    if (!QFileInfo(catalogFolder).isDir() || !CatalogFileSet::exists(folder.filePath(QStringLiteral("lumivane.db")))
        || !CatalogFileSet::exists(folder.filePath(QStringLiteral("extra.db"))))
        return 0;
    if (::faccessat(AT_FDCWD, QFile::encodeName(catalogFolder).constData(), W_OK, AT_EACCESS) == 0)
        return 0;
    const int error = errno;
    return error == EROFS || error == EACCES || error == EPERM ? error : 0;
}

bool DBManagerPrivate::openBothReadOnly(int cause)
{
    const QDir folder(catalogFolder);
    LogToConsole(QStringLiteral("DBManager: the catalog's folder %1 cannot be written (%2); the catalog is opened "
                                "read-only")
                     .arg(catalogFolder, QString::fromLocal8Bit(std::strerror(cause))));
    extraDatabase.setFilePath(folder.filePath(QStringLiteral("extra.db")));
    extraDatabase.setScripts(QStringLiteral(":/sql/extra_init.sql"), QStringLiteral(":/sql/extra_preload.sql"));
    mainDatabase.setFilePath(folder.filePath(QStringLiteral("lumivane.db")));
    mainDatabase.setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
    if (!extraDatabase.initializeReadOnly())
        return false;
    if (!mainDatabase.initializeReadOnly()) {
        extraDatabase.shutdown();
        return false;
    }
    return true;
}

bool DBManagerPrivate::openBothFiles(Attempt& attempt)
{
    const auto noteBackup = [&attempt](const Database& database) {
        if (database.backupPath().isEmpty())
            return;
        attempt.backups << database.backupPath();
        attempt.backupReasons << database.backupReason();
    };
    if (!extraDatabase.isOpen()) {
        const bool opened = openDatabase(extraDatabase, QStringLiteral("extra.db"), QStringLiteral(":/sql/extra_init.sql"),
                                         QStringLiteral(":/sql/extra_preload.sql"), false);
        noteBackup(extraDatabase);
        if (!opened)
            return false;
        attempt.extraCreated = extraDatabase.created();
        extraMadeAnew = extraMadeAnew || attempt.extraCreated;
    }
    if (!mainDatabase.isOpen()) {
        const bool opened = openDatabase(mainDatabase, QStringLiteral("lumivane.db"),
                                         QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"),
                                         false);
        noteBackup(mainDatabase);
        if (!opened)
            return false;
        attempt.mainCreated = mainDatabase.created();
        if (attempt.mainCreated)
            extraMadeAnew = false;
    }
    // A main file that is whole is kept when only the extra file is new,
    // also when that was made in a try before.
    if (extraMadeAnew && !forgetLostVirtualPaths())
        return false;
    extraMadeAnew = false;
    return true;
}

bool DBManagerPrivate::finishOpening(const Attempt& attempt)
{
    backups << attempt.backups;
    backupReasons << attempt.backupReasons;
    if (!attempt.backups.isEmpty())
        status->addStatus(0x100);
    if (attempt.extraCreated)
        status->addStatus(0x8);
    if (attempt.mainCreated)
        status->addStatus(0x4);
    // Taken here, on the thread the window asks from, not where it was found.
    readOnlyCause = attempt.opened ? attempt.readOnlyCause : 0;
    openRefusedPastSizeLimit = !attempt.opened && attempt.pastSizeLimit;
    openRefusedLocked = !attempt.opened && attempt.locked;
    if (!attempt.opened) {
        if (attempt.waitForRoom)
            waitForRoom(attempt.probed);
        else if (attempt.locked)
            waitForTheLock();
        return false;
    }
    catalogOpen = true;
    initDBThreads(mainDatabase);
    initDBThreads(extraDatabase);
    if (!initMediaItemsPool())
        return false;
    status->addStatus(0x2);
    return true;
}

bool DBManagerPrivate::openDatabase(Database& database, const QString& fileName, const QString& initScript,
                                    const QString& preloadScript, bool reset)
{
    if (database.isOpen())
        return false;
    const QString path = prepareDatabaseFile(databaseFilePath(fileName));
    if (path.isEmpty())
        return false;
    database.setFilePath(path);
    database.setScripts(initScript, preloadScript);
    return database.initialize(reset);
}

QString DBManagerPrivate::defaultCatalogFolder()
{
    return QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"));
}

QString DBManagerPrivate::databaseFilePath(const QString& fileName)
{
    const QString folder = catalogFolder.isEmpty() ? defaultCatalogFolder() : catalogFolder;
    const QString base = QFileInfo(folder).absolutePath();
    PrivateFiles::makeFolder(base);
    if (!QFileInfo::exists(base)) {
        LogToConsole(QStringLiteral("Error: Base path for database doesn't exist: %1").arg(QFileInfo(base).absoluteFilePath()));
        return QString();
    }
    if (!PrivateFiles::makeFolder(folder)) {
        LogToConsole(QStringLiteral("Failed to initialize database. Path to DB could not be created: %1").arg(folder));
        return QString();
    }
    if (!lockCatalogFolder(folder))
        return QString();
    return QDir(folder).filePath(fileName);
}

// One program at a time writes a catalog: a second one would hand out the
// same ids. The lock ends with the process, also when it is killed.
bool DBManagerPrivate::lockCatalogFolder(const QString& folder)
{
    if (m_folderLock && m_folderLock->isHeld())
        return true;
    const QByteArray lockPath = QFile::encodeName(QDir(folder).filePath(QStringLiteral("catalog.lock")));
    auto lock = std::make_unique<SingleInstanceLock>(lockPath.toStdString(), 0600);
    SingleInstanceLock::State state = lock->tryAcquire();
    // A link or another user's file in the lock's place is set aside: the
    // catalog's own lock takes its place.
    if (state == SingleInstanceLock::State::NotOwnFile) {
        const QString path = QFile::decodeName(lockPath);
        const QString problem = OwnFile::problem(path);
        if (OwnFile::setAsideIfForeign(path)) {
            LogToConsole(QStringLiteral("The catalog's lock file %1 %2; it was set aside.").arg(path, problem));
            state = lock->tryAcquire();
        }
    }
    if (state == SingleInstanceLock::State::NotOwnFile) {
        LogToConsole(QStringLiteral("Failed to initialize database. The catalog's lock file in %1 is no file of the "
                                    "user's own and could not be set aside.")
                         .arg(folder));
        return false;
    }
    folderLockHeldElsewhere = state == SingleInstanceLock::State::HeldElsewhere;
    if (state != SingleInstanceLock::State::Held) {
        LogToConsole(QStringLiteral("Failed to initialize database. The catalog in %1 is in use by another process.")
                         .arg(folder));
        return false;
    }
    m_folderLock = std::move(lock);
    // A lock an earlier run made was open to everyone.
    PrivateFiles::restrictFile(QFile::decodeName(lockPath));
    return true;
}

QString DBManagerPrivate::prepareDatabaseFile(const QString& path)
{
    if (path.isEmpty())
        return path;
    QString result = path;
    if (flags & 0x10) {
        const QFileInfo info(path);
        const QString clone =
            info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(" clone.") + info.suffix();
        if (CatalogFileSet::exists(clone) && !CatalogFileSet::remove(clone))
            return path;
        if (CatalogFileSet::exists(path) && !QFile::copy(path, clone))
            return path;
        result = clone;
        if (!(flags & 0x02))
            return result;
    }
    if (flags & 0x02) {
        if (CatalogFileSet::exists(result) && !CatalogFileSet::remove(result))
            return QString();
    }
    return result;
}

// The main file names keywords and collections by ids of the extra file's
// paths: with those gone, the ids would come to name whatever paths the new
// file gives them. The links are dropped and every sidecar counts as not yet
// read, so the next scan brings the keywords back from the sidecars.
bool DBManagerPrivate::forgetLostVirtualPaths()
{
    QSqlDatabase database = mainDatabase.connection()->database();
    const QStringList statements {
        QStringLiteral("DELETE FROM VirtualPathEdits"),
        QStringLiteral("UPDATE Edits SET CachedVirtualPaths = NULL WHERE CachedVirtualPaths IS NOT NULL"),
        QStringLiteral("UPDATE EditsSearch SET VirtualPaths = NULL WHERE VirtualPaths IS NOT NULL"),
        QStringLiteral("UPDATE MediaFiles SET SidecarLastModified = NULL WHERE SidecarLastModified IS NOT NULL"),
    };
    database.transaction();
    QSqlQuery query(database);
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            LogToConsole(QStringLiteral("The main catalog could not be detached from the lost extra file: %1  Error: %2")
                             .arg(statement, query.lastError().text()));
            database.rollback();
            return false;
        }
    }
    if (!database.commit())
        return false;
    LogToConsole(QStringLiteral("The extra catalog file %1 was created anew; the main catalog %2 is kept, and the "
                                "keywords and collections of its items are read again from their sidecars.")
                     .arg(extraDatabase.filePath(), mainDatabase.filePath()));
    return true;
}

void DBManagerPrivate::initDBThreads(Database& database)
{
    if (flags & 0x20) {
        auto started = std::make_shared<std::atomic<bool>>(false);
        auto waitFor = [&started] {
            while (!*started)
                QThread::msleep(10);
        };
        database.createWriter(database.name() + QStringLiteral("Writer"), started);
        waitFor();
        *started = false;
        database.createReader(database.name() + QStringLiteral("Reader"), started);
        waitFor();
        return;
    }
    database.createWriter(database.name() + QStringLiteral("Writer"));
    database.createReader(database.name() + QStringLiteral("Reader"));
}

std::shared_ptr<DBThread> DBManagerPrivate::createMediaItemsPoolThread()
{
    if (!mainDatabase.isOpen() || !extraDatabase.isOpen())
        return nullptr;
    auto thread = mainDatabase.createThread(DBThread::Pool, QStringLiteral("MediaItemsPool"));
    if (thread)
        thread->attachSecondaryDatabase(extraDatabase.connection(), QStringLiteral("VirtualPathsPool"));
    return thread;
}

bool DBManagerPrivate::initMediaItemsPool()
{
    if (flags & 0x04)
        return true;
    // The first caller in the process decides the kind of pool: a facade made
    // before the catalog opened may already have chosen the one without it.
    const DBManager::PoolStarter start = DBManager::poolStarter();
    if (!start) {
        LogToConsole(QStringLiteral("DBManager: this program has no media items pool; the catalog start-up fails."));
        return false;
    }
    bool withCatalog = false;
    pool = start(createMediaItemsPoolThread(), withCatalog);
    if (!pool || !withCatalog) {
        LogToConsole(QStringLiteral("DBManager: the media items pool of this process works without the catalog; "
                                    "the catalog start-up fails."));
        return false;
    }
    return true;
}

void DBManagerPrivate::flushPendingWrites()
{
    const auto flushes = pendingWritesFlushes;
    for (const auto& flush : flushes)
        flush();
}

void DBManagerPrivate::shutdown()
{
    // A catalog waiting for room is not opened while it closes: an
    // opening under way ends first.
    stopOpening();
    catalogOpen = false;
    status->addStatus(0x1000);
    if (mainDatabase.isAnyThreadRunning() || extraDatabase.isAnyThreadRunning())
        flushPendingWrites();
    mainDatabase.shutdown();
    extraDatabase.shutdown();
    status->addStatus(0x2000);
    shutDownDone = true;
}

void DBManagerPrivate::cancelAllProcessing()
{
    flushPendingWrites();
    mainDatabase.quitThreadOfKind(DBThread::Pool);
    extraDatabase.quitThreadOfKind(DBThread::Pool);
    mainDatabase.quitAllThreads();
    extraDatabase.quitAllThreads();
}

QString DBManagerPrivate::name() const
{
    return QStringLiteral("Database");
}

QString DBManagerPrivate::state() const
{
    if (!mainDatabase.isAnyThreadRunning() && !extraDatabase.isAnyThreadRunning())
        return QCoreApplication::translate("QObject", "Inactive");
    QStringList words;
    for (const Database* database : { &mainDatabase, &extraDatabase }) {
        for (const auto& thread : database->threads()) {
            if (thread->isRunning() && !thread->isIdle())
                words << kindWord(thread->kind());
        }
    }
    if (words.isEmpty())
        return QCoreApplication::translate("QObject", "Idle");
    return words.join(QLatin1Char('/'));
}

QStringList DBManagerPrivate::details() const
{
    const auto mainThreads = mainDatabase.threads();
    const auto extraThreads = extraDatabase.threads();
    QStringList lines;
    lines << QStringLiteral("Threads running: %1").arg(mainThreads.size() + extraThreads.size());
    for (const auto& list : { mainThreads, extraThreads }) {
        for (const auto& thread : list)
            lines << QStringLiteral("Thread: %1 Status: %2").arg(thread->objectName(), thread->statusLines().join(QLatin1Char(';')));
    }
    return lines;
}
