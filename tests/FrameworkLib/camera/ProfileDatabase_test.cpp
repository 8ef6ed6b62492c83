/*
 * Exercises a SQLite profile database through a small subclass, and a detector that tells whether
 * profile files or the database checksum differ from those of an earlier run. The database tests
 * that need a file work in a temporary directory, and look at the result from outside the class,
 * over a second connection or by comparing the file's bytes. Several inner blocks end one database
 * object before the next one opens the same path. The detector tests share one QSettings group,
 * through which a new detector sees what an earlier one stored, so the order of their calls
 * matters.
 */
#include "ProfileChangeDetector.h"
#include "ProfileDatabase.h"

#include "CameraProfileFiles.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

namespace {

// A profile database with one table of its own that counts the calls open
// makes of it.
class CountingDatabase : public ProfileDatabase
{
public:
    // The version is the schema version this object expects, and upgrades is the answer it gives
    // when asked to upgrade. The default of 2 leaves version 1 free for making an older file.
    explicit CountingDatabase(int version = 2, bool upgrades = true)
        : ProfileDatabase(QStringLiteral("Test"), version)
        , upgrades(upgrades)
    {
        setObjectName(QStringLiteral("CountingDatabase-Test"));
    }

    int creates = 0;
    // Stays 0 until open asks for an upgrade. The tests make files from version 1 up, so 0 can
    // stand for "not asked".
    int upgradedFrom = 0;
    bool upgrades;
    // A statement of a later version that prepareQueries prepares, if any.
    QString laterStatement;

protected:
    bool createTables() override
    {
        // Counted before the statement runs, so an attempt that fails counts as well.
        ++creates;
        return run(QStringLiteral("create table Thing ( Value text )"));
    }
    // With an empty laterStatement nothing is prepared here and the base class has no extra query
    // to fail on. A statement naming a table the file lacks makes the preparation fail, which is
    // how a schema too old for its queries is imitated.
    void prepareQueries() override
    {
        if (!laterStatement.isEmpty())
            later = prepared(laterStatement);
    }
    QSqlQuery later;
    bool clearTables() override { return run(QStringLiteral("delete from Thing")); }

public:
    // Rows of about a kilobyte each.
    bool fill(int rows)
    {
        // The letter cycles through the alphabet: row 0 is 1000 times 'a', row 25 'z' and row 26
        // 'a' again. 400 rows make about 400 kB, or roughly 100 pages of 4096 bytes. The first
        // insert that fails ends the loop.
        for (int i = 0; i < rows; ++i) {
            if (!run(QStringLiteral("insert into Thing values ( '%1' )").arg(QString(1000, QLatin1Char('a' + i % 26)))))
                return false;
        }
        return true;
    }

protected:
    bool upgrade(int found) override
    {
        // Recorded before the answer is given, so a refused upgrade leaves its trace too. No table
        // is altered, since Thing looks the same in the versions used here.
        upgradedFrom = found;
        return upgrades;
    }
};

// Reads one value of a database file over a connection of its own.
QVariant queryValue(const QString& path, const QString& statement)
{
    // Declared outside the block because the connection and its query must be gone before
    // removeDatabase runs; Qt warns about a connection still in use and its queries stop working.
    // If the file doesn't open or the statement yields no row, the value stays invalid, which
    // toInt turns into 0.
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(statement) && query.next())
                value = query.value(0);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return value;
}

// Changes the version in the file without going through ProfileDatabase, to imitate a file left by
// another version. The function returns void because the ASSERT macros leave it with a plain
// return.
void stampVersion(const QString& path, int version)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stamp"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("pragma user_version = %1").arg(version)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("stamp"));
}

} // namespace

