// A keyword client asks for a delete while its catalog closes: each request
// is answered, done when the closing catalog still carried it out, failed
// when its pool could no longer run it, so that the caller can ask again,
// which the pool of the catalog opened next then answers. Its own program,
// since the pool of a process is made with its first catalog.
#include "AbstractMediaItemsPoolPrivate.h"
#include "CatalogMemberships.h"
#include "DBManager.h"
#include "KeywordsPool.h"
#include "TemporaryHome.h"
#include "TestItems.h"
#include "VirtualPathsPoolPrivate.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

namespace {

AbstractMediaItemsPoolPrivate::Ptr openCatalog()
{
    if (!DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads))
        return nullptr;
    return AbstractMediaItemsPoolPrivate::instance(DBManager::mediaItemsPoolThread());
}

} // namespace

TEST(KeywordRequestsOfAClosingCatalog, EachIsAnsweredAndTheNextOpeningAnswersItAgain)
{
    int argc = 1;
    char name[] = "FrameworkPool_KeywordRequestsOfAClosingCatalog";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    TemporaryHome home;

    ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));
    ASSERT_TRUE(seedCatalog({ makeItem("/k/", "1.jpg", { kw("running"), kw("handed"), kw("stopped"), kw("closed"), kw("kept") }) }));
    AbstractMediaItemsPoolPrivate::Ptr pool = AbstractMediaItemsPoolPrivate::instance(DBManager::mediaItemsPoolThread());
    ASSERT_TRUE(pool);
    KeywordsPool keywords;
    QHash<QUuid, QString> answers;
    QObject::connect(&keywords, &VirtualPathsPool::virtualPathDeleted, [&](QUuid id, VirtualPath) { answers[id] = "done"; });
    QObject::connect(&keywords, &VirtualPathsPool::virtualPathDeleteFailed,
                     [&](QUuid id, VirtualPath) { answers[id] = "failed"; });

    struct Case
    {
        const char* keyword;
        // Where in the close the request is sent; what it may be answered.
        std::function<QUuid(KeywordsPool&, const VirtualPath&)> sendAndClose;
        QStringList allowed;
    };
    const auto sendThenClose = [](KeywordsPool& client, const VirtualPath& path) {
        const QUuid id = client.deleteVirtualPath(path);
        DBManager::shutdown();
        return id;
    };
    // The pool has read the items and handed the edit to the main thread,
    // whose events have not run yet when the close begins.
    const auto handedThenClose = [](KeywordsPool& client, const VirtualPath& path) {
        const QUuid id = client.deleteVirtualPath(path);
        QThread::msleep(500);
        DBManager::shutdown();
        return id;
    };
    const auto stopThenSend = [&pool](KeywordsPool& client, const VirtualPath& path) {
        DBManager::cancelAllProcessing();
        if (!waitFor([&] { return !pool->isDBThreadRunning(); }))
            return QUuid();
        const QUuid id = client.deleteVirtualPath(path);
        DBManager::shutdown();
        return id;
    };
    const auto closeThenSend = [](KeywordsPool& client, const VirtualPath& path) {
        DBManager::shutdown();
        return client.deleteVirtualPath(path);
    };
    const Case cases[] {
        { "running", sendThenClose, { "done", "failed" } },
        { "handed", handedThenClose, { "done", "failed" } },
        { "stopped", stopThenSend, { "failed" } },
        { "closed", closeThenSend, { "failed" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        ASSERT_TRUE(waitFor([&] { return VirtualPathsPoolPrivate::contains(kw(c.keyword), QString()); }));
        const QUuid sent = c.sendAndClose(keywords, kw(c.keyword));
        ASSERT_FALSE(sent.isNull());
        EXPECT_TRUE(waitFor([&] { return answers.contains(sent); }));
        EXPECT_TRUE(c.allowed.contains(answers.value(sent))) << answers.value(sent).toStdString();

        // Asked again, the next opening's pool carries the delete out.
        pool = openCatalog();
        ASSERT_TRUE(pool);
        if (answers.value(sent) == QStringLiteral("failed")) {
            ASSERT_TRUE(waitFor([&] { return VirtualPathsPoolPrivate::contains(kw(c.keyword), QString()); }));
            const QUuid again = keywords.deleteVirtualPath(kw(c.keyword));
            ASSERT_FALSE(again.isNull());
            EXPECT_TRUE(waitFor([&] { return answers.contains(again); }));
            EXPECT_EQ(answers.value(again), QStringLiteral("done"));
        }
        if (answers.value(sent) == QStringLiteral("done")) {
            // Done means written: the catalog read again no longer has it.
            ASSERT_TRUE(waitFor([&] { return VirtualPathsPoolPrivate::contains(kw("kept"), QString()); }));
            EXPECT_FALSE(VirtualPathsPoolPrivate::contains(kw(c.keyword), QString()));
        }
        ASSERT_TRUE(pool->waitForFlush(5000));
    }
    DBManager::shutdown();
}
