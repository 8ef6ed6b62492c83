// A folder scan asked for while the catalog is not open yet waits for it,
// and reaches the catalog file as soon as the catalog opens, not a request
// timeout later, also when the first loads from the new catalog fail. Its own program, since the pool of a process is made once.
#include "DBManager.h"
#include "FileReconcilerThread.h"
#include "Scanner.h"
#include "ScannerTestApplication.h"
#include "ScannerTestFiles.h"
#include "ScanningService.h"
#include "StandaloneScan.h"
#include "WaitFor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

TEST(ScanBeforeTheCatalogOpens, ReachesTheCatalogOnceItOpensWellWithinTheRequestTimeout)
{
    ensureScannerTestApplication();
    QSettings().setValue(QStringLiteral("Background Reconciling Speed"), 0);
    StandaloneScan scan;
    ASSERT_TRUE(scan.start());
    const QString root = scan.root;
    const QString file = scan.file;
    const std::shared_ptr<ScanningService> service = scan.service;
    service->rescanFolder(root, true);
    // Time for the request to be taken up: it waits, as there is no catalog
    // to compare the folder against yet.
    QThread::msleep(1000);

    QElapsedTimer sinceOpen;
    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    sinceOpen.start();
    const QString catalog = StandaloneScan::catalogFile();
    // No second request: the one asked for before the catalog opened.
    EXPECT_TRUE(waitFor([&] { return !catalogFiles(catalog).value(file).isEmpty(); },
                        FileReconcilerThread::kPopulateTimeoutMs / 2))
        << sinceOpen.elapsed() << " ms after the catalog opened";
}