// Scrambling works in place, keeps the length and is its own inverse, so the same call serves both
// directions. The check for a difference after the first call matters: a function that did nothing
// would pass the round trip as well.
TEST(ProfileDatabase, ScramblingTwiceGivesTheBytesBack)
{
    QByteArray bytes("ABC");
    ProfileDatabase::scramble(bytes);
    EXPECT_EQ(bytes.size(), 3);
    EXPECT_NE(bytes, QByteArray("ABC"));
    ProfileDatabase::scramble(bytes);
    EXPECT_EQ(bytes, QByteArray("ABC"));
    QByteArray empty;
    ProfileDatabase::scramble(empty);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(ProfileDatabase, ANewFileIsStampedAndSetUpOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profiles.db"));
    {
        CountingDatabase database;
        database.open(path);
        EXPECT_TRUE(database.isUsable()) << database.lastError().toStdString();
        EXPECT_EQ(database.creates, 1);
        EXPECT_EQ(database.databasePath(), path);
    }
    // Read after the block has ended the first object, so the values come from what reached the
    // file.
    EXPECT_EQ(queryValue(path, QStringLiteral("pragma user_version")).toInt(), 2);
    EXPECT_EQ(queryValue(path, QStringLiteral("select count(*) from Thing")).toInt(), 0);
    // The subclass creates only Thing, so the Attribute table has to come from the base class.
    EXPECT_EQ(queryValue(path, QStringLiteral("select count(*) from Attribute")).toInt(), 0);
    // The version in the file now equals the expected 2, so the second open must neither create
    // tables nor ask for an upgrade.
    CountingDatabase again;
    again.open(path);
    EXPECT_TRUE(again.isUsable());
    EXPECT_EQ(again.creates, 0);
    EXPECT_EQ(again.upgradedFrom, 0);
}

TEST(ProfileDatabase, OlderFilesAreUpgradedAndNewerOnesLeftAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profiles.db"));
    {
        // Makes a version 1 file with some content, so that the next block can show the content
        // surviving the upgrade.
        CountingDatabase first(1);
        first.open(path);
        first.setChecksum("abc");
    }
    {
        CountingDatabase upgrading(3);
        upgrading.open(path);
        // The upgrade is asked for once, from the version found, and not step by step: a second
        // call for version 2 would have left 2 here.
        EXPECT_EQ(upgrading.upgradedFrom, 1);
        EXPECT_TRUE(upgrading.isUsable());
        EXPECT_EQ(upgrading.getChecksum(), QByteArray("abc"));
    }
    EXPECT_EQ(queryValue(path, QStringLiteral("pragma user_version")).toInt(), 3);

    // A failed upgrade leaves the file as it was and unused.
    stampVersion(path, 1);
    // The file is back at version 1, but this object refuses the upgrade. The checksum "abc" is
    // still stored, yet getChecksum answers with nothing, because an unusable database gives out
    // no content.
    CountingDatabase failing(3, false);
    failing.open(path);
    EXPECT_FALSE(failing.isUsable());
    EXPECT_TRUE(failing.getChecksum().isEmpty());

    CountingDatabase older(1);
    // The stamp has to come before the open, which reads the version and finds 5 where it knows
    // only 1.
    stampVersion(path, 5);
    older.open(path);
    EXPECT_FALSE(older.isUsable());
    EXPECT_TRUE(older.getChecksum().isEmpty());
    EXPECT_NE(older.lastError().indexOf(QStringLiteral("newer")), -1) << older.lastError().toStdString();
    // The refused open must not have written its own version 1 over the 5.
    EXPECT_EQ(queryValue(path, QStringLiteral("pragma user_version")).toInt(), 5);
}

// A file opened for reading only (a machine-wide one) is never made,
// stamped, upgraded or written: a missing one stays missing, an older one
// stays as it was and is read as it stands when the queries fit it (else
// left unused, with why), one of its version is read.
TEST(ProfileDatabase, AReadOnlyOpenMakesChangesAndUpgradesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profiles.db"));
    CountingDatabase missing;
    missing.open(path, ProfileDatabase::Access::ReadOnly);
    EXPECT_FALSE(missing.isUsable());
    EXPECT_TRUE(missing.isReadOnly());
    EXPECT_NE(missing.lastError().indexOf(QStringLiteral("does not exist")), -1) << missing.lastError().toStdString();
    // Opening a missing SQLite file for writing would normally create it. Hidden entries are
    // listed too, so any leftover file would show.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    {
        CountingDatabase first(1);
        first.open(path);
        first.setChecksum("abc");
    }
    // Taken once the writing object is gone. The later comparisons are of whole files, so a
    // changed version stamp would show just as a changed row would.
    const QByteArray older = CameraProfileFiles::readFile(path);
    // Expects version 2 but finds 1. Its laterStatement is empty, so the queries fit the old
    // tables and the file is read without an upgrade.
    CountingDatabase newer(2);
    newer.open(path, ProfileDatabase::Access::ReadOnly);
    ASSERT_TRUE(newer.isUsable()) << newer.lastError().toStdString();
    EXPECT_EQ(newer.getChecksum(), QByteArray("abc"));
    EXPECT_EQ(newer.upgradedFrom, 0);
    EXPECT_EQ(CameraProfileFiles::readFile(path), older);

    // One whose queries need a table the older file lacks.
    CountingDatabase needsMore(2);
    // The file has no table LaterThing, so preparing this statement fails. It must be set before
    // open, which is when the queries are prepared.
    needsMore.laterStatement = QStringLiteral("select Value from LaterThing");
    needsMore.open(path, ProfileDatabase::Access::ReadOnly);
    EXPECT_FALSE(needsMore.isUsable());
    EXPECT_TRUE(needsMore.getChecksum().isEmpty());
    // The message has to name both versions as well as the missing table, so that a user learns
    // that the file's age is the reason.
    EXPECT_NE(needsMore.lastError().indexOf(QStringLiteral("schema version 1, older than 2")), -1)
        << needsMore.lastError().toStdString();
    EXPECT_NE(needsMore.lastError().indexOf(QStringLiteral("LaterThing")), -1) << needsMore.lastError().toStdString();
    EXPECT_EQ(needsMore.upgradedFrom, 0);
    EXPECT_EQ(CameraProfileFiles::readFile(path), older);

    CountingDatabase same(1);
    same.open(path, ProfileDatabase::Access::ReadOnly);
    ASSERT_TRUE(same.isUsable()) << same.lastError().toStdString();
    EXPECT_EQ(same.getChecksum(), QByteArray("abc"));
    // A write on a read-only database must have no effect on the file, even though the versions
    // match and the database is usable.
    same.setChecksum("changed");
    EXPECT_EQ(CameraProfileFiles::readFile(path), older);
    // The directory listing also rules out side files, such as a journal, left next to the
    // database.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("profiles.db")});
}

