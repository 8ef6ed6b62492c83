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
}

// Only the quiet time ends the phase, once in a run: paths that arrive while
// it is off start nothing, and a later change of the catalog's status does
// not bring it back.
TEST_F(ScanningStatusTest, OnlyTheQuietTimeEndsThePhaseOnceInARun)
{
    DBStatus db;
    ScanningStatus status(&db, nullptr);
    status.setTimeout(1);
    QSignalSpy changes(&status, &ScanningStatus::virginScanChanged);
    emit status.pathsPool()->virtualPathsAdded(QUuid(), {});
    QTest::qWait(1500);
    EXPECT_EQ(changes.count(), 0);

    db.addStatus(DBStatus::Initialized | DBStatus::ExtraCreated);
    ASSERT_TRUE(status.virginScan());
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_FALSE(status.virginScan());
    db.addStatus(DBStatus::BackupMade);
    emit status.pathsPool()->virtualPathsAdded(QUuid(), {});
    QTest::qWait(1500);
    EXPECT_FALSE(status.virginScan());
    EXPECT_EQ(changes.count(), 2);
}
