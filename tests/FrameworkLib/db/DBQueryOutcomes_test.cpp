#include "DBQuery.h"
#include "DBQueryOutcomes.h"
#include "InMemoryConnectionTest.h"
#include "UserEventCounter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>


namespace {

class DBQueryOutcomesTest : public InMemoryConnectionTest
{
protected:
    DBQueryOutcomesTest()
        : InMemoryConnectionTest(QStringLiteral("outcomes_test"))
    {
    }

    static void listen(DBQueryOutcomes& outcomes, QStringList& heard)
    {
        const auto note = [&heard](const char* end) {
            return [&heard, end](int tag) { heard << QStringLiteral("%1 %2").arg(tag).arg(QLatin1String(end)); };
        };
        QObject::connect(&outcomes, &DBQueryOutcomes::commited, note("commited"));
        QObject::connect(&outcomes, &DBQueryOutcomes::failed, note("failed"));
        QObject::connect(&outcomes, &DBQueryOutcomes::canceled, note("canceled"));
    }
};

// Queries that end before the thread of their outcomes gets to them reach it
// in one event, each with its tag and how it ended, in the order they ended,
// whatever order they were given in; a query given its outcomes after it
// ended is heard at once, and one reset before is heard of no more.
TEST_F(DBQueryOutcomesTest, EndsThatComeInTogetherReachTheThreadInOneEventInOrder)
{
    enum End { Commit, Fail, Cancel };
    struct Case {
        int tag;
        End end;
        bool late;
    };
    const QList<Case> cases {
        { 4, Commit, false }, { 1, Fail, false }, { 7, Cancel, false }, { 2, Commit, true }, { 3, Cancel, true },
    };
    DBQueryOutcomes outcomes;
    UserEventCounter counter;
    outcomes.installEventFilter(&counter);
    QStringList heard;
    listen(outcomes, heard);

    QList<DBQuery> queries;
    for (const Case& c : cases) {
        DBQuery query = ranWrite();
        if (!c.late)
            query.setOutcomes(outcomes, c.tag);
        queries << query;
    }
    for (int i = 0; i < cases.size(); ++i) {
        DBQuery& query = queries[i];
        switch (cases.at(i).end) {
        case Commit:
            EXPECT_TRUE(query.markCommitted());
            break;
        case Fail:
            EXPECT_TRUE(query.markFailed());
            break;
        case Cancel:
            query.cancel();
            break;
        }
        if (cases.at(i).late)
            query.setOutcomes(outcomes, cases.at(i).tag);
    }
    DBQuery resetFirst = ranWrite();
    ASSERT_TRUE(resetFirst.markCommitted());
    ASSERT_TRUE(resetFirst.reset());
    resetFirst.setOutcomes(outcomes, 9);

    QCoreApplication::processEvents();
    EXPECT_EQ(heard, (QStringList { "4 commited", "1 failed", "7 canceled", "2 commited", "3 canceled" }));
    EXPECT_EQ(counter.events, 1);
    for (DBQuery& query : queries)
        EXPECT_TRUE(query.reset());
}

} // namespace
