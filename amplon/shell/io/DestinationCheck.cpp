/*
 * Finds out before an image is written whether its destination folder can take it, and words the
 * reason for the user when it cannot. Two questions are answered apart: problem() tests the folder
 * by really creating a file in it, and roomProblem() compares the free space with the bytes still
 * to be written. Both return an empty string when they have nothing to report. Errno values become
 * sentences in causeOf(), and both space checks rest on freeBytes(), whose -1 means unknown and
 * does not count as full.
 */
#include "DestinationCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/statvfs.h>
#include <unistd.h>

namespace amplon {

namespace {

QString Tr(char const* text)
{
    return QCoreApplication::translate("DestinationCheck", text);
}

// Creates, writes one byte to and removes a hidden file in folder; 0, or
// the errno of the step that failed.
int ProbeWrite(QString const& folder)
{
    // mkstemp replaces the six X's in this buffer, so the same array later gives unlink the name
    // that was really created.
    QByteArray name = QFile::encodeName(folder + QStringLiteral("/.amplon3-probe-XXXXXX"));
    int const fd = ::mkstemp(name.data());
    if (fd < 0)
        return errno;
    int error = 0;
    char const byte = 0;
    // A short write may leave errno at 0, which callers would read as success; EIO stands in for
    // it.
    if (::write(fd, &byte, 1) != 1)
        error = errno ? errno : EIO;
    // The first failure is kept: an error from close counts only when the write succeeded, and
    // unlink comes after errno has been saved.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    ::unlink(name.constData());
    return error;
}

} // namespace

QString DestinationCheck::causeOf(int error, QString const& folder)
{
    QString const shown = QDir::toNativeSeparators(folder);
    switch (error)
    {
    case EACCES:
    case EPERM:
        return Tr("You have no permission to write in the folder '%1'.").arg(shown);
    case EROFS:
        return Tr("The folder '%1' is on a disk that can only be read.").arg(shown);
    case ENOSPC:
    case EDQUOT:
        return Tr("The disk holding the folder '%1' is full.").arg(shown);
    case ENOENT:
        return Tr("The folder '%1' does not exist.").arg(shown);
    case ENOTDIR:
        return Tr("'%1' is not a folder.").arg(shown);
    case EFBIG:
        // The system's "File too large" names neither limit.
        return Tr("The file would be larger than the file-size limit (ulimit -f) or the file system of the folder "
                  "'%1' allows.")
            .arg(shown);
    default:
        // Both values go in with one arg call, so a folder name that itself contains "%2" is not
        // filled with the error text.
        return Tr("The folder '%1' cannot be written: %2.").arg(shown, QString::fromLocal8Bit(std::strerror(error)));
    }
}

// For /proc/self/fd/5 open on /home/a/out.jpg this gives /home/a. Any other symbolic link gives
// the folder the link lies in, not its target's.
QString DestinationCheck::folderOf(QString const& path)
{
    QFileInfo const info(path);
    QString const target = info.isSymLink() ? info.symLinkTarget() : QString();
    // A descriptor's link names the file it is open on, or a kind of file
    // ("pipe:[..]") that lies in no folder.
    if (!target.isEmpty() && QFileInfo(target).isAbsolute() && QFileInfo(info.absolutePath()) == QFileInfo("/proc/self/fd"))
        return QFileInfo(target).absolutePath();
    return info.absolutePath();
}

QString DestinationCheck::problem(QString const& outputPath)
{
    QString const folder = QFileInfo(outputPath).absolutePath();
    QFileInfo const info(folder);
    // Existence is settled first, so that ENOENT from the probe below can only mean a folder that
    // is there but refuses new files.
    if (!info.exists())
        return causeOf(ENOENT, folder);
    if (!info.isDir())
        return causeOf(ENOTDIR, folder);
    // A folder that is there yet answers "no such file" (such as /proc)
    // takes no files of any kind.
    if (int const error = ProbeWrite(folder))
        return error == ENOENT ? Tr("The folder '%1' takes no new files.").arg(QDir::toNativeSeparators(folder))
                               : causeOf(error, folder);
    // A probe of one byte can pass where no free blocks are reported, so the count is asked for as
    // well.
    if (diskFull(folder))
        return causeOf(ENOSPC, folder);
    return QString();
}

bool DestinationCheck::diskFull(QString const& folder)
{
    return freeBytes(folder) == 0;
}

qint64 DestinationCheck::freeBytes(QString const& folder)
{
    struct statvfs disk;
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return -1;
    // Blocks left to this user (root may also take the reserved ones).
    fsblkcnt_t const free = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
    // Widened before multiplying; f_bfree and f_bavail count units of f_frsize, not of f_bsize.
    return qint64(free) * qint64(disk.f_frsize);
}

// The shortage is measured against bytesToCome, while bytesNeeded is only shown as the total. With
// 30 MB free, 100 MB needed and 50 MB to come, the text names 30, 100 and 20 MB.
QString DestinationCheck::roomProblem(QString const& outputPath, qint64 bytesNeeded, qint64 bytesToCome, bool exact)
{
    QString const folder = QFileInfo(outputPath).absolutePath();
    qint64 const free = freeBytes(folder);
    if (free < 0 || free >= bytesToCome)
        return QString();
    QString const shown = QDir::toNativeSeparators(folder);
    QString const text = exact ? Tr("The disk holding the folder '%1' has %2 free, and the enlargement takes %3: "
                                    "%4 more are needed.")
                               : Tr("The disk holding the folder '%1' has %2 free, and the enlargement can take up "
                                    "to %3: %4 more are needed.");
    return text.arg(shown, sizeText(free), sizeText(bytesNeeded), sizeText(bytesToCome - free));
}

QString DestinationCheck::sizeText(qint64 bytes)
{
    QLocale const english(QLocale::English);
    // Negative sizes count as 0. Kilobytes are rounded up, so 1 byte shows as 1 KB; 1536 KB shows
    // as 1.5 MB.
    double const kilobytes = double(std::max<qint64>(bytes, 0)) / 1024.0;
    if (kilobytes < 1024.0)
        return Tr("%1 KB").arg(english.toString(std::ceil(kilobytes), 'f', 0));
    if (kilobytes < 1024.0 * 1024.0)
        return Tr("%1 MB").arg(english.toString(kilobytes / 1024.0, 'f', 1));
    return Tr("%1 GB").arg(english.toString(kilobytes / (1024.0 * 1024.0), 'f', 1));
}

} // namespace amplon
