#include "ScanningStatus.h"

#include "DBStatus.h"
#include "ScannerTestApplication.h"
#include "VirtualPathsPool.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ScanningStatusTest : public ::testing::Test
{
protected:
    void SetUp() override { ensureScannerTestApplication(); }
};

} // namespace

TEST_F(ScanningStatusTest, ThePhaseNeedsAReadyCatalogWithAFreshExtraDatabase)
{
    DBStatus db;
    ScanningStatus status(&db, nullptr);
    QSignalSpy changes(&status, &ScanningStatus::virginScanChanged);
    db.addStatus(DBStatus::ExtraCreated);
    EXPECT_FALSE(status.virginScan());
    db.addStatus(DBStatus::InitStarted); // the outcome does not change: nothing
    EXPECT_EQ(changes.count(), 0);
    db.addStatus(DBStatus::Initialized);
    EXPECT_TRUE(status.virginScan());
    ASSERT_EQ(changes.count(), 1);
    EXPECT_TRUE(changes.first().first().toBool());

    // An existing catalog never starts it.
    DBStatus existing;
    existing.addStatus(DBStatus::Initialized | DBStatus::MainCreated);
    ScanningStatus other(&existing, nullptr);
    EXPECT_FALSE(other.virginScan());
    ScanningStatus none(nullptr, nullptr);
    EXPECT_FALSE(none.virginScan());
}

TEST_F(ScanningStatusTest, ThePhaseEndsAQuietTimeAfterTheLastNewPaths)
{
    DBStatus db;
    ScanningStatus status(&db, nullptr);
    status.setTimeout(2);
    QSignalSpy changes(&status, &ScanningStatus::virginScanChanged);
    // Watchers find the end of the phase by the signal's name.
    QSignalSpy finished(&status, SIGNAL(scanningFinished()));
    ASSERT_TRUE(finished.isValid());
    db.addStatus(DBStatus::Initialized | DBStatus::ExtraCreated);
    ASSERT_TRUE(status.virginScan());

    // New paths every 300 ms for 2 s keep it on.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 2000) {
        QTest::qWait(300);
        emit status.pathsPool()->virtualPathsAdded(QUuid(), {});
        EXPECT_TRUE(status.virginScan());
    }
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_FALSE(status.virginScan());
    EXPECT_GE(clock.elapsed(), 3900);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(finished.count(), 1);
}

// The scan's work ends before the quiet time: the phase ends with it, once,
// and a later change of the catalog's status does not start it again.
TEST_F(ScanningStatusTest, ThePhaseEndsWithTheWorkAndComesOnceInARun)
{
    DBStatus db;
    ScanningStatus status(&db, nullptr);
    status.setTimeout(30);
    QSignalSpy changes(&status, &ScanningStatus::virginScanChanged);
    QSignalSpy finished(&status, SIGNAL(scanningFinished()));
    db.addStatus(DBStatus::Initialized | DBStatus::ExtraCreated);
    ASSERT_TRUE(status.virginScan());
    status.endWithTheWork();
    EXPECT_FALSE(status.virginScan());
    EXPECT_EQ(finished.count(), 1);
    db.addStatus(DBStatus::BackupMade);
    EXPECT_FALSE(status.virginScan());
    status.endWithTheWork();
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(finished.count(), 1);

    // The quiet time's end, too, is the end of the run's phase.
    DBStatus other;
    ScanningStatus quiet(&other, nullptr);
    quiet.setTimeout(1);
    other.addStatus(DBStatus::Initialized | DBStatus::ExtraCreated);
    ASSERT_TRUE(quiet.virginScan());
    QSignalSpy ended(&quiet, &ScanningStatus::virginScanChanged);
    ASSERT_TRUE(ended.wait(5000));
    other.addStatus(DBStatus::BackupMade);
    EXPECT_FALSE(quiet.virginScan());
}
