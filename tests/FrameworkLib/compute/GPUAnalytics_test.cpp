// The GPU analytics report over the program's local usage recorder.
#include "Analytics.h"
#include "GPUAnalytics.h"
#include "ProductFolders.h"
#include "TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <memory>

#include <gtest/gtest.h>

namespace
{

// Creates the recorder for each test but leaves starting a session to the test, so reports can
// also be tried without one. The results are read back from the recorder's file.
class GPUAnalyticsTest : public ::testing::Test
{
protected:
    GPUAnalyticsTest()
    {
        // The object name is the settings group in which the report looks for the record, so it
        // has to match the key used by storeRecord.
        manager.setObjectName(QStringLiteral("GPUManager"));
        // The recorder's file lies in this folder, which is made before the recorder.
        QDir().mkpath(defaultProductDataFolder());
        Analytics::create();
    }
    // The destructor body runs before the members are destroyed, so the recorder ends while home
    // and manager still exist.
    ~GPUAnalyticsTest() override { Analytics::destroyInstance(); }

    void startSession(bool optOut = false) { Analytics::startInstance(&manager, optOut); }
    static void storeRecord(QString const& text) { QSettings().setValue(QStringLiteral("GPUManager/analytics"), text); }
    // The events the recorder kept, from its file.
    static QList<QJsonObject> events()
    {
        // Reads the whole file anew on each call; a file that does not exist gives an empty list,
        // which counts as nothing sent.
        QList<QJsonObject> events;
        QFile file(defaultProductDataFolder() + QStringLiteral("UsageEvents.jsonl"));
        if (file.open(QIODevice::ReadOnly))
            for (QByteArray const& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    events << QJsonDocument::fromJson(line).object();
        return events;
    }
    static size_t sent() { return size_t(events().size()); }

    TemporaryHome home;
    QObject manager;
};

TEST_F(GPUAnalyticsTest, SendsTheStoredRecordOnce)
{
    startSession();
    {
        GPUAnalytics analytics(&manager);
        analytics.reportIfNeeded();  // nothing stored yet
        // With no record to send the report stays open, so a record stored later still goes out.
        EXPECT_FALSE(analytics.isCompleted());
        EXPECT_EQ(sent(), 0u);
        storeRecord(QStringLiteral("{\"succeeded\":true}"));
        analytics.reportIfNeeded();
        analytics.reportIfNeeded();
        EXPECT_EQ(sent(), 1u);
    }
    auto const kept = events();
    EXPECT_EQ(kept[0]["category"].toString(), "GPUAnalytics");
    EXPECT_EQ(kept[0]["name"].toString(), "GPUAutoDetect6");
    EXPECT_EQ(kept[0]["text"].toString(), "{\"succeeded\":true}");
    // A new object learns of the earlier report from the settings, not from the first object's
    // memory.
    GPUAnalytics next(&manager);
    EXPECT_TRUE(next.isCompleted());
}

TEST_F(GPUAnalyticsTest, CompletedCountsOnlyWithItsReportLevel)
{
    // The flag alone is not enough: it counts only beside the level that was reported.
    // GPUAutoDetect5 is not the current GPUAutoDetect6, so that report is due again.
    QSettings().setValue(QStringLiteral("GPUAnalytics/completed"), true);
    EXPECT_FALSE(GPUAnalytics(&manager).isCompleted());
    QSettings().setValue(QStringLiteral("GPUAnalytics/reportLevel"), QStringLiteral("GPUAutoDetect5"));
    EXPECT_FALSE(GPUAnalytics(&manager).isCompleted());
}

TEST_F(GPUAnalyticsTest, AResetInTheSameRunIsNotUndone)
{
    startSession();
    // The text is not valid JSON and is sent all the same, since the record travels as a plain
    // string.
    storeRecord(QStringLiteral("{}x"));
    GPUAnalytics::reportGPU(&manager, false);
    EXPECT_EQ(sent(), 1u);
    GPUAnalytics::reportGPU(&manager, false);
    EXPECT_EQ(sent(), 1u);
    // The reset removes the stored flag. If the reporting side kept its own memory of having
    // finished, the next call would send nothing and the count would stay at 1.
    GPUAnalytics::resetReport();
    EXPECT_FALSE(QSettings().contains(QStringLiteral("GPUAnalytics/completed")));
    GPUAnalytics::reportGPU(&manager, false);
    EXPECT_EQ(sent(), 2u);
}

// A window closed and another opened in the same run: the report asked for
// by the second sends its manager's record, never the first one's, whether
// the first manager is still there or gone.
TEST_F(GPUAnalyticsTest, TheReportAsksTheManagerOfTheLatestCall)
{
    startSession();
    for (bool const firstGone : {false, true})
    {
        SCOPED_TRACE(firstGone ? "the first manager gone" : "the first manager kept");
        auto first = std::make_unique<QObject>();
        first->setObjectName(QStringLiteral("FirstWindowGPU"));
        QObject second;
        second.setObjectName(QStringLiteral("SecondWindowGPU"));
        QSettings().setValue(QStringLiteral("FirstWindowGPU/analytics"), QStringLiteral("{\"window\":1}"));
        QSettings().setValue(QStringLiteral("SecondWindowGPU/analytics"), QStringLiteral("{\"window\":2}"));
        // Events of the first pass stay in the file, so the second pass counts from here.
        size_t const before = sent();
        // Both calls are forced, because the first send marks the report as completed and an
        // unforced second one would be skipped.
        GPUAnalytics::reportGPU(first.get(), true);
        ASSERT_EQ(sent(), before + 1);
        EXPECT_EQ(events().last()["text"].toString().toStdString(), "{\"window\":1}");
        if (firstGone)
            first.reset();
        GPUAnalytics::reportGPU(&second, true);
        ASSERT_EQ(sent(), before + 2);
        EXPECT_EQ(events().last()["text"].toString().toStdString(), "{\"window\":2}");
    }
}

TEST_F(GPUAnalyticsTest, NothingWithoutASessionAndOptOutHoldsEvenWhenForced)
{
    storeRecord(QStringLiteral("{}"));
    // Forcing overrides the completed mark, but not a missing session or an opt-out.
    GPUAnalytics::reportGPU(&manager, true);
    EXPECT_EQ(sent(), 0u);
    startSession(true);
    GPUAnalytics analytics(&manager);
    analytics.report();
    EXPECT_EQ(sent(), 0u);
}

}  // namespace
