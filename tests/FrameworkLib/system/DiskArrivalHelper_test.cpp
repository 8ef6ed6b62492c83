// Volumes coming and going, and cards ejected after a copy.
#include "DiskArrivalHelper.h"
#include "VolumeEjector.h"
#include "VolumePaths.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

QFileInfoList infos(const QStringList& roots)
{
    QFileInfoList list;
    for (const QString& root : roots)
        list << QFileInfo(root);
    return list;
}

// Stands in for the mount table and the card hardware. Tests edit the lists and the helper sees
// the change at its next look, because its callbacks read them through this object, which must
// therefore outlive the helper.
struct Machine
{
    QStringList mounted{"/", "/home"};
    QStringList ejected;
    QStringList removable{"/media/test/CARD", "/media/test/SPARE"};
    // Atomic, so the test may read the count even if the eject callback runs on another thread.
    std::shared_ptr<std::atomic<int>> ejects = std::make_shared<std::atomic<int>>(0);

    std::unique_ptr<DiskArrivalHelper> helper(int armMs = 30, int retryMs = 150)
    {
        // The three callbacks list the mounted volumes, eject one, and tell whether one is
        // removable. The eject callback returns success and hands back a display name, so
        // /media/test/CARD becomes "CARD Reader".
        auto made = std::make_unique<DiskArrivalHelper>(
            [this] { return infos(mounted); },
            [this](const QString& root, QString& name) {
                ++*ejects;
                name = QFileInfo(root).fileName() + " Reader";
                // SPARE refuses to be ejected, which gives the tests a failing card.
                return root != "/media/test/SPARE";
            },
            [this](const QString& root) { return removable.contains(root); });
        made->setDelays(armMs, retryMs);
        // Tests change the mounts only after this wait, so the helper is already armed when the
        // first change is announced.
        EXPECT_TRUE(waitFor([&made] { return made->isArmed(); }));
        return made;
    }
};

class DiskArrivalHelperTest : public ::testing::Test
{
protected:
    // The prefix is set for the whole process, not for one helper, so TearDown has to take it
    // back.
    void SetUp() override { VolumePaths::setPrefixes({"/media/test/"}); }
    void TearDown() override { VolumePaths::setPrefixes({}); }
    Machine machine;
};

TEST_F(DiskArrivalHelperTest, ACardThatArrivesOrLeavesIsReportedOnce)
{
    auto helper = machine.helper();
    QSignalSpy added(helper.get(), &DiskArrivalHelper::DrivesAdded);
    QSignalSpy removed(helper.get(), &DiskArrivalHelper::DrivesRemoved);

    machine.mounted << "/media/test/CARD";
    helper->mountTableChanged();
    // No waiting here: the first look happens within mountTableChanged itself. The signal carries
    // just the volume that changed, not the whole list.
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).value<QFileInfoList>(), infos({"/media/test/CARD"}));

    machine.mounted.removeAll("/media/test/CARD");
    helper->mountTableChanged();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<QFileInfoList>(), infos({"/media/test/CARD"}));
    EXPECT_EQ(added.count(), 1);
}

TEST_F(DiskArrivalHelperTest, AMountStillUnderWayIsFoundByTheSecondLook)
{
    auto helper = machine.helper();
    QSignalSpy added(helper.get(), &DiskArrivalHelper::DrivesAdded);
    helper->mountTableChanged();
    EXPECT_EQ(added.count(), 0);
    // The card appears only after the first look has found nothing. No second notice is given, so
    // the report must come from the helper's own repeat, 150 ms later by default.
    machine.mounted << "/media/test/CARD";
    ASSERT_TRUE(waitFor([&added] { return added.count() == 1; }));
    EXPECT_EQ(added.at(0).at(0).value<QFileInfoList>(), infos({"/media/test/CARD"}));

    // A change that keeps the count is taken in after the second look
    // without a report.
    machine.mounted.replace(machine.mounted.indexOf("/media/test/CARD"), "/media/test/OTHER");
    QSignalSpy removed(helper.get(), &DiskArrivalHelper::DrivesRemoved);
    helper->mountTableChanged();
    // CARD was swapped for OTHER, so there are three volumes before and after. Waiting for the new
    // drive list proves that the second look has run; checking the signal counts earlier would
    // prove nothing.
    ASSERT_TRUE(waitFor([&helper] { return helper->drives().contains(QFileInfo("/media/test/OTHER")); }));
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(removed.count(), 0);
}

TEST_F(DiskArrivalHelperTest, NothingIsReportedAfterShutDown)
{
    auto helper = machine.helper();
    QSignalSpy added(helper.get(), &DiskArrivalHelper::DrivesAdded);
    QSignalSpy ejected(helper.get(), &DiskArrivalHelper::EjectFinished);
    // Both kinds of work are asked for after the stop, a mount change and an eject, and neither
    // may end in a signal.
    helper->stopped = true;
    helper->stopListening();
    machine.mounted << "/media/test/CARD";
    helper->mountTableChanged();
    helper->ejectPossibleDevices({"/media/test/CARD/DCIM/IMG_1.JPG"});
    // The sleep gives other threads time to finish, and the wait after it, whose condition never
    // holds, leaves time for late signals. Each lasts 300 ms, twice the retry delay.
    QThread::msleep(300);
    waitFor([] { return false; }, 300);
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(ejected.count(), 0);
}

