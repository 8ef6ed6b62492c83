#pragma once

#include "../../tests/support/GpuDetectionOff.h"
#include "SharedSettings.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

// A widget benchmark's own home and settings, offscreen: made before the
// application object, settled once it exists.
class BenchHome
{
public:
    BenchHome()
    {
        qputenv("HOME", home_.path().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
    }

    // Names the application's settings file, which needs the application;
    // a window opened in it runs no GPU detection.
    void settle()
    {
        QCoreApplication::setOrganizationName("LumivaneBench");
        QCoreApplication::setApplicationName("LumivaneBench");
        SharedSettings::updateFilePath();
        GpuDetectionOff::here();
    }

    QString path() const { return home_.path(); }

private:
    QTemporaryDir home_;
};
