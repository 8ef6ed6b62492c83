/*
 * Collects links and attribute values in a DBDeferredLinks, has one write() put them into the
 * tables, and reads the outcome back with separate queries. The fixture builds the tables on
 * m_database with foreign keys on, while write() is given m_cache. The tests cover complete
 * batches of many sizes, batches that a constraint refuses, and new values that must exist before
 * the links to them. After a write, successful or refused, the first two tests also expect the
 * object to be empty.
 */
#include "DBDeferredLinks.h"
#include "DirectStatementFile.h"

#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The link tables as the catalog has them, with the rows they refer to.
class DBDeferredLinksTest : public DirectStatementFile
{
protected:
    // Seeds AttributeValues with ids 0 to 11, all of AttribId 1 and with NULL in the three value
    // columns, and Media with ids 1 to 100. Edits stays empty, so a test that links edits must
    // insert them first. The tests choose their existing and missing ids by these ranges.
    void SetUp() override
    {
        DirectStatementFile::SetUp();
        QSqlQuery sql(m_database);
        for (const char* statement :
             {"PRAGMA foreign_keys=ON", "CREATE TABLE AttributeValues (Id integer NOT NULL PRIMARY KEY, AttribId integer NOT NULL, StrValue TEXT, "
              "IntValue INTEGER, FloatValue REAL) WITHOUT ROWID",
              "CREATE TABLE Media (Id integer NOT NULL PRIMARY KEY)",
              "CREATE TABLE Edits (Id text NOT NULL PRIMARY KEY) WITHOUT ROWID",
              "CREATE TABLE MediaAttribs (MediaId integer NOT NULL, ValueId integer NOT NULL, PRIMARY KEY (MediaId, "
              "ValueId), FOREIGN KEY (ValueId) REFERENCES AttributeValues(Id), FOREIGN KEY (MediaId) REFERENCES "
              "Media(Id) ON DELETE CASCADE) WITHOUT ROWID",
              "CREATE TABLE EditAttribs (EditId text NOT NULL, ValueId integer NOT NULL, PRIMARY KEY (EditId, "
              "ValueId), FOREIGN KEY (ValueId) REFERENCES AttributeValues(Id), FOREIGN KEY (EditId) REFERENCES "
              "Edits(Id) ON DELETE CASCADE) WITHOUT ROWID",
              "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 11) "
              "INSERT INTO AttributeValues (Id, AttribId) SELECT i, 1 FROM n",
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
              "INSERT INTO Media SELECT i FROM n"})
            ASSERT_TRUE(sql.exec(QString::fromLatin1(statement))) << statement;
    }

    // Gives the first two columns of each row as "first:second", the form in which the tests build
    // their expected links. A failed select is reported and yields an empty list. Without an ORDER
    // BY in the select the order is unspecified, so callers sort before comparing.
    QStringList rows(const QString& select)
    {
        QSqlQuery read(m_database);
        EXPECT_TRUE(read.exec(select));
        QStringList found;
        while (read.next())
            found << read.value(0).toString() + QLatin1Char(':') + read.value(1).toString();
        return found;
    }

    // Pads the number to three digits, so 7 gives "{edit-007}" and the text keys sort in numeric
    // order up to 999.
    static QString editId(int i) { return QStringLiteral("{edit-%1}").arg(i, 3, 10, QLatin1Char('0')); }
};

// Runs of links of every length up to past one statement's rows go in
// whole, each link once, in any order they were left.
TEST_F(DBDeferredLinksTest, EveryLinkLeftGoesInOnce)
{
    QSqlQuery sql(m_database);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(sql.exec(QStringLiteral("INSERT INTO Edits VALUES ('%1')").arg(editId(i))));
    // The sizes include both sides of 256 and a run several times as long.
    for (const int count : {1, 2, 7, 255, 256, 257, 300, 1100}) {
        // Each round starts again at i = 0 and repeats the pairs of the round before, which would
        // break the primary keys if those rows were still there.
        ASSERT_TRUE(sql.exec(QStringLiteral("DELETE FROM MediaAttribs")));
        ASSERT_TRUE(sql.exec(QStringLiteral("DELETE FROM EditAttribs")));
        DBDeferredLinks links;
        QStringList media;
        QStringList edit;
        // Edits left out of key order, as an item's random id comes.
        for (int i = 0; i < count; ++i) {
            // 37 and 100 share no factor, so each hundred steps visit every owner from 1 to 100
            // once, out of order: 1, 38, 75, 12. The value rises by one per hundred, so no pair
            // repeats below 1200 links, and the largest count, 1100, uses only the seeded values 0
            // to 10.
            const int owner = 1 + (i * 37) % 100;
            const int value = (i / 100) % 12;
            links.addMediaLink(qint64(owner), qint64(value));
            media << QStringLiteral("%1:%2").arg(owner).arg(value);
            links.addEditLink(editId(owner - 1), qint64(value));
            edit << editId(owner - 1) + QStringLiteral(":%1").arg(value);
        }
        EXPECT_FALSE(links.isEmpty());
        QString error;
        ASSERT_TRUE(links.write(m_cache, error)) << count << ": " << error.toStdString();
        EXPECT_TRUE(links.isEmpty());
        // Lists are compared rather than sets, so a lost link and a doubled one both show.
        media.sort();
        edit.sort();
        QStringList storedMedia = rows(QStringLiteral("SELECT MediaId, ValueId FROM MediaAttribs"));
        storedMedia.sort();
        QStringList storedEdit = rows(QStringLiteral("SELECT EditId, ValueId FROM EditAttribs"));
        storedEdit.sort();
        EXPECT_EQ(storedMedia, media) << count;
        EXPECT_EQ(storedEdit, edit) << count;
    }
}

