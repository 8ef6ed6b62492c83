#include "TokenFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace amplon {

namespace {

// A sign-in is a short text; anything longer is not one of ours.
constexpr qint64 MaxBytes = 4096;

// The rename is on disk only once its folder is: without this a crash soon
// after could leave the sign-in of before, or none. The file itself is
// written already, so a folder that cannot be synced is only logged.
void syncFolder(QString const& folder)
{
    int const fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        QMessageLogger().warning("The folder %s of the photo-sharing sign-in could not be synced to disk.",
                                 qPrintable(folder));
    if (fd >= 0)
        ::close(fd);
}

} // namespace

QString TokenFile::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/photo-sharing-sign-in");
}

QString TokenFile::read(QString const& path)
{
    int const fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return QString();
    QString token;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_size <= MaxBytes)
    {
        // Opened up by someone since: closed again before it is used.
        if ((info.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0)
            QMessageLogger().warning("The photo-sharing sign-in file %s could not be made private.", qPrintable(path));
        QByteArray bytes(int(info.st_size), '\0');
        ssize_t const got = ::read(fd, bytes.data(), size_t(bytes.size()));
        if (got == ssize_t(bytes.size()))
            token = QString::fromUtf8(bytes).trimmed();
    }
    else
        QMessageLogger().warning("%s is not a sign-in file of this user's own; it is not read.", qPrintable(path));
    ::close(fd);
    return token;
}

bool TokenFile::write(QString const& path, QString const& token)
{
    QFileInfo const info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // QTemporaryFile makes its file exclusively, 0600.
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return false;
    QByteArray const bytes = token.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0)
        return false;
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    syncFolder(info.absolutePath());
    return true;
}

void TokenFile::remove(QString const& path)
{
    // unlink takes a link itself away, never what it leads to.
    ::unlink(QFile::encodeName(path).constData());
}

} // namespace amplon
