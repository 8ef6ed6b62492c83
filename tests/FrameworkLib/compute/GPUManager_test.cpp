// The GPU manager's stored states, modes and signals over fake devices. No
// application object exists here, so detection returns an empty record.
#include "AlgorithmSwitchboard.h"
#include "CrashHandler.h"
#include "FakeComputeEngine.h"
#include "GPUManager.h"
#include "ProductFolders.h"
#include "TemporaryHome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace
{

// Gives each test two fake devices and access to the settings the manager writes. Device state
// such as GPEngine::isDeviceEnabled is asked for without an engine object and can outlast a test.
class GPUManagerTest : public ::testing::Test
{
protected:
    GPUManagerTest()
    {
        // The serial makes the names new for each test, and ids are tied to names, so no test
        // inherits switches stored or held for another one's devices.
        engine.list = {std::make_shared<FakeComputeDevice>(QStringLiteral("Manager A %1").arg(serial)),
                       std::make_shared<FakeComputeDevice>(QStringLiteral("Manager B %1").arg(serial))};
        ++serial;
    }

    static QVariant stored(QString const& key) { return QSettings().value(QStringLiteral("GPUManager/") + key); }
    QString id(int i) const { return engine.list[i]->id().toString(); }

    TemporaryHome home;
    // Declared after home, so it is built later and its devices are released earlier.
    FakeComputeEngine engine;
    static int serial;
};

int GPUManagerTest::serial = 0;

TEST_F(GPUManagerTest, FirstStartDisablesEveryDeviceAndRunsDetection)
{
    QSettings().remove(QStringLiteral("GPUManager/disableAutoDetect"));  // a user's first start
    {
        GPUManager manager(&engine, true);
        EXPECT_FALSE(manager.isDeviceEnabled(id(0)));
        EXPECT_FALSE(manager.isDeviceEnabled(id(1)));
        // The algorithm switches are separate from the device switch: algorithm 3 stays on while
        // its device is off.
        EXPECT_TRUE(manager.isAlgorithmEnabled(id(0), 3));
    }
    // Read after the manager is gone, so these are the values it left in the settings.
    EXPECT_TRUE(stored(QStringLiteral("GPUAutoDetect6")).toBool());
    QJsonObject const record =
        QJsonDocument::fromJson(stored(QStringLiteral("analytics")).toString().toUtf8()).object();
    // Detection counts as succeeded even though both devices end up disabled.
    EXPECT_TRUE(record.value(QStringLiteral("succeeded")).toBool());
    EXPECT_TRUE(record.value(QStringLiteral("systemDiagnostics")).toString().startsWith(QStringLiteral("OS: ")));
    EXPECT_FALSE(stored(id(0) + QStringLiteral("/enabled")).toBool());
    EXPECT_TRUE(stored(id(0) + QStringLiteral("/3")).toBool());
}

TEST_F(GPUManagerTest, DisablingRemembersAndEnablingRestoresOnlyWhatWasOn)
{
    // Keeps the constructor from running detection, which would set the device switches by itself.
    QSettings().setValue(QStringLiteral("GPUManager/disableAutoDetect"), true);
    GPUManager manager(&engine, true);
    manager.setDeviceEnabled(id(0), true);
    ASSERT_TRUE(GPEngine::isDeviceEnabled(engine.list[0]));

    // The spies are attached after the first device is enabled, so that change is not counted.
    QSignalSpy devices(&manager, &GPUManager::deviceEnabledChanged);
    QSignalSpy mode(&manager, &GPUManager::managerEnabledChanged);
    manager.setManagerEnabled(false);
    EXPECT_FALSE(GPEngine::isDeviceEnabled(engine.list[0]));
    EXPECT_TRUE(manager.isDeviceEnabled(id(0)));  // remembered
    EXPECT_EQ(devices.count(), 0);

    // An unknown id is ignored without a signal.
    manager.setDeviceEnabled(QStringLiteral("{not-a-device}"), true);
    manager.setDeviceEnabled(id(0), true);  // remembered with the same value
    EXPECT_EQ(devices.count(), 0);

    manager.setManagerEnabled(true);
    EXPECT_TRUE(GPEngine::isDeviceEnabled(engine.list[0]));
    // The second device was off before the manager was disabled and stays off, so the single
    // signal below belongs to the first.
    EXPECT_FALSE(GPEngine::isDeviceEnabled(engine.list[1]));
    ASSERT_EQ(devices.count(), 1);
    EXPECT_EQ(devices.first().at(0).toString(), id(0));
    // One signal for switching the manager off and one for switching it on.
    EXPECT_EQ(mode.count(), 2);
}

// The constructor compares the stored device set with the present one and drops the detection mark
// when they differ. With automatic detection disabled, nothing sets the mark again, so its absence
// can be observed.
TEST_F(GPUManagerTest, AChangedDeviceSetRequestsDetectionAgain)
{
    QSettings().setValue(QStringLiteral("GPUManager/disableAutoDetect"), true);
    QSettings().setValue(QStringLiteral("GPUManager/GPUAutoDetect6"), true);
    {
        GPUManager manager(&engine, true);
    }
    // The stored set was empty, the present one is not.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("GPUManager/GPUAutoDetect6")));
    QSettings().setValue(QStringLiteral("GPUManager/GPUAutoDetect6"), true);
    {
        // The manager above stored the present set, so this one finds no difference and keeps the
        // mark.
        GPUManager manager(&engine, true);
    }
    EXPECT_TRUE(stored(QStringLiteral("GPUAutoDetect6")).toBool());
    // There are still two devices, so the change has to be noticed by identity and not by number.
    engine.list[1] = std::make_shared<FakeComputeDevice>(QStringLiteral("Replacement card"));
    {
        GPUManager manager(&engine, true);
    }
    EXPECT_FALSE(QSettings().contains(QStringLiteral("GPUManager/GPUAutoDetect6")));
}

TEST_F(GPUManagerTest, AlgorithmChangesAreSignalledAndStored)
{
    QSettings().setValue(QStringLiteral("GPUManager/disableAutoDetect"), true);
    GPUManager manager(&engine, true);
    QSignalSpy spy(&manager, &GPUManager::algorithmEnabledChanged);
    manager.setAlgorithmEnabled(id(1), 2, false);
    // Repeating the same value emits no second signal.
    manager.setAlgorithmEnabled(id(1), 2, false);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(stored(id(1) + QStringLiteral("/2")).toBool());
    // Storing the change to algorithm 2 leaves algorithm 3 recorded as on.
    EXPECT_TRUE(stored(id(1) + QStringLiteral("/3")).toBool());
    EXPECT_EQ(manager.algorithmName(2), QStringLiteral("Basic Panel"));
}

TEST_F(GPUManagerTest, DetectionOnADisabledManagerEnablesItFirst)
{
    QSettings().setValue(QStringLiteral("GPUManager/disableAutoDetect"), true);
    GPUManager manager(&engine, false);
    QSignalSpy mode(&manager, &GPUManager::managerEnabledChanged);
    QString report;
    // The manager was created disabled, so the one signal comes from detection switching it on,
    // and it remains on afterwards.
    manager.autoDetect(report);
    ASSERT_EQ(mode.count(), 1);
    EXPECT_TRUE(mode.first().at(0).toBool());
    EXPECT_TRUE(manager.managerEnabled());
}

TEST_F(GPUManagerTest, DetectionNamesTheDevicesForCrashReports)
{
    // The fake devices stay off (no dialog can run here), so both are others.
    ASSERT_NE(CrashHandler::create(), nullptr);
    QSettings().setValue(QStringLiteral("GPUManager/disableAutoDetect"), true);
    {
        // The inner scope ends the manager before the crash handler is destroyed.
        GPUManager manager(&engine, true);
        QString report;
        manager.autoDetect(report);
    }
    const QString ini = defaultProductDataFolder() + QStringLiteral("CrashHandler.ini");
    // The handler is ended before its file is opened, so the lists are read from what it left on
    // disk.
    CrashHandler::destroy();
    // This local object hides the fixture's stored() helper for the rest of the test.
    QSettings stored(ini, QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("CrashHandler/enabledGPUs")).toStringList(), QStringList());
    EXPECT_EQ(stored.value(QStringLiteral("CrashHandler/otherGPUs")).toStringList(),
              QStringList({engine.list[0]->deviceName(), engine.list[1]->deviceName()}));
}

