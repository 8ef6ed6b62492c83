#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "GpuDetectionOff.h"

#include <cstdlib>

// Starts the programs built beside the tests, or the main program itself, in
// a home and data folder of their own.
class ChildProgram
{
public:
    // A helper program GenFilterApp_<name> of tests/GenFilter/programs.
    static QString helper(const QString& name)
    {
        return QDir(programDir()).filePath(QStringLiteral("GenFilterApp_") + name);
    }

    // The main program: LV_LUMIVANE_PROGRAM when set, else the build's
    // GenFilter/lumivane, in the build folder that holds the test folder.
    static QString lumivane()
    {
        const QByteArray given = qgetenv("LV_LUMIVANE_PROGRAM");
        if (!given.isEmpty())
            return QString::fromLocal8Bit(given);
        for (QDir dir(programDir()); !dir.isRoot(); dir.cdUp()) {
            if (QFileInfo::exists(dir.filePath(QStringLiteral("CMakeCache.txt"))))
                return QFileInfo(dir.filePath(QStringLiteral("GenFilter/lumivane"))).absoluteFilePath();
        }
        return QFileInfo(QDir(programDir()).filePath(QStringLiteral("../../GenFilter/lumivane"))).absoluteFilePath();
    }

    // The main program copied into an installation prefix of its own, laid
    // out as an install makes it (bin/lumivane, its module below lib/, the
    // data folder below share/), so that what it does to its prefix shows
    // there and not among the build's data. The copy's path; empty when it
    // could not be made.
    static QString installedIn(const QString& prefix)
    {
        const QString program = lumivane();
        const QString module = QFileInfo(QFileInfo(program).absolutePath()
                                         + QStringLiteral("/../lib/lumivane/modules/lumivane-program.so"))
                                   .canonicalFilePath();
        const QString copy = prefix + QStringLiteral("/bin/lumivane");
        if (module.isEmpty() || !QDir().mkpath(prefix + QStringLiteral("/bin"))
            || !QDir().mkpath(prefix + QStringLiteral("/lib/lumivane/modules"))
            || !QDir().mkpath(prefix + QStringLiteral("/share/Lumivane Software/Lumivane X7"))
            || !QFile::copy(program, copy)
            || !QFile::link(module, prefix + QStringLiteral("/lib/lumivane/modules/lumivane-program.so")))
            return QString();
        return copy;
    }

    // HOME and the XDG folders (the log's state folder too) inside `root`, with the GPU detection switched
    // off; the offscreen platform. The runtime folder is the test's own (a
    // private one of the test run), which peers of the test share with it.
    static QProcessEnvironment environmentIn(const QString& root)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root);
        env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), root + QStringLiteral("/state"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // No session bus here: without an address libdbus would fork a
        // dbus-launch for the X display, and a fork from a busy sanitized
        // process can hang before its exec, leaving the window's start
        // waiting on the bus for ever.
        if (!env.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")))
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + root + QStringLiteral("/no-session-bus"));
        GpuDetectionOff::inConfigFolder(root + QStringLiteral("/config"));
        return env;
    }

    // The product data folder a program started with environmentIn(root) uses.
    static QString productDataFolder(const QString& root)
    {
        return root + QStringLiteral("/data/Lumivane Software/Lumivane X7");
    }

    // The folders bookmarked in the settings of a program started with
    // environmentIn(root), as the program stored them.
    static QStringList bookmarkedFolders(const QString& root)
    {
        QSettings settings(root + QStringLiteral("/config/Lumivane Software/lumivanex7.conf"), QSettings::IniFormat);
        QStringList folders;
        for (const QString& key : settings.allKeys())
            if (key.endsWith(QLatin1String("RootFolders")))
                folders += settings.value(key).toStringList();
        return folders;
    }

private:
    // The helper programs are built beside the test executable.
    static QString programDir()
    {
        const char* dir = std::getenv("LV_TEST_PROGRAM_DIR");
        return dir && *dir ? QString::fromLocal8Bit(dir) : QCoreApplication::applicationDirPath();
    }
};
