#include "AppLauncher.h"

#include "ChildProcess.h"
#include "PlatformHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

AppLauncher::AppLauncher(QObject* parent)
    : QObject(parent)
{
}

void AppLauncher::launch(const QString& app, const QStringList& files)
{
    if (!application.isEmpty() || files.isEmpty() || app.isEmpty())
        return;
    application = app;
    pendingFiles = files;
    QTimer::singleShot(0, this, &AppLauncher::launchNext);
}

bool AppLauncher::openEach(const QString& app, const QStringList& files)
{
    if (files.isEmpty())
        return false;
    // What cannot start at all is told now, while the caller can still say so.
    const QString resolved = resolveApplication(app);
    if (resolved.isEmpty() || PlatformDetail::openWithCommand(resolved, files.mid(0, 1)).program.isEmpty())
        return false;
    // Its timers run on the application's thread; it deletes itself.
    auto* launcher = new AppLauncher;
    if (QCoreApplication::instance() && launcher->thread() != QCoreApplication::instance()->thread())
        launcher->moveToThread(QCoreApplication::instance()->thread());
    launcher->launch(app, files);
    return true;
}

QString AppLauncher::resolveApplication(const QString& app)
{
    if (app.isEmpty())
        return QString();
    const QFileInfo info(app);
    if (info.isFile())
        return info.absoluteFilePath();
    if (app.contains(QLatin1Char('/')))
        return QString();
    return QStandardPaths::findExecutable(app);
}

void AppLauncher::launchNext()
{
    if (pendingFiles.isEmpty()) {
        deleteLater();
        return;
    }
    const QString file = QDir::toNativeSeparators(pendingFiles.takeFirst());
    QTimer::singleShot(launchDelay, this, [this, file] { startFile(file); });
}

void AppLauncher::startFile(const QString& file)
{
    const QString resolved = resolveApplication(application);
    // Detached, so the opened application outlives this program.
    const bool started = !resolved.isEmpty() && openFilesWithApplication(resolved, QStringList{file});
    emit fileLaunched(file, started);
    if (started) {
        // The next file follows after the delay.
        launchNext();
        return;
    }
    // A file that could not be opened does not hold up the others. A start
    // that was tried has been reported already.
    if (resolved.isEmpty())
        ChildProcess::reportStart(application, QStringList{file}, false);
    QTimer::singleShot(0, this, &AppLauncher::launchNext);
}
