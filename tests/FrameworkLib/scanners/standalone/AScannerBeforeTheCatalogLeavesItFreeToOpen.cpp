// A folder scanner started and stopped before the catalog opens leaves
// nothing behind in the process that keeps the catalog out: the catalog
// opens afterwards over a pool of its own, and a scan started then reaches
// the catalog file. Its own program, since the pool of a process is made
// once.
#include "DBManager.h"
#include "FileReconcilerThread.h"
#include "MediaItemsPool.h"
#include "ProductFolders.h"
#include "Scanner.h"
#include "ScannerTestApplication.h"
#include "ScannerTestFiles.h"
#include "ScanningService.h"
#include "WaitFor.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

TEST(ScannerBeforeTheCatalog, LeavesTheCatalogFreeToOpenAndALaterScanReachesIt)
{
    ensureScannerTestApplication();
    QSettings().setValue(QStringLiteral("Background Reconciling Speed"), 0);
    {
        ScanningService early(false, std::make_unique<FileReconcilerThread>("7.0.test"));
        early.start();
        ASSERT_TRUE(waitFor([&] { return early.isRunning(); }, 10000));
        early.rescanFolder(QStringLiteral("/nowhere/"), true);
        QThread::msleep(100);
        early.shutdown();
    }

    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    EXPECT_FALSE(AbstractMediaItemsPoolPrivate::hasNoDatabase());
    EXPECT_EQ(MediaItemsPool(QStringLiteral("Default")).pool(), AbstractMediaItemsPoolPrivate::instance());

    QTemporaryDir dir;
    const QString root = QDir::cleanPath(dir.path());
    ASSERT_TRUE(makeTestJpeg(root + QStringLiteral("/a.jpg"), QStringLiteral("red")));
    auto service = std::make_shared<ScanningService>(false, std::make_unique<FileReconcilerThread>("7.0.test"));
    Scanner::installService(service);
    Scanner::start();
    const QString catalog = QDir(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db")))
                                .filePath(QStringLiteral("lumivane.db"));
    const QString file = root + QStringLiteral("/a.jpg");
    EXPECT_TRUE(waitFor([&] {
        service->rescanFolder(root, true);
        QThread::msleep(200);
        return !catalogFiles(catalog).value(file).isEmpty();
    }, 60000));
    Scanner::shutdown();
    Scanner::installService(nullptr);
    DBManager::shutdown();
}
