#include "DBDirectRun.h"
#include "DBDirectStatement.h"
#include "DBParameter.h"
#include "DirectStatementFile.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

class DBDirectRunTest : public DirectStatementFile
{
protected:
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
TEST_F(DBDirectRunTest, BindsEachNameFromTheRunThenTheQueryThenNull)
{
    take("INSERT INTO T(Way, Text, Int, Plain) VALUES (:way, :a, :b, :unset)");
    take("INSERT INTO T(Int, Text, Way) VALUES (:b, :a, :other)");
    const DBDirectRun::Values values { { QStringLiteral(":way"), QStringLiteral("w") },
                                       { QStringLiteral(":a"), QStringLiteral("given") },
                                       { QStringLiteral(":b"), 5 },
                                       { QStringLiteral(":lateparameter"), QStringLiteral("late") } };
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
TEST_F(DBDirectRunTest, WalksEachListOneElementAStep)
{
    take("INSERT INTO T(Way, Int) VALUES ('ids', :id)");
    take("INSERT INTO T(Way, Text) VALUES ('words', :words)");
    const DBParameter ids(QStringLiteral(":ids"));
    const DBParameter id(QStringLiteral(":id"));
    const DBParameter words(QStringLiteral(":words"));
    const DBParameter absent(QStringLiteral(":absent"));
    const DBDirectRun::Values values { { ids.name(), QVariantList { 1, 2, 3 } },
                                       { words.name(), QStringList { QStringLiteral("x"), QStringLiteral("y") } } };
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

} // namespace
