// The folder tree driven by the real volume manager: root folders it adds
// appear under their volume, and the tree's own requests to add or remove a
// root folder are carried out before they return. A process of its own,
// since the manager keeps its root folders in the user's settings.
#include "DiskArrivalHelper.h"
#include "FolderItemsModel.h"
#include "IVolumeSource.h"
#include "TemporaryHome.h"
#include "VolumeManager.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <QDir>
#include <QStorageInfo>

#include <gtest/gtest.h>

namespace {

// The volume that holds the temporary folders is the only one mounted.
class OneVolume : public IVolumeSource
{
public:
    explicit OneVolume(const QString& path)
        : volume_(QStorageInfo(path))
    {
    }
    QList<StorageVolume> mountedVolumes() const override { return { volume_ }; }

private:
    StorageVolume volume_;
};

TEST(FolderTreeWithTheVolumeManager, RootFolderRequestsAreCarriedOutOnceTheDiskAnswered)
{
    TemporaryHome home;
    ASSERT_TRUE(home.isValid());
    const QString lib = home.path() + QStringLiteral("/lib");
    ASSERT_TRUE(QDir().mkpath(lib + QStringLiteral("/trip/day1")));

    OneVolume source(home.path());
    DiskArrivalHelper notifier;
    FolderItemsModel model(nullptr, FolderItemsModel::ScanningOff);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    VolumeManager manager(nullptr, &source);
    manager.setRemovalConfirmation([] { return true; });
    manager.init(&notifier, &model, false);

    ASSERT_TRUE(manager.addRootFolder(lib + QStringLiteral("/trip")).isValid());
    ASSERT_TRUE(manager.addRootFolder(lib + QStringLiteral("/trip/day1")).isValid());
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 2);

    // Renamed in place: both root folders come back under the new name.
    QDir().rename(lib + QStringLiteral("/trip"), lib + QStringLiteral("/Trip 2026"));
    model.updateMovedFolder(lib + QStringLiteral("/trip"), lib + QStringLiteral("/Trip 2026"));
    // The re-adds ask the disk off this thread and land when it answered.
    const QStringList renamed { lib + QStringLiteral("/Trip 2026"), lib + QStringLiteral("/Trip 2026/day1") };
    const auto sortedRoots = [&manager] {
        QStringList roots = manager.rootFolders();
        roots.sort();
        return roots;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return sortedRoots() == renamed; }, 10000));
    EXPECT_EQ(sortedRoots(), renamed);
    EXPECT_TRUE(model.isRootFolderIndex(model.indexForPath(lib + QStringLiteral("/Trip 2026/day1"), 0)));

    // Deleted: every root folder in it leaves the library and the tree.
    model.updateDeletedFolder(lib + QStringLiteral("/Trip 2026"));
    EXPECT_TRUE(manager.rootFolders().isEmpty());
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
}

} // namespace
