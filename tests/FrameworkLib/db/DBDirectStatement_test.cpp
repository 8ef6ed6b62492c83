#include "DBDirectStatement.h"
#include "DBUtil.h"
#include "DirectStatementFile.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <limits>

namespace {

class DBDirectStatementTest : public DirectStatementFile
{
protected:
    // typeof() and quote() of each value column of the row written one way.
    QStringList stored(const QString& way)
    {
        QSqlQuery read(m_database);
        read.prepare(QStringLiteral("SELECT typeof(Plain), quote(Plain), typeof(Real), quote(Real), typeof(Text), "
                                    "quote(Text), typeof(Int), quote(Int) FROM T WHERE Way = ?"));
        read.addBindValue(way);
        QStringList columns;
        if (read.exec() && read.next()) {
            for (int i = 0; i < 8; ++i)
                columns << read.value(i).toString();
        }
        return columns;
    }

    void clear()
    {
        QSqlQuery(m_database).exec(QStringLiteral("DELETE FROM T"));
    }
};

const char* kInsert = "INSERT INTO T(Way, Plain, Real, Text, Int) VALUES (:way, :v, :v, :v, :v)";

// A value bound through SQLite directly is stored as the Qt driver stores
// it, in every column affinity: the rows the writer makes stay the same.
// The pinned texts are SQLite's quote() of what the driver's conversions
// give: a float goes in as its text, the float's value to 16 digits, which
// a REAL column reads back as a double; a null text is NULL, an empty one
// ''; a time is its ISO text with milliseconds; an unsigned 2^63 is text
// that an INTEGER column can only take as a real.
TEST_F(DBDirectStatementTest, StoresEachValueAsTheQtDriverDoes)
{
    struct Case {
        const char* name;
        QVariant value;
        QStringList expected;
    };
    const QDateTime time(QDate(2027, 4, 5), QTime(6, 7, 8), Qt::UTC);
    const QList<Case> cases {
        { "int", QVariant(int(-7)), { "integer", "-7", "real", "-7.0", "text", "'-7'", "integer", "-7" } },
        { "bool", QVariant(true), { "integer", "1", "real", "1.0", "text", "'1'", "integer", "1" } },
        { "64-bit", QVariant(qint64(1) << 40),
          { "integer", "1099511627776", "real", "1099511627776.0", "text", "'1099511627776'", "integer", "1099511627776" } },
        { "unsigned", QVariant(uint(4000000000u)),
          { "integer", "4000000000", "real", "4000000000.0", "text", "'4000000000'", "integer", "4000000000" } },
        { "double", QVariant(0.5), { "real", "0.5", "real", "0.5", "text", "'0.5'", "real", "0.5" } },
        { "float", QVariant(2.8f),
          { "text", "'2.799999952316284'", "real", "2.79999995231628417968e+00", "text", "'2.799999952316284'", "real",
            "2.79999995231628417968e+00" } },
        { "text", QVariant(QStringLiteral("Zoë")), { "text", "'Zoë'", "text", "'Zoë'", "text", "'Zoë'", "text", "'Zoë'" } },
        { "empty text", QVariant(QString(QLatin1String(""))), { "text", "''", "text", "''", "text", "''", "text", "''" } },
        { "null text", QVariant(QString()), { "null", "NULL", "null", "NULL", "null", "NULL", "null", "NULL" } },
        { "nothing", QVariant(), { "null", "NULL", "null", "NULL", "null", "NULL", "null", "NULL" } },
        { "bytes", QVariant(QByteArray("\x01\x02", 2)), { "blob", "X'0102'", "blob", "X'0102'", "blob", "X'0102'", "blob", "X'0102'" } },
        { "time", QVariant(time),
          { "text", "'2027-04-05T06:07:08.000Z'", "text", "'2027-04-05T06:07:08.000Z'", "text",
            "'2027-04-05T06:07:08.000Z'", "text", "'2027-04-05T06:07:08.000Z'" } },
        { "unsigned 2^63", QVariant(quint64(1) << 63),
          { "text", "'9223372036854775808'", "real", "9.2233720368547758078e+18", "text", "'9223372036854775808'", "real",
            "9.2233720368547758078e+18" } },
    };
    DBDirectStatement* direct = m_cache.takeDirect(QString::fromLatin1(kInsert));
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->parameterNames(), (QVector<QString> { ":way", ":v" }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        QSqlQuery qt(m_database);
        ASSERT_TRUE(qt.prepare(QString::fromLatin1(kInsert)));
        qt.bindValue(QStringLiteral(":way"), QStringLiteral("qt"));
        qt.bindValue(QStringLiteral(":v"), c.value);
        ASSERT_TRUE(qt.exec()) << qPrintable(qt.lastError().text());

        const QVariant way(QStringLiteral("direct"));
        ASSERT_TRUE(direct->bind(1, way));
        ASSERT_TRUE(direct->bind(2, c.value));
        ASSERT_TRUE(direct->exec()) << qPrintable(direct->errorText());
        EXPECT_FALSE(direct->hasRow());
        direct->finish();

        EXPECT_EQ(stored(QStringLiteral("qt")), c.expected);
        EXPECT_EQ(stored(QStringLiteral("direct")), c.expected);
    }
}

// A value read through SQLite directly is the one the Qt driver gives, in
// type and in content: the rows the watchers take stay the same. SQLite's
// storage class decides the type: an integer is 64 bits, a real a double,
// text a string (whatever digits it holds), a blob bytes, NULL a null
// string; a column's affinity has already turned what was stored.
TEST_F(DBDirectStatementTest, ReadsEachValueAsTheQtDriverDoes)
{
    struct Case {
        const char* name;
        const char* expression;
        QVariant expected;
    };
    const QList<Case> cases {
        { "integer", "42", QVariant(qint64(42)) },
        { "smallest integer", "-9223372036854775807 - 1", QVariant(std::numeric_limits<qint64>::min()) },
        { "real", "0.25", QVariant(0.25) },
        { "integer made real", "CAST(3 AS REAL)", QVariant(3.0) },
        { "digits as text", "'12'", QVariant(QStringLiteral("12")) },
        { "non-ASCII text", "char(90, 111, 235, 32, 26481, 20140, 32, 128512)",
          QVariant(QString::fromUtf16(u"Zo\u00eb \u6771\u4eac \U0001F600")) },
        { "text with a zero", "'a' || char(0) || 'b'", QVariant(QString::fromUtf16(u"a\0b", 3)) },
        { "empty text", "''", QVariant(QString(QLatin1String(""))) },
        { "NULL", "NULL", QVariant(QVariant::String) },
        { "blob", "x'00ff10'", QVariant(QByteArray("\x00\xff\x10", 3)) },
        { "empty blob", "x''", QVariant(QByteArray()) },
        { "REAL column, integer stored", "(SELECT Real FROM T WHERE Way = 'a')", QVariant(7.0) },
        { "TEXT column, integer stored", "(SELECT Text FROM T WHERE Way = 'a')", QVariant(QStringLiteral("12")) },
        { "INTEGER column, digits stored", "(SELECT Int FROM T WHERE Way = 'a')", QVariant(qint64(12)) },
        { "INTEGER column, words stored", "(SELECT Int FROM T WHERE Way = 'b')", QVariant(QStringLiteral("twelve")) },
    };
    QSqlQuery fill(m_database);
    ASSERT_TRUE(fill.exec(QStringLiteral("INSERT INTO T(Way, Real, Text, Int) VALUES ('a', 7, 12, '12'), ('b', 0, '', 'twelve')")));
    const auto describe = [](const QVariant& v) {
        const QString content = v.userType() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                                       : v.toString();
        return QStringLiteral("%1 null=%2 [%3] size=%4")
            .arg(QString::fromLatin1(v.typeName()))
            .arg(v.isNull())
            .arg(content)
            .arg(v.userType() == QMetaType::QString ? v.toString().size() : v.toByteArray().size());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sql = QStringLiteral("SELECT %1").arg(QLatin1String(c.expression));
        QSqlQuery qt(m_database);
        qt.setForwardOnly(true);
        ASSERT_TRUE(qt.exec(sql) && qt.next()) << qPrintable(qt.lastError().text());
        DBDirectStatement* direct = m_cache.takeDirect(sql);
        ASSERT_TRUE(direct);
        ASSERT_TRUE(direct->exec()) << qPrintable(direct->errorText());
        ASSERT_TRUE(direct->hasRow());
        EXPECT_EQ(direct->columnCount(), 1);
        EXPECT_EQ(describe(direct->value(0)), describe(c.expected));
        EXPECT_EQ(describe(qt.value(0)), describe(c.expected));
        EXPECT_FALSE(direct->next());
        EXPECT_FALSE(direct->stepFailed());
        m_cache.releaseDirect(direct);
    }
}

// The rows of a statement come one step at a time; a step that fails ends
// them, says why, and the statement runs again afterwards.
// SQLite prepares only a text's first statement; a text with more, or
// with none, is refused as the Qt driver refuses it, and nothing runs.
TEST_F(DBDirectStatementTest, TakesATextOfExactlyOneStatement)
{
    QSqlQuery(m_database).exec(QStringLiteral("INSERT INTO T(Way, Int) VALUES ('kept', 1)"));
    struct Case {
        const char* sql;
        bool valid;
    };
    const Case cases[] = {
        { "SELECT Int FROM T", true },
        { "SELECT Int FROM T;", true },
        { "  SELECT Int FROM T ;\n\t ", true },
        { "SELECT Int FROM T; DELETE FROM T", false },
        { "SELECT Int FROM T; SELECT Way FROM T", false },
        { "SELECT Int FROM T;;", false },
        { "", false },
        { "-- a comment alone", false },
    };
    for (const Case& c : cases) {
        DBDirectStatement statement(DBUtil::sqliteHandle(m_database), QString::fromLatin1(c.sql));
        EXPECT_EQ(statement.isValid(), c.valid) << c.sql;
        if (!c.valid) {
            EXPECT_FALSE(statement.errorText().isEmpty()) << c.sql;
            EXPECT_NE(statement.errorCode(), 0) << c.sql;
            EXPECT_FALSE(statement.exec()) << c.sql;
        }
    }
    QSqlQuery count(m_database);
    ASSERT_TRUE(count.exec(QStringLiteral("SELECT count(*) FROM T")) && count.next());
    EXPECT_EQ(count.value(0).toInt(), 1);
}

TEST_F(DBDirectStatementTest, ARowThatFailsEndsTheRows)
{
    DBDirectStatement* read = m_cache.takeDirect(QStringLiteral(
        "SELECT abs(v) FROM (SELECT 1 AS v UNION ALL SELECT 2 UNION ALL SELECT :last UNION ALL SELECT 4)"));
    ASSERT_TRUE(read);
    for (const qint64 last : { std::numeric_limits<qint64>::min(), qint64(-3) }) {
        SCOPED_TRACE(last);
        ASSERT_TRUE(read->bind(1, QVariant(last)));
        ASSERT_TRUE(read->exec());
        QList<qint64> values;
        do {
            values << read->value(0).toLongLong();
        } while (read->next());
        if (last == -3) {
            EXPECT_EQ(values, (QList<qint64> { 1, 2, 3, 4 }));
            EXPECT_FALSE(read->stepFailed());
        } else {
            EXPECT_EQ(values, (QList<qint64> { 1, 2 }));
            EXPECT_TRUE(read->stepFailed());
            EXPECT_TRUE(read->errorText().contains(QStringLiteral("integer overflow"))) << qPrintable(read->errorText());
        }
        EXPECT_FALSE(read->hasRow());
    }
}

// One statement runs again and again with new values without being
// finished in between, reads the first column of its row, and after a
// failed run says why and runs again.
TEST_F(DBDirectStatementTest, RunsAgainAfterARowOrAFailure)
{
    DBDirectStatement* insert = m_cache.takeDirect(QStringLiteral("INSERT INTO T(Way, Int) VALUES (?1, ?2)"));
    DBDirectStatement* find = m_cache.takeDirect(QStringLiteral("SELECT Int FROM T WHERE Way = :way"));
    ASSERT_TRUE(insert && find);
    const QVariant way(QStringLiteral("w"));
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(insert->bind(1, QVariant(QStringLiteral("w%1").arg(i))));
        ASSERT_TRUE(insert->bind(2, i * 10));
        ASSERT_TRUE(insert->exec()) << qPrintable(insert->errorText());
        EXPECT_EQ(insert->lastInsertId(), i);
    }
    for (int i = 1; i <= 3; ++i) {
        const QVariant name(QStringLiteral("w%1").arg(i));
        ASSERT_TRUE(find->bind(1, name));
        ASSERT_TRUE(find->exec());
        qint64 found = 0;
        ASSERT_TRUE(find->firstColumn(found));
        EXPECT_EQ(found, i * 10);
    }
    ASSERT_TRUE(find->bind(1, way));
    ASSERT_TRUE(find->exec());
    qint64 none = -1;
    EXPECT_FALSE(find->hasRow());
    EXPECT_FALSE(find->firstColumn(none));

