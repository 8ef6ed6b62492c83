// A writer's thread ends queries while the thread of their outcomes takes
// them, and while it deletes them. Built also with ThreadSanitizer
// (scripts/test --tsan), where a data race between the two threads fails
// the run. Its own program, so that the sanitized build links no more than
// it needs.
#include "DBQuery.h"
#include "DBQueryOutcomes.h"
#include "InMemoryConnectionTest.h"
#include "WaitFor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

class QueryOutcomesAcrossThreads : public InMemoryConnectionTest
{
protected:
    QueryOutcomesAcrossThreads()
        : InMemoryConnectionTest(QStringLiteral("outcomes_threads"))
    {
    }
};

// A writer's thread ends queries while their outcomes are taken here: every
// one is heard once, in order; once the outcomes are gone, the queries still
// ending reach nobody.
TEST_F(QueryOutcomesAcrossThreads, EndsFromAnotherThreadAreHeardOnceInOrderAndReachNobodyOnceTheOutcomesAreGone)
{
    const int count = 2000;
    QList<DBQuery> queries;
    auto outcomes = std::make_unique<DBQueryOutcomes>();
    QVector<int> heard;
    QObject::connect(outcomes.get(), &DBQueryOutcomes::commited, [&](int tag) { heard << tag; });
    for (int i = 0; i < 2 * count; ++i) {
        queries << ranWrite();
        queries.last().setOutcomes(*outcomes, i);
    }
    std::thread first([&] {
        for (int i = 0; i < count; ++i)
            DBQuery(queries.at(i)).markCommitted();
    });
    const bool allHeard = waitFor([&] { return heard.size() >= count; });
    first.join();
    ASSERT_TRUE(allHeard);
    QCoreApplication::processEvents();
    ASSERT_EQ(heard.size(), count);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(heard.at(i), i);

    std::thread second([&] {
        for (int i = count; i < 2 * count; ++i)
            DBQuery(queries.at(i)).markCommitted();
    });
    outcomes.reset();
    second.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.size(), count);
    for (DBQuery& query : queries)
        EXPECT_TRUE(query.reset());
}

} // namespace