TEST(ProfileDatabase, AFileThatIsNoDatabaseIsReportedAndKeptAsItIs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CameraProfiles.db"));
    // 22 characters times 200 give 4400 bytes, well beyond SQLite's 100-byte header, so the
    // content is what gets the file refused. An empty file would not do, as SQLite takes that for
    // a new database.
    const QByteArray junk = QByteArray("not a database at all ").repeated(200);
    ASSERT_TRUE(CameraProfileFiles::writeFile(path, junk));
    CountingDatabase database;
    database.open(path);
    EXPECT_FALSE(database.isUsable());
    EXPECT_NE(database.lastError().indexOf(QStringLiteral("not a profile database")), -1)
        << database.lastError().toStdString();
    // Once open has failed, writing and clearing must do nothing, and transaction must return
    // false so that callers don't start filling. The file comparison below covers all three calls.
    database.setChecksum("abc");
    database.clear();
    EXPECT_FALSE(database.transaction());
    EXPECT_EQ(CameraProfileFiles::readFile(path), junk);
}

TEST(ProfileDatabase, TheChecksumIsOneRowThatClearRemoves)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profiles.db"));
    CountingDatabase database;
    database.open(path);
    EXPECT_TRUE(database.getChecksum().isEmpty());
    // The literal is split because "\034" would be read as a single octal escape. The length of 5
    // is given because the constructor would otherwise stop at the zero byte; the checksum must be
    // stored as binary data and not as text ending there.
    const QByteArray withZero("12\0" "34", 5);
    database.setChecksum("first");
    database.setChecksum(withZero);
    EXPECT_EQ(database.getChecksum(), withZero);
    // Two calls of setChecksum leave one row, so the second replaces the first instead of adding
    // to it.
    EXPECT_EQ(queryValue(path, QStringLiteral("select count(*) from Attribute where Key = 'Checksum'")).toInt(), 1);
    // The subclass's clearTables deletes only from Thing, so removing the checksum is the work of
    // the base class's clear.
    database.clear();
    EXPECT_TRUE(database.getChecksum().isEmpty());

    CountingDatabase memory;
    // SQLite's name for a database held in memory; open must pass it on and not treat it as a file
    // path.
    memory.open(QStringLiteral(":memory:"));
    memory.setChecksum("0123456789abcdef");
    EXPECT_EQ(memory.getChecksum(), QByteArray("0123456789abcdef"));
}

