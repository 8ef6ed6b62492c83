// The GPU analytics report over the program's local usage-event log.
#include "Analytics.h"
#include "GPUAnalytics.h"
#include "TemporaryHome.h"
#include "UsageEventLog.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace
{

class GPUAnalyticsTest : public ::testing::Test
{
protected:
    GPUAnalyticsTest()
    {
        manager.setObjectName(QStringLiteral("GPUManager"));
        Analytics::instance()->setTrackingAllowed(true);
        Analytics::instance()->setOptedOut(false);
    }
    ~GPUAnalyticsTest() override
    {
        UsageEventLog::instance().stop();
        Analytics::instance()->setTrackingAllowed(false);
    }

    void startSession() { ASSERT_TRUE(UsageEventLog::instance().start(home.path().toStdString() + "/usage.log")); }
    static void storeRecord(QString const& text) { QSettings().setValue(QStringLiteral("GPUManager/analytics"), text); }
    static size_t sent() { return UsageEventLog::instance().events().size(); }

    TemporaryHome home;
    QObject manager;
};

TEST_F(GPUAnalyticsTest, SendsTheStoredRecordOnce)
{
    startSession();
    {
        GPUAnalytics analytics(&manager);
        analytics.reportIfNeeded();  // nothing stored yet
        EXPECT_FALSE(analytics.isCompleted());
        EXPECT_EQ(sent(), 0u);
        storeRecord(QStringLiteral("{\"succeeded\":true}"));
        analytics.reportIfNeeded();
        analytics.reportIfNeeded();
        EXPECT_EQ(sent(), 1u);
    }
    auto const events = UsageEventLog::instance().events();
    EXPECT_EQ(events[0].category, "GPUAnalytics");
    EXPECT_EQ(events[0].name, "GPUAutoDetect6");
    EXPECT_EQ(events[0].text, "{\"succeeded\":true}");
    GPUAnalytics next(&manager);
    EXPECT_TRUE(next.isCompleted());
}

TEST_F(GPUAnalyticsTest, CompletedCountsOnlyWithItsReportLevel)
{
    QSettings().setValue(QStringLiteral("GPUAnalytics/completed"), true);
    EXPECT_FALSE(GPUAnalytics(&manager).isCompleted());
    QSettings().setValue(QStringLiteral("GPUAnalytics/reportLevel"), QStringLiteral("GPUAutoDetect5"));
    EXPECT_FALSE(GPUAnalytics(&manager).isCompleted());
}

TEST_F(GPUAnalyticsTest, AResetInTheSameRunIsNotUndone)
{
    startSession();
    storeRecord(QStringLiteral("{}x"));
    GPUAnalytics::reportGPU(&manager, false);
    EXPECT_EQ(sent(), 1u);
    GPUAnalytics::reportGPU(&manager, false);
    EXPECT_EQ(sent(), 1u);
    GPUAnalytics::resetReport();
    EXPECT_FALSE(QSettings().contains(QStringLiteral("GPUAnalytics/completed")));
    GPUAnalytics::reportGPU(&manager, false);
    EXPECT_EQ(sent(), 2u);
}

TEST_F(GPUAnalyticsTest, NothingWithoutASessionAndOptOutHoldsEvenWhenForced)
{
    storeRecord(QStringLiteral("{}"));
    GPUAnalytics::reportGPU(&manager, true);
    EXPECT_EQ(sent(), 0u);
    startSession();
    Analytics::instance()->setOptedOut(true);
    GPUAnalytics analytics(&manager);
    analytics.report();
    EXPECT_EQ(sent(), 0u);
}

}  // namespace
