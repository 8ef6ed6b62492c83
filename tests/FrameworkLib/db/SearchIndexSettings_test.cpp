// The search table's buffer for a transaction's new terms and how it merges
// its segments, as the catalog file keeps them.
#include "CatalogTestSupport.h"
#include "DBOperationParams.h"
#include "DBUtil.h"
#include "Database.h"
#include "SearchIndexSettings.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

const int kScanBuffer = 32 << 20;
const int kMergeWidth = 16;
const int kWholeMergeSegments = 32;
// FTS5's own merge width, for a table without a setting of its own.
const int kFtsMergeWidth = 4;

// Opens the catalog file of that kind ("main" or "extra") at path, as the
// program does, and closes it.
QString openFile(const QString& path, const QString& kind = QStringLiteral("main"))
{
    Database database(kind + QStringLiteral("_db"), DBOperationParams::catalogParams());
    database.setFilePath(path);
    database.setScripts(QStringLiteral(":/sql/%1_init.sql").arg(kind), QStringLiteral(":/sql/%1_preload.sql").arg(kind));
    if (!database.initialize(false))
        return QStringLiteral("not opened");
    const bool created = database.created();
    database.shutdown();
    return created ? QStringLiteral("created") : QStringLiteral("opened");
}

QVariant storedBuffer(CatalogInspector& file)
{
    return file.value(QStringLiteral("SELECT v FROM EditsSearch_config WHERE k = 'hashsize'"));
}

QVariant storedMergeWidth(CatalogInspector& file)
{
    return file.value(QStringLiteral("SELECT v FROM EditsSearch_config WHERE k = 'automerge'"));
}

QVariant storedWholeMerge(CatalogInspector& file)
{
    return file.value(QStringLiteral("SELECT v FROM EditsSearch_config WHERE k = 'crisismerge'"));
}

// Rows as a scan writes them: one folder's path, the file name's forms and
// the capture data.
QVariantList searchRow(int i)
{
    const QString number = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
    return { QString::number(i), QStringLiteral("home photos trip%1").arg(i % 7),
             QStringLiteral("IMG_%1.jpg IMG %1 jpg .jpg").arg(number),
             QStringLiteral("Bench Folder %1 Jan 2026 Thursday").arg(i % 3) };
}

const QString kInsertRow =
    QStringLiteral("INSERT INTO EditsSearch(EditId, Path, FileName, Attributes) VALUES (?, ?, ?, ?)");

