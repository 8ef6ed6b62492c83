/*
 * Runs CameraProfileManager against real files: a factory folder whose database is built by a
 * scan, and a user folder whose profiles are read at start. The fixture points the "User Folder"
 * setting at a temporary folder, and tests write profiles and DCPs, call initialize() and then
 * look cameras up. Rebuilds and imports are checked by their return values, by the log lines and
 * by checksums. Later tests cover DCP presets, asks queued while the load is held back, change
 * detection, and packaging a profile into a command file that can be imported again.
 */
#include <gtest/gtest.h>

#include "CameraProfileFiles.h"
#include "CameraProfileManager.h"
#include "OtherUsersLinks.h"
#include "DngCameraProfile.h"
#include "RawTestFiles.h"
#include "SharedSettings.h"
#include "HeldBackgroundPool.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>

TEST(CameraProfileManager, ANewManagerKnowsNoCamera)
{
    // Not initialized, so there is no database behind it; the lookup must still answer with
    // nothing.
    CameraProfileManager manager;
    EXPECT_FALSE(manager.profileFor(QStringLiteral("Canon"), QStringLiteral("EOS R5")));
}

TEST(CameraProfileManager, CamerasAreFoundIgnoringCaseAndOnlyAsAPair)
{
    CameraProfileManager manager;
    const CameraProfilePtr profile = RawTestFiles::makeProfile("Testcam", "TC-1");
    manager.addProfile(profile);
    // Compares pointers: the lookup hands out the very profile that was added.
    EXPECT_EQ(manager.profileFor(QStringLiteral("TESTCAM"), QStringLiteral("tc-1")), profile);
    EXPECT_FALSE(manager.profileFor(QStringLiteral("Testcam"), QStringLiteral("TC-2")));
    // Make and model run together spell the same text as the stored pair. A key made by plain
    // joining would find the camera here.
    EXPECT_FALSE(manager.profileFor(QStringLiteral("TestcamTC-1"), QString()));
}

TEST(CameraProfileManager, TheApplicationsManagerIsReachedThroughItsAccessor)
{
    EXPECT_EQ(CameraProfileManager::applicationManager().get(), nullptr);
    EXPECT_FALSE(CameraProfileManager::applicationProfileFor(QStringLiteral("Testcam"), QStringLiteral("TC-1")));
    {
        // Installs a manager as the application's for the length of this block. Afterwards the
        // accessor gives null again, so no later test sees this one.
        RawTestFiles::InstalledManager installed;
        installed.manager().addProfile(RawTestFiles::makeProfile("Testcam", "TC-1"));
        EXPECT_EQ(CameraProfileManager::applicationManager().get(), &installed.manager());
        EXPECT_TRUE(CameraProfileManager::applicationProfileFor(QStringLiteral("Testcam"), QStringLiteral("TC-1")));
    }
    EXPECT_EQ(CameraProfileManager::applicationManager().get(), nullptr);
}

using CameraProfileFiles::dcpBytes;
using CameraProfileFiles::profileXml;
using CameraProfileFiles::readFile;
using CameraProfileFiles::readLines;
using CameraProfileFiles::writeFile;

namespace {

// Used both as the ProfileName in the XML and as the name inside the DCP. A scan pairs the two by
// camera model and this name, so they have to agree.
const QString kStandard = QStringLiteral("Adobe Standard");

// A user folder and a factory folder of their own for each test.
class CameraProfileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // Kept as a QVariant because an invalid one records that the setting did not exist, which
        // TearDown needs to know.
        previousUserFolder = QSettings().value(QStringLiteral("User Folder"));
        QSettings().setValue(QStringLiteral("User Folder"), home.filePath(QStringLiteral("user")));
        // The shared settings file lies in the user folder too.
        SharedSettings::updateFilePath();
        // Read after the setting is changed, since the folder is derived from it. Asked earlier,
        // it would point at the real user folder.
        userFolder = CameraProfileManager::userCameraProfileFolder();
        factoryFolder = home.filePath(QStringLiteral("factory"));
        sources = home.filePath(QStringLiteral("sources"));
        QDir().mkpath(factoryFolder);
    }
    void TearDown() override
    {
        // A setting that was absent is removed again rather than written back as an empty value.
        if (previousUserFolder.isValid())
            QSettings().setValue(QStringLiteral("User Folder"), previousUserFolder);
        else
            QSettings().remove(QStringLiteral("User Folder"));
        // Comes last, so that the shared settings file is located by the restored folder and not
        // by the temporary one.
        SharedSettings::updateFilePath();
    }

    // A profile file and, unless dcpSubfolder is null, its DCP below folder.
    void writeProfile(const QString& folder, const QString& fileName, const CameraProfileFiles::Identities& identities,
                      const QString& unique, bool supported = true, const char* dcpSubfolder = "DCP")
    {
        ASSERT_TRUE(writeFile(folder + QLatin1Char('/') + fileName, profileXml(identities, unique, kStandard, supported)));
        if (!dcpSubfolder)
            return;
        // Works on a copy, since replace() changes the string it is called on: "Nikon D1" gives
        // Nikon_D1.dcp. Two profiles with the same unique model therefore write the same DCP file.
        const QString dcpName = QString(unique).replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".dcp");
        ASSERT_TRUE(writeFile(folder + QLatin1Char('/') + QLatin1String(dcpSubfolder) + QLatin1Char('/') + dcpName,
                              dcpBytes(unique, kStandard)));
    }

    QTemporaryDir home;
    QVariant previousUserFolder;
    QString userFolder;
    QString factoryFolder;
    QString sources;
};

} // namespace

