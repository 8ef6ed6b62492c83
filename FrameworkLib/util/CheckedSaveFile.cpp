#include "CheckedSaveFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

bool CheckedSaveFile::commit()
{
    if (!isOpen())
        return QSaveFile::commit();
    // A write that failed earlier left its reason, which the commit would clear.
    QString failure = error() != QFileDevice::NoError ? errorString() : QString();
    if (failure.isEmpty() && !flush())
        failure = errorString();
    if (failure.isEmpty() && ::fsync(handle()) != 0)
        failure = QString::fromLocal8Bit(std::strerror(errno));
    if (failure.isEmpty())
        return QSaveFile::commit();
    // The temporary goes; the file keeps what it held.
    cancelWriting();
    QSaveFile::commit();
    setErrorString(failure);
    return false;
}
