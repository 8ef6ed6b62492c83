// The search table's buffer for a transaction's new terms, as the catalog
// file keeps it.
#include "CatalogTestSupport.h"
#include "DBOperationParams.h"
#include "DBUtil.h"
#include "Database.h"
#include "SearchIndexSettings.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const int kScanBuffer = 32 << 20;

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

// A new catalog and one kept from before (FTS5's default, no row of its
// own, or another value) hold the larger buffer once opened; rows added in
// one transaction past the default buffer are all found.
TEST(SearchIndexSettings, EveryMainCatalogOpenedHoldsTheLargerBufferAndFindsEveryRow)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("lumivane.db"));
    ASSERT_EQ(openFile(path), QStringLiteral("created"));
    {
        CatalogInspector file(path);
        EXPECT_EQ(storedBuffer(file).toInt(), kScanBuffer);
        EXPECT_EQ(SearchIndexSettings::pendingBytes(DBUtil::sqliteHandle(file.database())), kScanBuffer);
    }
    for (const QString& before : { QStringLiteral("DELETE FROM EditsSearch_config WHERE k = 'hashsize'"),
                                   QStringLiteral("INSERT INTO EditsSearch(EditsSearch, rank) VALUES ('hashsize', 4096)") }) {
        {
            CatalogInspector file(path);
            ASSERT_TRUE(file.exec(before));
            EXPECT_NE(storedBuffer(file).toInt(), kScanBuffer) << before.toStdString();
        }
        ASSERT_EQ(openFile(path), QStringLiteral("opened"));
        CatalogInspector file(path);
        EXPECT_EQ(storedBuffer(file).toInt(), kScanBuffer) << before.toStdString();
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
