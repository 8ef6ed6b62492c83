/*
 * Opens files only when the entry under the name is a regular file of the effective user, and can
 * move anything else aside first. statusProblem is the one judge, used on the name by problem()
 * and on the opened descriptor by open(). Each set-aside is noted in a process-wide list and told
 * to a listener, both guarded by notesMutex. Failures are reported through the optional `why`, and
 * the descriptor form of open() also sets errno.
 */
#include "OwnFile.h"

#include "BackupName.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnFile {

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString linkTarget(const QByteArray& name)
{
    char target[PATH_MAX];
    // readlink writes no terminating zero, so the returned length marks the end of the text.
    const ssize_t length = ::readlink(name.constData(), target, sizeof target - 1);
    if (length <= 0)
        return QString();
    // Another user's words: kept short and on one line.
    QString text = QFile::decodeName(QByteArray(target, int(length))).left(200);
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    }
    return text;
}

// What is wrong with an entry of this status; empty when it is the user's
// own regular file.
QString statusProblem(const struct stat& status, const QByteArray& name)
{
    // Only an lstat status can show a link; open() passes an fstat status, having refused links
    // through O_NOFOLLOW.
    if (S_ISLNK(status.st_mode)) {
        const QString target = linkTarget(name);
        return target.isEmpty() ? QStringLiteral("is a link") : QStringLiteral("is a link to %1").arg(target);
    }
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("is not a regular file");
    if (status.st_uid != ::geteuid())
        return QStringLiteral("belongs to another user (uid %1)").arg(status.st_uid);
    return QString();
}

QMutex& notesMutex()
{
    static QMutex mutex;
    return mutex;
}

// Use the list only while holding notesMutex; the same goes for listener().
QStringList& notes()
{
    static QStringList lines;
    return lines;
}

std::function<void(const QString&)>& listener()
{
    static std::function<void(const QString&)> hearer;
    return hearer;
}

bool isFolder(const QString& path)
{
    // lstat does not follow links, so a link to a folder is not taken for a folder and can still
    // be set aside.
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

void fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
}

} // namespace

QString problem(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    // A name with nothing under it is no problem, because the file can still be created there.
    if (::lstat(name.constData(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? QString() : QStringLiteral("cannot be looked at (%1)").arg(errorText(errno));
    return statusProblem(status, name);
}

int open(const QString& path, int flags, mode_t mode, QString* why)
{
    const QByteArray name = QFile::encodeName(path);
    // Never blocks on a pipe planted under the name; cleared once the file
    // is known to be regular.
    const int fd = ::open(name.constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) {
        int error = errno;
        // O_NOFOLLOW reports a link as ELOOP, and O_EXCL reports any existing entry as EEXIST. If
        // problem() finds a foreign entry, both end as ELOOP with its description; the user's own
        // existing file keeps EEXIST.
        const QString wrong = error == ELOOP || error == EEXIST ? problem(path) : QString();
        if (!wrong.isEmpty())
            error = ELOOP;
        fail(why, wrong.isEmpty() ? errorText(error) : wrong);
        // Set last, since the calls in between may have changed errno.
        errno = error;
        return -1;
    }
    struct stat status;
    // Examines what was opened rather than the name, which may by now lead to another entry.
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        fail(why, errorText(error));
        errno = error;
        return -1;
    }
    const QString wrong = statusProblem(status, name);
    if (!wrong.isEmpty()) {
        ::close(fd);
        fail(why, wrong);
        // Another user's regular file gives EPERM, any other kind of entry EINVAL.
        errno = S_ISREG(status.st_mode) ? EPERM : EINVAL;
        return -1;
    }
    if (!(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool open(QFile& file, QIODevice::OpenMode mode, QString* why)
{
    // As with QFile itself, appending or a new file only implies writing.
    if (mode & (QIODevice::Append | QIODevice::NewOnly))
        mode |= QIODevice::WriteOnly;
    int flags = O_RDONLY;
    // ReadWrite consists of the ReadOnly and WriteOnly bits, so both must be compared; testing for
    // a nonzero result would also match either one alone.
    if ((mode & QIODevice::ReadWrite) == QIODevice::ReadWrite)
        flags = O_RDWR | O_CREAT;
    else if (mode & QIODevice::WriteOnly)
        flags = O_WRONLY | O_CREAT;
    // Plain WriteOnly empties the file, as with QFile; ReadWrite, Append and ExistingOnly keep its
    // content.
    if ((mode & QIODevice::WriteOnly) && !(mode & (QIODevice::Append | QIODevice::ReadOnly | QIODevice::ExistingOnly)))
        flags |= O_TRUNC;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    if (mode & QIODevice::NewOnly)
        flags |= O_EXCL;
    if (mode & QIODevice::ExistingOnly)
        flags &= ~O_CREAT;
    // A newly created file gets access for its owner only.
    const int fd = open(file.fileName(), flags, 0600, why);
    if (fd < 0)
        return false;
    // On success the QFile owns the descriptor and closes it; on failure it is closed here.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        fail(why, file.errorString());
        ::close(fd);
        return false;
    }
    return true;
}

bool openOrSetAside(QFile& file, QIODevice::OpenMode mode, QString* why)
{
    if (!setAsideIfForeign(file.fileName())) {
        fail(why, QStringLiteral("%1 and could not be set aside").arg(problem(file.fileName())));
        return false;
    }
    return open(file, mode, why);
}

// Returns the new path, or an empty string when the rename failed and the entry is still in place.
// The `problem` text only goes into the note.
QString setAside(const QString& path, const QString& problem, QString* why)
{
    const QString backup = BackupName::beside(path);
    // rename moves the entry itself, a link as a link.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(backup).constData()) != 0) {
        fail(why, errorText(errno));
        return QString();
    }
    const QString line = QStringLiteral("%1 %2; it was set aside as %3").arg(path, problem, backup);
    std::function<void(const QString&)> tell;
    {
        QMutexLocker locker(&notesMutex());
        notes().append(line);
        // The listener is copied under the lock and called after it is released, so it may call
        // setAsideThisRun without a deadlock.
        tell = listener();
    }
    if (tell)
        tell(line);
    return backup;
}

bool setAsideIfForeign(const QString& path)
{
    const QString wrong = problem(path);
    if (wrong.isEmpty())
        return true;
    // A folder under the file's name is the user's own doing, kept as it is:
    // the file is then not read or written, and that failure is told.
    if (isFolder(path))
        return false;
    if (setAside(path, wrong).isEmpty())
        return false;
    // Looks again, because another entry may have appeared under the name since the rename.
    return problem(path).isEmpty();
}

QStringList setAsideThisRun()
{
    QMutexLocker locker(&notesMutex());
    return notes();
}

// Earlier lines are not repeated to a new listener; setAsideThisRun returns them. An empty
// function ends the telling.
void setListener(std::function<void(const QString& line)> hearer)
{
    QMutexLocker locker(&notesMutex());
    listener() = std::move(hearer);
}

QString refusal(const QString& path, const QString& problem)
{
    return QStringLiteral("%1 %2; it is not read or written through").arg(path, problem);
}

} // namespace OwnFile
