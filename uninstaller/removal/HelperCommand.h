#pragma once

#include <QByteArray>
#include <QStringList>

// The uninstaller's helper, run as the user:
//
//     UninstallerHelper UninstallLogFile <former company> <company> <log path>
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
};
