/*
 * Stores profiles and DCPs in an SQLite file in a temporary folder and reads them back through
 * CameraProfileDatabase. The fixture opens the database before each test, and addProfile parses
 * generated XML to get the identities it files the bytes under. Lookups go by make and model, by
 * unique camera model, or by the exact names of a DCP. Further tests cover the lists of supported
 * cameras, the scrambled form of the stored bytes, clearing, and a database that was never opened.
 */
#include "CameraProfileDatabase.h"

#include "CameraProfileFiles.h"
#include "DngCameraProfile.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

using CameraProfileFiles::dcpBytes;
using CameraProfileFiles::profileXml;

namespace {

class CameraProfileDatabaseTest : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so the tests can take an open,
    // usable database for granted.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("CameraProfiles.db"));
        database.open(path);
        ASSERT_TRUE(database.isUsable()) << database.lastError().toStdString();
    }

    // Stores a profile as a scan would: the identities come from parsing the bytes, not from the
    // argument. The bytes are a local copy, so a test that wants to compare them makes its own.
    void addProfile(const CameraProfileFiles::Identities& identities, const QString& unique, bool supported = true)
    {
        QByteArray bytes = profileXml(identities, unique, QStringLiteral("Adobe Standard"), supported);
        CameraProfileData data;
        // An assertion in a helper leaves just the helper. The test goes on, though it is marked
        // as failed.
        ASSERT_TRUE(data.parseXML(bytes));
        database.addCameraProfile(bytes, data.cameraIdentities, unique, supported);
    }

    // Declared before the database on purpose: members are destroyed in reverse order, so the
    // database goes first and its folder is removed after it.
    QTemporaryDir dir;
    QString path;
    CameraProfileDatabase database{QStringLiteral("Test")};
};

} // namespace

TEST_F(CameraProfileDatabaseTest, IsNamedAfterItsClassAndName)
{
    EXPECT_EQ(database.objectName(), QStringLiteral("CameraProfileDatabase-Test"));
}

TEST_F(CameraProfileDatabaseTest, CamerasAreFoundIgnoringCase)
{
    addProfile({{"Nikon", "Nikon D1"}, {"Nikon", "D1"}}, QStringLiteral("Nikon D1"));
    // One pair for each stored identity, both in a different case, and both must lead to the same
    // record.
    for (const auto& camera : {std::make_pair("NIKON", "NIKON D1"), std::make_pair("nikon", "d1")}) {
        const QString make = QString::fromLatin1(camera.first);
        const QString model = QString::fromLatin1(camera.second);
        EXPECT_EQ(database.uniqueCameraModelFor(make, model), QStringLiteral("Nikon D1"));
        const std::unique_ptr<CameraProfileData> record = database.cameraProfileForMakeModel(make, model);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->cameraIdentities.size(), 2u);
    }
    EXPECT_TRUE(database.cameraProfileForUniqueCameraModel(QStringLiteral("NIKON d1")));
    // A known make with an unknown model finds nothing, and below, neither does a known model
    // under another make.
    EXPECT_TRUE(database.uniqueCameraModelFor(QStringLiteral("Nikon"), QStringLiteral("D2")).isEmpty());
    EXPECT_FALSE(database.cameraProfileForMakeModel(QStringLiteral("Canon"), QStringLiteral("D1")));
}

TEST_F(CameraProfileDatabaseTest, AnIdentityStaysWithTheFirstProfile)
{
    addProfile({{"Nikon", "D1"}}, QStringLiteral("Nikon D1"));
    // Its first identity differs from the stored one just in case, so it counts as taken. The
    // profile is still stored and is found by its other identity and by its unique model.
    addProfile({{"NIKON", "d1"}, {"Nikon", "D1X"}}, QStringLiteral("Nikon D1X"));
    EXPECT_EQ(database.uniqueCameraModelFor(QStringLiteral("Nikon"), QStringLiteral("D1")), QStringLiteral("Nikon D1"));
    EXPECT_EQ(database.uniqueCameraModelFor(QStringLiteral("Nikon"), QStringLiteral("D1X")), QStringLiteral("Nikon D1X"));
    EXPECT_TRUE(database.cameraProfileForUniqueCameraModel(QStringLiteral("Nikon D1X")));
}

TEST_F(CameraProfileDatabaseTest, DcpsAreFoundByTheirExactNames)
{
    QByteArray bytes = dcpBytes(QStringLiteral("Nikon D1"), QStringLiteral("Adobe Standard"));
    // QByteArray shares data until one side is written to, so this copy keeps the old bytes when
    // addDcp changes the other.
    const QByteArray original = bytes;
    database.addDcp(bytes, QStringLiteral("Nikon D1"), QStringLiteral("Adobe Standard"));
    // addDcp scrambles the caller's buffer in place. Whoever needs the plain bytes afterwards, for
    // a checksum for example, must use them first or keep a copy.
    EXPECT_NE(bytes, original);
    const std::unique_ptr<DngCameraProfile> dcp =
        database.dcpProfile(QStringLiteral("Nikon D1"), QStringLiteral("Adobe Standard"));
    ASSERT_TRUE(dcp);
    EXPECT_EQ(dcp->uniqueCameraModel, "Nikon D1");
    EXPECT_DOUBLE_EQ(dcp->colorMatrix1(0, 0), 0.75);
    // Unlike cameras, DCPs are matched by case: a change of case in either the model or the
    // profile name finds nothing.
    EXPECT_FALSE(database.dcpProfile(QStringLiteral("NIKON D1"), QStringLiteral("Adobe Standard")));
    EXPECT_FALSE(database.dcpProfile(QStringLiteral("Nikon D1"), QStringLiteral("adobe standard")));

    // Bytes that do not parse are found as nothing.
    QByteArray junk("IIRC junk");
    database.addDcp(junk, QStringLiteral("Broken"), QStringLiteral("Adobe Standard"));
    EXPECT_FALSE(database.dcpProfile(QStringLiteral("Broken"), QStringLiteral("Adobe Standard")));
}