// The detection's verdict names the devices in use after it, or says that
// the processor renders.
TEST_F(GPUManagerTest, TheDetectionsHeadlineNamesTheDevicesInUse)
{
    QSettings().setValue(QStringLiteral("GPUManager/disableAutoDetect"), true);
    GPUManager manager(&engine, true);
    QString headline;
    QString report;
    manager.autoDetect(headline, report);
    // The headline returned by detection is the same text usageHeadline gives for the state
    // detection left behind.
    EXPECT_EQ(headline, manager.usageHeadline());
    // Names follow the engine's device order, separated by commas. Each case sets both switches,
    // so it does not depend on the one before.
    const struct { bool first, second; QString headline; } cases[] = {
        {false, false, QStringLiteral("No GPU is used: images are rendered on the processor.")},
        {false, true, QStringLiteral("Using %1.").arg(manager.deviceName(1))},
        {true, true, QStringLiteral("Using %1, %2.").arg(manager.deviceName(0), manager.deviceName(1))},
    };
    for (const auto& c : cases) {
        manager.setDeviceEnabled(id(0), c.first);
        manager.setDeviceEnabled(id(1), c.second);
        EXPECT_EQ(manager.usageHeadline(), c.headline);
    }
}

TEST_F(GPUManagerTest, HardwareDescriptionShape)
{
    QString const text = GPUManager::hardwareDescription();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" GB RAM")));
    // Two separators mean three parts, the last of which ends with the memory size. The values
    // depend on the machine, so only the shape is checked.
    EXPECT_EQ(text.count(QStringLiteral(" - ")), 2);
}

}  // namespace
