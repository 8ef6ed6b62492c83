// The checks after start: the launch texts, the usage-data permission's days
// and what the window does in each launch.
#include "Analytics.h"
#include "BFDebugUtil.h"
#include "FilterWindow.h"
#include "GPUManager.h"
#include "IHostAdapter.h"
#include "LaunchModeHost.h"
#include "ProductFolders.h"
#include "SharedSettings.h"
#include "StartupChecks.h"
#include "GpuDetectionOff.h"
#include "GPUProfiler.h"
#include "NoticeTexts.h"
#include "NotificationManager.h"
#include "QuickGpuDetection.h"
#include "WaitFor.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(StartupChecks, LaunchModesAreReportedUnderTheirTexts)
{
    const QStringList texts = { "Unknown", "Standalone", "ExternalEditor", "VudivoderFilter", "" };
    for (int mode = 0; mode < texts.size(); ++mode)
        EXPECT_EQ(StartupChecks::launchModeText(mode), texts[mode]) << mode;
    EXPECT_EQ(StartupChecks::launchModeText(-1), "");
}

TEST(StartupChecks, ThePermissionWaitsADayThenShowsTheBannerAndAfterThreeDaysAsks)
{
    const QDateTime first(QDate(2026, 3, 1), QTime(12, 0, 0));
    const QString stored = first.toString(StartupChecks::TimeFormat);
    EXPECT_EQ(stored, "2026/03/01 12:00:00");
    struct Case
    {
        QDateTime now;
        StartupChecks::PermissionStep step;
    };
    // "Earlier than": exactly one day later shows the banner, exactly three asks.
    const Case cases[] = {
        { first.addSecs(60), StartupChecks::NothingYet },
        { first.addDays(1).addSecs(-1), StartupChecks::NothingYet },
        { first.addDays(1), StartupChecks::ShowBanner },
        { first.addDays(3).addSecs(-1), StartupChecks::ShowBanner },
        { first.addDays(3), StartupChecks::AskInDialog },
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartupChecks::permissionStep(c.now, stored), c.step) << c.now.toString().toStdString();
    EXPECT_EQ(StartupChecks::permissionStep(first, QString()), StartupChecks::RecordFirstStart);
    // A stored text that does not parse counts as now.
    EXPECT_EQ(StartupChecks::permissionStep(first, "yesterday"), StartupChecks::NothingYet);
}

class WindowStartupChecks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SharedSettings().remove("FilterDialog/AnalyticsBannerTime");
        SharedSettings().remove("FilterDialog/AnalyticsEnabled");
        QSettings().setValue("Debug/AlertOnCrash", true);
        window.setWarningShower([this](const QString& title, const QString& text) { warnings << title + ": " + text; });
    }
    void TearDown() override
    {
        QSettings().remove("Debug");
        SharedSettings().remove("FilterDialog/AnalyticsBannerTime");
    }

    FilterWindow window{ nullptr, nullptr };
    QStringList warnings;
};

