// A catalog file whose search index was written when every tail of a long
// word was a term, opened by the program.
#include "CatalogTestSupport.h"
#include "DBOperationParams.h"
#include "Database.h"
#include "SearchIndexRebuild.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

// The earlier tokenizer for lowercase words between spaces: the word
// between underscores, then every tail of it at the same position.
int oldTokenize(Fts5Tokenizer*, void* context, int /*flags*/, const char* text, int length,
                int (*token)(void*, int, const char*, int, int, int))
{
    int start = 0;
    while (start < length) {
        while (start < length && text[start] == ' ')
            ++start;
        int end = start;
        while (end < length && text[end] != ' ')
            ++end;
        if (end > start) {
            const std::string enclosed = '_' + std::string(text + start, end - start) + '_';
            int rc = token(context, 0, enclosed.data(), int(enclosed.size()), start, end);
            for (int i = start; rc == SQLITE_OK && i < end; ++i)
                rc = token(context, FTS5_TOKEN_COLOCATED, text + i, end - i, start, end);
            if (rc != SQLITE_OK)
                return rc;
        }
        start = end;
    }
    return SQLITE_OK;
}

int oldCreate(void*, const char**, int, Fts5Tokenizer** out)
{
    static int instance;
    *out = reinterpret_cast<Fts5Tokenizer*>(&instance);
    return SQLITE_OK;
}

void oldDelete(Fts5Tokenizer*) {}

bool registerOldTokenizer(sqlite3* db)
{
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    fts5_tokenizer functions { &oldCreate, &oldDelete, &oldTokenize };
    return api && api->xCreateTokenizer(api, "synonym", nullptr, &functions, nullptr) == SQLITE_OK;
}

// A file name of 300 letters, past the tokenizer's limit of 255.
std::string longWord()
{
    std::string word;
    for (int i = 0; i < 300; ++i)
        word += char('a' + (i * 7) % 26);
    return word;
}

struct Row {
    std::string editId, path, fileName, attributes;
};

// The two rows of a test catalog; the first one carries the texts a case
// is about.
std::vector<Row> rows(const std::string& fileName, const std::string& attributes)
{
    return { { "e1", "/photos/trip/", fileName, attributes }, { "e2", "/photos/trip/", "img_0002.jpg", "harbour" } };
}