// A new catalog and one kept from before (FTS5's defaults, no row of its
// own, or other values) hold the larger buffer and the wider merge once
// opened; rows added in one transaction past the default buffer are all
// found.
TEST(SearchIndexSettings, EveryMainCatalogOpenedHoldsTheScanSettingsAndFindsEveryRow)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("lumivane.db"));
    ASSERT_EQ(openFile(path), QStringLiteral("created"));
    {
        CatalogInspector file(path);
        EXPECT_EQ(storedBuffer(file).toInt(), kScanBuffer);
        EXPECT_EQ(storedMergeWidth(file).toInt(), kMergeWidth);
        EXPECT_EQ(storedWholeMerge(file).toInt(), kWholeMergeSegments);
        EXPECT_EQ(SearchIndexSettings::pendingBytes(DBUtil::sqliteHandle(file.database())), kScanBuffer);
        EXPECT_EQ(SearchIndexSettings::mergeWidth(DBUtil::sqliteHandle(file.database())), kMergeWidth);
        EXPECT_EQ(SearchIndexSettings::wholeMergeSegments(DBUtil::sqliteHandle(file.database())), kWholeMergeSegments);
    }
    for (const QString& before : { QStringLiteral("DELETE FROM EditsSearch_config WHERE k IN ('hashsize', 'automerge', 'crisismerge')"),
                                   QStringLiteral("INSERT INTO EditsSearch(EditsSearch, rank) VALUES ('hashsize', 4096)"),
                                   QStringLiteral("INSERT INTO EditsSearch(EditsSearch, rank) VALUES ('automerge', 8)"),
                                   QStringLiteral("INSERT INTO EditsSearch(EditsSearch, rank) VALUES ('crisismerge', 16)") }) {
        {
            CatalogInspector file(path);
            ASSERT_TRUE(file.exec(before));
            EXPECT_TRUE(storedBuffer(file).toInt() != kScanBuffer || storedMergeWidth(file).toInt() != kMergeWidth ||
                        storedWholeMerge(file).toInt() != kWholeMergeSegments)
                << before.toStdString();
        }
        ASSERT_EQ(openFile(path), QStringLiteral("opened"));
        CatalogInspector file(path);
        EXPECT_EQ(storedBuffer(file).toInt(), kScanBuffer) << before.toStdString();
        EXPECT_EQ(storedMergeWidth(file).toInt(), kMergeWidth) << before.toStdString();
        EXPECT_EQ(storedWholeMerge(file).toInt(), kWholeMergeSegments) << before.toStdString();
    }

    // About 3 MB of new terms in one transaction, as a scan's.
    const int kRows = 4000;
    CatalogInspector file(path);
    ASSERT_TRUE(file.database().transaction());
    for (int i = 0; i < kRows; ++i) {
        ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO EditsSearch(EditId, Path, FileName, Attributes) VALUES (?, ?, ?, ?)"),
                              { QString::number(i), QStringLiteral("home photos trip"),
                                QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')),
                                QStringLiteral("Bench Folder 1 Jan 2026 Thursday") }));
    }
    ASSERT_TRUE(file.database().commit());
    EXPECT_EQ(file.value(QStringLiteral("SELECT COUNT(*) FROM EditsSearch WHERE EditsSearch MATCH 'thursday'")).toInt(),
              kRows);
    EXPECT_EQ(file.column(QStringLiteral("SELECT EditId FROM EditsSearch WHERE EditsSearch MATCH '03217*'")),
              QVariantList({ QStringLiteral("3217") }));
    EXPECT_EQ(file.value(QStringLiteral("SELECT COUNT(*) FROM EditsSearch WHERE EditsSearch MATCH '\"_img_03999.jpg_\"'")).toInt(), 1);
}

// The rows of one search, by id.
QVariantList found(CatalogInspector& file, const QString& search)
{
    return file.column(QStringLiteral("SELECT EditId FROM EditsSearch WHERE EditsSearch MATCH ? ORDER BY CAST(EditId AS INTEGER)"),
                       { search });
}

// The same rows, in a dozen transactions of a segment each, in a catalog
// that merges sixteen segments at a time and in one that merges four (FTS5's
// own width, so its segments were merged again while the rows went in): every
// kind of search finds the same rows in both.
TEST(SearchIndexSettings, TheWiderMergeFindsWhatFtsOwnWidthFinds)
{
    QTemporaryDir dir;
    const QString wide = QDir(dir.path()).filePath(QStringLiteral("wide.db"));
    const QString narrow = QDir(dir.path()).filePath(QStringLiteral("narrow.db"));
    ASSERT_EQ(openFile(wide), QStringLiteral("created"));
    ASSERT_EQ(openFile(narrow), QStringLiteral("created"));
    const int kTransactions = 12;
    const int kRows = 100;
    for (const QString& path : { wide, narrow }) {
        CatalogInspector file(path);
        if (path == narrow) {
            ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO EditsSearch(EditsSearch, rank) VALUES ('automerge', ?)"),
                                  { kFtsMergeWidth }));
        }
        for (int t = 0; t < kTransactions; ++t) {
            ASSERT_TRUE(file.database().transaction());
            for (int i = t * kRows; i < (t + 1) * kRows; ++i)
                ASSERT_TRUE(file.exec(kInsertRow, searchRow(i)));
            ASSERT_TRUE(file.database().commit());
        }
    }
    CatalogInspector wideFile(wide);
    CatalogInspector narrowFile(narrow);
    // Laid out differently, or the comparison below would tell nothing.
    const QString segments = QStringLiteral("SELECT COUNT(*) FROM EditsSearch_data");
    EXPECT_NE(wideFile.value(segments).toInt(), narrowFile.value(segments).toInt());

    // Inside words, whole words, word starts, word ends, the one- and
    // three-character prefixes, and phrases.
    const QStringList searches = { QStringLiteral("\"0001\"*"),       QStringLiteral("\"_img_00042.jpg_\""),
                                   QStringLiteral("\"_img\"*"),       QStringLiteral("\"pg\""),
                                   QStringLiteral("\"_pg_\""),        QStringLiteral("\"trip3\""),
                                   QStringLiteral("\"b\"*"),          QStringLiteral("\"4\"*"),
                                   QStringLiteral("\"hot\"*"),        QStringLiteral("\"older 2\"*"),
                                   QStringLiteral("\"folder 1 jan\""), QStringLiteral("\"0119\"* \"trip0\"") };
    for (const QString& search : searches)
        EXPECT_EQ(found(wideFile, search), found(narrowFile, search)) << search.toStdString();
    // 00001 and 00010 to 00019.
    EXPECT_EQ(found(wideFile, searches.at(0)).size(), 11);
    EXPECT_EQ(found(wideFile, searches.at(1)), QVariantList({ QStringLiteral("42") }));
    EXPECT_EQ(found(wideFile, searches.at(3)).size(), kTransactions * kRows);
    EXPECT_TRUE(found(wideFile, searches.at(4)).isEmpty());
    EXPECT_EQ(found(wideFile, searches.at(10)).size(), kTransactions * kRows / 3);
}

