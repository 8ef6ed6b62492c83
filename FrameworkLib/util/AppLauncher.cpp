#include "AppLauncher.h"

#include "ChildProcess.h"
#include "LogToConsole.h"
#include "PlatformHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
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

    auto* process = new QProcess;
    QPointer<QProcess> guarded(process);
    QTimer::singleShot(launchDelay, this, [this, guarded, file] {
        if (guarded)
            startProcess(guarded, file);
    });
}

void AppLauncher::startProcess(QProcess* process, const QString& file)
{
    const PlatformDetail::Command command =
        PlatformDetail::openWithCommand(resolveApplication(application), QStringList{file});
    bool started = false;
    if (!command.program.isEmpty()) {
        process->setProgram(command.program);
        process->setArguments(command.arguments);
        ChildProcess::prepare(*process);
        // Detached, so the opened application outlives this program.
        started = process->startDetached();
    }
    process->deleteLater();
    emit fileLaunched(file, started);
    if (started) {
        // The next file follows after the delay.
        launchNext();
        return;
    }
    // A file that could not be opened does not hold up the others.
    LogToConsole(QStringLiteral("AppLauncher: could not open '%1' with '%2'").arg(file, application));
    QTimer::singleShot(0, this, &AppLauncher::launchNext);
}
