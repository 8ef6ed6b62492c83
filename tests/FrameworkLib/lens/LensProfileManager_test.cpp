/*
 * Runs LensProfileManager from end to end on small lens data written by the tests and, where the
 * system has it, on a whole installed lens database. The fixture gives each test fresh temporary
 * folders; a test writes its input there, sets the manager's folders, calls initialize() and
 * waitForInitialized(), and then looks at the outcome through the manager's queries, the log, or
 * its own SQLite connection to LensProfiles.db. The first-start tests prepare the cache folder
 * with links, part files, locks or other processes, because the manager's thread meets them as
 * soon as initialize() runs. Tests that need another user, /proc/locks or the installed data skip
 * when these are missing.
 */
#include "LensProfileManager.h"
#include "OtherUsersLinks.h"

#include "LensProfileDatabase.h"
#include "OtherUsersLinks.h"
#include "OwnFile.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <iostream>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The tests that need real lens data check this folder first and skip when it does not exist, so
// the rest of the suite runs without it.
const QString debianLensData = QStringLiteral("/usr/share/lensfun/version_1");

// Replaces whatever the file held, since WriteOnly truncates; tests rewrite a.xml this way between
// two imports. The bytes are on disk on return because the QFile closes with the scope. The
// assertion leaves just this helper when it fails, so the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array, the same as a file without content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two cameras and three lenses, and the counts in several tests rest on that. Compatibility is
// listed one way: mountA names mountB and mountC, mountB names mountA, mountC names none. Body B
// sits on mountB and so reaches the Example lens on mountA, while the Other lens on mountZ fits no
// camera here. The Canon camera and its fixed lens share the mount canonS100, which nothing else
// uses.
const QByteArray smallDatabase =
    "<lensdatabase version=\"1\">"
    "<mount><name>mountA</name><compat>mountB</compat><compat>mountC</compat></mount>"
    "<mount><name>mountB</name><compat>mountA</compat></mount><mount><name>mountC</name></mount>"
    "<camera><maker>Canon</maker><model>Canon PowerShot S100</model><mount>canonS100</mount>"
    "<cropfactor>4.62</cropfactor></camera>"
    "<camera><maker>Example</maker><model>Body B</model><mount>mountB</mount><cropfactor>1.5</cropfactor></camera>"
    "<lens><maker>Canon</maker><model>Canon PowerShot S100 &amp; compatibles</model>"
    "<model lang=\"en\">fixed lens</model><mount>canonS100</mount><cropfactor>4.62</cropfactor></lens>"
    "<lens><maker>Example</maker><model>Example 35mm f/2</model><mount>mountA</mount><cropfactor>1.5</cropfactor>"
    "<calibration><distortion model=\"poly3\" focal=\"35\" k1=\"-0.01\"/></calibration></lens>"
    "<lens><maker>Other</maker><model>Other 35mm f/2</model><mount>mountZ</mount><cropfactor>1.5</cropfactor></lens>"
    "</lensdatabase>";

// The managers are locals of the test bodies, so they are destroyed before these folders are
// removed with the fixture.
class LensProfileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt's standard paths point to test locations from here on, which keeps the tests away
        // from the real settings and data of whoever runs them.
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(shipped.isValid() && lensFolder.isValid() && userFolder.isValid());
    }

    // The user folder has to be set before initialize(), and the wait makes the manager ready for
    // queries when it is returned. A second call in one test opens the same database in the
    // shipped folder again, which is how tests play a restart of the program.
    std::unique_ptr<LensProfileManager> makeManager()
    {
        auto manager = std::make_unique<LensProfileManager>(QStringLiteral("test"));
        manager->setUserFolder(userFolder.filePath(QStringLiteral("LensProfiles")));
        manager->initialize(shipped.path());
        manager->waitForInitialized();
        return manager;
    }

    // The lens database the build makes from a folder of lens data, as it is
    // installed beside the program.
    void buildFactoryDatabase(const QString& dataFolder, const QString& factoryFolder)
    {
        LensProfileManager maker(QStringLiteral("factory"));
        maker.setSourceFolder(dataFolder);
        // No test creates a folder of this name, so no user profiles mix into the result. The same
        // name serves the first-start tests below.
        maker.setUserFolder(userFolder.filePath(QStringLiteral("none")));
        maker.initialize(factoryFolder);
        // The manager goes out of scope right after this wait, so callers can copy, damage or
        // delete the finished file with no manager holding it.
        maker.waitForInitialized();
    }

    // The folder given to initialize(): LensProfiles.db and LensProfiles.log appear here, and
    // tests open both directly.
    QTemporaryDir shipped;
    // Input for the imports: the XML files and, in some tests, the blacklist.
    QTemporaryDir lensFolder;
    // Parent of the user's LensProfiles folder, which exists only in tests that create it.
    QTemporaryDir userFolder;
};

