// The window says once which of the program's own files it found to be a
// link or another user's file and set aside (at this start, or later when a
// file was first opened), naming a few and counting the rest.
#include "LumivaneWindow.h"

#include "LogToConsole.h"
#include "NotificationManager.h"
#include "OwnFile.h"

#include <QFileInfo>
#include <QPointer>

namespace {

constexpr int kNoticeMs = 20000;
// A notice stays a few lines high however many files there are.
constexpr int kNamedFiles = 3;

// One of OwnFile's lines ("<path> <problem>; it was set aside as <backup>")
// on two shorter lines: the file's name and folder with the problem, then
// the name it is kept under.
QString shownLines(const QString& line)
{
    static const QString kept = QStringLiteral("; it was set aside as ");
    static const char* const problems[] = { " is a link", " belongs to another user", " is not a regular file",
                                            " cannot be looked at" };
    const int at = line.lastIndexOf(kept);
    int split = -1;
    for (const char* problem : problems) {
        const int found = line.indexOf(QLatin1String(problem));
        if (found > 0 && (split < 0 || found < split))
            split = found;
    }
    if (at < 0 || split < 0 || split > at)
        return line + QLatin1Char('.');
    const QFileInfo file(line.left(split));
    const QString backup = QFileInfo(line.mid(at + kept.size())).fileName();
    return LumivaneWindow::tr("\u201c%1\u201d in %2%3;\nit is kept as \u201c%4\u201d.")
        .arg(file.fileName(), file.absolutePath(), line.mid(split, at - split), backup);
}

} // namespace

QString LumivaneWindow::setAsideOwnFilesText(const QStringList& lines)
{
    if (lines.isEmpty())
        return QString();
    QStringList text{ tr("Files of the program's own were not used: each was a link or another user's file, and none "
                         "was read or written through.") };
    for (int i = 0; i < lines.size() && i < kNamedFiles; ++i)
        text << shownLines(lines.at(i));
    if (lines.size() > kNamedFiles)
        text << tr("%n more were set aside; the log names them.", nullptr, lines.size() - kNamedFiles);
    return text.join(QLatin1Char('\n'));
}

void LumivaneWindow::tellSetAsideOwnFiles()
{
    QPointer<LumivaneWindow> window(this);
    OwnFile::setListener([window](const QString& line) {
        LumivaneWindow* const target = window.data();
        if (!target)
            return;
        QMetaObject::invokeMethod(
            target, [window, line] {
                if (window)
                    window->noteSetAsideOwnFile(line);
            },
            Qt::QueuedConnection);
    });
    m_setAsideOwnFiles = OwnFile::setAsideThisRun();
    showSetAsideOwnFiles();
}

void LumivaneWindow::noteSetAsideOwnFile(const QString& line)
{
    if (m_setAsideOwnFiles.contains(line))
        return;
    m_setAsideOwnFiles << line;
    showSetAsideOwnFiles();
}

void LumivaneWindow::showSetAsideOwnFiles()
{
    const QString text = setAsideOwnFilesText(m_setAsideOwnFiles);
    if (text.isEmpty())
        return;
    LogToConsole(QStringLiteral("FilterWindow: told the user: %1").arg(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    if (m_notificationManager)
        m_notificationManager->showNotification(QStringLiteral("ownFilesSetAside"), text, kNoticeMs);
}
