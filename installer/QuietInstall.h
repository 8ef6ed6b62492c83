#pragma once

#include <QStringList>

// The installer's command line:
//
//     lumivane-installer [-quiet | --quiet] [--system] [--prefix=DIR] [--payload=DIR]
//     lumivane-installer --help
//
// The prefix defaults to ~/.local (with --system, for all users, to
// /opt/lumivane), the payload to files/HD beside the installer. Quiet mode
// installs without a window and exits with the run's outcome
// (InstallFilesController::Outcome). "-quiet" counts only as the first
// argument; an argument it does not know is passed over (and logged), so
// the wizard opens as without it.
struct QuietInstall {
    bool quiet = false;
    bool help = false; // --help (or -h): the usage, nothing else
    bool system = false; // --system: for all users, with administrator rights
    QString prefix;
    QString payload;
    QString home; // where host discovery looks
    QString error; // non-empty: a bad command line
    QStringList ignored; // the arguments passed over

    static QuietInstall parse(const QStringList& arguments, const QString& home, const QString& installerFolder);
    static const char* usage();
    // Runs the install for every host found, each message a line on
    // standard output, a failure on standard error; the exit code.
    int run() const;
};
