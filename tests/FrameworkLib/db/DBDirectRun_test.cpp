#include "DBDirectRun.h"
#include "DBDirectStatement.h"
#include "DBParameter.h"
#include "DBSlotTable.h"
#include "DirectStatementFile.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <iterator>

namespace {

// Each case runs with the query's values as they are and with their table
// by slot (DBSlotTable) beside them, as the item operations hand them on.
class DBDirectRunTest : public DirectStatementFile, public ::testing::WithParamInterface<bool>
{
protected:
    DBDirectRun::Values given(DBDirectRun::Values values)
    {
        if (GetParam())
            DBSlotTable::pack(values);
        return values;
    }

    void take(const char* sql)
    {
        DBDirectStatement* statement = m_cache.takeDirect(QString::fromLatin1(sql));
        ASSERT_TRUE(statement);
        m_statements.append(statement);
    }

    void run(DBDirectRun& r, int index)
    {
        r.bind(index);
        ASSERT_TRUE(r.bound());
        ASSERT_TRUE(r.statement(index).exec()) << qPrintable(r.statement(index).errorText());
    }

    // Each row as "way text int plain", quoted as SQLite quotes them.
    QStringList rows()
    {
        QSqlQuery read(m_database);
        read.exec(QStringLiteral("SELECT quote(Way), quote(Text), quote(Int), quote(Plain) FROM T ORDER BY Id"));
        QStringList all;
        while (read.next()) {
            all << QStringLiteral("%1 %2 %3 %4")
                       .arg(read.value(0).toString(), read.value(1).toString(), read.value(2).toString(),
                            read.value(3).toString());
        }
        return all;
    }

