// The file manager hands a card copy's card to the disk-arrival helper.
#include "DiskArrivalHelper.h"
#include "FileManager.h"
#include "FileOp.h"
#include "VolumePaths.h"
#include "WaitFor.h"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class EjectingOp : public FileOp
{
public:
    explicit EjectingOp(bool mayEject)
        : FileOp("FOTestEject", new QThread, nullptr)
        , mayEject_(mayEject)
    {
    }
    bool mayEjectDevices() const override { return mayEject_; }

protected:
    void execute() override { emit ejectPossibleDevices({"/media/test/CARD/DCIM/IMG_1.JPG"}); }

private:
    bool mayEject_;
};

TEST(FileManagerEject, OnlyOperationsThatMayEjectHandTheirCardsOver)
{
    VolumePaths::setPrefixes({"/media/test/"});
    QStringList ejected;
    DiskArrivalHelper helper([] { return QFileInfoList{QFileInfo("/")}; },
                             [&ejected](const QString& root, QString& name) {
                                 ejected << root;
                                 name = "Reader";
                                 return true;
                             },
                             [](const QString&) { return true; });
    helper.setDelays(0, 100);
    ASSERT_TRUE(waitFor([&helper] { return helper.isArmed(); }));
    QSignalSpy finished(&helper, &DiskArrivalHelper::EjectFinished);
    {
        // The test operation is of no known kind.
        FileManager manager(FileOpAllKinds | FileOpUnknown, nullptr);
        manager.setDiskArrivalHelper(&helper);
        manager.startFileOp(new EjectingOp(false));
        manager.startFileOp(new EjectingOp(true));
        ASSERT_TRUE(waitFor([&finished] { return finished.count() == 1; }));
        EXPECT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
        waitFor([] { return false; }, 200);
    }
    EXPECT_EQ(finished.count(), 1);
    VolumePaths::setPrefixes({});
}

} // namespace
