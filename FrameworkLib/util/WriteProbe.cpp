/*
 * Repeats a failed write with a temporary file in the same folder to learn its errno, which text
 * turns into words. The probe has the size asked for, because a lack of space may show only after
 * part of the data.
 */
#include "WriteProbe.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

int WriteProbe::errorBeside(const QString& path, qint64 bytes)
{
    const QByteArray file = QFile::encodeName(path);
    if (::access(file.constData(), F_OK) == 0 && ::access(file.constData(), W_OK) != 0)
        return errno;
    // Made exclusively under a name of its own, so no link is followed.
    QByteArray name = QFile::encodeName(QFileInfo(path).absolutePath()) + "/.write-probe-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    const QByteArray block(4096, '\0');
    // At least one byte is written, as an empty file may need no data space. An interrupted write
    // changes neither left nor error and is tried again.
    for (qint64 left = std::max<qint64>(bytes, 1); left > 0 && error == 0;) {
        const ssize_t written = ::write(fd, block.constData(), size_t(std::min<qint64>(left, block.size())));
        if (written < 0 && errno != EINTR)
            error = errno;
        else if (written > 0)
            left -= written;
    }
    // Some file systems report a lack of space only when the data is flushed.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    ::unlink(name.constData());
    return error;
}

QString WriteProbe::text(int error)
{
    if (error == 0)
        return QString();
    if (error == ENOSPC || error == EDQUOT)
        return QStringLiteral("the disk is full");
    return QString::fromLocal8Bit(std::strerror(error));
}
