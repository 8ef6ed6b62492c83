// The safe-mode dialog over a GPU manager of fake devices and a volume
// manager holding real bookmarked folders in quarantine, driven by clicks.
#include <gtest/gtest.h>

#include "BFDebugUtil.h"
#include "DiskArrivalHelper.h"
#include "FakeComputeEngine.h"
#include "FakeFolderItemsModel.h"
#include "FakeVolumeSource.h"
#include "GPUManager.h"
#include "SafeModeDialog.h"
#include "UiGrab.h"
#include "UiTestApplication.h"
#include "VolumeManager.h"
#include "VolumePaths.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The fixture bookmarks two real folders with one VolumeManager, then starts a second one in safe
// mode, which holds them in quarantine. The tests open SafeModeDialog over that manager, over a
// GPUManager with two fake devices, or over neither, and click its controls. They check both
// directions: clicks must reach the managers, and changes in the managers must show in the dialog.
// Bookmarks and the dialog's place pass from one object to the next through QSettings, so both
// groups are cleared first.
class SafeModeDialogTest : public ::testing::Test
{
protected:
    SafeModeDialogTest()
    {
        engine.list = {std::make_shared<FakeComputeDevice>(QStringLiteral("Device A")),
                       std::make_shared<FakeComputeDevice>(QStringLiteral("Device B"))};
        QSettings().remove(QStringLiteral("VolumeManager"));
        QSettings().remove(QStringLiteral("SafeModeDialog"));
        const QString volumes = temp.path() + QStringLiteral("/Volumes/");
        // Makes a folder in the temporary directory count as the place where volumes are mounted.
        // The setting is static, so the destructor has to take it back.
        VolumePaths::setPrefixes({volumes});
        source.mount(QStringLiteral("System"), QStringLiteral("/"));
        QDir().mkpath(volumes + QStringLiteral("Card/a"));
        QDir().mkpath(volumes + QStringLiteral("Card/b"));
        source.mount(QStringLiteral("Card"), volumes + QStringLiteral("Card"));
        folderA = volumes + QStringLiteral("Card/a");
        folderB = volumes + QStringLiteral("Card/b");
        // A normal run bookmarks the two folders; this safe-mode run holds them.
        {
            // The block ends this manager before the second one starts, as both use the same
            // source, notifier and model.
            VolumeManager earlier(nullptr, &source);
            earlier.init(&notifier, &model, false);
            earlier.addRootFolder(folderA);
            earlier.addRootFolder(folderB);
        }
        // The rows of the earlier run are still in the model. They are removed so that what a test
        // finds there comes from the safe-mode manager.
        while (model.rowCount() > 0)
            model.removeVolume(0);
        volumeManager = std::make_unique<VolumeManager>(nullptr, &source);
        volumeManager->init(&notifier, &model, true);
    }
    ~SafeModeDialogTest() override
    {
        // The manager goes first, while the prefixes it worked with are still set and the source,
        // model and notifier it uses still exist.
        volumeManager.reset();
        VolumePaths::setPrefixes({});
    }

    // On the box itself: a wide check box takes clicks only there and on its text.
    static void click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
    // Searches again on every call, so no pointer to a box is kept over a change of the list. An
    // index past the end gives null.
    QCheckBox* deviceBox(SafeModeDialog& dialog, int i)
    {
        return dialog.findChild<QWidget*>("deviceHolder")->findChildren<QCheckBox*>().value(i);
    }

    QTemporaryDir temp;
    FakeComputeEngine engine;
    FakeVolumeSource source;
    FakeFolderItemsModel model;
    DiskArrivalHelper notifier;
    std::unique_ptr<VolumeManager> volumeManager;
    QString folderA, folderB;
};

