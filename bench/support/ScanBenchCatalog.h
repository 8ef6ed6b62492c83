#pragma once

#include "DBManager.h"
#include "ProductFolders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

// The real catalog for a scan benchmark, in a home of the run's own: the
// catalog in the shared test folder would be opened, or removed, by any
// other bench running meanwhile. Also the small JPEG with Exif its folders
// are made of.
class ScanBenchCatalog
{
public:
    // Opens an empty catalog under home, the background reconciler at full
    // speed; ends the process when it does not open.
    static void openIn(const QString& home)
    {
        qputenv("HOME", QFile::encodeName(home));
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qunsetenv(name);
        QStandardPaths::setTestModeEnabled(true);
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
        QSettings().setValue(QStringLiteral("Background Reconciling Speed"), 0);
        QDir(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"))).removeRecursively();
        if (!DBManager::initialize(DBManager::WaitForThreads))
            qFatal("the catalog did not open");
    }

    // The bytes of a 32x32 grey JPEG with Exif camera make, the given model
    // and a capture time, made by ImageMagick and exiftool in folder.
    static QByteArray modelJpeg(const QString& folder, const QString& cameraModel)
    {
        const QString model = QDir(folder).filePath(QStringLiteral("model.jpg"));
        if (QProcess::execute(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("32x32"),
                                                          QStringLiteral("xc:gray"), model}) != 0 ||
            QProcess::execute(QStringLiteral("exiftool"),
                              {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                               QStringLiteral("-Make=Bench"), QStringLiteral("-Model=") + cameraModel,
                               QStringLiteral("-DateTimeOriginal=2026:01:01 10:00:00"), model}) != 0)
            qFatal("convert or exiftool did not make the model file");
        QFile source(model);
        source.open(QIODevice::ReadOnly);
        const QByteArray bytes = source.readAll();
        source.close();
        QFile::remove(model);
        return bytes;
    }
};
