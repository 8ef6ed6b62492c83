// The tokens the character tokenizer hands FTS5 for a text.
#include "FtsTokenizerProbe.h"
#include "DBTokenizers.h"

#include <gtest/gtest.h>

namespace {

TEST(CharacterTokenizer, EveryCharacterIsATokenOfItsOwn)
{
    const FtsTokenizerProbe tokenizer("character");
    ASSERT_TRUE(tokenizer.created());
    const std::vector<FtsTokenizerProbe::Token> tokens = tokenizer.tokens("aÉ 京\xF0\x9F\x98\x80.");
    std::vector<std::string> texts;
    for (const FtsTokenizerProbe::Token& token : tokens)
        texts.push_back(token.text);
    EXPECT_EQ(texts, (std::vector<std::string> { "a", "É", " ", "京", "\xF0\x9F\x98\x80", "." }));
    ASSERT_EQ(tokens.size(), size_t(6));
    EXPECT_EQ(tokens[4].start, 7);
    EXPECT_EQ(tokens[4].end, 11);
}

// An empty text, a broken character, a NUL byte and a highlight: every row
// goes in, the index stays whole and each whole character is found.
TEST(CharacterTokenizer, EmptyBrokenAndNulTextsGoInAndHighlightsCutAtCharacters)
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    ASSERT_TRUE(registerTokenizer(db, 0));
    ASSERT_EQ(sqlite3_exec(db, "CREATE VIRTUAL TABLE C USING fts5 (T, tokenize=character)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // "€" with two continuation bytes too many, then "b"; "a", NUL, "b".
    for (const char* insert : { "INSERT INTO C VALUES ('')", "INSERT INTO C VALUES (CAST(X'E282AC808062' AS TEXT))",
                                "INSERT INTO C VALUES ('aé b')", "INSERT INTO C VALUES (CAST(X'610062' AS TEXT))",
                                "INSERT INTO C(C) VALUES ('integrity-check')", "DELETE FROM C WHERE rowid = 4",
                                "INSERT INTO C(C) VALUES ('integrity-check')" })
        EXPECT_EQ(sqlite3_exec(db, insert, nullptr, nullptr, nullptr), SQLITE_OK) << insert << sqlite3_errmsg(db);
    auto found = [&](const char* sql) {
        std::vector<std::string> rows;
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &select, nullptr);
        while (sqlite3_step(select) == SQLITE_ROW)
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
        sqlite3_finalize(select);
        return rows;
    };
    EXPECT_EQ(found("SELECT rowid FROM C WHERE C MATCH '\"b\"' ORDER BY rowid"), (std::vector<std::string> { "2", "3" }));
    EXPECT_EQ(found("SELECT rowid FROM C WHERE C MATCH '\"€\"'"), (std::vector<std::string> { "2" }));
    EXPECT_EQ(found("SELECT highlight(C, 0, '[', ']') FROM C WHERE C MATCH '\"é\"'"),
              (std::vector<std::string> { "a[é] b" }));
    sqlite3_close(db);
}

} // namespace