TEST_F(WindowStartupChecks, TheFirstStartOnlyRecordsItsTimeAndACrashAlertsOnlyTheCatalogProgram)
{
    const int level = DebugUtil::instance().DebugLevel();
    window.CheckStartupItems();
    const QDateTime stored = QDateTime::fromString(
        SharedSettings().value("FilterDialog/AnalyticsBannerTime").toString(), StartupChecks::TimeFormat);
    ASSERT_TRUE(stored.isValid());
    EXPECT_LE(std::abs(stored.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(warnings.isEmpty(), level == 0);

    // After an unclean run the catalog program alerts; other launches never.
    DebugUtil::instance().RaiseDebugLevel(1);
    warnings.clear();
    window.CheckStartupItems();
    EXPECT_EQ(warnings, QStringList{ "Crashed: Lumivane did not shut down properly" });
    ASSERT_NE(window.crashHistory(), nullptr);
    EXPECT_TRUE(window.crashHistory()->isVisible());
    QDialog* history = window.crashHistory();
    for (int mode : { int(IHostAdapter::ExternalEditor), int(IHostAdapter::PluginServer) }) {
        LaunchModeHost host(mode);
        warnings.clear();
        window.CheckStartupItems();
        EXPECT_TRUE(warnings.isEmpty()) << mode;
    }
    // One dialog for the window's life.
    window.CheckStartupItems();
    EXPECT_EQ(window.crashHistory(), history);
    // An answer given ends the permission's waiting.
    SharedSettings().setValue("FilterDialog/AnalyticsEnabled", false);
    SharedSettings().setValue("FilterDialog/AnalyticsBannerTime", "2020/01/01 00:00:00");
    window.CheckStartupItems();
    EXPECT_FALSE(window.passedOverSteps().contains("analytics permission dialog"));
    SharedSettings().remove("FilterDialog/AnalyticsEnabled");
    window.CheckStartupItems();
    EXPECT_TRUE(window.passedOverSteps().contains("analytics permission dialog"));
}

// The window's usage recorder lives with it; the start-up checks start it,
// and only a user who agreed has the launch's events kept.
TEST(WindowUsageRecorder, StartsAtTheChecksAndKeepsEventsOnlyWithConsent)
{
    const QString events = defaultProductDataFolder() + QStringLiteral("UsageEvents.jsonl");
    QDir().mkpath(defaultProductDataFolder());
    for (const bool agreed : { false, true }) {
        SCOPED_TRACE(agreed);
        QFile::remove(events);
        SharedSettings().setValue("FilterDialog/AnalyticsEnabled", agreed);
        {
            FilterWindow window{ nullptr, nullptr };
            ASSERT_NE(Analytics::instance(), nullptr);
            EXPECT_FALSE(Analytics::isStarted());
            window.CheckStartupItems();
            EXPECT_TRUE(Analytics::isStarted());
            EXPECT_EQ(Analytics::instance()->isOptedOut(), !agreed);
        }
        EXPECT_EQ(Analytics::instance(), nullptr);
        QFile file(events);
        const QByteArray kept = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        EXPECT_EQ(kept.contains("{\"category\":\"Launch Mode\",\"name\":\"Standalone\"}"), agreed) << kept.constData();
    }
    SharedSettings().remove("FilterDialog/AnalyticsEnabled");
}

// In a plug-in launch the host's version goes with the usage events as
// "Plugin"/"HostVersion"; a host that does not tell it sends none, and
// other launches never send it.
TEST(WindowUsageRecorder, APluginLaunchSendsTheHostsVersionWhenTheHostTellsIt)
{
    const QString events = defaultProductDataFolder() + QStringLiteral("UsageEvents.jsonl");
    QDir().mkpath(defaultProductDataFolder());
    SharedSettings().setValue("FilterDialog/AnalyticsEnabled", true);
    const struct {
        int mode;
        QString version;
        bool sent;
    } cases[] = {
        { IHostAdapter::PluginServer, QStringLiteral("24.1.0"), true },
        { IHostAdapter::PluginServer, QString(), false },
        { IHostAdapter::ExternalEditor, QStringLiteral("24.1.0"), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.version.toStdString());
        QFile::remove(events);
        {
            LaunchModeHost host(c.mode);
            host.version = c.version;
            FilterWindow window{ nullptr, nullptr };
            window.CheckStartupItems();
        }
        QFile file(events);
        const QByteArray kept = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        EXPECT_EQ(kept.contains("\"category\":\"Plugin\",\"name\":\"HostVersion\""), c.sent) << kept.constData();
        EXPECT_EQ(kept.contains("24.1.0"), c.sent) << kept.constData();
    }
    SharedSettings().remove("FilterDialog/AnalyticsEnabled");
}

} // namespace

namespace {

// The start-up's GPU detection over this machine's devices, its test render
// answered at once. It runs in the background: a modal dialog that opens
// is counted and cancelled with Escape, as a user would, so that a start
// which still blocked on one fails here instead of hanging.
class WindowGpuDetection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(&watch, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == answered)
                return;
            answered = dialog;
            modalTitles << dialog->windowTitle();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        watch.start(10);
    }
    void TearDown() override
    {
        watch.stop();
        SharedSettings().remove("FilterDialog/AnalyticsBannerTime");
    }

    static void start(FilterWindow& window)
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.CheckStartupItems();
    }

    QuickGpuDetection detection;
    QTimer watch;
    QPointer<QDialog> answered;
    QStringList modalTitles;
};

