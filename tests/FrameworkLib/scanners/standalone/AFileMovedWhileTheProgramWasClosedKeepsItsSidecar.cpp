// A photograph moved to a new folder while the program was closed, and only
// the new folder scanned at the next start: its old row is in the catalog
// file but in no folder the pool has loaded, and the file is still found by
// its content, its sidecar following it. The first run is this program
// started again on the same home, since the pool of a process is made once.
#include "DBManager.h"
#include "FileReconcilerThread.h"
#include "FolderString.h"
#include "Scanner.h"
#include "ScannerTestApplication.h"
#include "ScannerTestFiles.h"
#include "ScanningService.h"
#include "StandaloneScan.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const char kHomeVariable[] = "LV_TEST_HOME";
const char kFolderVariable[] = "LV_TEST_SCANNED_FOLDER";

// One start of the catalog and the scanner, as the program runs.
struct CatalogRun
{
    std::shared_ptr<ScanningService> service;

    bool start()
    {
        QSettings().setValue(QStringLiteral("Background Reconciling Speed"), 0);
        if (!DBManager::initialize(DBManager::WaitForThreads))
            return false;
        service = std::make_shared<ScanningService>(false, std::make_unique<FileReconcilerThread>("7.0.test"));
        Scanner::installService(service);
        Scanner::start();
        return waitFor([&] { return service->isRunning(); }, 10000);
    }

    void scan(const QString& folder)
    {
        service->reconciler()->setHotPath(FolderString(folder));
        service->rescanFolder(folder, true);
    }

    void stop()
    {
        Scanner::shutdown();
        Scanner::installService(nullptr);
        service.reset();
        DBManager::shutdown();
    }
};

// The first run, the test below started again in a process of its own:
// scans the folder it is given until its a.jpg is in the catalog with its
// content hash.
void scanInAFirstRun(const QString& home)
{
    TemporaryHome::enter(home);
    const QString folder = qEnvironmentVariable(kFolderVariable);
    CatalogRun run;
    ASSERT_TRUE(run.start());
    run.scan(folder);
    EXPECT_TRUE(waitFor([&] {
        return !catalogFiles(StandaloneScan::catalogFile()).value(folder + QStringLiteral("/a.jpg")).isEmpty();
    }, 60000));
    run.stop();
}

} // namespace

TEST(MovedWhileClosed, TheNextScanOfTheNewFolderFindsIt)
{
    ensureScannerTestApplication();
    const QString firstRunHome = qEnvironmentVariable(kHomeVariable);
    if (!firstRunHome.isEmpty())
        return scanInAFirstRun(firstRunHome);
    QTemporaryDir dir;
    const QString before = QDir::cleanPath(dir.path()) + QStringLiteral("/before");
    const QString after = QDir::cleanPath(dir.path()) + QStringLiteral("/after");
    ASSERT_TRUE(makeTestJpeg(before + QStringLiteral("/a.jpg"), QStringLiteral("navy")));
    QFile sidecar(before + QStringLiteral("/a.jpg.xmp"));
    ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
    sidecar.write("<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    sidecar.close();

    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHomeVariable), QDir::homePath());
    env.insert(QString::fromLatin1(kFolderVariable), before);
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=MovedWhileClosed.TheNextScanOfTheNewFolderFindsIt")});
    ASSERT_TRUE(first.waitForFinished(120000));
    const QByteArray output = first.readAll();
    ASSERT_EQ(first.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    const QString hash = catalogFiles(StandaloneScan::catalogFile()).value(before + QStringLiteral("/a.jpg"));
    ASSERT_FALSE(hash.isEmpty());

    ASSERT_TRUE(QDir().mkpath(after));
    ASSERT_TRUE(QFile::rename(before + QStringLiteral("/a.jpg"), after + QStringLiteral("/a.jpg")));
    CatalogRun next;
    ASSERT_TRUE(next.start());
    next.scan(after);
    const QString moved = after + QStringLiteral("/Lumivane Software/Lumivane X7/a.jpg.lumivanex7");
    EXPECT_TRUE(waitFor([&] { return QFileInfo(moved).isFile(); }, 60000));
    EXPECT_FALSE(QFileInfo::exists(before + QStringLiteral("/a.jpg.xmp")));
    EXPECT_TRUE(waitFor([&] {
        return catalogFiles(StandaloneScan::catalogFile()).value(after + QStringLiteral("/a.jpg")) == hash;
    }, 60000));
    next.stop();
}
