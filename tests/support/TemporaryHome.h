#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include "GpuDetectionOff.h"
#include "RunTemporaryFolder.h"

// A home folder of the test run's own. HOME points into a temporary folder
// inside the run's folder, the XDG variables are cleared so that Qt derives
// its folders from it (the runtime folder is a private one of the run),
// QStandardPaths runs in test mode and the application names are the
// product's: no test can touch the real home, settings or data of the person
// running it, and nothing is left behind. Settings go to the new home too:
// Qt fixes their folder once per process, so without this every test of a
// process would share the first one's settings.
class TemporaryHome
{
public:
    TemporaryHome() : dir_(RunTemporaryFolder::path() + QStringLiteral("/home-XXXXXX"))
    {
        if (dir_.isValid())
            enter(dir_.path());
    }

    // Makes an existing folder the process's home in the same way; what a
    // second process on the first one's home uses. The folder is kept.
    static void enter(const QString& home)
    {
        qputenv("HOME", home.toLocal8Bit());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qunsetenv(name);
        qputenv("XDG_RUNTIME_DIR", RunTemporaryFolder::runtimeFolder().toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Lumivane Software"));
        QCoreApplication::setApplicationName(QStringLiteral("lumivanex7"));
        QString const config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
        GpuDetectionOff::here();
    }

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};
