#include "HelperCommand.h"

#include <QFileInfo>

#include "PlugInFilesModel.h"
#include "PrivilegedToolRun.h"
#include "UninstallRun.h"

namespace {

int removePackage(const QStringList& arguments, QByteArray* out)
{
    PrivilegedToolRun run(arguments.at(2));
    PrivilegedToolRun::Error error;
    const QString output = run.stringByLaunching(QStringLiteral("/usr/bin/apt-get"),
                                                 {QStringLiteral("remove"), QStringLiteral("--yes"), arguments.at(1)},
                                                 &error, true);
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        *out += "note " + line.toUtf8() + '\n';
    const int code = output.isNull() ? error.code : run.exitStatus();
    if (code != 0) {
        *out += "UninstallerHelperFailure " + QByteArray::number(code) + '\n';
        return code;
    }
    *out += "UninstallerHelperSuccess\n";
    return 0;
}

} // namespace

int HelperCommand::run(const QStringList& arguments, QByteArray* out)
{
    if (arguments.size() == 3 && arguments.at(0) == QLatin1String("RemovePackage"))
        return removePackage(arguments, out);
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

QStringList HelperCommand::argumentsFor(const QString& prefix)
{
    const PlugInFilesModel files(prefix);
    if (prefix == QLatin1String("/usr") && !QFileInfo::exists(files.installerLogPath()))
        return {QStringLiteral("RemovePackage"), QStringLiteral("lumivane"),
                prefix + QStringLiteral("/lib/lumivane/InstallerHelper")};
    return {QStringLiteral("UninstallLogFile"), PlugInFilesModel::legacyCompanyName(), PlugInFilesModel::companyName(),
            files.installerLogPath()};
}
