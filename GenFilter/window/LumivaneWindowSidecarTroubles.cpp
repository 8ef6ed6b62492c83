// Sidecars the writer could not write as asked, each told once over the
// window with its file and cause: the changes stay in the catalog, which
// still owes the sidecar.
#include "LumivaneWindow.h"

#include "LogToConsole.h"
#include "NotificationManager.h"
#include "SidecarUpdater.h"
#include "SidecarWriter.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

// Long enough to be read; the log keeps it.
constexpr int kTroubleNoticeMs = 20000;
// A notice does not wrap a name: longer ones show their ends.
constexpr int kLongestShownName = 64;

// Takes only the file name from the path and shortens it to fit a notice; the folder is dropped.
QString shownName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // The limit itself still fits: a name of 64 UTF-16 units is returned whole, one of 65 is cut.
    if (name.size() <= kLongestShownName)
        return name;
    // A name of 100 units becomes its first 32, the ellipsis and its last 31, 64 in all. Keeping
    // the end leaves the extension in sight.
    return name.left(kLongestShownName / 2) + QChar(0x2026) + name.right(kLongestShownName / 2 - 1);
}

} // namespace

// Gives the key that showNotification() gets beside the text. Both set-aside outcomes share one
// key, so only their texts tell them apart. A value without a case gives a null string, as it does
// in sidecarTroubleText(), and followSidecarTroubles() stops on that empty text before it asks for
// the key.
QString LumivaneWindow::sidecarTroubleKind(int trouble)
{
    switch (trouble) {
    case SidecarWriter::Unreadable:
        return QStringLiteral("sidecarUnreadable");
    case SidecarWriter::SetAside:
    case SidecarWriter::SetAsideUnwritten:
        return QStringLiteral("sidecarSetAside");
    case SidecarWriter::CannotExist:
        return QStringLiteral("sidecarCannotExist");
    case SidecarWriter::DiskFull:
        return QStringLiteral("sidecarDiskFull");
    case SidecarWriter::ReadOnly:
        return QStringLiteral("sidecarReadOnly");
    default:
        return QString();
    }
}

// What the file argument stands for depends on the trouble: for the two set-aside cases it is the
// path of the kept copy, split into name and folder, while for a full or read-only disk it is put
// in whole as the place. The error is an errno value.
QString LumivaneWindow::sidecarTroubleText(int trouble, const QString& photo, const QString& file, int error)
{
    const QString name = shownName(photo);
    const QString cause = QString::fromLocal8Bit(std::strerror(error));
    switch (trouble) {
    case SidecarWriter::Unreadable:
        // The arg() overload with several strings fills all the places in one pass, so a photo
        // whose name contains "%2" is shown as it is. Chained arg() calls would replace that part
        // of the name.
        return tr("The sidecar of \u201c%1\u201d cannot be read: %2.\n%3 is left as it is; your changes stay in the "
                  "catalog and are written into the sidecar once it can be read.")
            .arg(name, cause, file);
    case SidecarWriter::SetAside:
        return tr("The sidecar of \u201c%1\u201d was damaged.\nIt was kept as \u201c%2\u201d in %3, and a new one "
                  "was written from the catalog.")
            .arg(name, QFileInfo(file).fileName(), QFileInfo(file).absolutePath());
    case SidecarWriter::SetAsideUnwritten:
        // %4 brings its own colon: with an error the line ends in ": " and the cause, with error 0
        // it is empty and the sentence simply closes. strerror(0) also gives a text, which would
        // read as a cause.
        return tr("The sidecar of \u201c%1\u201d was damaged.\nIt was kept as \u201c%2\u201d in %3, but no new one "
                  "could be written%4.\nYour changes stay in the catalog, and a new sidecar is written once one can "
                  "be.")
            .arg(name, QFileInfo(file).fileName(), QFileInfo(file).absolutePath(),
                 error != 0 ? QStringLiteral(": ") + cause : QString());
    case SidecarWriter::CannotExist: {
        // ENAMETOOLONG and EISDIR get words of their own that speak of the sidecar; any other
        // error shows the system's text.
        const QString why = error == ENAMETOOLONG ? tr("the name of its sidecar is longer than the disk allows")
                            : error == EISDIR     ? tr("a folder has the name of its sidecar, %1").arg(file)
                                                  : cause;
        return tr("No sidecar can be written for \u201c%1\u201d: %2.\nYour changes stay in the catalog.")
            .arg(name, why);
    }
    case SidecarWriter::DiskFull:
        return tr("The disk holding %1 is full: sidecars are not written there.\nYour changes stay in the catalog, "
                  "and their sidecars are written once there is room again.")
            .arg(file);
    case SidecarWriter::ReadOnly:
        return tr("%1 cannot be written to (%2): sidecars are not written there.\nYour changes stay in the catalog, "
                  "also after a restart.")
            .arg(file, cause);
    default:
        return QString();
    }
}

void LumivaneWindow::followSidecarTroubles()
{
    SidecarUpdater* updater = sidecarUpdater();
    if (!updater || !updater->writer())
        return;
    // Sent on the writer's thread: queued to the window's.
    connect(updater->writer(), &SidecarWriter::sidecarTrouble, this,
            [this](int trouble, const QString& photo, const QString& file, int error) {
                const QString text = sidecarTroubleText(trouble, photo, file, error);
                // A trouble without a text is neither logged nor shown.
                if (text.isEmpty())
                    return;
                // replace() changes the string it is called on, so it works on a copy: the log
                // entry stays on one line and the notice keeps its line breaks.
                LogToConsole(QStringLiteral("FilterWindow: told the user: %1")
                                 .arg(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
                if (m_notificationManager)
                    m_notificationManager->showNotification(sidecarTroubleKind(trouble), text, kTroubleNoticeMs);
            },
            Qt::QueuedConnection);
}
