#include "HelperCommand.h"

#include "UninstallRun.h"

int HelperCommand::run(const QStringList& arguments, QByteArray* out)
{
    if (arguments.size() != 4 || arguments.at(0) != QLatin1String("UninstallLogFile")) {
        *out += "note usage: UninstallerHelper UninstallLogFile <former company> <company> <log path>\n";
        *out += "UninstallerHelperFailure " + QByteArray::number(kBadArguments) + '\n';
        return kBadArguments;
    }
    UninstallRun run(arguments.at(3));
    const bool ok = run.run();
    for (const QString& line : run.kept())
        *out += "kept " + line.toUtf8() + '\n';
    for (const QString& line : run.refused())
        *out += "refused " + line.toUtf8() + '\n';
    for (const QString& line : run.notes())
        *out += "note " + line.toUtf8() + '\n';
    if (!ok) {
        *out += "note " + run.failureText().toUtf8() + '\n';
        *out += "UninstallerHelperFailure " + QByteArray::number(run.failure()) + '\n';
        return run.failure();
    }
    *out += "UninstallerHelperSuccess\n";
    return 0;
}
