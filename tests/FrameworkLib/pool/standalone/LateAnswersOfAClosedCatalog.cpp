// A keyword edit carried out just before its catalog closes is answered on
// the main thread's event loop, which may first run again once another
// catalog has opened (a batch's second run opens the next at once). The
// late answer is the closed catalog's: the keywords the next catalog holds
// stay in the store, and the edit is not reported failed, yet a caller
// waiting on it hears its end. Its own program, since the pool of a process
// is made with its first catalog.
#include "AbstractMediaItemsPoolPrivate.h"
#include "CatalogMemberships.h"
#include "DBManager.h"
#include "KeywordsPool.h"
#include "ProductFolders.h"
#include "TemporaryHome.h"
#include "TestItems.h"
#include "VirtualPathsPoolPrivate.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

bool inStore(const char* keyword)
{
    return VirtualPathsPoolPrivate::contains(kw(keyword), QString());
}

QString catalogFolder()
{
    return QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"));
}

// The catalog folder is made a copy of `from` (a closed catalog's files).
bool copyCatalog(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    if (!QDir().mkpath(to))
        return false;
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            return false;
    }
    return true;
}

// Runs the main thread's queued calls, which carry the edit out, but not
// the answers to its requests, until the catalog's rows change.
bool carriedOutWithoutAnswer(const MediaItemPtr& item)
{
    const QStringList before = catalogMemberships({ item });
    QDeadlineTimer deadline(30000);
    while (catalogMemberships({ item }) == before) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QThread::msleep(5);
    }
    return true;
}

// Waits for the store without running the main thread's events.
bool storeGets(const char* keyword)
{
    QDeadlineTimer deadline(30000);
    while (!inStore(keyword)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

} // namespace

TEST(LateAnswersOfAClosedCatalog, LeaveTheNextCatalogsKeywordsInTheStore)
{
    int argc = 1;
    char name[] = "FrameworkPool_LateAnswersOfAClosedCatalog";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    TemporaryHome home;
    // Made over the first catalog: one made before would be given a pool
    // without any.
    std::unique_ptr<KeywordsPool> client;
    QHash<QUuid, QString> answers;

    struct Case
    {
        const char* name;
        std::function<QUuid(KeywordsPool&)> edit;
    };
    const Case cases[] {
        { "a delete", [](KeywordsPool& client) { return client.deleteVirtualPath(kw("shared")); } },
        { "a move", [](KeywordsPool& client) { return client.moveVirtualPath(kw("shared"), kw("renamed")); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir next;
        ASSERT_TRUE(next.isValid());
        ASSERT_TRUE(QDir(catalogFolder()).removeRecursively());
        ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));
        ASSERT_TRUE(seedCatalog({ makeItem("/k/", "second.jpg", { kw("shared"), kw("second") }) }));
        DBManager::shutdown();
        ASSERT_TRUE(copyCatalog(catalogFolder(), next.path()));

        ASSERT_TRUE(QDir(catalogFolder()).removeRecursively());
        ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));
        const MediaItemPtr first = makeItem("/k/", "first.jpg", { kw("shared") });
        ASSERT_TRUE(seedCatalog({ first }));
        AbstractMediaItemsPoolPrivate::Ptr pool = AbstractMediaItemsPoolPrivate::instance(DBManager::mediaItemsPoolThread());
        ASSERT_TRUE(pool);
        if (!client) {
            client = std::make_unique<KeywordsPool>();
            QObject::connect(client.get(), &VirtualPathsPool::virtualPathDeleted, [&](QUuid id, VirtualPath) { answers[id] = "done"; });
            QObject::connect(client.get(), &VirtualPathsPool::virtualPathDeleteFailed,
                             [&](QUuid id, VirtualPath) { answers[id] = "failed"; });
            QObject::connect(client.get(), &VirtualPathsPool::virtualPathMoved,
                             [&](QUuid id, VirtualPath, VirtualPath) { answers[id] = "done"; });
            QObject::connect(client.get(), &VirtualPathsPool::virtualPathMoveFailed,
                             [&](QUuid id, VirtualPath, VirtualPath) { answers[id] = "failed"; });
            QObject::connect(client.get(), &KeywordsPool::keywordEditOfClosedCatalog,
                             [&](QUuid id) { answers[id] = "catalog closed"; });
        }
        ASSERT_TRUE(waitFor([] { return inStore("shared"); }));
        const QUuid sent = c.edit(*client);
        ASSERT_FALSE(sent.isNull());
        ASSERT_TRUE(carriedOutWithoutAnswer(first));
        ASSERT_FALSE(answers.contains(sent));
        DBManager::shutdown();
        pool.reset();

        // The next catalog, made beforehand, also holds the keyword; its
        // pool has read it before the main thread's events run again.
        ASSERT_TRUE(copyCatalog(next.path(), catalogFolder()));
        ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));
        pool = AbstractMediaItemsPoolPrivate::instance(DBManager::mediaItemsPoolThread());
        ASSERT_TRUE(pool);
        ASSERT_TRUE(storeGets("second"));
        ASSERT_TRUE(inStore("shared"));

        // Queued after the late answer, so run after it.
        bool answered = false;
        QMetaObject::invokeMethod(&app, [&] { answered = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(waitFor([&] { return answered; }));
        // Carried out, so never reported failed: the caller would ask again.
        // Yet it ends, or an undo or a busy panel would wait for ever.
        EXPECT_EQ(answers.value(sent).toStdString(), "catalog closed");
        EXPECT_TRUE(inStore("shared"));
        EXPECT_FALSE(inStore("renamed"));
        DBManager::shutdown();
        pool.reset();
    }
}
