#pragma once

#include "DBManager.h"
#include "FileReconcilerThread.h"
#include "ProductFolders.h"
#include "Scanner.h"
#include "ScannerTestApplication.h"
#include "ScannerTestFiles.h"
#include "ScanningService.h"
#include "WaitFor.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The program's scanning service running, with one JPEG in a folder of its
// own to scan: how a scanner test run as its own program starts. The
// service, and the catalog the test opened, are shut down when it goes.
class StandaloneScan
{
public:
    ~StandaloneScan()
    {
        Scanner::shutdown();
        Scanner::installService(nullptr);
        DBManager::shutdown();
    }

    // False when the file cannot be made or the service does not run.
    bool start()
    {
        ensureScannerTestApplication();
        root = QDir::cleanPath(dir_.path());
        file = root + QStringLiteral("/a.jpg");
        if (!makeTestJpeg(file, QStringLiteral("red")))
            return false;
        service = std::make_shared<ScanningService>(false, std::make_unique<FileReconcilerThread>("7.0.test"));
        Scanner::installService(service);
        Scanner::start();
        return waitFor([&] { return service->isRunning(); }, 10000);
    }

    // The catalog file DBManager opens in the test's home.
    static QString catalogFile()
    {
        return QDir(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db")))
            .filePath(QStringLiteral("lumivane.db"));
    }

    QString root;
    QString file;
    std::shared_ptr<ScanningService> service;

private:
    QTemporaryDir dir_;
};