TEST_F(CameraProfileManagerTest, AScanStoresAProfileWithItsDcpAndLogsIt)
{
    // The DCP lies two folders down, so the scan has to search below the source folder and not
    // just in DCP.
    writeProfile(sources, QStringLiteral("d1.cameraProfile"), {{"Nikon", "D1"}, {"Nikon", "Nikon D1"}},
                 QStringLiteral("Nikon D1"), true, "deep/er");
    CameraProfileManager manager(QStringLiteral("scan"));
    manager.initialize(factoryFolder);
    // Returns the number of profiles rejected, so 0 is a full success.
    EXPECT_EQ(manager.rebuildFactoryDatabase(sources, sources), 0);

    const CameraProfilePtr profile = manager.profileFor(QStringLiteral("NIKON"), QStringLiteral("nikon d1"));
    ASSERT_TRUE(profile);
    ASSERT_TRUE(profile->dngProfile());
    EXPECT_EQ(profile->dngProfile()->uniqueCameraModel, "Nikon D1");
    EXPECT_EQ(profile->data()->cameraIdentities.size(), 2u);
    // Both identities lead to one shared profile object, not to two equal ones.
    EXPECT_EQ(manager.profileFor(QStringLiteral("Nikon"), QStringLiteral("D1")), profile);

    // The checksum is an MD5 over the plain bytes, first the profile and then its DCP, written as
    // hex. Feeding them in the other order would give another sum.
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(profileXml({{"Nikon", "D1"}, {"Nikon", "Nikon D1"}}, QStringLiteral("Nikon D1"), kStandard));
    hash.addData(dcpBytes(QStringLiteral("Nikon D1"), kStandard));
    const QString checksum = QString::fromLatin1(hash.result().toHex());
    // The log lists the DCPs found, then a section for each profile. Cameras are printed as make
    // and model, so the second identity, whose model already holds the make, reads "Nikon Nikon
    // D1".
    const QStringList expected = {
        QStringLiteral("Found the following DCP files:"),
        QStringLiteral("CameraModel=\"Nikon D1\", ProfileName=\"Adobe Standard\""),
        QStringLiteral("(end of DCP file list)"),
        QStringLiteral("--------"),
        QStringLiteral("d1.cameraProfile"),
        QStringLiteral("Supported"),
        QStringLiteral("Nikon D1"),
        QStringLiteral("Nikon Nikon D1"),
        QStringLiteral("--------"),
        QStringLiteral("checksum:") + checksum,
        QStringLiteral("Rejected 0 profiles"),
    };
    EXPECT_EQ(readLines(factoryFolder + QStringLiteral("/CameraProfiles.log")), expected);
    // There are no user profiles here, so the manager's checksum is the factory one alone.
    EXPECT_EQ(manager.profileChecksums(), checksum);

    // The same set gives the same checksum; one changed DCP byte another.
    EXPECT_EQ(manager.rebuildFactoryDatabase(sources, sources), 0);
    EXPECT_EQ(manager.profileChecksums(), checksum);
    // Changes one value inside the DCP and leaves the profile XML as it is, which shows that the
    // DCP is part of the sum.
    ASSERT_TRUE(writeFile(sources + QStringLiteral("/deep/er/Nikon_D1.dcp"), dcpBytes(QStringLiteral("Nikon D1"), kStandard, 1.01)));
    EXPECT_EQ(manager.rebuildFactoryDatabase(sources, sources), 0);
    EXPECT_NE(manager.profileChecksums(), checksum);
    // The profile handed out before the rebuilds is still whole.
    EXPECT_EQ(profile->dngProfile()->uniqueCameraModel, "Nikon D1");
}

// A camera asked for before the rebuild was remembered as having no
// profile; the rebuild that brings one in makes it found.
// The import's count is of profiles stored: none from a folder without any,
// -1 when the database cannot be opened.
TEST_F(CameraProfileManagerTest, ImportCountsNoneFromAnEmptyFolderAndFailsWithoutADatabase)
{
    CameraProfileManager manager(QStringLiteral("emptyImport"));
    manager.initialize(factoryFolder);
    // The first argument names a folder that does not exist, which counts as holding no profiles
    // and is not an error.
    EXPECT_EQ(manager.importProfiles(home.filePath(QStringLiteral("no-profiles")), sources), 0);
    CameraProfileManager nowhere(QStringLiteral("noDatabase"));
    nowhere.initialize(home.filePath(QStringLiteral("no/such/folder")));
    // The sources folder is empty in this test too, so the -1 can come just from the database that
    // could not be opened.
    EXPECT_EQ(nowhere.importProfiles(sources, sources), -1);
}