// Three files go in, one good, one well formed with names the importer does not know, and one
// empty, to show what is stored, what is refused and what the log says about it.
TEST_F(LensProfileManagerTest, ImportStoresEntriesMountsAndALog)
{
    writeFile(lensFolder.filePath(QStringLiteral("a.xml")), smallDatabase);
    writeFile(lensFolder.filePath(QStringLiteral("bad.xml")), "<lensdatabase><lens><model>x</model><calibration>"
                                                              "<distortion model=\"poly3\" focal=\"1\" foo=\"1\"/>"
                                                              "</calibration><zoom/></lens></lensdatabase>");
    writeFile(lensFolder.filePath(QStringLiteral("empty.xml")), "");
    auto manager = makeManager();
    // The result counts refused files: bad.xml for its unknown names and empty.xml for having no
    // content.
    EXPECT_EQ(manager->importLensProfiles(lensFolder.path()), 2);
    // Counted the other way: one file of three imported.
    EXPECT_EQ(manager->importProfiles(lensFolder.path()), 1);

    QStringList models;
    manager->models(models);
    // Two imports have run by now, yet there are three models and not six: an import replaces the
    // entries of the one before.
    EXPECT_EQ(models.size(), 3);
    // mountA lists two compatible mounts. mountC is listed by mountA but lists nothing itself, so
    // its own answer below is empty; the relation is not mirrored.
    EXPECT_EQ(manager->shipped()->compatibleMounts(QStringLiteral("mountA")).size(), 2);
    EXPECT_EQ(manager->shipped()->compatibleMounts(QStringLiteral("mountB")), QStringList{QStringLiteral("mountA")});
    EXPECT_TRUE(manager->shipped()->compatibleMounts(QStringLiteral("mountC")).isEmpty());

    LensProfileList fixed;
    // The lens is found from the camera's names alone. Its entry has a second model name with a
    // language, and the one without a language is what the model field must hold.
    manager->fixedLensProfiles(QStringLiteral("Canon"), QStringLiteral("Canon PowerShot S100"), fixed);
    ASSERT_EQ(fixed.size(), 1);
    EXPECT_EQ(fixed[0]->lens()->model, QStringLiteral("Canon PowerShot S100 & compatibles"));
    EXPECT_DOUBLE_EQ(fixed[0]->cameraCropFactor(), 4.62);

    // The log sits beside the database, its suffix replaced.
    QFile log(shipped.filePath(QStringLiteral("LensProfiles.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    // The unknown attribute foo is reported once and the unknown element zoom twice, all joined in
    // one line.
    EXPECT_TRUE(lines.contains("ERROR: data validation errors: foo; Unexpected element: zoom; Unexpected element: zoom")) << lines.join('|').constData();
    // The log ends with a line break, so splitting leaves an empty last item and the summary is
    // the one before it: "a\nb\n" gives "a", "b" and "", and index 3 - 2 = 1 is "b".
    EXPECT_EQ(lines.value(lines.size() - 2), QByteArray("Rejected 2 profiles"));
}

// The rows and the log of a folder of many files follow the files' order,
// whichever thread read each file, and the same again on a second import.
TEST_F(LensProfileManagerTest, ManyFilesAreStoredAndLoggedInTheirOrder)
{
    const int fileCount = 24;
    // These two files end in the middle of a lens element, so they cannot be parsed and must add
    // nothing but an error to the log.
    const QSet<int> broken{5, 17};
    const int hiddenLens = 11; // its lens's maker is blacklisted
    // The blacklist lies among the lens files, but the log expected below has no entry for it.
    writeFile(lensFolder.filePath(QStringLiteral("BrackenfoldBlacklist.txt")), "maker:Hidden\n");
    QList<QByteArray> expectedLog;
    QStringList expectedLenses, expectedCameras;
    // Each turn writes one file and adds what it should leave in the log and the tables. Of 24
    // files, 2 are broken and 1 has a hidden lens, which makes 22 cameras and 21 lenses.
    for (int i = 0; i < fileCount; ++i) {
        const QByteArray n = QByteArray::number(i);
        // The number is padded to two digits so that the order of names is the order of numbers:
        // f02.xml comes before f10.xml, where f2.xml would come after it.
        const QString name = QStringLiteral("f%1.xml").arg(i, 2, 10, QLatin1Char('0'));
        const QByteArray lensMaker = i == hiddenLens ? "Hidden" : "Maker";
        writeFile(lensFolder.filePath(name),
                  broken.contains(i) ? QByteArray("<lensdatabase><lens>")
                                     : "<lensdatabase><camera><maker>Maker</maker><model>Body " + n
                          + "</model><mount>m" + n + "</mount><cropfactor>1.5</cropfactor></camera><lens><maker>"
                          + lensMaker + "</maker><model>Lens " + n + "mm f/2</model><mount>m" + n
                          + "</mount><cropfactor>1.5</cropfactor></lens></lensdatabase>");
        expectedLog << "--------" << name.toUtf8();
        if (broken.contains(i)) {
            expectedLog << "ERROR: XML parsing error";
            continue;
        }
        // The count is logged for the blacklisted lens too, since it was found in the file, and
        // its camera is stored all the same. Only the lens itself is left out.
        expectedLog << "Found 1 lens profiles" << "adding camera 'Body " + n + "'";
        expectedCameras << QStringLiteral("Body %1").arg(i);
        if (i == hiddenLens) {
            expectedLog << "skipped lens 'Lens " + n + "mm f/2' due to blacklisted maker 'Hidden'";
            continue;
        }
        expectedLog << "adding lens 'Lens " + n + "mm f/2'";
        expectedLenses << QStringLiteral("Lens %1mm f/2").arg(i);
    }
    // One more separator closes the last file's section.
    expectedLog << "--------";

    auto manager = makeManager();
    for (int round = 0; round < 2; ++round) {
        // Only the 2 broken files count as refused; a lens skipped by the blacklist does not make
        // its file a failure.
        EXPECT_EQ(manager->importLensProfiles(lensFolder.path()), broken.size());
        QFile log(shipped.filePath(QStringLiteral("LensProfiles.log")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = log.readAll().split('\n');
        // What follows the prefix is the parser's own detail, so each such line is cut back to the
        // fixed part before the comparison.
        for (QByteArray& line : lines) {
            if (line.startsWith("ERROR: XML parsing error"))
                line = "ERROR: XML parsing error";
        }
        // Only the part with the files' sections is compared; the lines after it, such as the
        // summary, are left out.
        EXPECT_EQ(lines.mid(0, expectedLog.size()), expectedLog) << "round " << round;

        // A named connection of the test's own, so that the default connection and any the manager
        // uses are left alone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
        db.setDatabaseName(shipped.filePath(QStringLiteral("LensProfiles.db")));
        ASSERT_TRUE(db.open());
        // Gives the first column of every row as text. The query lives inside the lambda and is
        // finished before the connection closes. A statement that fails is reported and gives the
        // rows read so far, which is none.
        const auto column = [&db](const char* sql) {
            QStringList out;
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(QLatin1String(sql))) << sql;
            while (query.next())
                out << query.value(0).toString();
            return out;
        };
        // Ids are given out as rows are inserted, so ordering by id shows the order in which the
        // entries were stored.
        EXPECT_EQ(column("select Model from LensProfile order by LensProfileId"), expectedLenses);
        EXPECT_EQ(column("select Model from Camera order by CameraId"), expectedCameras);
        // Every entry has its index row, and each lens its own mount.
        EXPECT_EQ(column("select count(*) from LensIndex"), QStringList{QString::number(expectedLenses.size())});
        EXPECT_EQ(column("select count(*) from CameraIndex"), QStringList{QString::number(expectedCameras.size())});
        // Goes from the last file's lens through the link table to its mount. A mix-up between
        // files read by different threads would show here as another number than 23.
        EXPECT_EQ(column("select m.Name from LensProfile p, MountSupportsLens s, Mount m where s.LensProfileId = "
                         "p.LensProfileId and s.MountId = m.MountId and p.Model = 'Lens 23mm f/2'"),
                  QStringList{QStringLiteral("m23")});
        // The order matters to Qt: close, drop the last handle, then remove the name. Removing a
        // connection still in use leaves its queries broken, and the second round needs the name
        // again.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("rows"));
    }
    LensProfileList found;
    // The stored entries must also be searchable after the second import, not just countable.
    manager->findLensProfiles(QStringLiteral("Maker"), QStringLiteral("Body 20"), QString(),
                              QStringLiteral("Lens 20mm f/2"), found);
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found[0]->lens()->model, QStringLiteral("Lens 20mm f/2"));
}

// Follows one question through the caches: asked first, asked again in other letter case, and
// asked after an import. Then it checks the search key that leads back to a profile.
TEST_F(LensProfileManagerTest, FindsTheBestLensForCameraAndLensNamesAndCachesIt)
{
    writeFile(lensFolder.filePath(QStringLiteral("a.xml")), smallDatabase);
    auto manager = makeManager();
    ASSERT_EQ(manager->importLensProfiles(lensFolder.path()), 0);

    LensProfileList first;
    manager->findLensProfiles(QStringLiteral("Example"), QStringLiteral("Body B"), QString(),
                              QStringLiteral("Example 35mm f/2"), first);
    ASSERT_EQ(first.size(), 1);
    // mountB's compatibles include mountA; the other lens's mount is unrelated.
    EXPECT_EQ(first[0]->lens()->model, QStringLiteral("Example 35mm f/2"));
    EXPECT_DOUBLE_EQ(first[0]->cameraCropFactor(), 1.5);

    LensProfileList again;
    manager->findLensProfiles(QStringLiteral("EXAMPLE"), QStringLiteral("BODY B"), QString(),
                              QStringLiteral("EXAMPLE 35MM F/2"), again);
    ASSERT_EQ(again.size(), 1);
    // The very same object comes back, so the answer is kept and the names are compared without
    // regard to case.
    EXPECT_EQ(again[0].get(), first[0].get());

    // A profile a render still holds outlives the import that clears the caches.
    std::weak_ptr<const LensProfile> held = first[0];
    ASSERT_EQ(manager->importLensProfiles(lensFolder.path()), 0);
    EXPECT_FALSE(held.expired());
    EXPECT_EQ(first[0]->lens()->model, QStringLiteral("Example 35mm f/2"));
    // The same question once more. It must be answered from the newly imported entries, not from
    // the list kept before.
    LensProfileList fresh;
    manager->findLensProfiles(QStringLiteral("Example"), QStringLiteral("Body B"), QString(),
                              QStringLiteral("Example 35mm f/2"), fresh);
    ASSERT_EQ(fresh.size(), 1);
    // Comparing addresses is meaningful because first still holds the old profile, so its memory
    // cannot have been given to the new one.
    EXPECT_NE(fresh[0].get(), first[0].get());

    double crop = 0;
    // An unknown camera sets the result to NaN; the 0 stored before shows that the value is really
    // written and not just left alone.
    manager->cameraCropFactor(QStringLiteral("Nobody"), QStringLiteral("Nothing"), crop);
    EXPECT_TRUE(std::isnan(crop));

    LensProfileList byKey;
    // A key made from a profile must find that same lens again.
    manager->lensProfilesForSearchKey(LensProfileManager::searchKey(*fresh[0]), byKey);
    ASSERT_EQ(byKey.size(), 1);
    EXPECT_EQ(byKey[0]->lens()->model, QStringLiteral("Example 35mm f/2"));
    LensProfileList none;
    // Text that is not JSON gives an empty list instead of an error to handle.
    manager->lensProfilesForSearchKey(QStringLiteral("not json"), none);
    EXPECT_TRUE(none.isEmpty());
    // The start of the text is pinned: cropFactor comes first, and its value stays the string that
    // was passed, quotes included.
    EXPECT_TRUE(LensProfileManager::searchKey(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("1.5"))
                    .startsWith(QLatin1String("{\"cropFactor\":\"1.5\"")));
}

// Asks one question three times, over the first data, over changed data, and over a file whose
// index tables were taken away, and expects each answer to match what is stored at that time.
TEST_F(LensProfileManagerTest, SearchesFollowAChangeOfTheStoredEntriesAndReadAFileFromBeforeTheirIndex)
{
    // Gives the model of the first match, or an empty string when there is none. The lens name
    // asked for is only a part of the stored names, so the mount and the ranking have to decide.
    const auto bestLens = [](LensProfileManager& manager) {
        LensProfileList found;
        manager.findLensProfiles(QStringLiteral("Example"), QStringLiteral("Body B"), QString(),
                                 QStringLiteral("35mm f/2"), found);
        return found.isEmpty() ? QString() : found[0]->lens()->model;
    };
    writeFile(lensFolder.filePath(QStringLiteral("a.xml")), smallDatabase);
    {
        auto manager = makeManager();
        ASSERT_EQ(manager->importLensProfiles(lensFolder.path()), 0);
        EXPECT_EQ(bestLens(*manager), QStringLiteral("Example 35mm f/2"));

        // The same files with the lens moved to an unrelated mount and a
        // second one on the body's own mount.
        QByteArray changed = smallDatabase;
        // The pattern fits the Example lens alone, because the other mentions of mountA stand in
        // name and compat elements.
        changed.replace("<mount>mountA</mount><cropfactor>1.5</cropfactor>",
                        "<mount>mountZ</mount><cropfactor>1.5</cropfactor>");
        // The closing tag occurs once, so the new lens is inserted as the last entry just before
        // it.
        changed.replace("</lensdatabase>", "<lens><maker>Example</maker><model>Example 35mm f/2 Macro</model>"
                                           "<mount>mountB</mount><cropfactor>1.5</cropfactor></lens></lensdatabase>");
        writeFile(lensFolder.filePath(QStringLiteral("a.xml")), changed);
        ASSERT_EQ(manager->importLensProfiles(lensFolder.path()), 0);
        // The answer kept for this question from before the import would still name the lens
        // without Macro, so this fails if the caches outlive the import.
        EXPECT_EQ(bestLens(*manager), QStringLiteral("Example 35mm f/2 Macro"));
    }

    // A file written before the searches had an index: opening it indexes
    // every stored entry.
    const QString path = shipped.filePath(QStringLiteral("LensProfiles.db"));
    {
        // The manager of the block above is already destroyed, so the file is changed while no
        // manager of this test has it open.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // Without the two index tables and with the number set back to 3, the file looks like one
        // written before the index existed.
        for (const char* statement : {"drop table LensIndex", "drop table CameraIndex", "pragma user_version = 3"})
            ASSERT_TRUE(query.exec(QLatin1String(statement))) << statement;
        // An empty query replaces the used one to release its statement, which would otherwise
        // keep the connection busy while it closes.
        query = QSqlQuery();
        db.close();
    }
    // Outside the block on purpose: the handle must be gone before Qt can remove the connection
    // cleanly.
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
    auto reopened = makeManager();
    // No import runs after the reopening, so this answer can come only from the entries that were
    // already in the file.
    EXPECT_EQ(bestLens(*reopened), QStringLiteral("Example 35mm f/2 Macro"));
    double crop = 0;
    reopened->cameraCropFactor(QStringLiteral("Example"), QStringLiteral("Body B"), crop);
    EXPECT_DOUBLE_EQ(crop, 1.5);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // One row holds both row counts and the file's version number, so the three checks need
        // only one query.
        ASSERT_TRUE(query.exec(QStringLiteral("select ( select count(*) from LensIndex ), ( select count(*) from "
                                              "CameraIndex ), pragma_user_version.user_version from "
                                              "pragma_user_version")));
        ASSERT_TRUE(query.next());
        // The three lenses of smallDatabase and the Macro added above.
        EXPECT_EQ(query.value(0).toInt(), 4); // every lens entry
        EXPECT_EQ(query.value(1).toInt(), 2); // every camera
        // Opening raised the number from 3 to 4, which marks the file as indexed.
        EXPECT_EQ(query.value(2).toInt(), 4);
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
}

// The index is a shortcut to the stored entries, so rows of it that cannot be read must cost no
// results and must not lead to huge allocations from the sizes they claim.
TEST_F(LensProfileManagerTest, DamagedIndexRowsAreSearchedThroughTheirWholeEntries)
{
    writeFile(lensFolder.filePath(QStringLiteral("a.xml")), smallDatabase);
    // The manager is a temporary and is gone at the end of this statement, before the file is
    // opened below.
    makeManager()->importLensProfiles(lensFolder.path());
    // Every index row damaged in its own way. The three lenses: a claim of
    // two thousand million mounts (after the form, the type, five doubles and
    // the aspect "3:2"), another form, cut short; the cameras claim a name of
    // four thousand million bytes.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
        db.setDatabaseName(shipped.filePath(QStringLiteral("LensProfiles.db")));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // The first statement keeps bytes 1 to 55, puts four new ones in place of 56 to 59 and
        // goes on from 60, so the row keeps its length and only the count changes. Joining with ||
        // makes text in SQLite, hence the casts back to blob. substr alone leaves a blob a blob
        // and needs none. The last statement has no condition and hits both cameras.
        for (const char* statement :
             {"update LensIndex set Summary = cast(substr(Summary, 1, 55) || x'7ffffff0' || substr(Summary, 60) as "
              "blob) where LensProfileId = 1",
              "update LensIndex set Summary = cast(x'02' || substr(Summary, 2) as blob) where LensProfileId = 2",
              "update LensIndex set Summary = substr(Summary, 1, 30) where LensProfileId = 3",
              "update CameraIndex set Summary = x'01ffffff00'"})
            ASSERT_TRUE(query.exec(QLatin1String(statement))) << statement;
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damage"));

    auto manager = makeManager();
    LensProfileList found;
    manager->findLensProfiles(QStringLiteral("Example"), QStringLiteral("Body B"), QString(),
                              QStringLiteral("Example 35mm f/2"), found);
    // Lens 2 is the one expected, and its index row has the wrong form. Still exactly one lens is
    // found, so the damaged rows of the other two do not add false matches either.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->lens()->model, QStringLiteral("Example 35mm f/2"));
    // The crop factor comes from the camera, whose index row is damaged as well.
    EXPECT_DOUBLE_EQ(found[0]->cameraCropFactor(), 1.5);
    LensProfileList fixed;
    manager->fixedLensProfiles(QStringLiteral("Canon"), QStringLiteral("Canon PowerShot S100"), fixed);
    ASSERT_EQ(fixed.size(), 1);
    EXPECT_DOUBLE_EQ(fixed[0]->cameraCropFactor(), 4.62);
}

// First the blacklist at an import, then a profile of the user's that joins the stored ones at the
// next start.
TEST_F(LensProfileManagerTest, BlacklistAndUserProfiles)
{
    writeFile(lensFolder.filePath(QStringLiteral("a.xml")), smallDatabase);
    // maker:Other takes that maker out. The entry with a blank after the colon does not take out
    // Example, as the list of makers below shows, and x:y:z fits no known form and changes
    // nothing.
    writeFile(lensFolder.filePath(QStringLiteral("BrackenfoldBlacklist.txt")),
              "maker:Other\nmaker: Example\nfile:b.xml\nx:y:z\n");
    // This file cannot be parsed. The import still reports 0 refused files because the blacklist
    // names b.xml and it is passed over.
    writeFile(lensFolder.filePath(QStringLiteral("b.xml")), "<not xml");
    auto manager = makeManager();
    EXPECT_EQ(manager->importLensProfiles(lensFolder.path()), 0);
    QStringList makers;
    manager->makers(makers);
    EXPECT_EQ(makers, (QStringList{QStringLiteral("Canon"), QStringLiteral("Example")}));

    // User files load into the database in memory at the next start.
    QDir().mkpath(userFolder.filePath(QStringLiteral("LensProfiles")));
    writeFile(userFolder.filePath(QStringLiteral("LensProfiles/mine.xml")),
              "<lensdatabase><lens><maker>Mine</maker><model>Mine 28mm f/2.8</model></lens></lensdatabase>");
    // The first manager is destroyed before the second opens the same database.
    manager.reset();
    auto second = makeManager();
    makers.clear();
    second->makers(makers);
    // Canon and Example come from the stored import, and Mine from the user's folder without
    // another import.
    EXPECT_EQ(makers, (QStringList{QStringLiteral("Canon"), QStringLiteral("Example"), QStringLiteral("Mine")}));
}

// The user's lens folder holds the user's own files: a link planted there
// under a profile's or the blacklist's name, or another user's profile, is
// not read; the user's own profile is.
TEST_F(LensProfileManagerTest, UserProfilesAreReadOnlyFromTheUsersOwnFiles)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    const QString folder = userFolder.filePath(QStringLiteral("LensProfiles"));
    QDir().mkpath(folder);
    ASSERT_TRUE(OtherUsersLinks::share(folder));
    // Makes a profile whose maker names the file it came from, so the list of makers at the end
    // tells exactly which files were read.
    const auto lens = [](const char* maker) {
        return QByteArray("<lensdatabase><lens><maker>") + maker + "</maker><model>" + maker +
               " 28mm f/2.8</model></lens></lensdatabase>";
    };
    writeFile(folder + QStringLiteral("/mine.xml"), lens("Mine"));
    writeFile(lensFolder.filePath(QStringLiteral("theirs.xml")), lens("Linked"));
    // This blacklist would hide the user's own profile if the link to it were followed, so Mine in
    // the result also proves that it was not.
    writeFile(lensFolder.filePath(QStringLiteral("blacklist.txt")), "maker:Mine\n");
    writeFile(folder + QStringLiteral("/their file.xml"), lens("Theirs"));
    // The files change owner only after their content is written.
    for (const QString& path : {lensFolder.filePath(QStringLiteral("theirs.xml")),
                                lensFolder.filePath(QStringLiteral("blacklist.txt")), folder + QStringLiteral("/their file.xml")})
        ASSERT_TRUE(OtherUsersLinks::giveAway(path));
    ASSERT_TRUE(OtherUsersLinks::plant(folder + QStringLiteral("/their link.xml"), lensFolder.filePath(QStringLiteral("theirs.xml"))));
    ASSERT_TRUE(OtherUsersLinks::plant(folder + QStringLiteral("/BrackenfoldBlacklist.txt"),
                                       lensFolder.filePath(QStringLiteral("blacklist.txt"))));
    auto manager = makeManager();
    QStringList makers;
    manager->makers(makers);
    // Nothing was imported, so every maker here would come from the user folder. Linked would mean
    // the link was followed, Theirs that another user's file was read, and an empty list that the
    // planted blacklist took effect.
    EXPECT_EQ(makers, QStringList{QStringLiteral("Mine")});
}

// A first start copies the factory database instead of building its own,
// unless the lens data changed since it was made or it does not open; then
// the cache is built from the data as without one.
TEST_F(LensProfileManagerTest, AFirstStartCopiesTheFactoryDatabaseOfTheSameData)
{
    const QByteArray second =
        "<lensdatabase><lens><maker>Second</maker><model>Second 50mm f/1.4</model></lens></lensdatabase>";
    // The first three flags set the scene, and built is the outcome: whether the cache is made
    // from the data instead of copied.
    struct Case
    {
        const char* what;
        bool factoryFromSameData;
        bool damagedFactory;
        bool installed;
        bool built;
    };
    const Case cases[] = {
        {"same data", true, false, true, false},
        {"data changed since", false, false, true, true},
        {"factory file damaged", true, true, true, true},
        {"install tree without it", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir data, factory, cache;
        writeFile(data.filePath(QStringLiteral("a.xml")), smallDatabase);
        // The factory database has to be made before b.xml is added, so that in the second case
        // the folder no longer matches the checksum the factory database carries.
        buildFactoryDatabase(data.path(), factory.path());
        const QString factoryFile = factory.filePath(QStringLiteral("LensProfiles.db"));
        ASSERT_TRUE(QFileInfo(factoryFile).size() > 0);
        if (!c.factoryFromSameData)
            writeFile(data.filePath(QStringLiteral("b.xml")), second);
        // The lens data stays the same in this case, so the file that does not open is the only
        // reason left to build.
        if (c.damagedFactory)
            writeFile(factoryFile, "not a database at all, and long enough to look like a header of one");
        if (!c.installed) {
            ASSERT_TRUE(QFile::remove(factoryFile));
        }

        LensProfileManager manager(QStringLiteral("first-start"));
        // All sources are set before initialize(), which starts the work that uses them.
        manager.setSourceFolder(data.path());
        manager.setFactoryDatabase(factoryFile);
        manager.setUserFolder(userFolder.filePath(QStringLiteral("none")));
        manager.initialize(cache.path());
        manager.waitForInitialized();
        ASSERT_TRUE(manager.shipped()->isUsable());
        // Building writes a log beside the database and copying does not, so the log's presence
        // tells which way was taken.
        EXPECT_EQ(QFileInfo::exists(cache.filePath(QStringLiteral("LensProfiles.log"))), c.built);
        // Copied or built, the cache must carry the checksum of the present data.
        EXPECT_EQ(manager.shipped()->getChecksum(), LensProfileManager::folderChecksum(data.path()));
        LensProfileList found;
        manager.lensProfilesForModel(QStringLiteral("Example 35mm f/2"), found);
        EXPECT_EQ(found.size(), 1);
        found.clear();
        manager.lensProfilesForModel(QStringLiteral("Second 50mm f/1.4"), found);
        // Only the case with the added b.xml can know this lens. Finding none there would mean
        // that an outdated factory database was copied.
        EXPECT_EQ(found.size(), c.factoryFromSameData ? 0 : 1);
        // The copy goes in whole or not at all: no part of it is left over.
        EXPECT_TRUE(QDir(cache.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

// The copy's part file under its name in the cache folder is written only
// as the user's own file: a link (to a file or to none) or another user's
// file there is set aside, and the copy made in a new file of the user's.
TEST_F(LensProfileManagerTest, TheFirstStartsCopyNeverWritesThroughALinkAtItsPartsName)
{
    struct Case
    {
        const char* what;
        bool victimExists;
        bool link;
    } const cases[] = {
        {"a link to another file", true, true},
        {"a link to no file", false, true},
        {"another user's file", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the last case needs a second user. It is passed over with a message instead of
        // GTEST_SKIP, which would leave the test and mark the link cases as skipped too.
        if (!c.link && !OtherUsersLinks::canPlayAnotherUser()) {
            std::cout << "skipped: " << OtherUsersLinks::skipReason() << '\n';
            continue;
        }
        QTemporaryDir data, factory, cache, elsewhere;
        writeFile(data.filePath(QStringLiteral("a.xml")), smallDatabase);
        buildFactoryDatabase(data.path(), factory.path());
        const QString victim = elsewhere.filePath(QStringLiteral("victim"));
        if (c.victimExists)
            writeFile(victim, "victim's");
        // The manager runs inside this process, so the test can work out the very name its copy
        // will use from its own pid.
        const QString part = cache.filePath(QStringLiteral("LensProfiles.db.%1.part").arg(QCoreApplication::applicationPid()));
        // The link is made at the part's name and points to the victim. A symbolic link can point
        // to a file that does not exist, which is the second case.
        if (c.link)
            ASSERT_TRUE(QFile::link(victim, part));
        else
            ASSERT_TRUE(QFile::copy(victim, part) && OtherUsersLinks::giveAway(part));
        // The list covers the whole run of the program, including earlier cases, so only its
        // growth by one is checked further down.
        const int told = OwnFile::setAsideThisRun().size();

        LensProfileManager manager(QStringLiteral("first-start"));
        manager.setSourceFolder(data.path());
        manager.setFactoryDatabase(factory.filePath(QStringLiteral("LensProfiles.db")));
        manager.setUserFolder(userFolder.filePath(QStringLiteral("none")));
        manager.initialize(cache.path());
        manager.waitForInitialized();

        // In the case without a victim this shows that the copy did not create the file the link
        // points to.
        EXPECT_EQ(QFileInfo::exists(victim), c.victimExists);
        if (c.victimExists)
            EXPECT_EQ(readFile(victim), QByteArray("victim's"));
        EXPECT_EQ(OwnFile::setAsideThisRun().size(), told + 1);
        ASSERT_TRUE(manager.shipped()->isUsable());
        // Copied, not built from the data.
        EXPECT_FALSE(QFileInfo::exists(cache.filePath(QStringLiteral("LensProfiles.log"))));
        // The finished database has to pass the same ownership check as the part did.
        EXPECT_TRUE(OwnFile::problem(cache.filePath(QStringLiteral("LensProfiles.db"))).isEmpty());
        // Once the copy is in place its part is gone, as after any first start.
        EXPECT_FALSE(QFileInfo::exists(part));
    }
}

// Whether another process holds a lock on the file, as a writer of a part
// does through its copy.
bool lockedElsewhere(const QString& path)
{
    // O_CLOEXEC keeps this descriptor out of processes the test starts, so a lock taken here
    // cannot live on in them.
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    // flock belongs to the opening of a file, not to the process, so a lock taken through another
    // descriptor of this same process counts as well. LOCK_NB returns at once instead of waiting,
    // and a lock won by the attempt is given up again by the close.
    const bool locked = ::flock(file, LOCK_EX | LOCK_NB) != 0;
    ::close(file);
    return locked;
}

TEST_F(LensProfileManagerTest, AFirstStartRemovesPartFilesOfStartsThatNoLongerRun)
{
    // A real process that has ended: its pid names a crashed start's copy.
    const pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        _exit(0);
    // Waiting also collects the child, so its pid does not linger as that of a finished process
    // still listed by the system.
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);

    QTemporaryDir data, factory, cache;
    writeFile(data.filePath(QStringLiteral("a.xml")), smallDatabase);
    buildFactoryDatabase(data.path(), factory.path());
    // A running process that took a crashed start's pid, and one that holds
    // the lock on a part of its own pid's name as a start copying does: the
    // shell opens it, flock(1) locks it, and the shell becomes sleep.
    QProcess reused;
    reused.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(reused.waitForStarted());
    QProcess writer;
    // The sh after the script becomes $0 and the cache folder $1. The shell's $$ is its own pid,
    // and exec keeps both the pid and the open descriptor 9, so sleep goes on holding the lock
    // under the name that writer.processId() gives.
    writer.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("exec 9>>\"$1/LensProfiles.db.$$.part\" && flock 9 && exec sleep 60"),
                  QStringLiteral("sh"), cache.path()});
    ASSERT_TRUE(writer.waitForStarted());
    const QString writerPart = QStringLiteral("LensProfiles.db.%1.part").arg(writer.processId());
    // waitForStarted only says that the shell runs; the lock comes a moment later, and starting
    // the manager before it would let the part be removed.
    ASSERT_TRUE(waitFor([&] { return lockedElsewhere(cache.filePath(writerPart)); }));
    struct Case
    {
        QString name;
        bool kept;
    };
    // The second case is the telling one: its process is alive but holds no lock, so it is the
    // lock and not the living pid that keeps a part. The third and fourth names do not have the
    // form of this database's parts and must be left alone.
    const Case cases[] = {
        {QStringLiteral("LensProfiles.db.%1.part").arg(ended), false},
        {QStringLiteral("LensProfiles.db.%1.part").arg(reused.processId()), false},
        {QStringLiteral("LensProfiles.db.x.part"), true},
        {QStringLiteral("Other.db.%1.part").arg(ended), true},
        {writerPart, true},
    };
    for (const Case& c : cases) {
        // The shell has already created the writer's part, so the test leaves that file as it is.
        if (c.name != writerPart)
            writeFile(cache.filePath(c.name), "partial copy");
    }

    LensProfileManager manager(QStringLiteral("first-start"));
    // No source folder is set here: the factory database alone is enough for a usable start.
    manager.setFactoryDatabase(factory.filePath(QStringLiteral("LensProfiles.db")));
    manager.setUserFolder(userFolder.filePath(QStringLiteral("none")));
    manager.initialize(cache.path());
    manager.waitForInitialized();
    ASSERT_TRUE(manager.shipped()->isUsable());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(QFileInfo::exists(cache.filePath(c.name)), c.kept);
    }
    // The start's own copy leaves no lock behind on the database.
    EXPECT_FALSE(lockedElsewhere(cache.filePath(QStringLiteral("LensProfiles.db"))));
    // The processes end with their QProcess.
}

// Whether a flock of this process waits on the file of that inode, as the
// kernel's list of locks shows a request that waits ("->").
bool lockWaitedFor(ino_t inode)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    // A waiting thread is listed under the pid of its whole process, so this matches the manager's
    // thread as well.
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    // The colon before and the blank after mark both ends of the number, so looking for inode 678
    // does not match a field ending in :5678.
    const QByteArray file = ':' + QByteArray::number(quint64(inode)) + ' ';
    for (const QByteArray& line : locks.readAll().split('\n')) {
        // A waiting line reads like "1: -> FLOCK ADVISORY WRITE 1234 08:01:5678 0 EOF". After the
        // split, field 1 is the arrow, 2 the kind of lock, 5 the pid and 6 the device and inode. A
        // line of a granted lock has no arrow, so its fields sit one place lower and it fails the
        // first comparison.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 6 && fields.at(1) == "->" && fields.at(2) == "FLOCK" && fields.at(5) == pid
            && (fields.at(6) + ' ').endsWith(file))
            return true;
    }
    return false;
}

// Two first starts at once: the one whose copy ends second keeps the file
// the first put in place, which the first may have open already. The copy
// is held at its lock (the test takes the part's lock first, as the same
// process it shares a name with) until the first start's file is there.
TEST_F(LensProfileManagerTest, AFirstStartWhoseCopyEndsSecondKeepsTheFirstsFile)
{
    if (!QFileInfo(QStringLiteral("/proc/locks")).isReadable())
        GTEST_SKIP() << "the kernel's list of locks cannot be read here";
    const QByteArray second =
        "<lensdatabase><lens><maker>Second</maker><model>Second 50mm f/1.4</model></lens></lensdatabase>";
    // Two different databases are made, so that the file in the cache shows whose it is: the
    // manager's factory knows the Example lens, and the first start's file knows the Second lens.
    QTemporaryDir data, factory, firstData, first, cache;
    writeFile(data.filePath(QStringLiteral("a.xml")), smallDatabase);
    writeFile(firstData.filePath(QStringLiteral("a.xml")), second);
    buildFactoryDatabase(data.path(), factory.path());
    buildFactoryDatabase(firstData.path(), first.path());
    const QString path = cache.filePath(QStringLiteral("LensProfiles.db"));
    const QString part = path + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    const int held = ::open(QFile::encodeName(part).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    // The manager opens the part for itself, so its request has to wait for this one although both
    // belong to the same process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    struct stat partStat = {};
    // The inode is what the kernel's list shows for a lock, so it is needed to recognise the
    // manager's request.
    ASSERT_EQ(::fstat(held, &partStat), 0);

    LensProfileManager manager(QStringLiteral("first-start"));
    manager.setFactoryDatabase(factory.filePath(QStringLiteral("LensProfiles.db")));
    manager.setUserFolder(userFolder.filePath(QStringLiteral("none")));
    manager.initialize(cache.path());
    // Stored and asserted only later: a fatal assertion here would leave the test while the lock
    // is held and the manager still waits for it.
    const bool waiting = waitFor([&] { return lockWaitedFor(partStat.st_ino); });
    if (waiting) {
        // The first start's file appears only while the copy is certainly held up, which fixes the
        // order of events the test is about.
        EXPECT_TRUE(QFile::copy(first.filePath(QStringLiteral("LensProfiles.db")), path));
    }
    ::close(held);
    // This wait must come after the close above. Closing the descriptor releases the lock, and
    // before that the copy could not go on.
    manager.waitForInitialized();
    ASSERT_TRUE(waiting) << "the copy never waited on its part's lock";
    ASSERT_TRUE(manager.shipped()->isUsable());
    // Compared inside EXPECT_TRUE so that a failure prints the message and not two whole
    // databases.
    EXPECT_TRUE(readFile(path) == readFile(first.filePath(QStringLiteral("LensProfiles.db"))))
        << "the first start's file was written over";
    LensProfileList found;
    // The manager must also work with the file it found in place, and only that one holds this
    // lens.
    manager.lensProfilesForModel(QStringLiteral("Second 50mm f/1.4"), found);
    EXPECT_EQ(found.size(), 1);
    EXPECT_TRUE(QDir(cache.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty());
}

// A cache folder on a volume that keeps no file locks (NFS whose lock
// service does not answer): the first start still copies the factory
// database, and keeps a part it cannot tell from a copy under way. The test
// runs itself again with every flock failing so.
TEST_F(LensProfileManagerTest, AFolderWithoutFileLocksGetsTheCopyAndKeepsItsParts)
{
    const char* const kChild = "LV_LENS_TEST_WITHOUT_FILE_LOCKS";
    // The outer run starts the program again for this one test and judges its result. The variable
    // in the environment sends the inner run past this block, without which each run would start
    // another.
    if (!qEnvironmentVariableIsSet(kChild)) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChild, QStringLiteral("1"));
        // The loader reads LD_PRELOAD when a program starts, so the changed flock can be had only
        // in a new process.
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LV_NO_FILE_LOCKS_LIBRARY));
        // The sanitizer's runtime would otherwise insist on coming first.
        const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           sanitizer + (sanitizer.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=LensProfileManagerTest."
                                    "AFolderWithoutFileLocksGetsTheCopyAndKeepsItsParts")});
        // The limit is in milliseconds, so the inner run has two minutes.
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code alone would also be 0 if the filter matched no test or the test skipped
        // itself, so the output must say that one test passed.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    QTemporaryDir data, factory, cache;
    {
        // Shows first that flock really fails in this process as intended; otherwise everything
        // below would pass or fail for other reasons.
        const int probe = ::open(QFile::encodeName(cache.filePath(QStringLiteral("probe"))).constData(),
                                 O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(probe, 0);
        const bool locked = ::flock(probe, LOCK_EX) == 0;
        // Kept at once, because the close that follows may change errno.
        const int error = errno;
        ::close(probe);
        ASSERT_FALSE(locked);
        ASSERT_EQ(error, ENOLCK);
        // The probe goes away so that the cache folder is empty again before the leftover is put
        // into it.
        ASSERT_TRUE(QFile::remove(cache.filePath(QStringLiteral("probe"))));
    }
    const pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        _exit(0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    writeFile(data.filePath(QStringLiteral("a.xml")), smallDatabase);
    buildFactoryDatabase(data.path(), factory.path());
    // With working locks, a part named after an ended process is removed, as in the test above on
    // ended starts. Here no lock can be asked about, so the same file has to stay.
    const QString leftover = QStringLiteral("LensProfiles.db.%1.part").arg(ended);
    writeFile(cache.filePath(leftover), "partial copy");

    LensProfileManager manager(QStringLiteral("first-start"));
    manager.setSourceFolder(data.path());
    manager.setFactoryDatabase(factory.filePath(QStringLiteral("LensProfiles.db")));
    manager.setUserFolder(userFolder.filePath(QStringLiteral("none")));
    manager.initialize(cache.path());
    manager.waitForInitialized();
    ASSERT_TRUE(manager.shipped()->isUsable());
    // Copied, not built from the data.
    EXPECT_FALSE(QFileInfo::exists(cache.filePath(QStringLiteral("LensProfiles.log"))));
    LensProfileList found;
    manager.lensProfilesForModel(QStringLiteral("Example 35mm f/2"), found);
    EXPECT_EQ(found.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(cache.filePath(leftover)));
    // Nothing of this start's own copy is left over.
    const QStringList parts = QDir(cache.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
    // The joined names equal the leftover's name only if it is the single part there, and a
    // failure prints all that were found.
    EXPECT_EQ(parts.join(' ').toStdString(), leftover.toStdString());
}

// Imports the same folder twice and expects one checksum, so the value depends on the files and
// not on when or how often they were imported.
TEST_F(LensProfileManagerTest, TheSameFilesGiveTheSameChecksum)
{
    writeFile(lensFolder.filePath(QStringLiteral("a.xml")), smallDatabase);
    auto manager = makeManager();
    ASSERT_EQ(manager->importLensProfiles(lensFolder.path()), 0);
    const QByteArray checksum = manager->shipped()->getChecksum();
    EXPECT_EQ(checksum.size(), 32);
    // Same files, same checksum.
    ASSERT_EQ(manager->importLensProfiles(lensFolder.path()), 0);
    EXPECT_EQ(manager->shipped()->getChecksum(), checksum);

}

// Covers both directions: a profile file packed into a command file beside it, and a command file
// installed as a profile in the user's folder.
TEST_F(LensProfileManagerTest, PackagesCarryTheProfileAndNeverReplaceIt)
{
    const QByteArray profile =
        "<lensdatabase><lens><maker>Mine</maker><model>Mine 28mm f/2.8</model></lens></lensdatabase>";
    // A name with a blank and one with the extension in capitals: both must be accepted and keep
    // their base name, so "My Lens.xml" gives "My Lens.lumivaneCommand".
    for (const char* name : {"My Lens.xml", "UPPER.XML"}) {
        const QString path = lensFolder.filePath(QString::fromUtf8(name));
        writeFile(path, profile);
        QString command, title, text;
        ASSERT_TRUE(LensProfileManager::packageLensProfileFile(path, command, title, text)) << name;
        EXPECT_TRUE(command.endsWith(QLatin1String(".lumivaneCommand"))) << command.toStdString();
        EXPECT_EQ(QFileInfo(command).completeBaseName(), QFileInfo(path).completeBaseName());
        QFile source(path), written(command);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly) && written.open(QIODevice::ReadOnly));
        // Packing leaves the profile itself as it was, and the copy decoded from the command below
        // matches it byte for byte.
        EXPECT_EQ(source.readAll(), profile);
        const QJsonObject object = QJsonDocument::fromJson(written.readAll()).object();
        EXPECT_EQ(object.value(QStringLiteral("command")).toString(), QStringLiteral("importLensProfile"));
        EXPECT_EQ(QByteArray::fromBase64(object.value(QStringLiteral("lensProfile")).toString().toLatin1()), profile);
    }
    const QString broken = lensFolder.filePath(QStringLiteral("broken.xml"));
    writeFile(broken, "<lensdatabase><lens>");
    QString command, title, text;
    // Text that is not complete XML is refused before any command file is written.
    EXPECT_FALSE(LensProfileManager::packageLensProfileFile(broken, command, title, text));
    EXPECT_FALSE(QFileInfo::exists(lensFolder.filePath(QStringLiteral("broken.lumivaneCommand"))));

    // Installing: base name up to the first point, folder created, overwrite
    // asked, damaged commands refused with nothing written.
    const QString target = userFolder.filePath(QStringLiteral("new/LensProfiles"));
    QJsonObject good{{QStringLiteral("command"), QStringLiteral("importLensProfile")},
                     {QStringLiteral("lensProfile"), QString::fromLatin1(profile.toBase64())}};
    int asked = 0;
    // Stands for a user who refuses to overwrite, and counts how often the question is put.
    const auto decline = [&] { ++asked; return false; };
    // My.Lens.lumivaneCommand is cut at its first point and becomes My.xml. Nothing of that name
    // exists yet, so the question is not asked even though the answer would be no.
    ASSERT_TRUE(LensProfileManager::installLensProfile(QStringLiteral("/in/My.Lens.lumivaneCommand"), good, decline, target));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/My.xml")));
    EXPECT_EQ(asked, 0);
    // This name leads to the same My.xml, so now the question is asked once, and the refusal makes
    // the installation return false.
    EXPECT_FALSE(LensProfileManager::installLensProfile(QStringLiteral("/in/My.lumivaneCommand"), good, decline, target));
    EXPECT_EQ(asked, 1);
    // One command without a profile, one with characters that base64 does not have, and one that
    // decodes properly to text that is not XML.
    for (const QJsonObject& bad : {QJsonObject{{QStringLiteral("command"), QStringLiteral("importLensProfile")}},
                                   QJsonObject{{QStringLiteral("lensProfile"), QStringLiteral("%%%not base64")}},
                                   QJsonObject{{QStringLiteral("lensProfile"), QString::fromLatin1(QByteArray("<x").toBase64())}}}) {
        QString error;
        // Overwriting is always agreed to here, so the refusal cannot come from that question, and
        // each refusal has to explain itself in error.
        EXPECT_FALSE(LensProfileManager::installLensProfile(QStringLiteral("/in/Other.lumivaneCommand"), bad,
                                                            [] { return true; }, target, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Other.xml")));
}

TEST_F(LensProfileManagerTest, DebianLensDatabaseImportsWholeAndAnswersCameraNames)
{
    if (!QDir(debianLensData).exists())
        GTEST_SKIP() << "no lens database at " << debianLensData.toStdString();
    auto manager = makeManager();
    // Not one file of the installed data may be refused.
    EXPECT_EQ(manager->importLensProfiles(debianLensData), 0);
    QStringList models;
    manager->models(models);
    EXPECT_GT(models.size(), 1000);

    double crop = 0;
    manager->cameraCropFactor(QStringLiteral("Nikon Corporation"), QStringLiteral("Nikon D7000"), crop);
    EXPECT_DOUBLE_EQ(crop, 1.523);

    LensProfileList fixed;
    manager->fixedLensProfiles(QStringLiteral("Canon"), QStringLiteral("Canon PowerShot S100"), fixed);
    ASSERT_FALSE(fixed.isEmpty());
    EXPECT_EQ(fixed[0]->lens()->model, QStringLiteral("Canon PowerShot S100 & compatibles"));
    EXPECT_TRUE(fixed[0]->lens()->mounts.contains(QStringLiteral("canonS100")));

    // Lens names as cameras write them into their files.
    struct Case
    {
        const char* cameraMaker;
        const char* cameraModel;
        const char* lens;
        const char* expected; // null: no entry fits
        double lensCropFactor;
    };
    // Makers, bodies and lenses differ from the stored names in case, spacing and added words:
    // "EF24-105mm" has to find "Canon EF 24-105mm". The expected names and factors are those of
    // the installed data.
    const Case cases[] = {
        {"Canon", "Canon EOS 5D Mark II", "EF24-105mm f/4L IS USM", "Canon EF 24-105mm f/4L IS USM", 1},
        {"NIKON CORPORATION", "NIKON D7000", "AF-S DX Zoom-Nikkor 18-55mm f/3.5-5.6G ED",
         "Nikon AF-S DX Zoom-Nikkor 18-55mm f/3.5-5.6G ED", 1.528},
        {"Fujifilm", "X-T2", "XF18-55mmF2.8-4 R LM OIS", "XF18-55mmF2.8-4 R LM OIS", 1.529},
        {"Panasonic", "DMC-GH4", "Lumix G Vario 14-42mm f/3.5-5.6 II",
         "Lumix G Vario 14-42mm f/3.5-5.6 II Asph. Mega OIS", 2},
        {"OLYMPUS IMAGING CORP.", "E-M5MarkII", "M.Zuiko Digital ED 12-40mm f/2.8 Pro",
         "Olympus M.Zuiko Digital ED 12-40mm f/2.8 Pro", 2},
        // Two entries of one lens, calibrated on a full-frame and on an
        // APS-C body: each body gets the one of its own crop factor.
        {"Sony", "ILCE-7M3", "FE 24-70mm f/4 ZA OSS", "FE 24-70mm f/4 ZA OSS", 1},
        {"Sony", "ILCE-6000", "FE 24-70mm f/4 ZA OSS", "FE 24-70mm f/4 ZA OSS", 1.534},
        {"Canon", "Canon EOS 5D Mark II", "EF 1234mm f/9 Imaginary", nullptr, 0},
    };
    for (const Case& c : cases) {
        LensProfileList found;
        manager->findLensProfiles(QString::fromUtf8(c.cameraMaker), QString::fromUtf8(c.cameraModel), QString(),
                                  QString::fromUtf8(c.lens), found);
        // A lens that no entry fits must give an empty list, not the nearest name.
        if (!c.expected) {
            EXPECT_TRUE(found.isEmpty()) << c.lens;
            continue;
        }
        ASSERT_FALSE(found.isEmpty()) << c.lens;
        EXPECT_EQ(found[0]->lens()->model, QString::fromUtf8(c.expected)) << c.lens;
        // This is the lens entry's own factor and not the camera's: the Nikon D7000 has 1.523 as a
        // body, while its lens here was calibrated at 1.528.
        EXPECT_DOUBLE_EQ(found[0]->lens()->cropFactor, c.lensCropFactor) << c.lens;
    }

    // Lookups from other threads while an import runs.
    std::atomic<bool> stop{false};
    // The answers are not checked, since they may come from before, during or after the import;
    // what counts is that asking does not crash or block. The lists are local to each turn, so the
    // threads share only the manager and the flag.
    std::thread reader([&] {
        while (!stop) {
            LensProfileList list;
            manager->findLensProfiles(QStringLiteral("Canon"), QStringLiteral("Canon EOS 5D Mark II"), QString(),
                                      QStringLiteral("EF24-105mm f/4L IS USM"), list);
            QStringList makers;
            manager->makers(makers);
        }
    });
    // An EXPECT and not an ASSERT: leaving the test here would destroy a thread that was not
    // joined, which ends the whole program.
    EXPECT_EQ(manager->importLensProfiles(debianLensData), 0);
    stop = true;
    reader.join();
}

// Reads the stored bytes of every lens past the manager and decodes each on its own, so a single
// entry that does not survive storing is noticed even if no search would meet it.
TEST_F(LensProfileManagerTest, EveryStoredEntryDecodesAgain)
{
    if (!QDir(debianLensData).exists())
        GTEST_SKIP() << "no lens database at " << debianLensData.toStdString();
    auto manager = makeManager();
    ASSERT_EQ(manager->importLensProfiles(debianLensData), 0);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
    db.setDatabaseName(shipped.filePath(QStringLiteral("LensProfiles.db")));
    ASSERT_TRUE(db.open());
    int rows = 0, decoded = 0;
    {
        // The block ends the query before the connection is closed and removed below.
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("select bytes from LensProfile")));
        while (query.next()) {
            ++rows;
            // The comparison adds 1 for an entry that decodes and 0 for a null result.
            decoded += LensProfileDatabase::lensProfileFromBytes(query.value(0)) != nullptr;
        }
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    // Without this, an empty table would pass the next check with 0 equal to 0.
    EXPECT_GT(rows, 1000);
    EXPECT_EQ(decoded, rows);
}

} // namespace