TEST_F(DiskArrivalHelperTest, EachRemovableCardIsEjectedOnce)
{
    auto helper = machine.helper();
    QSignalSpy finished(helper.get(), &DiskArrivalHelper::EjectFinished);
    QStringList paths;
    // Twenty files on one card must lead to one eject, not twenty.
    for (int i = 0; i < 20; ++i)
        paths << QStringLiteral("/media/test/CARD/DCIM/100CANON/IMG_%1.CR2").arg(i);
    // Neither path may cause an eject: the first lies outside the volume prefix, and FIXED is
    // under it but not among the removable volumes.
    paths << "/home/alice/Pictures/a.jpg" << "/media/test/FIXED/b.jpg";
    helper->ejectPossibleDevices(paths);
    ASSERT_TRUE(waitFor([&finished] { return finished.count() == 1; }));
    EXPECT_EQ(machine.ejects->load(), 1);
    EXPECT_EQ(finished.at(0).at(0).toBool(), true);
    EXPECT_EQ(finished.at(0).at(1).toString(), "CARD Reader");

    finished.clear();
    helper->ejectPossibleDevices({"/media/test/CARD/x.jpg", "/media/test/SPARE/y.jpg"});
    // Each card reports for itself, and a refused eject sends the signal too, with false as its
    // first argument.
    ASSERT_TRUE(waitFor([&finished] { return finished.count() == 2; }));
    QStringList outcomes;
    for (const QList<QVariant>& args : finished)
        outcomes << args.at(1).toString() + (args.at(0).toBool() ? " ok" : " refused");
    // The order in which the two ejects finish is not fixed, so the outcomes are sorted before
    // comparing.
    outcomes.sort();
    EXPECT_EQ(outcomes, (QStringList{"CARD Reader ok", "SPARE Reader refused"}));
}

// Works on an imitation of the Linux /sys tree in a temporary folder, so no real disk is needed or
// touched.
TEST(VolumeEjector, FindsTheWholeDiskAndEveryVolumeOnIt)
{
    QTemporaryDir sys;
    ASSERT_TRUE(sys.isValid());
    const QString root = sys.path();
    QDir().mkpath(root + "/class/block");
    // Builds one block device as sysfs shows it: a device directory, with a link to it under
    // class/block. A "partition" file inside marks a partition; whole disks have none.
    const auto node = [&](const QString& devicePath, const QString& name, bool partition) {
        QDir().mkpath(root + devicePath);
        if (partition) {
            QFile f(root + devicePath + "/partition");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QFile::link(root + devicePath, root + "/class/block/" + name));
    };
    const QString usb = "/devices/pci0000:00/usb2/2-1/host6/block/sdb";
    node(usb, "sdb", false);
    // Partitions are nested in their disk's directory, so the whole disk can be found from the
    // tree.
    node(usb + "/sdb1", "sdb1", true);
    node(usb + "/sdb2", "sdb2", true);
    node("/devices/platform/mmc0/block/mmcblk0", "mmcblk0", false);
    // Dropping the trailing digits works for sdb1 but would turn mmcblk0p1 into mmcblk0p, which is
    // no device.
    node("/devices/platform/mmc0/block/mmcblk0/mmcblk0p1", "mmcblk0p1", true);
    QDir().mkpath(root + usb + "/device");
    QFile model(root + usb + "/device/model");
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    // The padding and line break must be trimmed: "Card Reader" is expected below.
    model.write("Card Reader    \n");
    model.close();

    EXPECT_EQ(VolumeEjector::wholeDiskOf("/dev/sdb1", root), "/dev/sdb");
    EXPECT_EQ(VolumeEjector::wholeDiskOf("/dev/sdb", root), "/dev/sdb");
    EXPECT_EQ(VolumeEjector::wholeDiskOf("/dev/mmcblk0p1", root), "/dev/mmcblk0");
    // A file system without a block device has no disk, so the result is empty.
    EXPECT_EQ(VolumeEjector::wholeDiskOf("tmpfs", root), QString());
    EXPECT_EQ(VolumeEjector::mediumName("/dev/sdb", root, "CARD"), "Card Reader");
    // No model file was made for this disk, so the name passed as the last argument is used
    // instead.
    EXPECT_EQ(VolumeEjector::mediumName("/dev/mmcblk0", root, "SD"), "SD");

    const QList<VolumeEjector::Mount> mounts{{"/dev/sda1", "/"},
                                             {"/dev/sdb1", "/media/test/CARD"},
                                             {"/dev/sdb2", "/media/test/CARD2"},
                                             {"/dev/mmcblk0p1", "/media/test/SD"}};
    QStringList lines;
    // Asking for CARD leads from sdb1 to the disk sdb and from there to both mounted partitions.
    // The volumes on sda and mmcblk0 stay untouched.
    for (const VolumeEjector::Command& c : VolumeEjector::commandsFor("/media/test/CARD", mounts, root))
        lines << c.program + " " + c.arguments.join(' ');
    // The order matters: power-off cuts the whole disk, so CARD2 has to be unmounted first as
    // well, although only CARD was asked for.
    EXPECT_EQ(lines, (QStringList{"udisksctl unmount --no-user-interaction -b /dev/sdb1",
                                  "udisksctl unmount --no-user-interaction -b /dev/sdb2",
                                  "udisksctl power-off --no-user-interaction -b /dev/sdb"}));
    // A folder that is not in the mount list gives no commands at all.
    EXPECT_TRUE(VolumeEjector::commandsFor("/media/test/NONE", mounts, root).isEmpty());
}

} // namespace