    QVector<DBDirectStatement*> m_statements;
};

// A name is bound from a value set on the run, else from the query's
// values, else as NULL, wherever it stands in a statement; a value set
// later holds for every statement bound after. A name first seen after the
// run began (a statement prepared late) is bound as well, and the values
// already set keep what they hold.
TEST_P(DBDirectRunTest, BindsEachNameFromTheRunThenTheQueryThenNull)
{
    take("INSERT INTO T(Way, Text, Int, Plain) VALUES (:way, :a, :b, :unset)");
    take("INSERT INTO T(Int, Text, Way) VALUES (:b, :a, :other)");
    const DBDirectRun::Values values = given({ { QStringLiteral(":way"), QStringLiteral("w") },
                                               { QStringLiteral(":a"), QStringLiteral("given") },
                                               { QStringLiteral(":b"), 5 },
                                               { QStringLiteral(":lateparameter"), QStringLiteral("late") } });
    DBDirectRun r(m_statements, values);
    run(r, 0);
    r.set(DBParameter(QStringLiteral(":a")), QStringLiteral("set"));
    r.set(DBParameter(QStringLiteral(":other")), QStringLiteral("o"));
    run(r, 1);
    r.set(DBParameter(QStringLiteral(":b")), 6);
    run(r, 0);
    EXPECT_EQ(r.value(DBParameter(QStringLiteral(":b"))), QVariant(6));
    EXPECT_FALSE(r.value(DBParameter(QStringLiteral(":nowhere"))).isValid());

    take("INSERT INTO T(Way, Text) VALUES (:a, :lateparameter)");
    run(r, 2);
    EXPECT_EQ(rows(), (QStringList { "'w' 'given' 5 NULL", "'o' 'set' 5 NULL", "'w' 'set' 6 NULL",
                                     "'set' 'late' NULL NULL" }));
}

// A list is walked one element a step, whether it is a list of values or
// converts to one, under another name or its own; an absent list is at its
// end at once.
TEST_P(DBDirectRunTest, WalksEachListOneElementAStep)
{
    take("INSERT INTO T(Way, Int) VALUES ('ids', :id)");
    take("INSERT INTO T(Way, Text) VALUES ('words', :words)");
    const DBParameter ids(QStringLiteral(":ids"));
    const DBParameter id(QStringLiteral(":id"));
    const DBParameter words(QStringLiteral(":words"));
    const DBParameter absent(QStringLiteral(":absent"));
    const DBDirectRun::Values values =
        given({ { ids.name(), QVariantList { 1, 2, 3 } },
                { words.name(), QStringList { QStringLiteral("x"), QStringLiteral("y") } } });
    DBDirectRun r(m_statements, values);
    while (r.next(ids, id))
        run(r, 0);
    EXPECT_TRUE(r.atEnd(ids));
    EXPECT_FALSE(r.atEnd(words));
    while (r.next(words, words))
        run(r, 1);
    EXPECT_TRUE(r.atEnd(words));
    EXPECT_TRUE(r.atEnd(absent));
    EXPECT_FALSE(r.next(absent, id));
    EXPECT_EQ(r.value(id), QVariant(3));
    EXPECT_EQ(rows(), (QStringList { "'ids' NULL 1 NULL", "'ids' NULL 2 NULL", "'ids' NULL 3 NULL",
                                     "'words' 'x' NULL NULL", "'words' 'y' NULL NULL" }));
}

// Text goes into the file as its UTF-8 bytes whichever way it is bound:
// letters beyond ASCII, a character outside the basic plane (a surrogate
// pair in UTF-16), an empty text (not NULL) and a null one (NULL). A value
// set on the run replaces the query's text; a name given another's value
// binds what that one holds at the time. The hex column is SQLite's view of
// the stored bytes.
TEST_P(DBDirectRunTest, StoresTextAsItsUtf8Bytes)
{
    take("INSERT INTO T(Way, Text) VALUES (:way, :text)");
    take("INSERT INTO T(Way, Text) VALUES ('copy', :copy)");
    const DBParameter text(QStringLiteral(":text"));
    const DBParameter copy(QStringLiteral(":copy"));
    const struct
    {
        QString text;
        const char* stored;
    } cases[] = {
        { QStringLiteral("plain"), "'706C61696E'" },
        { QString::fromUtf8("caf\xc3\xa9 \xc3\x85se"), "'636166C3A920C3857365'" },
        { QString::fromUtf8("\xf0\x9f\x98\x80"), "'F09F9880'" },
        { QStringLiteral(""), "''" },
        { QString(), "NULL" },
    };
    for (const auto& c : cases) {
        const DBDirectRun::Values values =
            given({ { QStringLiteral(":way"), QStringLiteral("given") }, { text.name(), c.text } });
        DBDirectRun r(m_statements, values);
        run(r, 0);
        r.setFrom(copy, text);
        run(r, 1);
        r.set(text, QStringLiteral("set"));
        run(r, 0);
        run(r, 1);
        r.setFrom(copy, text);
        run(r, 1);
        for (DBDirectStatement* statement : qAsConst(m_statements))
            statement->finish();
    }
    QSqlQuery read(m_database);
    ASSERT_TRUE(read.exec(QStringLiteral("SELECT CASE WHEN Text IS NULL THEN 'NULL' ELSE quote(hex(Text)) END, "
                                         "typeof(Text) FROM T ORDER BY Id")));
    QStringList stored;
    while (read.next())
        stored << read.value(0).toString() + QLatin1Char(' ') + read.value(1).toString();
    QStringList expected;
    for (const auto& c : cases) {
        const QString given =
            QString::fromLatin1(c.stored) + (c.text.isNull() ? QStringLiteral(" null") : QStringLiteral(" text"));
        expected << given << given << QStringLiteral("'736574' text") << given << QStringLiteral("'736574' text");
    }
    EXPECT_EQ(stored, expected);
}

// Texts that SQLite takes differently as UTF-8 and as UTF-16 are stored as
// the Qt driver stores them, so that the catalog's other statements, which
// bind through it, still find them: SQLite drops a leading U+FEFF from
// UTF-16 input as a byte-order mark, and a leading U+FFFE makes it read the
// rest byte-swapped; an unpaired surrogate converts to other bytes than
// Qt's. A NUL inside a text and a noncharacter elsewhere are stored alike
// either way. Bound from the query's values and given on to another name.
TEST_P(DBDirectRunTest, StoresTextAsTheQtDriverDoes)
{
    take("INSERT INTO T(Way, Text) VALUES ('run', :text)");
    take("INSERT INTO T(Way, Text) VALUES ('copy', :copy)");
    const DBParameter text(QStringLiteral(":text"));
    const DBParameter copy(QStringLiteral(":copy"));
    const QString texts[] = {
        QString(QChar(0xfeff)) + QStringLiteral("caption"),
        QString(QChar(0xfffe)) + QStringLiteral("ab"),
        QStringLiteral("a") + QChar(0xd83d) + QStringLiteral("b"),
        QString(QChar(0xde00)) + QStringLiteral("b"),
        QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
        QStringLiteral("a") + QChar(0xffff) + QChar(0xfeff),
    };
    QSqlQuery driver(m_database);
    ASSERT_TRUE(driver.prepare(QStringLiteral("INSERT INTO T(Way, Text) VALUES ('qt', :text)")));
    for (const QString& t : texts) {
        driver.bindValue(QStringLiteral(":text"), t);
        ASSERT_TRUE(driver.exec());
        const DBDirectRun::Values values = given({ { text.name(), t } });
        DBDirectRun r(m_statements, values);
        run(r, 0);
        r.setFrom(copy, text);
        run(r, 1);
        for (DBDirectStatement* statement : qAsConst(m_statements))
            statement->finish();
    }
    QSqlQuery read(m_database);
    ASSERT_TRUE(read.exec(QStringLiteral("SELECT Way, hex(Text) FROM T ORDER BY Id")));
    QStringList expected;
    QStringList stored;
    while (read.next()) {
        if (read.value(0).toString() == QLatin1String("qt"))
            expected << read.value(1).toString() << read.value(1).toString();
        else
            stored << read.value(1).toString();
    }
    ASSERT_EQ(expected.size(), 2 * int(std::size(texts)));
    // The driver's own view of the first two, as SQLite documents its
    // byte-order marks.
    EXPECT_EQ(expected.at(0), QStringLiteral("63617074696F6E"));
    EXPECT_EQ(expected.at(2), QStringLiteral("E68480E68880"));
    EXPECT_EQ(stored, expected);
}

INSTANTIATE_TEST_SUITE_P(Values, DBDirectRunTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithTheirTableBySlot") : std::string("ByName");
                         });

} // namespace
