#include "ToolRun.h"

#include <QProcess>
#include <QStandardPaths>

ToolRun::ToolRun(const QString& program, const QStringList& arguments) : program_(program), arguments_(arguments) {}

QString ToolRun::describe() const
{
    return (QStringList{program_} + arguments_).join(QLatin1Char(' '));
}

bool ToolRun::run()
{
    failure_.clear();
    const QString path = program_.contains(QLatin1Char('/')) ? program_ : QStandardPaths::findExecutable(program_);
    if (path.isEmpty()) {
        failure_ = program_ + QStringLiteral(" was not found (install its Debian package)");
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(path, arguments_);
    if (!process.waitForStarted()) {
        failure_ = program_ + QStringLiteral(" could not be started: ") + process.errorString();
        return false;
    }
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        failure_ = program_ + QStringLiteral(" did not end within %1 s").arg(kTimeoutMs / 1000);
        return false;
    }
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit) {
        failure_ = program_ + QStringLiteral(" crashed");
    } else if (process.exitCode() != 0) {
        failure_ = program_ + QStringLiteral(" exited with status %1").arg(process.exitCode());
    } else {
        return true;
    }
    if (!errors.isEmpty())
        failure_ += QStringLiteral(": ") + errors;
    return false;
}
