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
    void SetUp() override
    {
        DirectStatementFile::SetUp();
        QSqlQuery sql(m_database);
        for (const char* statement :
             {"PRAGMA foreign_keys=ON", "CREATE TABLE AttributeValues (Id integer NOT NULL PRIMARY KEY) WITHOUT ROWID",
              "CREATE TABLE Media (Id integer NOT NULL PRIMARY KEY)",
              "CREATE TABLE Edits (Id text NOT NULL PRIMARY KEY) WITHOUT ROWID",
              "CREATE TABLE MediaAttribs (MediaId integer NOT NULL, ValueId integer NOT NULL, PRIMARY KEY (MediaId, "
              "ValueId), FOREIGN KEY (ValueId) REFERENCES AttributeValues(Id), FOREIGN KEY (MediaId) REFERENCES "
              "Media(Id) ON DELETE CASCADE) WITHOUT ROWID",
              "CREATE TABLE EditAttribs (EditId text NOT NULL, ValueId integer NOT NULL, PRIMARY KEY (EditId, "
              "ValueId), FOREIGN KEY (ValueId) REFERENCES AttributeValues(Id), FOREIGN KEY (EditId) REFERENCES "
              "Edits(Id) ON DELETE CASCADE) WITHOUT ROWID",
              "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 11) "
              "INSERT INTO AttributeValues SELECT i FROM n",
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
              "INSERT INTO Media SELECT i FROM n"})
            ASSERT_TRUE(sql.exec(QString::fromLatin1(statement))) << statement;
    }

    QStringList rows(const QString& select)
    {
        QSqlQuery read(m_database);
        EXPECT_TRUE(read.exec(select));
        QStringList found;
        while (read.next())
            found << read.value(0).toString() + QLatin1Char(':') + read.value(1).toString();
        return found;
    }

    static QString editId(int i) { return QStringLiteral("{edit-%1}").arg(i, 3, 10, QLatin1Char('0')); }
};

// Runs of links of every length up to past one statement's rows go in
// whole, each link once, in any order they were left.
TEST_F(DBDeferredLinksTest, EveryLinkLeftGoesInOnce)
{
    QSqlQuery sql(m_database);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(sql.exec(QStringLiteral("INSERT INTO Edits VALUES ('%1')").arg(editId(i))));
    for (const int count : {1, 2, 7, 255, 256, 257, 300, 1100}) {
        ASSERT_TRUE(sql.exec(QStringLiteral("DELETE FROM MediaAttribs")));
        ASSERT_TRUE(sql.exec(QStringLiteral("DELETE FROM EditAttribs")));
        DBDeferredLinks links;
        QStringList media;
        QStringList edit;
        // Edits left out of key order, as an item's random id comes.
        for (int i = 0; i < count; ++i) {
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
        for (int i = 0; i < 20; ++i)
            links.addMediaLink(qint64(10 + i), qint64(i % 12));
        links.addMediaLink(c.media, c.value);
        if (QLatin1String(c.name) == QLatin1String("twice"))
            links.addMediaLink(c.media, c.value);
        QString error;
        EXPECT_FALSE(links.write(m_cache, error)) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String("MediaAttribs"))) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(links.isEmpty()) << c.name;
    }
}

} // namespace
