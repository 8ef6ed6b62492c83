/*
 * Checks how a CameraProfileDatabase finds profiles by make and model, first on local instances
 * and then through the static accessors, which see a database only while an InstalledDatabase
 * helper is alive.
 */
#include <gtest/gtest.h>

#include "CameraProfileDatabase.h"
#include "RawTestFiles.h"

TEST(CameraProfileDatabase, ANewDatabaseKnowsNoCamera)
{
    CameraProfileDatabase database;
    EXPECT_FALSE(database.profileFor(QStringLiteral("Canon"), QStringLiteral("EOS R5")));
}

TEST(CameraProfileDatabase, CamerasAreFoundIgnoringCaseAndOnlyAsAPair)
{
    CameraProfileDatabase database;
    const CameraProfilePtr profile = RawTestFiles::makeProfile("Testcam", "TC-1");
    database.addProfile(profile);
    EXPECT_EQ(database.profileFor(QStringLiteral("TESTCAM"), QStringLiteral("tc-1")), profile);
    EXPECT_FALSE(database.profileFor(QStringLiteral("Testcam"), QStringLiteral("TC-2")));
    // Both names run together with an empty model must miss; a lookup that joined make and model
    // into one plain key would fail here.
    EXPECT_FALSE(database.profileFor(QStringLiteral("TestcamTC-1"), QString()));
}

TEST(CameraProfileDatabase, TheApplicationsDatabaseIsReachedThroughItsAccessor)
{
    EXPECT_EQ(CameraProfileDatabase::applicationDatabase(), nullptr);
    EXPECT_FALSE(CameraProfileDatabase::applicationProfileFor(QStringLiteral("Testcam"), QStringLiteral("TC-1")));
    {
        RawTestFiles::InstalledDatabase installed;
        installed.database().addProfile(RawTestFiles::makeProfile("Testcam", "TC-1"));
        EXPECT_EQ(CameraProfileDatabase::applicationDatabase(), &installed.database());
        EXPECT_TRUE(CameraProfileDatabase::applicationProfileFor(QStringLiteral("Testcam"), QStringLiteral("TC-1")));
    }
    // Leaving the block ends the helper's life, and the accessor must be back to null, so later
    // tests again start without a database.
    EXPECT_EQ(CameraProfileDatabase::applicationDatabase(), nullptr);
}
