/*
 * Runs a MediaItemsPoolLoader whose catalog thread is an empty shared_ptr and checks which signals
 * each request brings out. Each test builds a loader and a Heard record, lets listen() connect the
 * two, hands over requests and then compares the record with what it expects. A request given to
 * processRequest is expected to be settled when the call returns, while one given to
 * enqueueRequest is served from the event loop, so only the queue test needs an application
 * object.
 */
#include "MediaItemsPoolLoader.h"

#include "DBThread.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// QCoreApplication keeps references to argc and argv for its whole life, so all three are static.
// An instance that already exists in the process is reused, since Qt allows only one at a time.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "FrameworkPool_tests";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// What one request made the loader say.
struct Heard
{
    // Grows in step with outcomes: entry i of both lists comes from the same answer.
    QStringList results;
    QList<bool> outcomes;
    // The flag of each requestProcessed, kept apart from the answers because a request can be
    // processed without giving one.
    QList<bool> processed;
    int abandoned = 0;
};

// The connections have no receiver object, so each lambda runs directly inside the emit and stays
// connected as long as the loader lives. They hold heard by reference, so it must still exist
// whenever the loader emits.
void listen(MediaItemsPoolLoader& loader, Heard& heard)
{
    // Works in two steps: the outer call fixes the name, and the function it returns takes the ok
    // flag. Each connection below can then drop its own payload and share this recording. Only the
    // name's pointer is kept, which suits string literals.
    auto result = [&heard](const char* name) {
        return [&heard, name](bool ok) {
            heard.results << QString::fromLatin1(name);
            heard.outcomes << ok;
        };
    };
    QObject::connect(&loader, &MediaItemsPoolLoader::hashesLoadFinished,
                     [f = result("hashes")](MediaItemsRequest, QHash<QUuid, int>, bool ok) { f(ok); });
    QObject::connect(&loader, &MediaItemsPoolLoader::virtualPathsLoadFinished,
                     [f = result("ids")](MediaItemsRequest, VirtualPathSet, bool ok) { f(ok); });
    QObject::connect(&loader, &MediaItemsPoolLoader::virtualPathLoadFinished,
                     [f = result("path")](MediaItemsRequest, bool ok) { f(ok); });
    QObject::connect(&loader, &MediaItemsPoolLoader::mediaFilesLoadFinished,
                     [f = result("files")](MediaItemsRequest, MediaFileList, QSet<FolderString>, bool ok) { f(ok); });
    QObject::connect(&loader, &MediaItemsPoolLoader::mediaFoldersLoadFinished,
                     [f = result("folders")](MediaItemsRequest, FolderStringList, bool ok) { f(ok); });
    QObject::connect(&loader, &MediaItemsPoolLoader::searchMediaItemsFinished,
                     [f = result("search")](MediaItemsRequest, QSet<QUuid>, bool ok) { f(ok); });
    QObject::connect(&loader, &MediaItemsPoolLoader::requestProcessed,
                     [&heard](MediaItemsRequest, bool ok) { heard.processed << ok; });
    QObject::connect(&loader, &MediaItemsPoolLoader::requestAbandoned, [&heard](MediaItemsRequest) { ++heard.abandoned; });
}

// With the catalog's thread gone every load still answers, as failed, so
// that the pool's waiters end; requestProcessed carries the failure too.
TEST(MediaItemsPoolLoader, WithTheThreadGoneEveryLoadAnswersAsFailed)
{
    const VirtualPath keyword(QStringLiteral("kywd:||People|"));
    struct Case
    {
        MediaItemsRequest request;
        QString result;
    };
    // Path loads and searches appear with a folder and with a keyword as scope, so both forms have
    // to fail in the same way.
    const Case cases[] = {
        { MediaItemsRequest(MediaItemsRequest::LoadHashes, -100), QStringLiteral("hashes") },
        { MediaItemsRequest(MediaItemsRequest::LoadDbIds, -100), QStringLiteral("ids") },
        { MediaItemsRequest(QStringLiteral("/a/"), true, 50), QStringLiteral("path") },
        { MediaItemsRequest(QUuid::createUuid(), 50), QStringLiteral("files") },
        { MediaItemsRequest(MediaItemsRequest::GetMediaFolders, QStringLiteral("/a/"), 50), QStringLiteral("folders") },
        { MediaItemsRequest(SearchTextParser(QStringLiteral("beach")), VirtualPath::parseFolder(QStringLiteral("/a/")),
                            true, 50),
          QStringLiteral("search") },
        { MediaItemsRequest(SearchTextParser(QStringLiteral("beach")), keyword, false, 50), QStringLiteral("search") },
        { MediaItemsRequest(keyword, false, QUuid(), 50), QStringLiteral("path") },
    };
    for (const Case& c : cases) {
        // Loader and record are new for each case, so the one-element lists below also catch a
        // second answer or one left over from the case before.
        std::shared_ptr<DBThread> gone;
        MediaItemsPoolLoader loader(gone, DBIdProvider(), nullptr);
        Heard heard;
        listen(loader, heard);
        loader.processRequest(c.request);
        EXPECT_EQ(heard.results, QStringList { c.result }) << c.request->kind;
        EXPECT_EQ(heard.outcomes, QList<bool> { false }) << c.request->kind;
        EXPECT_EQ(heard.processed, QList<bool> { false }) << c.request->kind;
    }
}