TEST_F(WindowGpuDetection, TheFirstStartDetectsOnceInTheBackgroundAndSaysWhenItIsDone)
{
    {
        FilterWindow window{ nullptr, nullptr };
        NotificationManager notices(nullptr);
        window.setNotificationManager(&notices);
        // Held as behind the user's renders: the checks have returned, the
        // window is free and the detection waits.
        detection.hold(true);
        start(window);
        EXPECT_TRUE(window.gpuManager()->isDetecting());
        QTest::qWait(3 * GPUProfiler::kIdlePollMs);
        EXPECT_TRUE(modalTitles.isEmpty()) << modalTitles.join(", ").toStdString();
        EXPECT_EQ(detection.renders(), 0);
        EXPECT_FALSE(QuickGpuDetection::done());
        detection.hold(false);
        ASSERT_TRUE(waitFor([&] { return !window.gpuManager()->isDetecting(); }, 30000));
        EXPECT_GT(detection.renders(), 0);
        EXPECT_TRUE(QuickGpuDetection::done());
        const QJsonObject record =
            QJsonDocument::fromJson(QSettings().value("GPUManager/analytics").toString().toUtf8()).object();
        EXPECT_TRUE(record.value("succeeded").toBool());
        EXPECT_TRUE(record.value("systemDiagnostics").toString().startsWith("OS: "));
        const QStringList notices_ = shownNoticeTexts(notices);
        ASSERT_EQ(notices_.size(), 1) << notices_.join(" | ").toStdString();
        EXPECT_TRUE(notices_.first().startsWith("GPU detection finished: ")) << notices_.first().toStdString();
        // The checks again in the same window: nothing more.
        window.CheckStartupItems();
        EXPECT_FALSE(window.gpuManager()->isDetecting());
    }
    // The next start of the home.
    const int renders = detection.renders();
    FilterWindow window{ nullptr, nullptr };
    start(window);
    EXPECT_FALSE(window.gpuManager()->isDetecting());
    EXPECT_EQ(detection.renders(), renders);
    EXPECT_TRUE(modalTitles.isEmpty()) << modalTitles.join(", ").toStdString();
}

// A window that goes while its detection runs cancels it: nothing is
// recorded, so the next start detects again.
TEST_F(WindowGpuDetection, AWindowClosedWhileItDetectsLeavesTheDetectionDue)
{
    detection.hold(true);
    {
        FilterWindow window{ nullptr, nullptr };
        start(window);
        EXPECT_TRUE(window.gpuManager()->isDetecting());
    }
    detection.hold(false);
    QTest::qWait(3 * GPUProfiler::kIdlePollMs);
    EXPECT_EQ(detection.renders(), 0);
    EXPECT_FALSE(QuickGpuDetection::done());
    FilterWindow window{ nullptr, nullptr };
    start(window);
    EXPECT_TRUE(window.gpuManager()->isDetecting());
    ASSERT_TRUE(waitFor([&] { return !window.gpuManager()->isDetecting(); }, 30000));
    EXPECT_TRUE(QuickGpuDetection::done());
    EXPECT_TRUE(modalTitles.isEmpty()) << modalTitles.join(", ").toStdString();
}

TEST_F(WindowGpuDetection, NoneRunsSwitchedOffOverADisabledManagerOrWithoutTheWindowOnScreen)
{
    {
        QSettings().setValue("GPUManager/disableAutoDetect", true);
        FilterWindow window{ nullptr, nullptr };
        start(window);
        EXPECT_FALSE(window.gpuManager()->isDetecting());
        QSettings().remove("GPUManager/disableAutoDetect");
    }
    {
        // As the window makes it in safe mode.
        FilterWindow window{ nullptr, nullptr };
        window.gpuManager()->setManagerEnabled(false);
        start(window);
        EXPECT_FALSE(window.gpuManager()->isDetecting());
    }
    {
        FilterWindow window{ nullptr, nullptr };
        window.CheckStartupItems();
        EXPECT_FALSE(window.gpuManager()->isDetecting());
        EXPECT_TRUE(window.gpuManager()->isDetectionDue()) << "left to a start that shows the window";
    }
    EXPECT_EQ(detection.renders(), 0);
    EXPECT_TRUE(modalTitles.isEmpty()) << modalTitles.join(", ").toStdString();
    EXPECT_FALSE(QSettings().contains("GPUManager/GPUAutoDetect6"));
}

} // namespace
