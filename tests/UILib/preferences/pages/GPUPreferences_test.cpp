// The GPU page and the GPU options dialog over a GPU manager of fake
// devices: boxes follow the manager, clicks reach it at once on the page and
// only on OK in the dialog, the RAM cache is emptied after each hand-over,
// and the dialog's own two settings.
#include "FakeComputeEngine.h"
#include "GPEngine.h"
#include "GPUManager.h"
#include "GPUOptions.h"
#include "GPUPreferences.h"
#include "LvPushButton.h"
#include "RamCacheClearing.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the page and the dialog against a real manager whose engine holds fake devices, so no
// graphics hardware is needed. A test fills the engine through managerWith(), builds a page or
// dialog on the manager, clicks boxes and reads the result back from the manager, the settings and
// the count of cache clears. The engine is a fixture member and outlives the managers, which are
// locals of the tests. The settings groups are emptied before each test, so stored choices do not
// carry over.
class GPUPagesTest : public ::testing::Test
{
protected:
    GPUPagesTest()
    {
        QSettings().remove("GPUManager");
        QSettings().remove("GPUOptions");
        // No detection at start: the test sets the devices itself.
        QSettings().setValue("GPUManager/disableAutoDetect", true);
        // The clearer captures this fixture, so the destructor must take it out before the object
        // is gone.
        setImageRamCacheClearer([this] { ++clears; });
    }
    ~GPUPagesTest() override { setImageRamCacheClearer(nullptr); }

    std::unique_ptr<GPUManager> managerWith(int devices, bool enabled = true)
    {
        // The devices go into the engine before the manager is built on it. The serial number runs
        // on across tests, so no two devices share a name: a first call for two gives "Card 0 #1"
        // and "Card 1 #2", the next starts at "Card 0 #3".
        for (int i = 0; i < devices; ++i)
            engine.list.push_back(std::make_shared<FakeComputeDevice>(QStringLiteral("Card %1 #%2").arg(i).arg(++serial)));
        return std::make_unique<GPUManager>(&engine, enabled);
    }
    // The click lands near the top left corner. A check box reacts only over its indicator and
    // label, and the centre of a wide box can lie outside both.
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4)); }

    FakeComputeEngine engine;
    int clears = 0;
    static int serial;
};

int GPUPagesTest::serial = 0;

TEST_F(GPUPagesTest, ThePageListsTheDevicesOnlyWhileShownAndFollowsTheManager)
{
    auto manager = managerWith(2, false);
    // A device keeps its own switch even while the manager is off, which is why the second box is
    // checked below and yet not usable.
    manager->setDeviceEnabled(manager->deviceId(1), true);
    GPUPreferences page(manager.get());
    EXPECT_TRUE(page.deviceCheckBoxes().isEmpty());
    page.show();
    ASSERT_EQ(page.deviceCheckBoxes().size(), 2);
    EXPECT_EQ(page.deviceCheckBoxes()[0]->text(), manager->deviceName(0));
    EXPECT_FALSE(page.deviceCheckBoxes()[0]->isChecked());
    EXPECT_TRUE(page.deviceCheckBoxes()[1]->isChecked());
    // An inactive manager: every box shown, none usable, until it is enabled.
    EXPECT_FALSE(page.deviceCheckBoxes()[0]->isEnabled());
    manager->setManagerEnabled(true);
    EXPECT_TRUE(page.deviceCheckBoxes()[0]->isEnabled());

    click(page.deviceCheckBoxes()[0]);
    EXPECT_TRUE(manager->isDeviceEnabled(manager->deviceId(0)));
    // Exactly one clear: the click empties the cache, while the direct calls to the manager before
    // it did not.
    EXPECT_EQ(clears, 1);
    // A change made elsewhere shows at once.
    manager->setDeviceEnabled(manager->deviceId(1), false);
    EXPECT_FALSE(page.deviceCheckBoxes()[1]->isChecked());
    UiGrab::of(page, "shown");

    page.hide();
    EXPECT_TRUE(page.deviceCheckBoxes().isEmpty());
    // Changed while the page has no boxes at all, so the next show has to read the state afresh
    // from the manager.
    manager->setDeviceEnabled(manager->deviceId(0), false);
    page.show();
    ASSERT_EQ(page.deviceCheckBoxes().size(), 2);
    EXPECT_FALSE(page.deviceCheckBoxes()[0]->isChecked());
}

TEST_F(GPUPagesTest, AutoDetectShowsTheVerdictAndAHideForgetsIt)
{
    auto manager = managerWith(2, false);
    // In place of the detection dialog: the second card wins.
    GPEngine::installDetector([this](GPEngine* on, QString& report) {
        on->enableDevice(engine.list[1]);
        report = QStringLiteral("measured: second card");
        return QJsonObject();
    });
    GPUPreferences page(manager.get());
    page.show();
    EXPECT_EQ(page.stackedWidget()->currentIndex(), 0);
    click(page.autoDetectButton());
    EXPECT_TRUE(manager->managerEnabled());
    // The detector is not held by the fixture and its destructor does not reset it. It captures
    // this test's fixture, so it is removed as soon as the click is over.
    GPEngine::installDetector(nullptr);
    EXPECT_TRUE(page.headlineLabel()->text().contains(manager->deviceName(1)));
    EXPECT_FALSE(page.headlineLabel()->text().contains(manager->deviceName(0)));
    EXPECT_EQ(page.stackedWidget()->currentIndex(), 1);
    EXPECT_EQ(page.textBrowser()->toPlainText(), GPUManager::systemDiagnostics() + "\nmeasured: second card");
    EXPECT_TRUE(page.deviceCheckBoxes()[1]->isChecked());
    // The verdict is on view, but the full report stays hidden until More Detail is clicked.
    EXPECT_TRUE(page.textBrowser()->isHidden());
    // Detection turns on both the manager and a device, yet the cache is emptied once for the
    // whole run.
    EXPECT_EQ(clears, 1);
    click(page.moreDetailButton());
    EXPECT_FALSE(page.textBrowser()->isHidden());
    EXPECT_TRUE(page.deviceCheckBoxes()[0]->isEnabled());
    UiGrab::of(page, "detected");

    page.hide();
    page.show();
    EXPECT_TRUE(page.headlineLabel()->text().isEmpty());
    EXPECT_TRUE(page.textBrowser()->toPlainText().isEmpty());
    EXPECT_FALSE(page.moreDetailButton()->isChecked());
    EXPECT_EQ(page.stackedWidget()->currentIndex(), 0);
}

