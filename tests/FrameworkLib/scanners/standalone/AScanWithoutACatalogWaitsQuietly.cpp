// A scan of the folder the window shows, asked for while there is no
// catalog (one that could not be opened, or has not opened yet), waits for
// the catalog without keeping a core busy, and reaches it once it opens.
// Its own program, since the pool of a process is made with its first catalog.
#include "DBManager.h"
#include "FileReconcilerThread.h"
#include "FolderString.h"
#include "Scanner.h"
#include "ScannerTestApplication.h"
#include "ScannerTestFiles.h"
#include "ScanningService.h"
#include "StandaloneScan.h"
#include "ThreadCpuTime.h"
#include "WaitFor.h"

#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

TEST(ScanWithoutACatalog, WaitsWithoutKeepingACoreBusyAndReachesTheCatalogOnceItOpens)
{
    ensureScannerTestApplication();
    StandaloneScan scan;
    ASSERT_TRUE(scan.start());
    const QString root = scan.root;
    const QString file = scan.file;
    const std::shared_ptr<ScanningService> service = scan.service;
    service->reconciler()->setHotPath(FolderString(root));
    service->rescanFolder(root, true);
    ASSERT_TRUE(waitFor([&] { return service->reconciler()->pendingFolderCount() > 0; }, 10000));
    // Time for the request to be taken up and found waiting.
    QThread::msleep(500);

    const QStringList reconcilers = threadsNamed("FileReconciler");
    ASSERT_EQ(reconcilers.size(), 1) << reconcilers.join(QLatin1Char(' ')).toStdString();
    const double before = threadCpuMs(reconcilers.first());
    ASSERT_GE(before, 0);
    QThread::msleep(1000);
    const double used = threadCpuMs(reconcilers.first()) - before;
    EXPECT_LT(used, 250) << "the waiting reconciler ran " << used << " ms of the last second";

    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    const QString catalog = StandaloneScan::catalogFile();
    EXPECT_TRUE(waitFor([&] { return !catalogFiles(catalog).value(file).isEmpty(); },
                        FileReconcilerThread::kPopulateTimeoutMs / 2));
}