TEST_F(CameraProfileDatabaseTest, SupportedListsLeaveOutUnsupportedProfiles)
{
    addProfile({{"Nikon", "D1"}, {"Nikon", "Nikon D1"}, {"NIKON CORPORATION", "D1"}}, QStringLiteral("Nikon D1"));
    addProfile({{"Canon", "EOS 5"}}, QStringLiteral("Canon EOS 5"), false);
    addProfile({{"Canon", "EOS R"}}, QStringLiteral("Canon EOS R"));

    // Starts with an entry that is not in the database, to show that the call replaces the list
    // and does not append to it.
    CameraProfileDatabase::CameraList cameras{{QStringLiteral("stale"), QStringLiteral("entry")}};
    database.supportedCameras(cameras);
    // One entry for each identity of a supported profile, in the order they were added. The EOS 5
    // was stored as unsupported and is left out.
    const CameraProfileDatabase::CameraList expected{{QStringLiteral("Nikon"), QStringLiteral("D1")},
                                                     {QStringLiteral("Nikon"), QStringLiteral("Nikon D1")},
                                                     {QStringLiteral("NIKON CORPORATION"), QStringLiteral("D1")},
                                                     {QStringLiteral("Canon"), QStringLiteral("EOS R")}};
    EXPECT_EQ(cameras, expected);

    CameraProfileDatabase::CamerasByMake byMake;
    byMake[QStringLiteral("stale")][QStringLiteral("x")] = QStringLiteral("y");
    database.supportedCamerasByMake(byMake);
    CameraProfileDatabase::CamerasByMake expectedByMake;
    // Keyed by make, then by unique model, with the model as value. A profile gives one entry
    // here: of the three Nikon identities the first is kept, so NIKON CORPORATION does not appear
    // as a make.
    expectedByMake[QStringLiteral("Nikon")][QStringLiteral("Nikon D1")] = QStringLiteral("D1");
    expectedByMake[QStringLiteral("Canon")][QStringLiteral("Canon EOS R")] = QStringLiteral("EOS R");
    EXPECT_EQ(byMake, expectedByMake);
}

TEST_F(CameraProfileDatabaseTest, StoredBytesAreScrambledAndReadBackWhole)
{
    const QByteArray xml = profileXml({{"Nikon", "D1"}}, QStringLiteral("Nikon D1"), QStringLiteral("Adobe Standard"));
    addProfile({{"Nikon", "D1"}}, QStringLiteral("Nikon D1"));
    {
        // A second connection to the same file, to see the stored bytes without the class's own
        // decoding.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("select bytes from CameraProfile")) && query.next());
        const QByteArray stored = query.value(0).toByteArray();
        // Scrambling keeps the length, and no readable element name is left in the stored bytes.
        EXPECT_EQ(stored.size(), xml.size());
        EXPECT_EQ(stored.indexOf("CameraProfile"), -1);
    }
    // Must follow the block above: Qt wants the QSqlDatabase and QSqlQuery objects of a connection
    // gone before it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    CameraProfileData direct;
    // Parses the plain XML directly as the yardstick for the record that went through storage.
    ASSERT_TRUE(direct.parseXML(xml));
    const std::unique_ptr<CameraProfileData> back = database.cameraProfileForUniqueCameraModel(QStringLiteral("Nikon D1"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->dngCameraProfile.profileName, direct.dngCameraProfile.profileName);
    EXPECT_EQ(back->supported, direct.supported);
    EXPECT_EQ(back->cameraIdentities.size(), direct.cameraIdentities.size());
}

TEST_F(CameraProfileDatabaseTest, ClearEmptiesEveryTableAndTheChecksum)
{
    addProfile({{"Nikon", "D1"}}, QStringLiteral("Nikon D1"));
    QByteArray dcp = dcpBytes(QStringLiteral("Nikon D1"), QStringLiteral("Adobe Standard"));
    database.addDcp(dcp, QStringLiteral("Nikon D1"), QStringLiteral("Adobe Standard"));
    // Set so that the empty checksum at the end is the work of clear() and not just the starting
    // state.
    database.setChecksum("sum");
    database.clear();
    EXPECT_TRUE(database.uniqueCameraModelFor(QStringLiteral("Nikon"), QStringLiteral("D1")).isEmpty());
    EXPECT_FALSE(database.dcpProfile(QStringLiteral("Nikon D1"), QStringLiteral("Adobe Standard")));
    EXPECT_TRUE(database.getChecksum().isEmpty());
}

TEST(CameraProfileDatabase, AnUnopenedDatabaseFindsNothing)
{
    // open() is not called, so adding stores nothing and the lookups and the list come back empty
    // without failing.
    CameraProfileDatabase database(QStringLiteral("Unopened"));
    QByteArray bytes = profileXml({{"Nikon", "D1"}}, QStringLiteral("Nikon D1"), QStringLiteral("A"));
    database.addCameraProfile(bytes, {{QStringLiteral("Nikon"), QStringLiteral("D1")}}, QStringLiteral("Nikon D1"), true);
    EXPECT_TRUE(database.uniqueCameraModelFor(QStringLiteral("Nikon"), QStringLiteral("D1")).isEmpty());
    EXPECT_FALSE(database.cameraProfileForUniqueCameraModel(QStringLiteral("Nikon D1")));
    CameraProfileDatabase::CameraList cameras;
    database.supportedCameras(cameras);
    EXPECT_TRUE(cameras.isEmpty());
}