// A start only reads the factory database: without one it makes none (the
// folder may be the installation's), and one a rebuild made is read
// without a byte changed. Only a rebuild writes it.
TEST_F(CameraProfileManagerTest, AStartMakesNoFactoryDatabaseAndOnlyARebuildWritesIt)
{
    const QString path = factoryFolder + QStringLiteral("/CameraProfiles.db");
    // Hidden entries are listed as well, so that a leftover dot file would also show up.
    const auto entries = [this] {
        return QDir(factoryFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    };
    {
        // The manager lives in a block of its own, so the folder is looked at after it has closed
        // everything.
        CameraProfileManager manager(QStringLiteral("firstStart"));
        manager.initialize(factoryFolder);
        EXPECT_FALSE(manager.profileFor(QStringLiteral("Nikon"), QStringLiteral("D1")));
    }
    EXPECT_TRUE(entries().isEmpty()) << entries().join(QStringLiteral(", ")).toStdString();

    writeProfile(sources, QStringLiteral("d1.cameraProfile"), {{"Nikon", "D1"}}, QStringLiteral("Nikon D1"));
    {
        CameraProfileManager builder(QStringLiteral("builder"));
        builder.initialize(factoryFolder);
        ASSERT_EQ(builder.rebuildFactoryDatabase(sources, sources), 0);
    }
    // Read once the builder is gone, so these are the final bytes of the database file.
    const QByteArray built = readFile(path);
    ASSERT_FALSE(built.isEmpty());
    {
        CameraProfileManager manager(QStringLiteral("laterStart"));
        manager.initialize(factoryFolder);
        // The lookup matters: it makes the manager really read from the database before the bytes
        // are compared.
        EXPECT_TRUE(manager.profileFor(QStringLiteral("Nikon"), QStringLiteral("D1")));
    }
    EXPECT_EQ(readFile(path), built);
    // Just the database and the log of the rebuild remain. A journal file next to them would fail
    // this comparison.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("CameraProfiles.db"), QStringLiteral("CameraProfiles.log")}));
}

TEST_F(CameraProfileManagerTest, ACameraAskedForBeforeARebuildIsFoundAfterIt)
{
    CameraProfileManager manager(QStringLiteral("rebuildLookup"));
    manager.initialize(factoryFolder);
    // This miss is the point of the test: the manager now remembers that the camera has no
    // profile, and the rebuild has to drop that memory.
    ASSERT_FALSE(manager.profileFor(QStringLiteral("Nikon"), QStringLiteral("D1")));
    writeProfile(sources, QStringLiteral("d1.cameraProfile"), {{"Nikon", "D1"}}, QStringLiteral("Nikon D1"));
    ASSERT_EQ(manager.rebuildFactoryDatabase(sources, sources), 0);
    const CameraProfilePtr profile = manager.profileFor(QStringLiteral("Nikon"), QStringLiteral("D1"));
    ASSERT_TRUE(profile);
    ASSERT_TRUE(profile->dngProfile());
    EXPECT_EQ(profile->dngProfile()->uniqueCameraModel, "Nikon D1");
}

TEST_F(CameraProfileManagerTest, BadProfilesAreRejectedAndCounted)
{
    // The file names begin with a to g to make the order of the scan plain; it matters for the two
    // Sony profiles, where the first one wins.
    writeProfile(sources, QStringLiteral("a-nodcp.cameraProfile"), {{"Canon", "EOS 1"}}, QStringLiteral("Canon EOS 1"),
                 true, nullptr);
    ASSERT_TRUE(writeFile(sources + QStringLiteral("/b-broken.cameraProfile"), "<CameraProfile Supported=\"maybe\">"));
    ASSERT_TRUE(writeFile(sources + QStringLiteral("/c-empty.cameraProfile"), "<?xml version=\"1.0\"?><CameraProfile/>"));
    writeProfile(sources, QStringLiteral("d-first.cameraProfile"), {{"Sony", "A1"}}, QStringLiteral("Sony A1"));
    // Another camera but the same unique model as the profile before, which makes it a duplicate.
    // It also writes Sony_A1.dcp again with the same bytes.
    writeProfile(sources, QStringLiteral("e-second.cameraProfile"), {{"Sony", "ILCE-1"}}, QStringLiteral("Sony A1"));
    writeProfile(sources, QStringLiteral("f-unsupported.cameraProfile"), {{"Leica", "M1"}}, QStringLiteral("Leica M"), false);
    // Shares its unique model with the profile above, but both are unsupported, and then a repeat
    // is not a reason to reject.
    writeProfile(sources, QStringLiteral("g-unsupported.cameraProfile"), {{"Leica", "M2"}}, QStringLiteral("Leica M"), false);
    ASSERT_TRUE(writeFile(sources + QStringLiteral("/DCP/broken.dcp"), "IIRC and nothing more"));

    CameraProfileManager manager(QStringLiteral("rejects"));
    manager.initialize(factoryFolder);
    // Rejected are a, for its missing DCP, b and c, which do not parse, and e, the duplicate. The
    // broken DCP file is not a profile and does not count.
    EXPECT_EQ(manager.rebuildFactoryDatabase(sources, sources), 4);
    const QStringList log = readLines(factoryFolder + QStringLiteral("/CameraProfiles.log"));
    // Gives the log lines that follow a file's name. indexOf on a string list matches whole lines,
    // and a name not in the log gives an empty list, so the comparison fails instead of reading
    // the wrong lines.
    const auto after = [&log](const QString& fileName, int lines) {
        const int at = log.indexOf(fileName);
        return at < 0 ? QStringList() : log.mid(at + 1, lines);
    };
    EXPECT_EQ(after(QStringLiteral("a-nodcp.cameraProfile"), 1),
              QStringList{QStringLiteral("ERROR: could not find DCP file with CameraModel=\"Canon EOS 1\", "
                                         "ProfileName=\"Adobe Standard\"")});
    const QStringList broken = after(QStringLiteral("b-broken.cameraProfile"), 2);
    // Guards the two indexes below, as the list may be shorter than asked for.
    ASSERT_EQ(broken.size(), 2);
    EXPECT_EQ(broken[0], QStringLiteral("ERROR: Could not parse XML"));
    EXPECT_TRUE(broken[1].startsWith(QStringLiteral("   Parse Errors: "))) << broken[1].toStdString();
    // The next line is already the separator: this document is refused without any parse error, so
    // no "Parse Errors" line is written.
    EXPECT_EQ(after(QStringLiteral("c-empty.cameraProfile"), 2),
              (QStringList{QStringLiteral("ERROR: Could not parse XML"), QStringLiteral("--------")}));
    EXPECT_EQ(after(QStringLiteral("e-second.cameraProfile"), 1),
              QStringList{QStringLiteral("ERROR: duplicate uniqueCameraModel \"Sony A1\"")});
    EXPECT_EQ(after(QStringLiteral("f-unsupported.cameraProfile"), 1), QStringList{QStringLiteral("Unsupported")});
    EXPECT_EQ(after(QStringLiteral("g-unsupported.cameraProfile"), 1), QStringList{QStringLiteral("Unsupported")});
    // The broken DCP must not be listed among the DCP files with an empty camera model.
    EXPECT_EQ(log.filter(QStringLiteral("CameraModel=\"\"")), QStringList());
    EXPECT_EQ(log.last(), QStringLiteral("Rejected 4 profiles"));

    // The import counts what the rebuild kept: the first Sony and both Leicas.
    EXPECT_EQ(manager.importProfiles(sources, sources), 3);
    EXPECT_EQ(readLines(factoryFolder + QStringLiteral("/CameraProfiles.log")).last(),
              QStringLiteral("Rejected 4 profiles"));

    const CameraProfilePtr sony = manager.profileFor(QStringLiteral("Sony"), QStringLiteral("A1"));
    ASSERT_TRUE(sony);
    // Model A1 shows that the record under this unique model is the one from d-first and not from
    // e-second.
    EXPECT_EQ(sony->data()->cameraIdentities[0].model, QStringLiteral("A1"));
    EXPECT_FALSE(manager.profileFor(QStringLiteral("Sony"), QStringLiteral("ILCE-1")));
    // Unsupported profiles are stored without their DCP, so they give nothing.
    EXPECT_FALSE(manager.profileFor(QStringLiteral("Leica"), QStringLiteral("M1")));
    CameraProfileDatabase::CamerasByMake cameras;
    manager.supportedCamerasByMake(cameras);
    // Leica is stored but unsupported, and Canon was rejected, so one make is left.
    EXPECT_EQ(cameras.keys(), QStringList{QStringLiteral("Sony")});
}

TEST_F(CameraProfileManagerTest, UserProfilesLoadAtStartAndWin)
{
    writeProfile(sources, QStringLiteral("factory.cameraProfile"), {{"Fujifilm", "X-T5"}}, QStringLiteral("Fujifilm X-T5"));
    {
        CameraProfileManager builder(QStringLiteral("builder"));
        builder.initialize(factoryFolder);
        ASSERT_EQ(builder.rebuildFactoryDatabase(sources, sources), 0);
    }
    // The same camera as in the factory database, but with a second identity. That is how the test
    // tells which of the two profiles was found.
    writeProfile(userFolder, QStringLiteral("mine.cameraProfile"), {{"Fujifilm", "X-T5"}, {"Fujifilm", "X-T5 mine"}},
                 QStringLiteral("Fujifilm X-T5"));

    CameraProfileManager manager(QStringLiteral("user"));
    // The user folder is read during the start, so the profile has to be written before this call.
    manager.initialize(factoryFolder);
    const CameraProfilePtr profile = manager.profileFor(QStringLiteral("Fujifilm"), QStringLiteral("X-T5"));
    ASSERT_TRUE(profile);
    // Two identities mean the user's profile; the factory's has one.
    EXPECT_EQ(profile->data()->cameraIdentities.size(), 2u);
    EXPECT_TRUE(manager.factoryDatabaseError().isEmpty());
    const QStringList log = readLines(userFolder + QStringLiteral("/userCameraProfiles.log"));
    EXPECT_EQ(log.last(), QStringLiteral("Rejected 0 profiles"));
    // Two MD5 sums in hex, 32 characters each: one for the factory set and one for the user's, 2 *
    // 32 = 64.
    EXPECT_EQ(manager.profileChecksums().size(), 64);
    EXPECT_FALSE(manager.profileFor(QStringLiteral("Fujifilm"), QStringLiteral("X-T6")));
}

TEST_F(CameraProfileManagerTest, DisabledUserProfilesAreSkippedUntilTheirFileGoes)
{
    writeProfile(userFolder, QStringLiteral("off.cameraProfile"), {{"Pentax", "K-1"}}, QStringLiteral("Pentax K-1"));
    // The settings group carries the manager's name, so the managers below must be called
    // "disabling" to see the list.
    const QString group = QStringLiteral("CameraProfileManager-disabling");
    {
        // In a block of its own, so this settings object is gone before a manager reads the list.
        SharedSettings settings;
        settings.setValue(group + QStringLiteral("/disabledFilenames"),
                          QStringList{QStringLiteral("off.cameraProfile"), QStringLiteral("gone.cameraProfile")});
    }
    {
        CameraProfileManager manager(QStringLiteral("disabling"));
        manager.initialize(factoryFolder);
        EXPECT_FALSE(manager.profileFor(QStringLiteral("Pentax"), QStringLiteral("K-1")));
        // The name without a file has been dropped, while the one whose file exists stays
        // disabled.
        EXPECT_EQ(manager.disabledFilenames(), QStringList{QStringLiteral("off.cameraProfile")});
        // A disabled profile is skipped, which is not the same as rejected, so the count stays 0.
        EXPECT_EQ(readLines(userFolder + QStringLiteral("/userCameraProfiles.log")).last(),
                  QStringLiteral("Rejected 0 profiles"));
    }
    QFile::remove(userFolder + QStringLiteral("/off.cameraProfile"));
    {
        // A second manager of the same name stands for the next start, now with the file gone.
        CameraProfileManager manager(QStringLiteral("disabling"));
        manager.initialize(factoryFolder);
        EXPECT_TRUE(manager.disabledFilenames().isEmpty());
    }
    // The shortened list was also written back to the shared settings, not just kept in memory.
    EXPECT_TRUE(SharedSettings().value(group + QStringLiteral("/disabledFilenames")).toStringList().isEmpty());
}

TEST_F(CameraProfileManagerTest, ACorruptFactoryDatabaseIsReportedAndKept)
{
    const QString path = factoryFolder + QStringLiteral("/CameraProfiles.db");
    // The text does not begin with the header SQLite expects, so the file exists but cannot be
    // used as a database.
    const QByteArray junk = QByteArray("this is no SQLite file\n").repeated(100);
    ASSERT_TRUE(writeFile(path, junk));
    writeProfile(sources, QStringLiteral("d1.cameraProfile"), {{"Nikon", "D1"}}, QStringLiteral("Nikon D1"));
    writeProfile(userFolder, QStringLiteral("z.cameraProfile"), {{"Nikon", "Z 9"}}, QStringLiteral("Nikon Z 9"));

    CameraProfileManager manager(QStringLiteral("corrupt"));
    manager.initialize(factoryFolder);
    EXPECT_FALSE(manager.factoryDatabaseError().isEmpty());
    // The rebuild gives up with -1, and the file is left byte for byte as it was; it is neither
    // deleted nor replaced by a new database.
    EXPECT_EQ(manager.rebuildFactoryDatabase(sources, sources), -1);
    EXPECT_EQ(readFile(path), junk);
    // Compares the first 7 characters, the length of "ERROR: ", because the rest is the database's
    // own message.
    EXPECT_EQ(readLines(factoryFolder + QStringLiteral("/CameraProfiles.log")).first().left(7), QStringLiteral("ERROR: "));
    EXPECT_FALSE(manager.profileFor(QStringLiteral("Nikon"), QStringLiteral("D1")));
    // Trouble with the factory database does not keep the user's profiles from loading.
    EXPECT_TRUE(manager.profileFor(QStringLiteral("Nikon"), QStringLiteral("Z 9")));
}

// The user's profile folder holds the user's own files: a link planted there
// under a profile's name, or another user's profile, is not read (and is
// counted as rejected in the log), while the user's own profile is.
TEST_F(CameraProfileManagerTest, UserProfilesAreReadOnlyFromTheUsersOwnFiles)
{
    // Needs files that belong to another user, which not every process can create, so the test is
    // skipped where that is not possible.
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    writeProfile(userFolder, QStringLiteral("mine.cameraProfile"), {{"Fujifilm", "X-T5"}}, QStringLiteral("Fujifilm X-T5"));
    // Their profiles' DCPs are the user's own: only the profile files differ.
    writeProfile(sources, QStringLiteral("theirs.cameraProfile"), {{"Sony", "A1"}}, QStringLiteral("Sony A1"), true, nullptr);
    // The DCP is there and belongs to the user. If the Sony profile is not found, the missing DCP
    // cannot be the reason.
    ASSERT_TRUE(writeFile(userFolder + QStringLiteral("/DCP/Sony_A1.dcp"), dcpBytes(QStringLiteral("Sony A1"), kStandard)));
    writeProfile(userFolder, QStringLiteral("their file.cameraProfile"), {{"Canon", "R5"}}, QStringLiteral("Canon R5"));
    ASSERT_TRUE(OtherUsersLinks::share(userFolder));
    ASSERT_TRUE(OtherUsersLinks::giveAway(sources + QStringLiteral("/theirs.cameraProfile")));
    ASSERT_TRUE(OtherUsersLinks::giveAway(userFolder + QStringLiteral("/their file.cameraProfile")));
    // The link lies in the user's folder under a proper profile name, but its target belongs to
    // someone else.
    ASSERT_TRUE(OtherUsersLinks::plant(userFolder + QStringLiteral("/their link.cameraProfile"),
                                       sources + QStringLiteral("/theirs.cameraProfile")));

    CameraProfileManager manager(QStringLiteral("own files"));
    manager.initialize(factoryFolder);
    // One camera for each way a file can get into the folder: the user's own, through the link,
    // and as another user's file.
    const struct {
        const char* make;
        const char* model;
        bool found;
    } cases[] = {{"Fujifilm", "X-T5", true}, {"Sony", "A1", false}, {"Canon", "R5", false}};
    for (const auto& c : cases)
        EXPECT_EQ(bool(manager.profileFor(QString::fromLatin1(c.make), QString::fromLatin1(c.model))), c.found) << c.make;
    // The link and the foreign file are the two rejected; the user's own profile is kept.
    EXPECT_EQ(readLines(userFolder + QStringLiteral("/userCameraProfiles.log")).last(), QStringLiteral("Rejected 2 profiles"));
}

TEST_F(CameraProfileManagerTest, DcpPresetsAreFoundByBareNameInTheirFolders)
{
    // This folder is never created. The preset must be found in the user folder all the same.
    const QString factoryDcps = home.filePath(QStringLiteral("presets/factory"));
    const QString userDcps = home.filePath(QStringLiteral("presets/user"));
    ASSERT_TRUE(writeFile(userDcps + QStringLiteral("/Look.dcp"), dcpBytes(QStringLiteral("Nikon D1"), QStringLiteral("Look"))));
    // A DCP that parses, placed one level above the preset folders. When a name leading to it is
    // refused, the reason is the path and not the content.
    ASSERT_TRUE(writeFile(home.filePath(QStringLiteral("presets/secret.dcp")), dcpBytes(QStringLiteral("X"), QStringLiteral("Y"))));
    ASSERT_TRUE(writeFile(userDcps + QStringLiteral("/broken.dcp"), "junk"));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("presets/secret.dcp")), userDcps + QStringLiteral("/link.dcp")));

    CameraProfileManager manager(QStringLiteral("presets"));
    manager.initialize(factoryFolder);
    // Without preset folders there is nowhere to look, so even a good name finds nothing. This
    // answer must not stick once the folders are set.
    EXPECT_FALSE(manager.profileForDcp(QStringLiteral("Look.dcp")));
    manager.setDcpPresetFolders(factoryDcps, userDcps);
    const CameraProfilePtr look = manager.profileForDcp(QStringLiteral("Look.dcp"));
    ASSERT_TRUE(look);
    EXPECT_EQ(look->dngProfile()->name, "Look");
    // A preset comes from a bare DCP and does not count as a supported camera profile, although
    // its dngProfile() is there.
    EXPECT_FALSE(look->isSupported());
    // The second ask returns the same object, so the first result was kept.
    EXPECT_EQ(manager.profileForDcp(QStringLiteral("Look.dcp")), look);
    // Each name fails for its own reason: no such file, content that does not parse, a path
    // leading upwards, a link, an absolute path, a wrong suffix, and a suffix with no name before
    // it.
    for (const char* name : {"missing.dcp", "broken.dcp", "../secret.dcp", "link.dcp", "/etc/passwd", "Look.txt", ".dcp"})
        EXPECT_FALSE(manager.profileForDcp(QString::fromLatin1(name))) << name;
}

