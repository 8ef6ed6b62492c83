#include "AppLauncher.h"

#include "ChildProcess.h"
#include "PlatformHelpers.h"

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
    const bool started = !resolved.isEmpty() && startApplicationWithFiles(resolved, QStringList{file});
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