// Cleared rows give their space back; a file without free pages keeps its
// rows and its size.
TEST(ProfileDatabase, ClearedRowsGiveTheirSpaceBackAndAFullFileKeepsItsRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profiles.db"));
    CountingDatabase database;
    database.open(path);
    // One transaction around the fill means one commit for 400 inserts instead of one each. The
    // probe connection can see the rows only after the commit.
    ASSERT_TRUE(database.transaction());
    ASSERT_TRUE(database.fill(400));
    ASSERT_TRUE(database.commit());
    const int filledPages = queryValue(path, QStringLiteral("pragma page_count")).toInt();
    // Makes sure the file is large enough for the later limits to mean something: more than 50
    // pages before, fewer than 10 after.
    ASSERT_GT(filledPages, 50);
    ASSERT_EQ(queryValue(path, QStringLiteral("pragma freelist_count")).toInt(), 0);
    // No page is free, so vacuum has nothing to give back and must leave rows and size alone.
    database.vacuum();
    EXPECT_EQ(queryValue(path, QStringLiteral("pragma page_count")).toInt(), filledPages);
    EXPECT_EQ(queryValue(path, QStringLiteral("select count(*) from Thing")).toInt(), 400);

    database.clearRows();
    // SQLite keeps the pages of deleted rows in a list of free pages, so the file doesn't shrink
    // until the vacuum below.
    EXPECT_GT(queryValue(path, QStringLiteral("pragma freelist_count")).toInt(), 50);
    database.vacuum();
    EXPECT_EQ(queryValue(path, QStringLiteral("pragma freelist_count")).toInt(), 0);
    EXPECT_LT(queryValue(path, QStringLiteral("pragma page_count")).toInt(), 10);
    EXPECT_EQ(queryValue(path, QStringLiteral("select count(*) from Thing")).toInt(), 0);
}

TEST(ProfileDatabase, ARolledBackFillKeepsTheEarlierContent)
{
    QTemporaryDir dir;
    CountingDatabase database;
    database.open(dir.filePath(QStringLiteral("profiles.db")));
    // Set outside the transaction, so it is already stored when the transaction starts.
    database.setChecksum("old");
    ASSERT_TRUE(database.transaction());
    // Clearing must join the transaction the caller has opened. If it committed on its own, the
    // rollback could no longer bring "old" back.
    database.clearRows();
    database.setChecksum("new");
    database.rollback();
    EXPECT_EQ(database.getChecksum(), QByteArray("old"));
}

namespace {

// Keeps a temporary folder for profile files and one settings group for a test. The group is
// removed before the test as well as after it, since a run that broke off may have left values
// behind.
class ProfileChangeDetectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QSettings().remove(group);
    }
    void TearDown() override { QSettings().remove(group); }

    // Plays one program run: a fresh detector compares the folder and the checksum with what the
    // group holds, and leaves the new state for the next call. A second call with nothing changed
    // therefore returns false.
    bool detect(const QByteArray& checksum)
    {
        ProfileChangeDetector detector;
        EXPECT_FALSE(detector.wasChecked());
        detector.detect(group, checksum, folder.path(), {QStringLiteral("*.cameraProfile"), QStringLiteral("*.dcp")});
        EXPECT_TRUE(detector.wasChecked());
        return detector.hasChanged();
    }

    void touch(const QString& name, qint64 secondsAgo)
    {
        // ReadWrite creates a missing file and keeps the content of an existing one. The time is
        // set explicitly, so two touches differ, say 100 and 50 seconds ago, without the test
        // having to wait.
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
    }

    QTemporaryDir folder;
    const QString group = QStringLiteral("ProfileChangeDetectorTest");
};

} // namespace