// Asks for the end of the load wait on its one notice, holding no thread,
// and run once, on this thread, when it comes; once loaded, at once. A
// lookup answers from memory only after the load and a first read.
TEST_F(CameraProfileManagerTest, AsksQueueOnTheLoadAndLookupsTellWhetherTheyWouldRead)
{
    writeProfile(userFolder, QStringLiteral("k.cameraProfile"), {{"Pentax", "K-3"}}, QStringLiteral("Pentax K-3"));
    const QString userDcps = home.filePath(QStringLiteral("presets/user"));
    ASSERT_TRUE(writeFile(userDcps + QStringLiteral("/Look.dcp"), dcpBytes(QStringLiteral("Pentax K-3"), QStringLiteral("Look"))));
    CameraProfileManager manager(QStringLiteral("notice"));
    manager.setDcpPresetFolders(QString(), userDcps);
    int called = 0;
    // Owner of the callbacks below. It outlives the held block, so its asks stay valid until the
    // load ends.
    QObject context;
    {
        // Keeps background work from starting, so everything asked below is certain to be asked
        // before the load is done.
        HeldBackgroundPool held;
        manager.initialize(factoryFolder);
        int loaded = 0;
        QObject::connect(&manager, &CameraProfileManager::loaded, &context, [&loaded] { ++loaded; });
        // Two separate asks from the same context: both must run, so the second may not replace
        // the first.
        for (int i = 0; i < 2; ++i)
            manager.whenLoaded(&context, [&called] { ++called; });
        {
            // Destroyed at the end of this block, before the load ends, so its ask has to be
            // dropped. Adding 100 makes a wrong call stand out: 102 instead of 2.
            QObject gone;
            manager.whenLoaded(&gone, [&called] { called += 100; });
        }
        CameraProfilePtr found;
        manager.whenProfileFor(QStringLiteral("Pentax"), QStringLiteral("K-3"), &context,
                               [&found](const CameraProfilePtr& profile) { found = profile; });
        EXPECT_FALSE(manager.answersAtOnce(QStringLiteral("Pentax"), QStringLiteral("K-3")));
        EXPECT_FALSE(manager.answersDcpAtOnce(QStringLiteral("Look.dcp")));
        // Gives anything already queued to this thread the chance to run, so the 0 below means
        // that no ask came early.
        QCoreApplication::processEvents();
        EXPECT_EQ(called, 0);
        // The asks wait without occupying a pool thread. If each one blocked a thread, a small
        // pool could run out before the load itself got one.
        EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
        EXPECT_FALSE(manager.isLoaded());

        held.release();
        ASSERT_TRUE(waitFor([&loaded] { return loaded == 1; }));
        // Holds as soon as the signal has been counted: the two asks of the living context ran,
        // and the one of the destroyed context did not.
        EXPECT_EQ(called, 2);
        // Waited for separately, because finding the profile takes a read after the load and can
        // finish later.
        ASSERT_TRUE(waitFor([&found] { return found != nullptr; }));
        EXPECT_EQ(found->data()->dngCameraProfile.uniqueCameraModel, QStringLiteral("Pentax K-3"));
        // The load is over, so the callback runs inside this call, and the count goes from 2 to 3
        // without an event loop.
        manager.whenLoaded(&context, [&called] { ++called; });
        EXPECT_EQ(called, 3) << "loaded: at once";
        // Sends the notice a second time by hand. Asks already answered must not be tied to it any
        // more.
        emit manager.loaded();
        EXPECT_EQ(called, 3) << "an ask ran twice";
        // Had the hold been lifted by its watchdog instead of by release(), the checks made while
        // waiting would prove nothing.
        EXPECT_FALSE(held.releasedByWatchdog());
    }
    // Loaded but not yet asked for, so this camera would still need a read.
    EXPECT_FALSE(manager.answersAtOnce(QStringLiteral("Pentax"), QStringLiteral("K-7"))) << "never looked up";
    // The profile was read for whenProfileFor above and is now in memory, whatever the case of the
    // name.
    EXPECT_TRUE(manager.answersAtOnce(QStringLiteral("PENTAX"), QStringLiteral("k-3")));
    bool atOnce = false;
    // No events are processed before the check, so the callback has to run within the call itself.
    manager.whenProfileFor(QStringLiteral("Pentax"), QStringLiteral("K-3"), &context,
                           [&atOnce](const CameraProfilePtr& profile) { atOnce = profile != nullptr; });
    EXPECT_TRUE(atOnce);
    // This lookup reads and finds nothing. The miss is remembered, and that is why the next line
    // can say yes.
    EXPECT_FALSE(manager.profileFor(QStringLiteral("Pentax"), QStringLiteral("K-7")));
    EXPECT_TRUE(manager.answersAtOnce(QStringLiteral("Pentax"), QStringLiteral("K-7"))) << "known to have none";
    // The folders were set at the start, but the preset has not been read yet; loading the
    // profiles does not read presets.
    EXPECT_FALSE(manager.answersDcpAtOnce(QStringLiteral("Look.dcp")));
    ASSERT_TRUE(manager.profileForDcp(QStringLiteral("Look.dcp")));
    // Preset names are compared without regard to case, too.
    EXPECT_TRUE(manager.answersDcpAtOnce(QStringLiteral("look.DCP")));
    EXPECT_TRUE(manager.answersDcpAtOnce(QStringLiteral("../secret.dcp"))) << "refused without a read";
}

