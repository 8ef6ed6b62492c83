#pragma once

#include <QByteArray>
#include <QStringList>

// The uninstaller's helper, run as the user:
//
//     UninstallerHelper UninstallLogFile <former company> <company> <log path>
//     UninstallerHelper RemovePackage <package> <installer's privileged helper>
//
// The second form serves an install that the package manager keeps (the
// Debian package): the package is removed with administrator rights
// (PrivilegedToolRun: the privileged helper's remove-package through
// pkexec), and a cancelled or refused authorization, or one that cannot be
// asked for, is its failure code (5530, 5531, 5505), with a note that says
// so and how to remove the package instead.
//
// It removes what the log lists (UninstallRun) and writes, one a line, each
// path it kept or refused ("kept <path>: <reason>", "refused <path>:
// <reason>"), notes ("note <text>"), and last "UninstallerHelperSuccess" or
// "UninstallerHelperFailure <code>" with a non-zero code. Its exit status is
// 0 exactly on success.
class HelperCommand
{
public:
    static constexpr int kBadArguments = 64;

    // The arguments after the program name; the output text in `out`.
    static int run(const QStringList& arguments, QByteArray* out);

    // What the uninstaller installed below prefix asks of its helper: the
    // removal of the installer's record, or, for the package's prefix /usr
    // without one, of the package.
    static QStringList argumentsFor(const QString& prefix);
};