// Adds rows to a closed catalog file the way the earlier program indexed
// them.
bool writeOldRows(const QString& path, const std::vector<Row>& rows)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK && registerOldTokenizer(db);
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO EditsSearch(EditId, Path, FileName, Attributes) VALUES (?1, ?2, ?3, ?4)",
                                  -1, &insert, nullptr) == SQLITE_OK;
    for (const Row& row : rows) {
        const std::string* columns[] = { &row.editId, &row.path, &row.fileName, &row.attributes };
        for (int column = 0; ok && column < 4; ++column)
            ok = sqlite3_bind_text(insert, column + 1, columns[column]->c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK;
        ok = ok && sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return ok;
}

// Adds rows with the tokenizer of now.
bool writeRowsNow(const QString& path, const std::vector<Row>& rows)
{
    CatalogInspector file(path);
    bool ok = true;
    for (const Row& row : rows)
        ok = ok && file.exec(QStringLiteral("INSERT INTO EditsSearch(EditId, Path, FileName, Attributes) VALUES (?, ?, ?, ?)"),
                             { QString::fromStdString(row.editId), QString::fromStdString(row.path),
                               QString::fromStdString(row.fileName), QString::fromStdString(row.attributes) });
    return ok;
}

// FTS5's check of the index against the rows, with the earlier tokenizer.
bool wholeToTheOldTokenizer(const QString& path)
{
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK && registerOldTokenizer(db) &&
                    sqlite3_exec(db, "INSERT INTO EditsSearch(EditsSearch) VALUES('integrity-check')", nullptr, nullptr,
                                 nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Opens the main catalog file as the program does, its writer started and
// stopped again.
bool openWithWriter(const QString& path)
{
    Database database(QStringLiteral("main_db"), DBOperationParams::catalogParams());
    database.setFilePath(path);
    database.setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
    if (!database.initialize(false) || database.created())
        return false;
    database.createWriter(QStringLiteral("main_dbWriter"));
    database.shutdown();
    return true;
}

QString indexBlocks(CatalogInspector& file)
{
    return file.value(QStringLiteral("SELECT group_concat(hex(block), ',') FROM (SELECT block FROM EditsSearch_data "
                                     "ORDER BY id)"))
        .toString();
}

// FTS5 answers "ok" by success and damage by an error.
QString integrityError(CatalogInspector& file)
{
    QSqlQuery check(file.database());
    if (check.exec(QStringLiteral("INSERT INTO EditsSearch(EditsSearch) VALUES('integrity-check')")))
        return QString();
    return check.lastError().databaseText();
}

class SearchIndexRebuildTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    // A new main catalog with the two rows, indexed by the earlier program
    // or by the program of now.
    QString catalog(const QString& name, const std::vector<Row>& rows, bool oldScheme = true)
    {
        const QString file = path(name);
        Database database(QStringLiteral("main_db"), DBOperationParams::catalogParams());
        database.setFilePath(file);
        database.setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
        EXPECT_TRUE(database.initialize(false));
        database.shutdown();
        EXPECT_TRUE(oldScheme ? writeOldRows(file, rows) : writeRowsNow(file, rows));
        return file;
    }

    QTemporaryDir m_dir;
};

// The file is whole to the earlier program; to the tokenizer of now its
// index holds terms no row makes, and deleting the row keeps them.
TEST_F(SearchIndexRebuildTest, ALongWordIndexedTheOldWayIsDamageToTheTokenizerOfNow)
{
    const QString file = catalog(QStringLiteral("kept.db"), rows(longWord(), "sunset beach"));
    ASSERT_TRUE(wholeToTheOldTokenizer(file));
    CatalogInspector inspector(file);
    EXPECT_EQ(integrityError(inspector), QStringLiteral("database disk image is malformed"));
    ASSERT_TRUE(inspector.exec(QStringLiteral("DELETE FROM EditsSearch WHERE EditId = 'e1'")));
    EXPECT_EQ(integrityError(inspector), QStringLiteral("database disk image is malformed"));
}

// Only an index holding a term the tokenizer of now does not make (one
// longer than it makes, or one with a character it folds) is rebuilt; a long
// text of short words, or a word indexed the new way, leaves the index as it
// is.
TEST_F(SearchIndexRebuildTest, AnIndexIsRebuiltOnlyWhenItHoldsATermOfTheEarlierScheme)
{
    std::string longPhrase;
    while (longPhrase.size() < 300)
        longPhrase += "sunset beach ";
    struct Case {
        const char* what;
        std::string fileName;
        std::string attributes;
        bool oldScheme;
        bool rebuilt;
    };
    const Case cases[] = {
        { "long word, earlier scheme", longWord(), "sunset beach", true, true },
        { "long word of 256 characters, earlier scheme", longWord().substr(0, 256), "sunset beach", true, true },
        { "short words only, earlier scheme", "img_0001.jpg", "sunset beach", true, false },
        { "long text of short words, earlier scheme", "img_0001.jpg", longPhrase, true, false },
        { "long word, scheme of now", longWord(), "sunset beach", false, false },
        // Terms kept "ß" before the tokenizer folded it into "ss".
        { "a character that folds into two, earlier scheme", "straße.jpg", "sunset beach", true, true },
        { "a character that folds into two, scheme of now", "straße.jpg", "sunset beach", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = catalog(QString::fromLatin1(c.what), rows(c.fileName, c.attributes), c.oldScheme);
        QString before;
        {
            CatalogInspector inspector(file);
            before = indexBlocks(inspector);
        }
        ASSERT_TRUE(openWithWriter(file));
        CatalogInspector inspector(file);
        EXPECT_EQ(inspector.value(QStringLiteral("PRAGMA user_version")).toInt(), 59);
        EXPECT_EQ(indexBlocks(inspector) != before, c.rebuilt);
        EXPECT_EQ(integrityError(inspector), QString());
        const QString word = QString::fromStdString(c.fileName);
        EXPECT_EQ(inspector.column(QStringLiteral("SELECT EditId FROM EditsSearch WHERE EditsSearch MATCH ?"),
                                   { QLatin1Char('"') + word + QLatin1Char('"') }),
                  QVariantList { QStringLiteral("e1") });
        ASSERT_TRUE(inspector.exec(QStringLiteral("UPDATE EditsSearch SET FileName = ? WHERE EditId = 'e1'"),
                                   { word + QStringLiteral(" renamed") }));
        EXPECT_EQ(integrityError(inspector), QString());
        ASSERT_TRUE(inspector.exec(QStringLiteral("DELETE FROM EditsSearch WHERE EditId = 'e1'")));
        EXPECT_EQ(integrityError(inspector), QString());
        EXPECT_EQ(inspector.column(QStringLiteral("SELECT EditId FROM EditsSearch WHERE EditsSearch MATCH 'harbour'")),
                  QVariantList { QStringLiteral("e2") });
    }
}

// Another program holding the file's write lock makes the rebuild fail: the
// file stays as it was, and the next open rebuilds it.
TEST_F(SearchIndexRebuildTest, AFailedRebuildLeavesTheFileAsItWasAndIsTriedAtTheNextOpen)
{
    const QString file = catalog(QStringLiteral("locked.db"), rows(longWord(), "sunset beach"));
    CatalogInspector holder(file);
    const QString before = indexBlocks(holder);
    ASSERT_TRUE(holder.exec(QStringLiteral("BEGIN IMMEDIATE")));
    ASSERT_TRUE(openWithWriter(file));
    ASSERT_TRUE(holder.exec(QStringLiteral("ROLLBACK")));
    EXPECT_EQ(indexBlocks(holder), before);

    ASSERT_TRUE(openWithWriter(file));
    EXPECT_NE(indexBlocks(holder), before);
    EXPECT_EQ(integrityError(holder), QString());
    ASSERT_TRUE(holder.exec(QStringLiteral("DELETE FROM EditsSearch WHERE EditId = 'e1'")));
    EXPECT_EQ(integrityError(holder), QString());
}

} // namespace

// A catalog file without the search index (the virtual paths' file) has
// nothing to rebuild: the check passes without touching it.
TEST(SearchIndexRebuildWithoutAnIndex, AFileWithoutTheSearchTableIsLeftAlone)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("extra.db"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE VirtualPaths(Id integer PRIMARY KEY, Path text)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    EXPECT_TRUE(SearchIndexRebuild::run(db));
    EXPECT_TRUE(sqlite3_get_autocommit(db));
    sqlite3_close(db);
}