TEST_F(CameraProfileManagerTest, ChangesAreDecidedOncePerRun)
{
    // Removes what an earlier run may have stored under this name. These settings are not in the
    // temporary folder, so they would outlast the test.
    QSettings().remove(QStringLiteral("CameraProfileManager-changes"));
    writeProfile(userFolder, QStringLiteral("k.cameraProfile"), {{"Pentax", "K-3"}}, QStringLiteral("Pentax K-3"));
    {
        CameraProfileManager manager(QStringLiteral("changes"));
        manager.initialize(factoryFolder);
        EXPECT_TRUE(manager.checkForProfileChanges());
        // The same answer again: the first call settles it for this manager, even though nothing
        // has changed between the two.
        EXPECT_TRUE(manager.checkForProfileChanges());
    }
    // A new manager of the same name stands for the next run. The profiles are as the last run saw
    // them, so there is no change to report.
    CameraProfileManager manager(QStringLiteral("changes"));
    manager.initialize(factoryFolder);
    EXPECT_FALSE(manager.checkForProfileChanges());
}

TEST_F(CameraProfileManagerTest, MismatchesListProfilesNamedForNoCamera)
{
    // The DCPs are left out in this test, since names alone are compared. Here make and model
    // together, "Nikon D1", give the unique model.
    writeProfile(sources, QStringLiteral("a.cameraProfile"), {{"Nikon", "D1"}}, QStringLiteral("Nikon D1"), true, nullptr);
    // Make and model together would be "Nikon NIKON D1", but the model alone matches when case is
    // ignored.
    writeProfile(sources, QStringLiteral("b.cameraProfile"), {{"Nikon", "NIKON D1"}}, QStringLiteral("Nikon D1"), true, nullptr);
    // Neither "Nikon D2" nor "Canon D1" is the unique model, and the right make and the right
    // model stand in different identities, which does not count.
    writeProfile(sources, QStringLiteral("c.cameraProfile"), {{"Nikon", "D2"}, {"Canon", "D1"}}, QStringLiteral("Nikon D1"),
                 true, nullptr);
    // The star in the model, where the unique model has a space, is not taken as a mismatch.
    writeProfile(sources, QStringLiteral("d.cameraProfile"), {{"Canon", "EOS*R"}}, QStringLiteral("Canon EOS R"), true, nullptr);
    ASSERT_TRUE(writeFile(sources + QStringLiteral("/e.cameraProfile"), "not xml"));
    // Just c is listed, as file name and unique model. The file that is not XML is passed over
    // without an entry.
    EXPECT_EQ(CameraProfileManager::findMismatches(sources), QStringList{QStringLiteral("c.cameraProfile: Nikon D1")});
}