TEST_F(ProfileChangeDetectorTest, AFirstRunChangesOnlyWithUserFiles)
{
    EXPECT_FALSE(detect("sum"));
    EXPECT_FALSE(detect("sum"));
    // Matches neither pattern, so it must not count as a profile.
    touch(QStringLiteral("other.txt"), 10);
    EXPECT_FALSE(detect("sum"));
    // Forgets the stored state, which makes the next call a first run again, this time with a
    // matching file in the folder.
    QSettings().remove(group);
    touch(QStringLiteral("a.cameraProfile"), 10);
    EXPECT_TRUE(detect("sum"));
}

TEST_F(ProfileChangeDetectorTest, ChangedFilesAndChecksumsAreSeenOnTheNextRun)
{
    touch(QStringLiteral("a.cameraProfile"), 100);
    touch(QStringLiteral("b.dcp"), 100);
    // Only lays down the state the cases are compared with; a first run with user files reports a
    // change anyway.
    detect("sum");
    EXPECT_FALSE(detect("sum"));

    const struct {
        const char* what;
        std::function<void()> change;
        QByteArray checksum;
    } cases[] = {
        {"new modification time", [&] { touch(QStringLiteral("a.cameraProfile"), 50); }, "sum"},
        {"removed file", [&] { QFile::remove(folder.filePath(QStringLiteral("b.dcp"))); }, "sum"},
        {"new matching file", [&] { touch(QStringLiteral("c.DCP.dcp"), 5); }, "sum"},
        {"other checksum", [] {}, "sum2"},
        {"shorter checksum", [] {}, "sum"},
    };
    // The cases build on one another: b.dcp stays removed, and the last case is a change only
    // because the one before it stored "sum2". The second detect shows that the first has stored
    // the new state.
    for (const auto& c : cases) {
        c.change();
        EXPECT_TRUE(detect(c.checksum)) << c.what;
        EXPECT_FALSE(detect(c.checksum)) << c.what;
    }
}

// Start-up asks for the folder before the database loads; the later full
// check of the same run keeps that answer and still sees a new checksum.
TEST_F(ProfileChangeDetectorTest, TheFolderAskedFirstCountsInTheFullCheck)
{
    const QStringList patterns = {QStringLiteral("*.cameraProfile"), QStringLiteral("*.dcp")};
    detect("sum");
    touch(QStringLiteral("a.dcp"), 30);
    {
        ProfileChangeDetector detector;
        EXPECT_TRUE(detector.checkFolder(group, folder.path(), patterns));
        // The first call has already stored the new file times, so comparing again would find no
        // change. The detector has to remember its first answer.
        EXPECT_TRUE(detector.checkFolder(group, folder.path(), patterns)) << "decided once per run";
        // Asking about the folder alone doesn't count as the full check; detect is still due.
        EXPECT_FALSE(detector.wasChecked());
        detector.detect(group, "sum", folder.path(), patterns);
        EXPECT_TRUE(detector.hasChanged()) << "the folder's change, though the stored times are new now";
    }
    {
        ProfileChangeDetector detector;
        // A new detector compares with the times stored in the block before and finds the folder
        // unchanged, so only the new checksum can cause the change below.
        EXPECT_FALSE(detector.checkFolder(group, folder.path(), patterns));
        detector.detect(group, "sum2", folder.path(), patterns);
        EXPECT_TRUE(detector.hasChanged()) << "the database changed";
    }
    EXPECT_FALSE(detect("sum2"));
}
