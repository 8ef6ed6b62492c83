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
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

QString catalogFile()
{
    return QDir(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"))).filePath(QStringLiteral("lumivane.db"));
}

// The thread ids of this process whose name starts with prefix (the kernel
// keeps 15 characters of a thread's name).
QStringList threadsNamed(const QByteArray& prefix)
{
    QStringList ids;
    for (const QString& id : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(id));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith(prefix))
            ids << id;
    }
    return ids;
}

// User and system time a thread of this process has run, in milliseconds;
// -1 when it cannot be read.
double threadCpuMs(const QString& id)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(id));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the name, which may hold spaces: state is the third
    // field, user and system time the fourteenth and fifteenth.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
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