// Frames each commit of the connection added to the log; the log is
// emptied after each, so every count is one commit's.
int countCommitFrames(void* frames, sqlite3* connection, const char* database, int count)
{
    static_cast<std::vector<int>*>(frames)->push_back(count);
    sqlite3_wal_checkpoint_v2(connection, database, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    return SQLITE_OK;
}

// Past sixteen segments on a level, the merge goes a part with each of the
// following writes: no commit carries a level's whole merge, which would
// be as large as all the commits before it together.
TEST(SearchIndexSettings, ALevelOfSixteenSegmentsIsMergedAPartAtATime)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("lumivane.db"));
    ASSERT_EQ(openFile(path), QStringLiteral("created"));
    CatalogInspector file(path);
    sqlite3* handle = DBUtil::sqliteHandle(file.database());
    ASSERT_TRUE(file.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
    std::vector<int> frames;
    sqlite3_wal_hook(handle, &countCommitFrames, &frames);
    const int kTransactions = 24;
    const int kRows = 400;
    for (int t = 0; t < kTransactions; ++t) {
        ASSERT_TRUE(file.database().transaction());
        for (int i = t * kRows; i < (t + 1) * kRows; ++i)
            ASSERT_TRUE(file.exec(kInsertRow, searchRow(i)));
        ASSERT_TRUE(file.database().commit());
    }
    sqlite3_wal_hook(handle, nullptr, nullptr);
    ASSERT_EQ(int(frames.size()), kTransactions);
    const int total = std::accumulate(frames.begin(), frames.end(), 0);
    const int largest = *std::max_element(frames.begin(), frames.end());
    EXPECT_LT(largest * 5, total) << "largest commit " << largest << " of " << total << " frames";
    EXPECT_EQ(file.value(QStringLiteral("SELECT COUNT(*) FROM EditsSearch WHERE EditsSearch MATCH '\"_img_09599.jpg_\"'"))
                  .toInt(),
              1);
}

// The virtual paths file has no search table and is left as it is.
TEST(SearchIndexSettings, AFileWithoutTheSearchTableIsLeftAlone)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("extra.db"));
    ASSERT_EQ(openFile(path, QStringLiteral("extra")), QStringLiteral("created"));
    CatalogInspector file(path);
    EXPECT_EQ(SearchIndexSettings::pendingBytes(DBUtil::sqliteHandle(file.database())), -1);
    EXPECT_TRUE(SearchIndexSettings::apply(DBUtil::sqliteHandle(file.database())));
    EXPECT_EQ(file.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'EditsSearch%'")).toInt(), 0);
}

} // namespace
