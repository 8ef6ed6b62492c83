/*
 * Registers a copy of SQLite's default file layer with its open and path methods replaced; the
 * original is kept in pAppData and does the real opening. fullPathname() leaves links in the path,
 * so openFile() can see one at the file's name. openFile() looks at the entry before and after the
 * real open, and on a problem records the reason through refuse() and returns SQLITE_CANTOPEN. The
 * last reason is kept under a mutex for lastRefusal().
 */
#include "SqliteOwnFiles.h"

#include "LogToConsole.h"
#include "OwnFile.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kName[] = "lumivane-own-files";
constexpr int kCheckedKinds = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL;

// SQLite keeps the address of a registered layer, so this must last as long as the process.
sqlite3_vfs ownVfs;
std::atomic<bool> installed{false};

QMutex& refusalMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& refusalText()
{
    static QString text;
    return text;
}

sqlite3_vfs* systemVfs(sqlite3_vfs* vfs)
{
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

void refuse(const QString& path, const QString& problem)
{
    const QString text = OwnFile::refusal(path, problem);
    {
        QMutexLocker locker(&refusalMutex());
        refusalText() = text;
    }
    LogToConsole(QStringLiteral("[Error] - SQLite file refused: %1").arg(text));
}

// What is wrong with the entry now; empty when it is a regular file the
// user may use: the user's own, or for reading also root's.
QString problemWith(const struct stat& status, bool writing)
{
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("is a link");
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("is not a regular file");
    // For a user with uid 1000, a file of uid 0 passes for reading and is refused for writing; one
    // of uid 1001 is refused for both.
    if (status.st_uid != ::geteuid() && (writing || status.st_uid != 0))
        return QStringLiteral("belongs to another user (uid %1)").arg(status.st_uid);
    return QString();
}

// The absolute path as given: links are left for the open, which refuses
// one at the file's own name, and for the checks around it.
int fullPathname(sqlite3_vfs*, const char* path, int size, char* out)
{
    QByteArray full(path);
    if (!full.startsWith('/')) {
        char folder[4096];
        if (!::getcwd(folder, sizeof folder))
            return SQLITE_CANTOPEN;
        full = QByteArray(folder) + '/' + full;
    }
    // The terminating zero counts too: a path of 512 bytes needs a size of 513.
    if (full.size() + 1 > size)
        return SQLITE_CANTOPEN;
    std::memcpy(out, full.constData(), size_t(full.size()) + 1);
    return SQLITE_OK;
}

int openFile(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    sqlite3_vfs* system = systemVfs(vfs);
    // Temporary files, which may have no name, and other kinds go straight to the system layer.
    if (!name || !(flags & kCheckedKinds))
        return system->xOpen(system, name, file, flags, outFlags);
    const QString path = QFile::decodeName(name);
    const bool writing = flags & SQLITE_OPEN_READWRITE;
    struct stat before;
    const bool existed = ::lstat(name, &before) == 0;
    if (existed) {
        const QString problem = problemWith(before, writing);
        if (!problem.isEmpty()) {
            refuse(path, OwnFile::problem(path).isEmpty() ? problem : OwnFile::problem(path));
            file->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
    }
    const int opened = system->xOpen(system, name, file, flags, outFlags);
    if (opened != SQLITE_OK)
        return opened;
    // The file SQLite holds is the one at the name, and still the one looked
    // at before (or, made now, one of the user's own).
    struct stat after;
    int moved = 0;
    QString problem;
    if (::lstat(name, &after) != 0)
        problem = QStringLiteral("went away while it was opened");
    else
        problem = problemWith(after, writing);
    // Device and inode together identify a file, so a different pair means the name now leads to
    // another one.
    if (problem.isEmpty() && existed && (after.st_dev != before.st_dev || after.st_ino != before.st_ino))
        problem = QStringLiteral("was replaced while it was opened");
    // The name may look right while the open descriptor belongs to another file, so the system
    // layer is asked about the descriptor itself. If it does not answer the question, that alone
    // refuses nothing.
    if (problem.isEmpty() && file->pMethods &&
        file->pMethods->xFileControl(file, SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        problem = QStringLiteral("was replaced while it was opened");
    if (problem.isEmpty())
        return SQLITE_OK;
    // The real open succeeded, but SQLite will see a failure and not close the file, so it is
    // closed here.
    if (file->pMethods)
        file->pMethods->xClose(file);
    file->pMethods = nullptr;
    refuse(path, problem);
    return SQLITE_CANTOPEN;
}

} // namespace

void SqliteOwnFiles::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
        if (!system) {
            LogToConsole(QStringLiteral("[Error] - SQLite has no file layer; its files are not checked"));
            return;
        }
        // The copy keeps the system layer's szOsFile, so the buffer SQLite allocates fits the file
        // object that the system's xOpen fills in.
        ownVfs = *system;
        ownVfs.pNext = nullptr;
        ownVfs.zName = kName;
        ownVfs.pAppData = system;
        ownVfs.xOpen = openFile;
        ownVfs.xFullPathname = fullPathname;
        if (sqlite3_vfs_register(&ownVfs, 1) == SQLITE_OK)
            installed = true;
        else
            LogToConsole(QStringLiteral("[Error] - SQLite's file checks could not be installed"));
    });
}

bool SqliteOwnFiles::isInstalled()
{
    return installed.load();
}

QString SqliteOwnFiles::lastRefusal()
{
    QMutexLocker locker(&refusalMutex());
    return refusalText();
}
