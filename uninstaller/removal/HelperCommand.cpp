/*
 * Carries out one of two removals, by the package manager or by the install's log, and writes a
 * report of text lines into out. On both ways a failure adds its reason as the last note before
 * the closing result line, and the callers show that last note to the user. argumentsFor builds
 * the lists that run accepts, three items for a package and four for a log, so the two must be
 * changed together.
 */
#include "HelperCommand.h"

#include <QFileInfo>

#include "PlugInFilesModel.h"
#include "PrivilegedToolRun.h"
#include "UninstallRun.h"

namespace {

// What the user can do when the package manager could not be reached.
QString packageFailure(int code, int status, const QString& package)
{
    const QString yourself = QStringLiteral("remove it in a terminal with: sudo apt remove %1").arg(package);
    switch (code) {
    // The privileged helper did run, but the removal itself failed, so status is its exit status.
    // The other cases are about a launch that did not come about.
    case 0:
        return QStringLiteral("apt-get could not remove the package %1 (exit status %2): %3")
            .arg(package)
            .arg(status)
            .arg(yourself);
    case PrivilegedToolRun::kCancelled:
        return QStringLiteral("the administrator's password was not given (%1): nothing was removed").arg(code);
    case PrivilegedToolRun::kRefused:
        return QStringLiteral("administrator rights were refused (%1): nothing was removed; %2").arg(code).arg(yourself);
    default:
        return QStringLiteral("administrator rights cannot be asked for here: pkexec (polkit) is not installed or "
                              "cannot run the package's helper (%1); nothing was removed; %2")
            .arg(code)
            .arg(yourself);
    }
}

// Relies on run having checked that there are three arguments.
int removePackage(const QStringList& arguments, QByteArray* out)
{
    PrivilegedToolRun run(arguments.at(2));
    PrivilegedToolRun::Error error;
    const QString output = run.stringByLaunching(QStringLiteral("remove-package"), {}, &error, true);
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        *out += "note " + line.toUtf8() + '\n';
    // A null output means that nothing was launched, and the code is the error's; an empty one
    // that is not null comes from a launch that printed nothing.
    const int code = output.isNull() ? error.code : run.exitStatus();
    if (code != 0) {
        *out += "note " + packageFailure(output.isNull() ? error.code : 0, code, arguments.at(1)).toUtf8() + '\n';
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
    // Only the log path is used; the two company names before it just count towards the four
    // arguments.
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
    // Any other prefix gets the log form, whether or not its log exists.
    if (prefix == QLatin1String("/usr") && !QFileInfo::exists(files.installerLogPath()))
        return {QStringLiteral("RemovePackage"), QStringLiteral("lumivane"),
                prefix + QStringLiteral("/lib/lumivane/InstallerHelper")};
    return {QStringLiteral("UninstallLogFile"), PlugInFilesModel::legacyCompanyName(), PlugInFilesModel::companyName(),
            files.installerLogPath()};
}
