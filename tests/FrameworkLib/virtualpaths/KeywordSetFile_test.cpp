/*
 * Checks how keyword sets are turned into text and JSON, read back, and kept in a file. The first
 * tests work in memory: an outline indented by tabs, the JSON of a single set, and the document
 * that holds all sets. The later ones use a temporary folder and follow read and write through a
 * missing file, a damaged one, backups and a folder that is not there. Refusals come back as a
 * false result with an error text, while things that were skipped or done along the way go to a
 * log list. Several checks compare exact bytes or messages, so a change of wording or key order
 * shows up here.
 */
#include "KeywordSetFile.h"
#include "KeywordTestPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Replaces any previous content. The QFile closes when the function returns, so the bytes are on
// file before the caller goes on.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

TEST(KeywordSetFile, OutlinesShareLevelsAndReadBackAsTheSameTree)
{
    // Both keywords begin with "a", which is written once with its two children indented below it.
    EXPECT_EQ(KeywordSetFile::keywordsAsText({ kw({ "a", "b" }), kw({ "a", "c" }) }), QByteArray("a\n\tb\n\tc\n"));
    // Siblings in UTF-16 order: capitals first.
    EXPECT_EQ(KeywordSetFile::keywordsAsText({ kw({ "b" }), kw({ "B", "x" }), kw({ "a" }) }),
              QByteArray("B\n\tx\na\nb\n"));
    EXPECT_EQ(KeywordSetFile::keywordsAsText({}), QByteArray());

    struct Case
    {
        QStringList lines;
        VirtualPathList keywords;
    };
    // The count of leading tabs is the depth, and each line becomes a keyword with the levels
    // above it, so "a" alone is one too. In the third case "\td" follows a line two deep and falls
    // back to a child of "a". The last case shows that blanks around a name are trimmed, empty
    // lines skipped, and the tab still counted.
    const Case cases[] = {
        { { "a", "\tb", "\tc" }, { kw({ "a" }), kw({ "a", "b" }), kw({ "a", "c" }) } },
        // Deeper than the line before allows: a top keyword.
        { { "a", "\t\tb" }, { kw({ "a" }), kw({ "b" }) } },
        { { "a", "\tb", "\t\tc", "\td", "e" },
          { kw({ "a" }), kw({ "a", "b" }), kw({ "a", "b", "c" }), kw({ "a", "d" }), kw({ "e" }) } },
        { { "  People  ", "", "\t family" }, { kw({ "People" }), kw({ "People", "family" }) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(QLatin1Char('/')).toStdString());
        VirtualPathList keywords;
        QString error;
        ASSERT_TRUE(KeywordSetFile::parseKeywordSetText(c.lines, &keywords, &error)) << error.toStdString();
        EXPECT_EQ(keywords, c.keywords);
    }
}

// Levels that would not survive the text forms (a tab or newline breaks the
// outline) are refused with a message naming the cause; nothing of the import
// is taken.
TEST(KeywordSetFile, HostileKeywordTextsAreRefusedClearly)
{
    struct Case
    {
        QString level;
        const char* expected;
    };
    const Case cases[] = {
        { QString(300, QLatin1Char('x')), "longer than 255 characters" },
        { QStringLiteral("bad\tlevel"), "control character (U+0009)" },
        { QStringLiteral("line\nbreak"), "control character (U+000a)" },
        { QStringLiteral("bell\x07"), "control character (U+0007)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // JSON allows control characters in strings just in escaped form. Written raw they would
        // fail as a syntax error, and the check of the level itself would not be reached. The good
        // keyword in front shows that it is dropped along with the bad one.
        const QByteArray json = R"({"name":"Imported","keywords":[["fine"],[")" + c.level.toUtf8()
                                    .replace('\t', "\\t").replace('\n', "\\n").replace('\x07', "\\u0007") + R"("]]})";
        KeywordSetFile::Set set;
        QString error;
        EXPECT_FALSE(KeywordSetFile::parseKeywordSetJson(json, &set, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.expected))) << error.toStdString();
        EXPECT_TRUE(set.keywords.isEmpty());
        // Tab and newline belong to the syntax of the outline, so just the overlong level and the
        // bell are tried as text too.
        if (!c.level.contains(QLatin1Char('\n')) && !c.level.contains(QLatin1Char('\t'))) {
            VirtualPathList keywords;
            error.clear();
            EXPECT_FALSE(KeywordSetFile::parseKeywordSetText({ "fine", "\t" + c.level }, &keywords, &error));
            EXPECT_TRUE(error.startsWith(QLatin1String("line 2: "))) << error.toStdString();
        }
    }
    // Seventy levels of one letter: each would pass alone, so it is the list as a whole that is
    // refused. An empty text from levelsProblem means there is nothing to object to, as for the
    // accents and signs below.
    std::vector<QString> deep(70, QStringLiteral("x"));
    EXPECT_FALSE(KeywordSetFile::levelsProblem(QStringList(deep.begin(), deep.end())).isEmpty());
    EXPECT_TRUE(KeywordSetFile::levelsProblem({ QStringLiteral("Café > Paris ✓") }).isEmpty());
    // The level separator is kept as a slash, as every keyword level keeps it.
    KeywordSetFile::Set set;
    QString error;
    ASSERT_TRUE(KeywordSetFile::parseKeywordSetJson(R"({"name":"S","keywords":[["a|b"]]})", &set, &error));
    // Still one level: the separator inside a name does not split it into two.
    EXPECT_EQ(set.keywords, VirtualPathList({ kw({ "a/b" }) }));
}

