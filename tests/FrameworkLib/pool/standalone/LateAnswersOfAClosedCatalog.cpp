// A keyword edit carried out just before its catalog closes is answered on
// the main thread's event loop, which may first run again once another
// catalog has opened (a batch's second run opens the next at once). The
// late answer is the closed catalog's: the keywords the next catalog holds
// stay in the store, and the edit is not reported failed, yet a caller
// waiting on it hears its end, from the keywords' pool and the collections'
// alike. Its own program, since the pool of a process is made with its
// first catalog.
#include "AbstractMediaItemsPoolPrivate.h"
#include "CatalogMemberships.h"
#include "CollectionsPool.h"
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

bool inStore(const VirtualPath& path)
{
    return VirtualPathsPoolPrivate::contains(path, QString());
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
bool storeGets(const VirtualPath& path)
{
    QDeadlineTimer deadline(30000);
    while (!inStore(path)) {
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
    std::unique_ptr<KeywordsPool> keywords;
    std::unique_ptr<CollectionsPool> collections;
    QHash<QUuid, QString> answers;

    using Path = VirtualPath (*)(const char*);
    struct Case
    {
        const char* name;
        Path path;
        std::function<QUuid(VirtualPathsPool&, Path)> edit;
    };
    const auto erase = [](VirtualPathsPool& client, Path path) { return client.deleteVirtualPath(path("shared")); };
    const auto move = [](VirtualPathsPool& client, Path path) {
        return client.moveVirtualPath(path("shared"), path("renamed"));
    };
    const Case cases[] {
        { "a keyword's delete", kw, erase },
        { "a keyword's move", kw, move },
        { "a collection's delete", coll, erase },
        { "a collection's move", coll, move },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir next;
        ASSERT_TRUE(next.isValid());
        ASSERT_TRUE(QDir(catalogFolder()).removeRecursively());
        ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));
        ASSERT_TRUE(seedCatalog({ makeItem("/k/", "second.jpg", { c.path("shared"), c.path("second") }) }));
        DBManager::shutdown();
        ASSERT_TRUE(copyCatalog(catalogFolder(), next.path()));

        ASSERT_TRUE(QDir(catalogFolder()).removeRecursively());
        ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));
        const MediaItemPtr first = makeItem("/k/", "first.jpg", { c.path("shared") });
        ASSERT_TRUE(seedCatalog({ first }));
        AbstractMediaItemsPoolPrivate::Ptr pool = AbstractMediaItemsPoolPrivate::instance(DBManager::mediaItemsPoolThread());
        ASSERT_TRUE(pool);
        if (!keywords) {
            keywords = std::make_unique<KeywordsPool>();
            collections = std::make_unique<CollectionsPool>();
            QObject::connect(keywords.get(), &KeywordsPool::keywordDeleted, [&](QUuid id, VirtualPath) { answers[id] = "done"; });
            QObject::connect(keywords.get(), &KeywordsPool::keywordDeleteFailed,
                             [&](QUuid id, VirtualPath) { answers[id] = "failed"; });
            QObject::connect(keywords.get(), &KeywordsPool::keywordMoved,
                             [&](QUuid id, VirtualPath, VirtualPath) { answers[id] = "done"; });
            QObject::connect(keywords.get(), &KeywordsPool::keywordMoveFailed,
                             [&](QUuid id, VirtualPath, VirtualPath) { answers[id] = "failed"; });
            QObject::connect(keywords.get(), &KeywordsPool::keywordEditOfClosedCatalog,
                             [&](QUuid id) { answers[id] = "catalog closed"; });
            QObject::connect(collections.get(), &CollectionsPool::collectionDeleted,
                             [&](QUuid id, VirtualPath) { answers[id] = "done"; });
            QObject::connect(collections.get(), &CollectionsPool::collectionDeleteFailed,
                             [&](QUuid id, VirtualPath) { answers[id] = "failed"; });
            QObject::connect(collections.get(), &CollectionsPool::collectionMoved,
                             [&](QUuid id, VirtualPath, VirtualPath) { answers[id] = "done"; });
            QObject::connect(collections.get(), &CollectionsPool::collectionMoveFailed,
                             [&](QUuid id, VirtualPath, VirtualPath) { answers[id] = "failed"; });
            QObject::connect(collections.get(), &CollectionsPool::collectionEditOfClosedCatalog,
                             [&](QUuid id) { answers[id] = "catalog closed"; });
        }
        ASSERT_TRUE(waitFor([&] { return inStore(c.path("shared")); }));
        VirtualPathsPool& client = c.path == kw ? static_cast<VirtualPathsPool&>(*keywords) : *collections;
        const QUuid sent = c.edit(client, c.path);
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
        ASSERT_TRUE(storeGets(c.path("second")));
        ASSERT_TRUE(inStore(c.path("shared")));

        // Queued after the late answer, so run after it.
        bool answered = false;
        QMetaObject::invokeMethod(&app, [&] { answered = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(waitFor([&] { return answered; }));
        // Carried out, so never reported failed: the caller would ask again.
        // Yet it ends, or an undo or a busy panel would wait for ever.
        EXPECT_EQ(answers.value(sent).toStdString(), "catalog closed");
        EXPECT_TRUE(inStore(c.path("shared")));
        EXPECT_FALSE(inStore(c.path("renamed")));
        DBManager::shutdown();
        pool.reset();
    }
}