namespace {

// Packages a profile from a folder of its own and returns the command.
QJsonObject packaged(const QString& folder, const QString& fileName, QString& commandPath)
{
    QString title, text;
    EXPECT_TRUE(CameraProfileManager().packageCameraProfileFile(folder + QLatin1Char('/') + fileName, commandPath,
                                                                title, text))
        << text.toStdString();
    return QJsonDocument::fromJson(readFile(commandPath)).object();
}

} // namespace

TEST_F(CameraProfileManagerTest, APackagedProfileImportsAsTheSameFiles)
{
    const QString folder = home.filePath(QStringLiteral("pack"));
    writeProfile(folder, QStringLiteral("My.Camera.cameraProfile"), {{"Nikon", "D1"}}, QStringLiteral("Nikon D1"));
    // A second DCP that comes first by name but belongs to another camera. The right one must be
    // picked by what it contains.
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/DCP/aaa-other.dcp"), dcpBytes(QStringLiteral("Nikon D2"), kStandard)));
    QString commandPath;
    const QJsonObject command = packaged(folder, QStringLiteral("My.Camera.cameraProfile"), commandPath);
    // Just the last suffix is replaced: My.Camera.cameraProfile becomes My.Camera.lumivaneCommand.
    EXPECT_EQ(commandPath, folder + QStringLiteral("/My.Camera.lumivaneCommand"));
    EXPECT_EQ(command.value(QStringLiteral("command")).toString(), QStringLiteral("importCameraProfile"));
    EXPECT_EQ(command.value(QStringLiteral("dcpFilename")).toString(), QStringLiteral("Nikon_D1.dcp"));

    int asked = 0;
    // Counts how often the import asks whether it may overwrite a file.
    const auto yes = [&asked] { ++asked; return true; };
    ASSERT_TRUE(CameraProfileManager().importCameraProfileCommand(commandPath, command, yes));
    // Nothing of that name was in the user folder yet, so there was nothing to confirm.
    EXPECT_EQ(asked, 0);
    // The installed name is taken from the command file and cut at its first dot:
    // My.Camera.lumivaneCommand gives My.cameraProfile. The content is the same byte for byte.
    EXPECT_EQ(readFile(userFolder + QStringLiteral("/My.cameraProfile")),
              readFile(folder + QStringLiteral("/My.Camera.cameraProfile")));
    EXPECT_EQ(readFile(userFolder + QStringLiteral("/DCP/Nikon_D1.dcp")), readFile(folder + QStringLiteral("/DCP/Nikon_D1.dcp")));

    // The next start finds it.
    CameraProfileManager manager(QStringLiteral("imported"));
    manager.initialize(factoryFolder);
    EXPECT_TRUE(manager.profileFor(QStringLiteral("Nikon"), QStringLiteral("D1")));
}

