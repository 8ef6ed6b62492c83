// The GPU debug strip over a GPU manager of fake devices: the devices
// button's text and marks for each count of devices, None and All, the
// render-scope switch and task timing of its commands.
#include <gtest/gtest.h>

#include "FakeComputeEngine.h"
#include "GPUBanner.h"
#include "GPUManager.h"
#include "MediaCache.h"
#include "TaskTracker.h"
#include "UiTestApplication.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The tests build a GPUManager over a chosen number of fake devices, put a GPUBanner on top and
// compare the banner's menus, texts and buttons with the manager, the settings and the finished
// tasks. Control runs both ways: the banner reads the manager's state when it syncs, and its menu
// actions change the manager. The "Debug" settings are removed before and after each test, since
// the banner takes its set of tools from them and stores the render scope there.
class GPUBannerTest : public ::testing::Test
{
protected:
    GPUBannerTest() { QSettings().remove("Debug"); }
    ~GPUBannerTest() override { QSettings().remove("Debug"); }

    // Replaces the engine on each call, while a manager holds only a plain pointer to it, so the
    // manager from an earlier call must be gone by then. The serial number runs on over the calls,
    // so no two devices of a test share a name.
    std::unique_ptr<GPUManager> managerWith(int devices)
    {
        engine = std::make_unique<FakeComputeEngine>();
        for (int i = 0; i < devices; ++i)
            engine->list.push_back(std::make_shared<FakeComputeDevice>(QStringLiteral("GPU %1 #%2").arg(i).arg(++serial)));
        return std::make_unique<GPUManager>(engine.get(), true);
    }
    // Compares the whole text and looks only at the menu's own actions, not into submenus. Gives
    // null if nothing matches, and the callers use the result unchecked.
    static QAction* named(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // Has to outlive the manager. It does so as a member, because the managers are locals of the
    // test bodies.
    std::unique_ptr<FakeComputeEngine> engine;
    int serial = 0;
};

TEST_F(GPUBannerTest, TheDevicesButtonNamesWhatIsOn)
{
    // One device on out of one or two gives its name, but one out of three already reads "Some".
    // "All" needs at least two devices: a single one that is on shows its name and leaves the
    // "All" entry unchecked. No devices at all counts as "None".
    struct Case
    {
        int devices;
        // Indexed once for each device, so it needs as many entries as there are devices.
        QList<bool> on;
        const char* text;  // "first" for the first enabled device's name
        bool none, all;
    } const cases[] = {
        {0, {}, "Devices: None", true, false},
        {1, {true}, "first", false, false},
        {1, {false}, "Devices: None", true, false},
        {2, {false, true}, "first", false, false},
        {2, {true, true}, "Devices: All", false, true},
        {3, {true, false, false}, "Devices: Some", false, false},
        {3, {true, true, false}, "Devices: Some", false, false},
        {3, {true, true, true}, "Devices: All", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.devices << " devices, " << c.text);
        auto manager = managerWith(c.devices);
        QString first;
        for (int i = 0; i < c.devices; ++i) {
            // Set before the banner exists, so the text below comes from reading the manager and
            // not from a change signal.
            manager->setDeviceEnabled(manager->deviceId(i), c.on[i]);
            if (c.on[i] && first.isEmpty())
                first = manager->deviceName(i);
        }
        GPUBanner banner(manager.get());
        banner.syncControls();
        // QByteArray compares the characters, where == on two char pointers would compare
        // addresses. The name is looked up at run time because it holds the running serial number.
        EXPECT_EQ(banner.devicesText(), QByteArray(c.text) == "first" ? first : QString::fromLatin1(c.text));
        EXPECT_EQ(named(banner.devicesMenu(), "None")->isChecked(), c.none);
        EXPECT_EQ(named(banner.devicesMenu(), "All")->isChecked(), c.all);
        // Each device has its entry here, whether it is on or off.
        EXPECT_EQ(banner.algorithmsMenu()->actions().size(), c.devices);
    }
}

TEST_F(GPUBannerTest, NoneThenAllSwitchEveryDeviceOnceAndAreTimedWhenAsked)
{
    auto manager = managerWith(3);
    GPUBanner banner(manager.get());
    QSignalSpy changes(manager.get(), &GPUManager::deviceEnabledChanged);
    TaskTracker::setEnabled(true);
    QSignalSpy tasks(TaskTracker::instance(), &TaskTracker::taskFinished);
    // Makes sure that all three are on, whatever their state at the start. The changes are counted
    // from here, so "None" must give exactly three.
    named(banner.devicesMenu(), "All")->trigger();
    const int afterAll = changes.count();
    named(banner.devicesMenu(), "None")->trigger();
    EXPECT_EQ(changes.count() - afterAll, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(manager->isDeviceEnabled(manager->deviceId(i)));
    EXPECT_EQ(banner.devicesText(), "Devices: None");
    named(banner.devicesMenu(), "All")->trigger();
    EXPECT_EQ(banner.devicesText(), "Devices: All");
    // Three menu choices, "All", "None" and "All" again, give three tasks: one for each command,
    // not one for each device.
    ASSERT_EQ(tasks.count(), 3);
    EXPECT_EQ(tasks.first().first().toString(), "Set GPU Devices");

    // With tracking off the same click reports no task; turned on again, it reports one.
    TaskTracker::setEnabled(false);
    tasks.clear();
    QTest::mouseClick(banner.findChild<QPushButton*>("clearRamCacheButton"), Qt::LeftButton);
    EXPECT_EQ(tasks.count(), 0);
    TaskTracker::setEnabled(true);
    QTest::mouseClick(banner.findChild<QPushButton*>("clearRamCacheButton"), Qt::LeftButton);
    ASSERT_EQ(tasks.count(), 1);
    EXPECT_EQ(tasks.first().first().toString(), "Clear RAM Cache");
    TaskTracker::setEnabled(false);

    // An algorithm a device cannot run is greyed out.
    QMenu* first = banner.algorithmsMenu()->actions().first()->menu();
    // Each action carries its algorithm's id as a property, which is how its enabled state can be
    // held against the manager's answer for device 0.
    for (QAction* action : first->actions())
        EXPECT_EQ(action->isEnabled(),
                  manager->isAlgorithmSupported(manager->deviceId(0), action->property("algorithmId").toInt()));
}

TEST_F(GPUBannerTest, TheToolSetComesOnlyWhenSetAtConstructionAndTheScopeSwitchGoesBackAndForth)
{
    auto manager = managerWith(1);
    GPUBanner plain(manager.get());
    EXPECT_EQ(plain.findChild<QPushButton*>("renderScopeButton"), nullptr);
    // The setting is read when a banner is built: the one that already exists stays without the
    // button, and only the next one gets it.
    QSettings().setValue("Debug/GPUBannerToolSet1", true);
    EXPECT_EQ(plain.findChild<QPushButton*>("renderScopeButton"), nullptr);
    GPUBanner tools(manager.get());
    auto* scope = tools.findChild<QPushButton*>("renderScopeButton");
    ASSERT_NE(scope, nullptr);
    tools.show();
    EXPECT_EQ(scope->text(), "RenderingAll");
    EXPECT_FALSE(scope->isChecked());
    // One click has to change four things together: the text, the checked state, the stored
    // setting and the media cache.
    QTest::mouseClick(scope, Qt::LeftButton);
    EXPECT_EQ(scope->text(), "OnlyPrev&Export");
    EXPECT_TRUE(scope->isChecked());
    EXPECT_TRUE(QSettings().value("Debug/renderOnlyPreviewAndExport").toBool());
    EXPECT_TRUE(MediaCache::instance()->renderOnlyPreviewAndExport());
    // The second click also puts the shared media cache back, which lives on after this test.
    QTest::mouseClick(scope, Qt::LeftButton);
    EXPECT_EQ(scope->text(), "RenderingAll");
    EXPECT_FALSE(scope->isChecked());
    EXPECT_FALSE(QSettings().value("Debug/renderOnlyPreviewAndExport").toBool());
    EXPECT_FALSE(MediaCache::instance()->renderOnlyPreviewAndExport());
}

} // namespace
