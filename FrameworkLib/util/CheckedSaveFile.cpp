#include "CheckedSaveFile.h"

#include "OwnFile.h"
#include "SharedFolderLinks.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

bool CheckedSaveFile::open(OpenMode mode)
{
    if (chosenByUser_) {
        const QString link = !SharedFolderLinks::mayFollow(fileName())
            ? fileName()
            : SharedFolderLinks::refusedLinkOn(QFileInfo(fileName()).absolutePath());
        if (!link.isEmpty()) {
            setErrorString(SharedFolderLinks::refusal(link));
            return false;
        }
        return QSaveFile::open(mode);
    }
    const QString problem = OwnFile::problem(fileName());
    // A folder of the file's name is left to fail the write, as ever.
    const QFileInfo entry(fileName());
    if (!problem.isEmpty() && !(entry.isDir() && !entry.isSymLink())) {
        QString why;
        if (OwnFile::setAside(fileName(), problem, &why).isEmpty()) {
            setErrorString(QStringLiteral("%1 and could not be set aside (%2)").arg(OwnFile::refusal(fileName(), problem), why));
            return false;
        }
    }
    if (!QSaveFile::open(mode))
        return false;
    // A link put in its place meanwhile would have been followed.
    const QString now = OwnFile::problem(fileName());
    if (!now.isEmpty() && now.startsWith(QLatin1String("is a link"))) {
        cancelWriting();
        QSaveFile::commit();
        setErrorString(OwnFile::refusal(fileName(), now));
        return false;
    }
    return true;
}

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
