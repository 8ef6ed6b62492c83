#include "FileOperationMinder.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

// Two operations overlap: the minder is busy until the later one ends and
// says so only at the first begin and the last end.
TEST(FileOperationMinder, CountsOverlappingOperationsUntilTheLastEnds)
{
    FileOperationMinder minder;
    QSignalSpy changed(&minder, &FileOperationMinder::inProgressChanged);
    QSignalSpy running(&minder, &FileOperationMinder::runningChanged);
    minder.operationBegan("DNGConversion");
    minder.operationBegan("FOMove");
    minder.operationEnded("DNGConversion");
    EXPECT_TRUE(minder.inProgress());
    EXPECT_TRUE(minder.isRunning("FOMove"));
    EXPECT_FALSE(minder.isRunning("DNGConversion"));
    minder.operationEnded("FOMove");
    EXPECT_FALSE(minder.inProgress());
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0], (QVariantList{true, QString("DNGConversion")}));
    EXPECT_EQ(changed[1], (QVariantList{false, QString("FOMove")}));
    ASSERT_EQ(running.count(), 4);
    EXPECT_EQ(running[2], (QVariantList{QString("DNGConversion"), false}));

    // Two copies at once: one name, counted twice.
    minder.operationBegan("FOCopy");
    minder.operationBegan("FOCopy");
    minder.operationEnded("FOCopy");
    EXPECT_TRUE(minder.inProgress());
    EXPECT_TRUE(minder.isRunning("FOCopy"));
    minder.operationEnded("FOCopy");
    EXPECT_FALSE(minder.inProgress());
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(running.count(), 6);
}

// An end without its begin changes nothing and is not held against a
// later begin: the count never goes below zero.
TEST(FileOperationMinder, AnEndWithoutItsBeginIsIgnored)
{
    FileOperationMinder minder;
    QSignalSpy changed(&minder, &FileOperationMinder::inProgressChanged);
    minder.operationEnded("export");
    EXPECT_EQ(changed.count(), 0);
    minder.operationBegan("monitoring");
    minder.operationEnded("export");
    EXPECT_TRUE(minder.inProgress());
    minder.operationEnded("monitoring");
    minder.operationEnded("monitoring");
    EXPECT_FALSE(minder.inProgress());
    minder.operationBegan("monitoring");
    EXPECT_TRUE(minder.inProgress());
    EXPECT_EQ(changed.count(), 3);
}