TEST_F(CameraProfileManagerTest, AnExistingFileIsReplacedOnlyWhenConfirmed)
{
    const QString folder = home.filePath(QStringLiteral("pack"));
    writeProfile(folder, QStringLiteral("p.cameraProfile"), {{"Nikon", "D1"}}, QStringLiteral("Nikon D1"));
    QString commandPath;
    const QJsonObject command = packaged(folder, QStringLiteral("p.cameraProfile"), commandPath);
    // Just the DCP exists beforehand, not the profile, so the refusal below has to protect one
    // file and hold back the other.
    ASSERT_TRUE(writeFile(userFolder + QStringLiteral("/DCP/Nikon_D1.dcp"), "old dcp"));
    int asked = 0;
    EXPECT_FALSE(CameraProfileManager().importCameraProfileCommand(commandPath, command, [&asked] { ++asked; return false; }));
    // Asked once, for the one file that exists.
    EXPECT_EQ(asked, 1);
    // Saying no stops the whole import. The profile is not installed either, although nothing
    // stood in its way, so no profile is left beside a DCP that does not belong to it.
    EXPECT_FALSE(QFile::exists(userFolder + QStringLiteral("/p.cameraProfile")));
    EXPECT_EQ(readFile(userFolder + QStringLiteral("/DCP/Nikon_D1.dcp")), QByteArray("old dcp"));
    EXPECT_TRUE(CameraProfileManager().importCameraProfileCommand(commandPath, command, [] { return true; }));
    // After a yes the old content is replaced in full by the packaged DCP.
    EXPECT_EQ(readFile(userFolder + QStringLiteral("/DCP/Nikon_D1.dcp")), dcpBytes(QStringLiteral("Nikon D1"), kStandard));
}