// GPU use is off in safe mode: the device boxes show their stored state,
// disabled, until "Enable GPUs" turns use back on.
TEST_F(SafeModeDialogTest, DevicesFollowTheManagerAndGPUUseAsAWhole)
{
    GPUManager gpus(&engine, false);
    SafeModeDialog dialog(&gpus, volumeManager.get(), nullptr);
    dialog.show();
    auto* all = dialog.findChild<QCheckBox*>("gpuCheckBox");
    ASSERT_NE(deviceBox(dialog, 1), nullptr);
    EXPECT_FALSE(all->isChecked());
    EXPECT_EQ(deviceBox(dialog, 0)->text(), "Device A");
    EXPECT_FALSE(deviceBox(dialog, 0)->isEnabled());

    click(all);
    EXPECT_TRUE(gpus.managerEnabled());
    EXPECT_TRUE(deviceBox(dialog, 0)->isEnabled());
    const QString idA = engine.list[0]->id().toString();
    // The stored state is read and not assumed; the checks only ask that a click turns it round.
    const bool before = gpus.isDeviceEnabled(idA);
    EXPECT_EQ(deviceBox(dialog, 0)->isChecked(), before);
    click(deviceBox(dialog, 0));
    EXPECT_EQ(gpus.isDeviceEnabled(idA), !before);
    EXPECT_EQ(deviceBox(dialog, 0)->isChecked(), !before);
    // A change made elsewhere shows too.
    gpus.setDeviceEnabled(idA, before);
    EXPECT_EQ(deviceBox(dialog, 0)->isChecked(), before);
    UiGrab::of(dialog);
}

// Restores one folder and removes the other, to show that each action touches only the selected
// one.
TEST_F(SafeModeDialogTest, QuarantinedBookmarksAreRestoredOrRemovedOneByOne)
{
    SafeModeDialog dialog(nullptr, volumeManager.get(), nullptr);
    dialog.show();
    auto* list = dialog.findChild<QListWidget*>("listWidget");
    auto* restore = dialog.findChild<QToolButton*>("restoreButton");
    auto* remove = dialog.findChild<QToolButton*>("removeButton");
    ASSERT_EQ(list->count(), 2);
    // Nothing is selected yet, so neither button has anything to act on.
    EXPECT_FALSE(restore->isEnabled());
    EXPECT_FALSE(remove->isEnabled());

    // The click goes to the viewport because visualItemRect() is in viewport coordinates. The text
    // has to match in full, as the two paths differ only in their last letter.
    const auto select = [&](const QString& folder) {
        QListWidgetItem* item = list->findItems(folder, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    };
    select(folderA);
    EXPECT_TRUE(restore->isEnabled());
    QTest::mouseClick(restore, Qt::LeftButton);
    // A restored folder goes back into the model and leaves the quarantine, while the other one
    // stays held.
    EXPECT_EQ(model.rootFoldersAt(0), QStringList{folderA});
    EXPECT_EQ(volumeManager->quarantinedFolders(), QStringList{folderB});
    EXPECT_EQ(list->count(), 1);

    select(folderB);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_TRUE(volumeManager->quarantinedFolders().isEmpty());
    // Removing drops the folder for good: it is neither in quarantine nor among the root folders.
    EXPECT_EQ(volumeManager->rootFolders(), QStringList{folderA});
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(remove->isEnabled());

    // One quarantined after the dialog opened comes at the end.
    emit volumeManager->folderQuarantined(QStringLiteral("/later"));
    // Only the signal was raised and the manager holds no such folder, so the row comes from the
    // text the signal carried.
    EXPECT_EQ(list->item(list->count() - 1)->text(), "/later");
}

TEST_F(SafeModeDialogTest, EscapeLeavesItOpenAndItsPlaceIsKeptForTheNextRun)
{
    // The notice about crashes depends on this level, which is kept in a shared instance and
    // raised further down, so the first half needs it still below 3.
    EXPECT_LT(DebugUtil::instance().DebugLevel(), 3);
    QRect placed;
    {
        SafeModeDialog dialog(nullptr, nullptr, nullptr);
        // A child of a hidden window is never visible, so without show() the check on the label
        // would pass whatever its state.
        dialog.show();
        // Shift alone brought safe mode: no word of crashes.
        EXPECT_FALSE(dialog.findChild<QLabel*>("crashLabel")->isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        dialog.setGeometry(60, 70, 480, 500);
        // Read back from the dialog, since a minimum size or the window system may change what was
        // asked for.
        placed = dialog.geometry();
    }
    SafeModeDialog again(nullptr, nullptr, nullptr);
    // Checked before any show(): the place is restored on construction, after the end of the block
    // destroyed the first dialog.
    EXPECT_EQ(again.geometry(), placed);
    // After repeated crashes the notice says so.
    DebugUtil::instance().RaiseDebugLevel(3);
    SafeModeDialog afterCrashes(nullptr, nullptr, nullptr);
    afterCrashes.show();
    EXPECT_TRUE(afterCrashes.findChild<QLabel*>("crashLabel")->isVisible());
}

} // namespace