    const QVariant again(QStringLiteral("w2"));
    ASSERT_TRUE(insert->bind(1, again));
    ASSERT_TRUE(insert->bind(2, 20));
    EXPECT_FALSE(insert->exec());
    EXPECT_TRUE(insert->errorText().contains(QStringLiteral("UNIQUE constraint failed"))) << qPrintable(insert->errorText());
    EXPECT_FALSE(insert->bind(3, 1));
    ASSERT_TRUE(insert->bind(1, way));
    ASSERT_TRUE(insert->bind(2, 40));
    EXPECT_TRUE(insert->exec()) << qPrintable(insert->errorText());
}

// A connection's direct statements are made once per text: one released
// is handed out again, whichever string holds its text, two taken at once
// are two. A text that does not prepare gives none. Before the connection
// closes they are freed, lent out or not, so that it closes.
TEST_F(DBDirectStatementTest, MadeOncePerTextAndFreedBeforeTheConnectionCloses)
{
    const QString text = QStringLiteral("SELECT count(*) FROM T");
    DBDirectStatement* first = m_cache.takeDirect(text);
    DBDirectStatement* second = m_cache.takeDirect(text);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    ASSERT_TRUE(first->exec());
    m_cache.releaseDirect(first);
    EXPECT_EQ(m_cache.takeDirect(text), first);
    EXPECT_EQ(m_cache.takeDirect(QStringLiteral("SELECT FROM nowhere")), nullptr);

    // Texts passed in strings of their own, made and dropped in turn (a
    // freed string's memory is soon another's): each gets a statement of
    // its own text, the same one each time once released.
    const char* texts[] = { "SELECT count(*) FROM T WHERE Int > 1", "SELECT count(*) FROM T WHERE Int < 1" };
    DBDirectStatement* madeFor[2] = { nullptr, nullptr };
    for (int round = 0; round < 20; ++round) {
        const int which = round % 2;
        DBDirectStatement* statement = m_cache.takeDirect(QString::fromLatin1(texts[which]));
        ASSERT_TRUE(statement);
        EXPECT_EQ(statement->sql(), QLatin1String(texts[which])) << "round " << round;
        if (!madeFor[which])
            madeFor[which] = statement;
        EXPECT_EQ(statement, madeFor[which]) << "round " << round;
        m_cache.releaseDirect(statement);
    }
    EXPECT_NE(madeFor[0], madeFor[1]);

    m_cache.finalizeDirect();
    EXPECT_FALSE(first->isValid());
    EXPECT_FALSE(second->exec());
    m_database.close();
    EXPECT_FALSE(m_database.lastError().isValid()) << qPrintable(m_database.lastError().text());
}

} // namespace
