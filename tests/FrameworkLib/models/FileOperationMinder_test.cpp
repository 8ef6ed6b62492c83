#include "FileOperationMinder.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

TEST(FileOperationMinder, IsAFlagWithTheLastName)
{
    FileOperationMinder minder;
    QSignalSpy changed(&minder, &FileOperationMinder::inProgressChanged);
    minder.operationEnded();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed[0][0].toBool());
    EXPECT_TRUE(changed[0][1].toString().isEmpty());
    minder.operationBegan("A");
    minder.operationBegan("B");
    EXPECT_TRUE(minder.inProgress());
    minder.operationEnded();
    EXPECT_FALSE(minder.inProgress());
    EXPECT_EQ(changed.last()[1].toString(), QString("B"));
}