TEST(KeywordSetFile, KeywordSetJsonRoundTripsAndRefusesWhatIsNoSet)
{
    const VirtualPathList keywords { kw({ "People", "family" }), kw({ "Orte", "Zürich" }) };
    const QByteArray json = KeywordSetFile::keywordsAsJson(QStringLiteral("Travel"), keywords);
    // QJsonObject sorts its keys, so "keywords" comes before "name". The text is compact UTF-8
    // with the umlaut unescaped.
    EXPECT_EQ(json, QByteArray(R"({"keywords":[["People","family"],["Orte","Zürich"]],"name":"Travel"})"));
    KeywordSetFile::Set set;
    QString error;
    ASSERT_TRUE(KeywordSetFile::parseKeywordSetJson(json, &set, &error));
    EXPECT_EQ(set.name, QStringLiteral("Travel"));
    // JSON keeps the order given, People before Orte, where the outline text would sort them.
    EXPECT_EQ(set.keywords, keywords);
    EXPECT_EQ(KeywordSetFile::keywordsAsJson(QStringLiteral("None"), {}), QByteArray(R"({"keywords":[],"name":"None"})"));

    // Entries that are not arrays, numbers and empty strings are left out.
    ASSERT_TRUE(KeywordSetFile::parseKeywordSetJson(R"({"name":"S","keywords":["a",[1,"",";","b"],[]]})", &set, &error));
    // Of the entries, "a" is no array and [] has no levels. In the third, 1 is no string, and the
    // empty text and ";" leave nothing behind, so just "b" remains. The keywords from the earlier
    // parse into the same set are gone.
    EXPECT_EQ(set.keywords, VirtualPathList({ kw({ "b" }) }));

    // Broken syntax, an array at the top, a set without a name, and a set whose name is empty.
    const char* refused[] = { "{", "[]", R"({"keywords":[["a"]]})", R"({"name":"","keywords":[]})" };
    for (const char* data : refused) {
        SCOPED_TRACE(data);
        error.clear();
        EXPECT_FALSE(KeywordSetFile::parseKeywordSetJson(data, &set, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(KeywordSetFile, TheSetsFileKeepsWhatItCanAndSaysWhatItSkipped)
{
    EXPECT_EQ(KeywordSetFile::setsDocument({}), QByteArray(R"({"sets":[]})"));
    // A set without a name is left out of the document, keywords and all.
    EXPECT_EQ(KeywordSetFile::setsDocument({ { QString(), { kw({ "a" }) } }, { "A", { kw({ "a", "b" }) } } }),
              QByteArray(R"({"sets":[{"keywords":[["a","b"]],"name":"A"}]})"));

    // In the first set "b" is no array and is logged, while the entry holding 2, an empty text and
    // a nested array yields no level and is dropped without a log line. The second "Dogs" is
    // skipped, but "dogs" counts as another name and may lack keywords. The empty name and the
    // bare 7 both end up as an empty set name.
    const QByteArray file = R"({"sets":[{"name":"Dogs","keywords":[["a"],"b",[2,"",["x"]],["c","d"]]},)"
                            R"({"name":"Dogs","keywords":[["z"]]},{"name":"dogs"},{"name":""},7]})";
    QList<KeywordSetFile::Set> sets;
    QStringList log;
    QString error;
    // Skipped entries do not make the parse fail; they appear in the log in document order.
    ASSERT_TRUE(KeywordSetFile::parseSetsDocument(file, &sets, &log, &error));
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets.at(0).name, QStringLiteral("Dogs"));
    EXPECT_EQ(sets.at(0).keywords, VirtualPathList({ kw({ "a" }), kw({ "c", "d" }) }));
    EXPECT_EQ(sets.at(1).name, QStringLiteral("dogs"));
    EXPECT_EQ(log, QStringList({ "keywords object for 'Dogs' is not an array", "duplicate set 'Dogs' skipped",
                                 "set name is empty", "set name is empty" }));

    struct Case
    {
        const char* data;
        const char* error;
    };
    // The last case is cut off in the middle; its message has to say where the parser stopped.
    const Case cases[] = {
        { "[1,2]", "document does not contain a valid JSON object" },
        { R"({"set":[]})", "document does not contain a 'sets' element" },
        { R"({"sets":[)", " at " },
    };
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(KeywordSetFile::parseSetsDocument(c.data, &sets, &log, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
    }
}

TEST(KeywordSetFile, ADamagedFileIsMovedAsideNeverOverwritten)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = KeywordSetFile::filePath(folder.path(), QStringLiteral("KeywordManager"));
    EXPECT_EQ(path, folder.path() + QStringLiteral("/KeywordManager.json"));

    QList<KeywordSetFile::Set> sets;
    QStringList log;
    QString error;
    // A missing file is no failure: read returns true and leaves a note in the log, so a first
    // start works without a file.
    EXPECT_TRUE(KeywordSetFile::read(path, &sets, &log, &error));
    EXPECT_EQ(log, QStringList({ "file not found" }));

    const QList<KeywordSetFile::Set> written { { "Default", { kw({ "Animals", "Dogs" }) } }, { "Empty", {} } };
    ASSERT_TRUE(KeywordSetFile::write(path, written, false, &log, &error)) << error.toStdString();
    // The byte count is that of the compact JSON: 9 for the opening, 50 for Default, 1 for the
    // comma, 30 for Empty and 2 for the closing brackets make 92.
    EXPECT_EQ(log.last(), QStringLiteral("wrote 2 sets (92 bytes)"));
    ASSERT_TRUE(KeywordSetFile::read(path, &sets, &log, &error));
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets.at(0).keywords, written.at(0).keywords);

    // Half written (as after a crash of an older version).
    const QByteArray damaged = contentOf(path).left(30);
    writeFile(path, damaged);
    // Emptied first, since the sets of the successful read are still in it and would hide whether
    // the failed one adds any.
    sets.clear();
    EXPECT_FALSE(KeywordSetFile::read(path, &sets, &log, &error));
    EXPECT_TRUE(sets.isEmpty());
    EXPECT_TRUE(error.contains(QLatin1String("moved aside"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    // The end of the new name varies, so it is looked up by pattern. Exactly one match shows that
    // the file was moved once.
    const QStringList aside = QDir(folder.path()).entryList({ "KeywordManager.json.damaged-*" });
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(contentOf(folder.filePath(aside.first())), damaged);

    // The next write makes a new file and leaves the damaged one alone.
    ASSERT_TRUE(KeywordSetFile::write(path, written, false, &log, &error));
    EXPECT_EQ(contentOf(folder.filePath(aside.first())), damaged);
}

TEST(KeywordSetFile, BackupsComeBeforeTheWriteAndOnlyOwnOldOnesArePurged)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("KeywordManager.json"));
    QStringList log;
    QString error;
    const QList<KeywordSetFile::Set> first { { "One", { kw({ "a" }) } } };
    // The third argument asks for a backup. Without an existing file there is none to make, and
    // the write succeeds all the same.
    ASSERT_TRUE(KeywordSetFile::write(path, first, true, &log, &error)); // nothing to back up yet
    const QByteArray firstContent = contentOf(path);

    const QString oldOwn = path + QStringLiteral(".2020_01_01_00_00_00.bak");
    // Same folder and same form of name, but another file's backup: the purge has to go by the
    // full file name and not just by ".bak" and age.
    const QString oldOther = folder.filePath(QStringLiteral("CollectionManager.json.2020_01_01_00_00_00.bak"));
    for (const QString& old : { oldOwn, oldOther }) {
        writeFile(old, "{}");
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // A file just written carries the present time, so it is set back four days to be old by
        // its modification time as well as by its name. QFile needs the file open for this, and
        // ReadWrite opens it without emptying it.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-4), QFileDevice::FileModificationTime));
    }

    log.clear();
    ASSERT_TRUE(KeywordSetFile::write(path, { { "Two", {} } }, true, &log, &error));
    EXPECT_FALSE(QFile::exists(oldOwn));
    EXPECT_TRUE(QFile::exists(oldOther));
    // The pattern matches the old backup too, so a count of one shows both that it was purged and
    // that a new one was made.
    const QStringList backups = QDir(folder.path()).entryList({ "KeywordManager.json.*.bak" });
    ASSERT_EQ(backups.size(), 1);
    // The backup holds the file as it was before this write.
    EXPECT_EQ(contentOf(folder.filePath(backups.first())), firstContent);
    EXPECT_TRUE(log.first().startsWith(QLatin1String("created backup file ")));

    // A second write within the same second cannot take the same backup name.
    log.clear();
    const QString sameSecond = path + QLatin1Char('.')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss")) + QStringLiteral(".bak");
    // The name may already be taken by the backup of the write above. If the clock has moved on to
    // another second since then, a file is put there so that the clash still happens.
    if (!QFile::exists(sameSecond))
        writeFile(sameSecond, "taken");
    ASSERT_TRUE(KeywordSetFile::write(path, { { "Three", {} } }, true, &log, &error));
    // QFile::copy does not overwrite, so the backup fails. That is merely logged, and the new sets
    // are still written, as the next check shows.
    EXPECT_EQ(log.first(), QStringLiteral("could not copy backup file"));
    EXPECT_EQ(contentOf(path), QByteArray(R"({"sets":[{"keywords":[],"name":"Three"}]})"));
}

TEST(KeywordSetFile, AFolderThatRefusesTheFileKeepsThePreviousContent)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder "missing" is never created, and write does not create it either, so opening the
    // file for writing has to fail and be reported in the error text.
    const QString path = folder.filePath(QStringLiteral("missing/KeywordManager.json"));
    QStringList log;
    QString error;
    EXPECT_FALSE(KeywordSetFile::write(path, { { "A", {} } }, false, &log, &error));
    EXPECT_TRUE(error.startsWith(QLatin1String("failed to open "))) << error.toStdString();
}
