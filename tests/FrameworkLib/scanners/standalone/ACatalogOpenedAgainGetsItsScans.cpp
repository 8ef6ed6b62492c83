// The catalog and the folder scanner stopped and started again in one
// process (another catalog, a second run of a batch): the scan of the second
// start reaches the new catalog, and its reconciler falls quiet once it has.
// Its own program, since the pool of a process is made with its first catalog.
#include "DBManager.h"
#include "FileReconcilerThread.h"
#include "FolderString.h"
#include "ProductFolders.h"
#include "Scanner.h"
#include "ScannerTestApplication.h"
#include "ScannerTestFiles.h"
#include "ScanningService.h"
#include "ThreadCpuTime.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString catalogFile()
{
    return QDir(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"))).filePath(QStringLiteral("lumivane.db"));
}

// One start of the catalog and the scanner, a scan of root shown in the
// window (the hot path) until its file is in the catalog, and the stop, as
// the program quits: the scanner first, then the catalog.
struct CatalogRun
{
    std::shared_ptr<ScanningService> service;

    bool start()
    {
        if (!DBManager::initialize(DBManager::WaitForThreads))
            return false;
        service = std::make_shared<ScanningService>(false, std::make_unique<FileReconcilerThread>("7.0.test"));
        Scanner::installService(service);
        Scanner::start();
        return waitFor([&] { return service->isRunning(); }, 10000);
    }

    bool scanReachesTheCatalog(const QString& root, const QString& file)
    {
        service->reconciler()->setHotPath(FolderString(root));
        service->rescanFolder(root, true);
        return waitFor([&] { return !catalogFiles(catalogFile()).value(file).isEmpty(); }, 60000);
    }

    void stop()
    {
        Scanner::shutdown();
        Scanner::installService(nullptr);
        service.reset();
        DBManager::shutdown();
    }
};

} // namespace

TEST(CatalogOpenedAgain, ItsScanReachesItAndTheReconcilerFallsQuiet)
{
    ensureScannerTestApplication();
    QTemporaryDir dir;
    const QString first = QDir::cleanPath(dir.path()) + QStringLiteral("/first");
    const QString second = QDir::cleanPath(dir.path()) + QStringLiteral("/second");
    const QString firstFile = first + QStringLiteral("/a.jpg");
    const QString secondFile = second + QStringLiteral("/b.jpg");
    ASSERT_TRUE(makeTestJpeg(firstFile, QStringLiteral("red")));
    ASSERT_TRUE(makeTestJpeg(secondFile, QStringLiteral("blue")));

    CatalogRun run;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.scanReachesTheCatalog(first, firstFile));
    run.stop();
    // Another catalog in the same place.
    ASSERT_TRUE(QDir(QFileInfo(catalogFile()).path()).removeRecursively());

    ASSERT_TRUE(run.start());
    EXPECT_TRUE(run.scanReachesTheCatalog(second, secondFile));
    const QStringList reconcilers = threadsNamed("FileReconciler");
    ASSERT_EQ(reconcilers.size(), 1) << reconcilers.join(QLatin1Char(' ')).toStdString();
    // Done with its work, it waits for the next: a second of its CPU time
    // stays far below the second a thread polling without pause takes.
    EXPECT_TRUE(waitFor([&] { return run.service->reconciler()->isIdle(); }, 30000));
    const double before = threadCpuMs(reconcilers.first());
    QThread::msleep(1000);
    const double used = threadCpuMs(reconcilers.first()) - before;
    ASSERT_GE(before, 0);
    EXPECT_LT(used, 250) << "the reconciler ran " << used << " ms of the last second";
    run.stop();
}