// A link to a value the catalog lacks, or a second copy of a link, fails the
// write with SQLite's reason, and the links are gone either way: the writer
// then runs its pass again item by item.
TEST_F(DBDeferredLinksTest, ALinkTheTableRefusesFailsTheWrite)
{
    QSqlQuery sql(m_database);
    ASSERT_TRUE(sql.exec(QStringLiteral("INSERT INTO Edits VALUES ('%1')").arg(editId(0))));
    struct Case
    {
        const char* name;
        qint64 media;
        qint64 value;
        const char* reason;
    };
    for (const Case& c : {Case{"missing value", 5, 99, "FOREIGN KEY"}, Case{"missing media", 500, 1, "FOREIGN KEY"},
                          Case{"twice", 7, 3, "UNIQUE"}}) {
        ASSERT_TRUE(sql.exec(QStringLiteral("DELETE FROM MediaAttribs")));
        DBDeferredLinks links;
        // Valid links on media 10 to 29 surround the refused one with good rows; none uses media
        // 5, 7 or 500, so only the case's own link can fail.
        for (int i = 0; i < 20; ++i)
            links.addMediaLink(qint64(10 + i), qint64(i % 12));
        links.addMediaLink(c.media, c.value);
        if (QLatin1String(c.name) == QLatin1String("twice"))
            links.addMediaLink(c.media, c.value);
        QString error;
        EXPECT_FALSE(links.write(m_cache, error)) << c.name;
        // SQLite's foreign key message names no table, so the name has to come from write()
        // itself.
        EXPECT_TRUE(error.contains(QLatin1String("MediaAttribs"))) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(links.isEmpty()) << c.name;
    }
}

// New values go in before the links that need them, each once however many
// items bring it, in the column of its type; a value already there stays as
// it is.
TEST_F(DBDeferredLinksTest, ValuesGoInOnceInTheColumnOfTheirTypeBeforeTheirLinks)
{
    DBDeferredLinks links;
    for (int item = 0; item < 3; ++item) {
        links.addValue(qint64(20), qint64(12), QStringLiteral("Fujifilm"));
        links.addValue(qint64(21), qint64(18), 400);
        links.addValue(qint64(22), qint64(19), 2.8f);
        // A double is expected as text in StrValue, unlike the float above, which goes to
        // FloatValue.
        links.addValue(qint64(23), qint64(17), 0.004);
        // Id 5 is seeded with AttribId 1, so the row must keep that and its NULLs, though its link
        // is still written.
        links.addValue(qint64(5), qint64(13), QStringLiteral("replaces nothing"));
        for (const qint64 value : {20, 21, 22, 23, 5})
            links.addMediaLink(qint64(1 + item), value);
    }
    QString error;
    ASSERT_TRUE(links.write(m_cache, error)) << error.toStdString();
    QSqlQuery read(m_database);
    // quote() keeps NULL, text and numbers apart. It also shows the float 2.8f widened to a
    // double, hence 2.79999995 and not 2.8.
    ASSERT_TRUE(read.exec(QStringLiteral("SELECT Id, AttribId, quote(StrValue), quote(IntValue), quote(FloatValue) FROM "
                                         "AttributeValues WHERE Id >= 20 OR Id = 5 ORDER BY Id")));
    QStringList stored;
    while (read.next()) {
        QStringList row;
        for (int c = 0; c < 5; ++c)
            row << read.value(c).toString();
        stored << row.join(QLatin1Char(' '));
    }
    EXPECT_EQ(stored, (QStringList {QStringLiteral("5 1 NULL NULL NULL"), QStringLiteral("20 12 'Fujifilm' NULL NULL"),
                                    QStringLiteral("21 18 NULL 400 NULL"), QStringLiteral("22 19 NULL NULL 2.79999995231628417968e+00"),
                                    QStringLiteral("23 17 '0.004' NULL NULL")}));
    // Three items with five values each give 15 links, though only four new values were stored.
    EXPECT_EQ(rows(QStringLiteral("SELECT MediaId, ValueId FROM MediaAttribs")).size(), 15);
}

} // namespace
