/*
 * Checks how a request record starts out, how its copies share it, and what the constructors put
 * in it. Fields are read through the arrow operator, while the kind, folder, cancelled state and
 * identity come from methods of the handle. The constructor test runs a table through one loop of
 * common checks, then looks at the fields that matter to single rows. The last test sends folder
 * texts through a request and back.
 */
#include "MediaItemsRequest.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

TEST(MediaItemsRequest, ADefaultRequestAsksForNothingAtTheDefaultPriority)
{
    const MediaItemsRequest request;
    EXPECT_EQ(request.kind(), MediaItemsRequest::None);
    EXPECT_EQ(request->priority, 50);
    EXPECT_FALSE(request->urgent);
    EXPECT_FALSE(request->virtualPath.isValid());
    EXPECT_TRUE(request->fileName.isEmpty());
    EXPECT_FALSE(request->recursive);
    EXPECT_TRUE(request->hash.isNull());
    EXPECT_TRUE(request->searchVirtualPaths.first.isEmpty());
    EXPECT_TRUE(request->searchVirtualPaths.second.isEmpty());
    EXPECT_TRUE(request->requestId.isNull());
    EXPECT_EQ(request->abandoned, 0);
    EXPECT_FALSE(request.isCancelled());
}

// Copies are handles of one record: what a receiver changes, every holder
// sees, the loader included.
TEST(MediaItemsRequest, ACopyIsAHandleOfTheSameRecord)
{
    const MediaItemsRequest request(QStringLiteral("/a/"), false, 50);
    // The list holds its own copy, so the record is reached below through three handles: request,
    // the queued one and receiverCopy. The const on request covers the handle and does not stop
    // the record from changing.
    QList<MediaItemsRequest> queue { request };
    MediaItemsRequest receiverCopy = queue.first();
    receiverCopy->abandoned = 1;
    receiverCopy->fileName = QStringLiteral("x.jpg");
    receiverCopy.cancel();
    EXPECT_EQ(request->abandoned, 1);
    EXPECT_EQ(queue.first()->fileName, QStringLiteral("x.jpg"));
    EXPECT_TRUE(request.isCancelled());
    EXPECT_TRUE(request.isSameAs(receiverCopy));
    // Sameness is about the record, not its contents: a second request built from equal arguments
    // is still a different one.
    EXPECT_FALSE(request.isSameAs(MediaItemsRequest(QStringLiteral("/a/"), false, 50)));
}

// Only the (kind, priority) constructor makes a request urgent, and only for
// the prompt priority.
TEST(MediaItemsRequest, EachConstructorFillsItsFields)
{
    // Two separate random ids, so a constructor that mixed up the request id and the hash would
    // fail the checks.
    const QUuid id = QUuid::createUuid();
    const QUuid hash = QUuid::createUuid();
    const VirtualPath keyword(QStringLiteral("kywd:||People|"));
    SearchTextParser input(QStringLiteral("beach"));
    input.setKeywords({ keyword });
    struct Case
    {
        const char* name;
        MediaItemsRequest request;
        MediaItemsRequest::Kind kind;
        int priority;
        bool urgent;
        QString folder;
        bool recursive;
        QUuid requestId;
    };
    // Row order matters, because the checks after the loop pick rows 3, 6, 7 and 8 by index; add
    // new rows at the end. The first three rows pin urgency to exactly -100: -99 with the same
    // constructor form stays false, and so does -100 given with a folder, hash or search.
    const Case cases[] = {
        { "kind, prompt", MediaItemsRequest(MediaItemsRequest::LoadHashes, -100), MediaItemsRequest::LoadHashes, -100,
          true, QString(), false, QUuid() },
        { "kind, default", MediaItemsRequest(MediaItemsRequest::LoadDbIds, 50), MediaItemsRequest::LoadDbIds, 50, false,
          QString(), false, QUuid() },
        { "kind, other", MediaItemsRequest(MediaItemsRequest::LoadDbIds, -99), MediaItemsRequest::LoadDbIds, -99, false,
          QString(), false, QUuid() },
        { "folder", MediaItemsRequest(QStringLiteral("/a/b/"), true, -100), MediaItemsRequest::Get, -100, false,
          QStringLiteral("/a/b/"), true, QUuid() },
        { "folder of a request", MediaItemsRequest(QStringLiteral("/a/"), false, id, 0), MediaItemsRequest::Get, 0,
          false, QStringLiteral("/a/"), false, id },
        { "kind, folder", MediaItemsRequest(MediaItemsRequest::GetMediaFolders, QStringLiteral("/"), -100),
          MediaItemsRequest::GetMediaFolders, -100, false, QStringLiteral("/"), false, QUuid() },
        { "hash", MediaItemsRequest(hash, -100), MediaItemsRequest::GetMediaFiles, -100, false, QString(), false,
          QUuid() },
        { "virtual path", MediaItemsRequest(keyword, true, id, 100), MediaItemsRequest::LoadVirtualPath, 100, false,
          QString(), true, id },
        { "search", MediaItemsRequest(input, keyword, true, -100), MediaItemsRequest::Search, -100, false, QString(),
          true, QUuid() },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.request.kind(), c.kind) << c.name;
        EXPECT_EQ(c.request->priority, c.priority) << c.name;
        EXPECT_EQ(c.request->urgent, c.urgent) << c.name;
        // The folder is empty for keyword requests too, although their virtualPath is set, since
        // that path is not a folder.
        EXPECT_EQ(c.request.folder(), c.folder) << c.name;
        EXPECT_EQ(c.request->recursive, c.recursive) << c.name;
        EXPECT_EQ(c.request->requestId, c.requestId) << c.name;
        EXPECT_TRUE(c.request->fileName.isEmpty()) << c.name;
    }
    EXPECT_EQ(cases[3].request->virtualPath.schemeType(), VirtualPath::FolderScheme);
    EXPECT_EQ(cases[3].request->virtualPath, VirtualPath::parseFolder(QStringLiteral("/a/b/")));
    EXPECT_EQ(cases[6].request->hash, hash);
    EXPECT_EQ(cases[7].request->virtualPath, keyword);
    const MediaItemsRequest& search = cases[8].request;
    EXPECT_EQ(search->virtualPath, keyword);
    EXPECT_EQ(search->searchText.text(), QStringLiteral("beach"));
    // The parser's keyword lands in the first set of the pair, apart from the path passed as its
    // own argument, which here is the same keyword.
    EXPECT_EQ(search->searchVirtualPaths.first, VirtualPathSet { keyword });
    EXPECT_TRUE(search->searchVirtualPaths.second.isEmpty());
}

// A folder travels as a folder-scheme path and comes back as the same text.
TEST(MediaItemsRequest, AFolderComesBackAsItWasGiven)
{
    // The texts cover the bare root and characters that path or pattern handling might alter:
    // underscore, percent, space, apostrophe and a single backslash, as "/x\\y/" is /x\y/ at run
    // time.
    for (const char* folder : { "/", "/a/", "/a_b/c%d/", "/photos/2024/Summer's trip/", "/x\\y/" }) {
        const MediaItemsRequest request(QString::fromUtf8(folder), false, 50);
        EXPECT_EQ(request.folder(), QString::fromUtf8(folder)) << folder;
    }
}

} // namespace