// A search with neither a text nor a keyword filter asks nothing: no
// answer, done at once. A keyword filter alone is a search.
TEST(MediaItemsPoolLoader, ASearchOfNothingGetsNoAnswerButAKeywordFilterAloneDoes)
{
    const VirtualPath folder = VirtualPath::parseFolder(QStringLiteral("/a/"));
    std::shared_ptr<DBThread> gone;
    MediaItemsPoolLoader loader(gone, DBIdProvider(), nullptr);
    Heard heard;
    listen(loader, heard);
    loader.processRequest(MediaItemsRequest(SearchTextParser(QString()), folder, true, 50));
    EXPECT_TRUE(heard.results.isEmpty());
    // Processed counts as true even without a thread, because nothing had to be read.
    EXPECT_EQ(heard.processed, QList<bool> { true });
    // The text stays empty, so the keyword set is the only thing this search asks for.
    SearchTextParser keywords { QString() };
    keywords.setKeywords({ VirtualPath(QStringLiteral("kywd:||People|")) });
    loader.processRequest(MediaItemsRequest(keywords, folder, true, 50));
    // The record still covers both requests; the first added no result, so exactly one entry is
    // expected here.
    EXPECT_EQ(heard.results, QStringList { QStringLiteral("search") });
}

// The queue holds handles: a change made through any copy of a queued
// request is what the loader finds when it serves it.
TEST(MediaItemsPoolLoader, AQueuedRequestIsTheRecordEveryHolderChanges)
{
    ensureApplication();
    std::shared_ptr<DBThread> gone;
    MediaItemsPoolLoader loader(gone, DBIdProvider(), nullptr);
    Heard heard;
    listen(loader, heard);
    const MediaItemsRequest kept(MediaItemsRequest::LoadHashes, 50);
    loader.enqueueRequest(kept);
    MediaItemsRequest copy = kept;
    // The change comes after the request was queued and goes through another handle, so the loader
    // can see it only if the handles share one record.
    copy->abandoned = 1;
    // The queue is served here; the mark has to be set before this call to have an effect.
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.abandoned, 1);
    EXPECT_TRUE(heard.results.isEmpty());
    EXPECT_TRUE(heard.processed.isEmpty());
    // An abandoned request leaves the queue like a served one.
    EXPECT_EQ(loader.queuedCount(), 0);
}

// A receiver of aboutToProcessRequest gets the loader's own record: a
// request it abandons is handed back unprocessed.
TEST(MediaItemsPoolLoader, AReceiverAbandonsTheRequestTheLoaderHolds)
{
    std::shared_ptr<DBThread> gone;
    MediaItemsPoolLoader loader(gone, DBIdProvider(), nullptr);
    Heard heard;
    listen(loader, heard);
    QList<MediaItemsRequest> seen;
    // Runs inside processRequest, before the loader decides whether to load, so a mark set here
    // still stops the request.
    QObject::connect(&loader, &MediaItemsPoolLoader::aboutToProcessRequest, [&](MediaItemsRequest& req) {
        seen << req;
        req->abandoned = 1;
    });
    const MediaItemsRequest request(QStringLiteral("/a/"), false, 50);
    loader.processRequest(request);
    // Stops the test if nothing was seen, since first() must not be called on an empty list.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.first().isSameAs(request));
    // The mark was set through the receiver's reference and is read here through the caller's own
    // handle.
    EXPECT_EQ(request->abandoned, 1);
    EXPECT_EQ(heard.abandoned, 1);
    EXPECT_TRUE(heard.results.isEmpty());
}

} // namespace