TEST_F(GPUPagesTest, WithoutDevicesBothShowNoBoxes)
{
    auto manager = managerWith(0);
    GPUPreferences page(manager.get());
    page.show();
    EXPECT_TRUE(page.deviceCheckBoxes().isEmpty());
    GPUOptions options(manager.get());
    EXPECT_TRUE(options.deviceCheckBoxes().isEmpty());
    EXPECT_TRUE(options.algorithmCheckBoxes().isEmpty());
    EXPECT_TRUE(options.clearRAMCacheCheckBox()->isChecked());
}

TEST_F(GPUPagesTest, TheOptionsReachTheManagerOnlyOnOK)
{
    auto manager = managerWith(2);
    const QString first = manager->deviceId(0), second = manager->deviceId(1);
    manager->setDeviceEnabled(first, true);
    const int algorithms = manager->algorithmCount();
    // Index 2 is used below as the algorithm to switch, so at least three algorithms must exist.
    ASSERT_GT(algorithms, 2);
    const int number = manager->algorithmId(2);
    ASSERT_TRUE(manager->isAlgorithmEnabled(second, number));
    {
        GPUOptions options(manager.get());
        ASSERT_EQ(options.deviceCheckBoxes().size(), 2);
        ASSERT_EQ(options.algorithmCheckBoxes().size(), 2 * algorithms);
        // Each algorithm box carries its device and algorithm ids as properties, so a box can be
        // matched to the manager without relying on its position.
        for (QCheckBox* box : options.algorithmCheckBoxes())
            EXPECT_EQ(box->isEnabled(), manager->isAlgorithmSupported(box->property("deviceId").toString(),
                                                                      box->property("algorithmId").toInt()));
        options.show();
        QTest::qWait(20);
        UiGrab::of(options, "options");
        click(options.deviceCheckBoxes()[0]);
        click(options.cancelButton());
        EXPECT_EQ(options.result(), QDialog::Rejected);
    }
    EXPECT_TRUE(manager->isDeviceEnabled(first));
    EXPECT_EQ(clears, 0);
    // Cancel keeps only where the dialog stood.
    EXPECT_TRUE(QSettings().contains("GPUOptions/geometry"));
    EXPECT_FALSE(QSettings().contains("GPUOptions/clearRAMCache"));

    {
        GPUOptions options(manager.get());
        options.show();
        click(options.deviceCheckBoxes()[0]);
        // The boxes form one flat list, device by device. With 5 algorithms, 0 to 4 belong to the
        // first device and 5 to 9 to the second, so index 5 + 2 = 7 is the second device's third
        // algorithm. The assertion after this checks the device.
        QCheckBox* algorithm = options.algorithmCheckBoxes()[algorithms + 2];
        ASSERT_EQ(algorithm->property("deviceId").toString(), second);
        ASSERT_TRUE(algorithm->isEnabled());
        click(algorithm);
        click(options.clearRAMCacheCheckBox());
        click(options.okButton());
    }
    EXPECT_FALSE(manager->isDeviceEnabled(first));
    EXPECT_FALSE(manager->isAlgorithmEnabled(second, number));
    // The same algorithm on the other device stays on: the switch belongs to a pair of device and
    // algorithm.
    EXPECT_TRUE(manager->isAlgorithmEnabled(first, number));
    // The clear box was unchecked before OK, so the changes are handed over without emptying the
    // cache.
    EXPECT_EQ(clears, 0);
    EXPECT_EQ(QSettings().value("GPUOptions/clearRAMCache").toString(), QStringLiteral("false"));
    GPUOptions again(manager.get());
    EXPECT_FALSE(again.clearRAMCacheCheckBox()->isChecked());
    // A new dialog starts from the stored "false", so this click checks the box again. No device
    // is changed this time, and OK still empties the cache once.
    click(again.clearRAMCacheCheckBox());
    again.show();
    click(again.okButton());
    EXPECT_EQ(clears, 1);
}

TEST_F(GPUPagesTest, HostileStoredValuesReadAsTheDefaults)
{
    QSettings().setValue("GPUOptions/clearRAMCache", "banana");
    // The length is given explicitly: two control bytes and seven letters make nine. The dialog
    // must reject these bytes as a geometry and still open at a usable size.
    QSettings().setValue("GPUOptions/geometry", QByteArray("\x01\x02garbage", 9));
    auto manager = managerWith(1);
    GPUOptions options(manager.get());
    EXPECT_TRUE(options.clearRAMCacheCheckBox()->isChecked());
    EXPECT_GE(options.width(), 350);
    EXPECT_GE(options.height(), 250);
}

} // namespace