TEST_F(CameraProfileManagerTest, BadPackagesAreRefusedAndInstallNothing)
{
    const QString folder = home.filePath(QStringLiteral("pack"));
    writeProfile(folder, QStringLiteral("p.cameraProfile"), {{"Nikon", "D1"}}, QStringLiteral("Nikon D1"));
    QString commandPath;
    const QJsonObject good = packaged(folder, QStringLiteral("p.cameraProfile"), commandPath);
    // Changes one field of a command that would import, so each case has a single reason to be
    // refused.
    const auto with = [&good](const char* key, const QJsonValue& value) {
        QJsonObject changed = good;
        changed.insert(QString::fromLatin1(key), value);
        return changed;
    };
    // A DCP that parses but is made for the D2. It gets past the format check and must be stopped
    // by comparing it with the profile's camera.
    const QString otherDcp = QString::fromLatin1(dcpBytes(QStringLiteral("Nikon D2"), kStandard).toBase64());
    const struct {
        const char* what;
        QJsonObject command;
        // Differs in the last case alone: there the command is good, but the file name has nothing
        // before its suffix from which to form the profile's name.
        QString path;
    } cases[] = {
        {"escaping DCP name", with("dcpFilename", QStringLiteral("../../p.dcp")), commandPath},
        {"DCP name with a folder", with("dcpFilename", QStringLiteral("sub/p.dcp")), commandPath},
        {"not a DCP name", with("dcpFilename", QStringLiteral("p.cameraProfile")), commandPath},
        {"damaged base64", with("cameraProfile", QStringLiteral("PD94b%%%")), commandPath},
        {"profile that does not parse", with("cameraProfile", QStringLiteral("bm90IHhtbA==")), commandPath},
        {"DCP that does not parse", with("dcp", QStringLiteral("bm90IGEgZGNw")), commandPath},
        {"DCP of another camera", with("dcp", otherDcp), commandPath},
        {"missing DCP", with("dcp", QJsonValue()), commandPath},
        {"other command", with("command", QStringLiteral("importLensProfile")), commandPath},
        {"nameless command file", good, folder + QStringLiteral("/.lumivaneCommand")},
    };
    for (const auto& c : cases) {
        QString error;
        // The callback agrees to everything, so a refusal comes from the check of the package and
        // not from the user.
        EXPECT_FALSE(CameraProfileManager().importCameraProfileCommand(c.path, c.command, [] { return true; }, &error))
            << c.what;
        // A refusal also has to give a reason, so the error text may not stay empty.
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    // Checked after all cases, so a single file installed by any of them is enough to fail.
    EXPECT_TRUE(QDir(userFolder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(userFolder + QStringLiteral("/DCP")).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("p.dcp"))));
}

TEST_F(CameraProfileManagerTest, PackagingReportsWhatIsMissingAndNeverOverwritesTheProfile)
{
    const QString folder = home.filePath(QStringLiteral("pack"));
    writeProfile(folder, QStringLiteral("nodcp.cameraProfile"), {{"Nikon", "D1"}}, QStringLiteral("Nikon D1"), true, nullptr);
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/bad.cameraProfile"), "<nope"));
    // Holds a good profile and has its DCP, but lacks the usual suffix, which matters for the name
    // of the command file.
    writeProfile(folder, QStringLiteral("plain.xml"), {{"Nikon", "D3"}}, QStringLiteral("Nikon D3"));
    // The three stages at which packaging can stop, in order: reading the file, parsing it, and
    // finding its DCP.
    const struct {
        const char* file;
        const char* title;
    } cases[] = {
        {"missing.cameraProfile", "Error Reading File"},
        {"bad.cameraProfile", "Error Parsing File"},
        {"nodcp.cameraProfile", "Missing DCP File"},
    };
    CameraProfileManager manager(QStringLiteral("packaging"));
    for (const auto& c : cases) {
        QString commandPath, title, text;
        EXPECT_FALSE(manager.packageCameraProfileFile(folder + QLatin1Char('/') + QLatin1String(c.file), commandPath,
                                                      title, text));
        // The title tells the stages apart, so each failure is known to come from the stage meant
        // and not from an earlier one.
        EXPECT_EQ(title, QLatin1String(c.title));
    }
    // Read before packaging, to compare with the file afterwards.
    const QByteArray source = readFile(folder + QStringLiteral("/plain.xml"));
    QString commandPath;
    packaged(folder, QStringLiteral("plain.xml"), commandPath);
    // A name without the profile suffix gets the new suffix added and not exchanged: plain.xml
    // gives plain.xml.lumivaneCommand. The command path thus differs from the source path.
    EXPECT_EQ(commandPath, folder + QStringLiteral("/plain.xml.lumivaneCommand"));
    EXPECT_EQ(readFile(folder + QStringLiteral("/plain.xml")), source);
}
