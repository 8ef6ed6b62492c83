#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

// A home folder of the test run's own. HOME points into a temporary folder, the
// XDG variables are cleared so that Qt derives its folders from it, QStandardPaths
// runs in test mode and the application names are the product's: no test can
// touch the real home, settings or data of the person running it.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (!dir_.isValid())
            return;
        qputenv("HOME", dir_.path().toLocal8Bit());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            qunsetenv(name);
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Lumivane Software"));
        QCoreApplication::setApplicationName(QStringLiteral("lumivanex7"));
    }

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};
