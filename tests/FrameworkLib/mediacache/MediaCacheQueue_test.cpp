/*
 * Drives the cache's request queue and checks what waits, what runs and what reaches a client.
 * Most tests submit requests through the fixture, inspect queuedEntries() and runningEntries(),
 * then wait for results to arrive at a recording client. Submitting leaves an entry queued, and
 * jobs start when ProcessQueue() runs, directly or from the event loop, so queue contents can be
 * read right after submitting. A closed gate holds a job inside its file read, which makes
 * "running" a state a test can examine; releasing it opens it for later reads too. The second
 * fixture replaces submitted requests with a source the cache pulls its own filling work from.
 */
#include "MediaCacheFixture.h"

#include "LockerEvent.h"

namespace {

using Kind = MediaCacheRequest::Kind;

class MediaCacheQueueTest : public MediaCacheFixture
{
protected:
    void SetUp() override { makeCache(); }
};

// The kinds are mixed on purpose. The histogram (2) leads, the two thumbnails follow in arrival
// order (4, 6), then the final rendering (1). Kinds 13 and -1 lie outside the table and share one
// fallback priority, so they stay in arrival order as 3 and 5.
TEST_F(MediaCacheQueueTest, QueueKeepsPriorityOrderAndArrivalWithinAPriority)
{
    const auto item = makeItem("a.jpg");
    ASSERT_TRUE(submit(item, request(Kind::FinalRendering), 1));
    ASSERT_TRUE(submit(item, request(Kind::CalculateHistogram), 2));
    ASSERT_TRUE(submit(item, request(13), 3));
    ASSERT_TRUE(submit(item, request(Kind::BatchThumbnail), 4));
    ASSERT_TRUE(submit(item, request(-1), 5));
    ASSERT_TRUE(submit(item, request(Kind::BatchThumbnail), 6));

    QList<int> ids;
    for (const MediaCacheJobEntry& entry : cache->queuedEntries())
        ids.append(entry.userData.toInt());
    EXPECT_EQ(ids, (QList<int>{2, 4, 6, 1, 3, 5}));
}

TEST_F(MediaCacheQueueTest, KindPrioritiesFollowTheTable)
{
    // The index is the kind and the value its priority, where a smaller number leaves the queue
    // earlier: kind 1 has priority 1 and goes ahead of kind 9 with priority 2. The thirteen
    // entries cover kinds 0 to 12, so 13 and -1 below probe just past both ends and must give 7.
    // Inserting a kind in the middle of the enumeration shifts this list.
    const QList<int> expected{6, 1, 7, 3, 5, 3, 7, 7, 7, 2, 7, 3, 4};
    for (int kind = 0; kind < expected.size(); ++kind)
        EXPECT_EQ(MediaCache::kindPriority(kind), expected.at(kind)) << kind;
    EXPECT_EQ(MediaCache::kindPriority(13), 7);
    EXPECT_EQ(MediaCache::kindPriority(-1), 7);
    EXPECT_EQ(MediaCacheRequest::kindName(12), "AutoAnalyze");
    EXPECT_TRUE(MediaCacheRequest::kindName(13).isEmpty());
}

TEST_F(MediaCacheQueueTest, SubmissionRefusesItemsThatCannotBeRendered)
{
    // One row alters one property of an otherwise valid item, so a failure points at that
    // property. The name doubles as file name and failure message.
    struct Case {
        const char* name;
        std::function<void(ImageMediaItem&)> change;
        bool accepted;
    };
    const QList<Case> cases{
        {"valid", [](ImageMediaItem&) {}, true},
        {"not yet checked", [](ImageMediaItem& i) { i.setMediaFileValidity(8191); }, true},
        {"file validity 1", [](ImageMediaItem& i) { i.setMediaFileValidity(1); }, false},
        {"sidecar validity", [](ImageMediaItem& i) { i.setSidecarValidity(1); }, false},
    };
    for (const Case& c : cases) {
        const auto item = makeItem(QString::fromLatin1(c.name) + ".jpg");
        c.change(*item);
        EXPECT_EQ(submit(item, request(Kind::BatchThumbnail), 1), c.accepted) << c.name;
    }
    // QUuid() is the null id. The second item has a real id but a size of -1 by -1, which is how
    // an unknown size is expressed here.
    auto noId = std::make_shared<ImageMediaItem>(QUuid(), 3, 1, QSize(10, 10));
    EXPECT_FALSE(submit(noId, request(Kind::BatchThumbnail), 1));
    auto unknownSize = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(-1, -1));
    EXPECT_FALSE(submit(unknownSize, request(Kind::BatchThumbnail), 1));

    const auto locked = makeItem("locked.jpg");
    bool abortedAny = false;
    // The call replaces the whole set of locked paths, so passing an empty set below lifts the
    // lock. No job is running at either call, so abortedAny has to stay false.
    cache->lockFiles(QSet<QString>{locked->filePath()}, abortedAny);
    EXPECT_FALSE(submit(locked, request(Kind::BatchThumbnail), 1));
    cache->lockFiles(QSet<QString>(), abortedAny);
    EXPECT_TRUE(submit(locked, request(Kind::BatchThumbnail), 1));
    EXPECT_FALSE(abortedAny);
}

TEST_F(MediaCacheQueueTest, EverySubmissionTakesAFreshRequestNumber)
{
    const auto item = makeItem("a.jpg");
    MediaCacheRequest r = request(Kind::BatchThumbnail);
    ASSERT_TRUE(cache->submitRequest(item, DisplayParams(), r, &client, 1, nullptr));
    // submitRequest writes the number it assigned back into the request passed to it. The first
    // number must be copied here because the next call overwrites it in the same object.
    const int first = r.requestNumber;
    ASSERT_TRUE(cache->submitRequest(item, DisplayParams(), r, &client, 2, nullptr));
    EXPECT_NE(first, r.requestNumber);
    // Both entries have the same priority, so the second submission sits at index 1.
    EXPECT_EQ(cache->queuedEntries().at(1).request.requestNumber, r.requestNumber);
    EXPECT_GT(first, 0);
}

// Four entries are queued: 1, 2 and an invalid identifier for the fixture's client, and 1 for the
// other client. The sizes checked below follow them down: 4, 3, 2, 1.
TEST_F(MediaCacheQueueTest, CancellingRemovesQueuedEntriesOfTheClientOnly)
{
    RecordingClient other;
    other.attachServer(cache.get());
    const auto item = makeItem("a.jpg");
    submit(item, request(Kind::BatchThumbnail), 1);
    submit(item, request(Kind::BatchThumbnail), 2);
    submit(item, request(Kind::BatchThumbnail), QVariant());
    submit(item, request(Kind::BatchThumbnail), 1, &other);

    // Identifier 1 exists for both clients. A request is matched by client and identifier
    // together, so the other client's 1 survives.
    cache->cancelRequest(&client, 1);
    EXPECT_EQ(cache->queuedEntries().size(), 3);
    // An empty keep list names the invalid type: only invalid identifiers go.
    cache->cancelRequestsExcept(&client, {});
    EXPECT_EQ(cache->queuedEntries().size(), 2);
    // The keep list holds an int, so this call concerns the client's int identifiers. 2 is not in
    // the list and is removed, which leaves the other client's entry alone in the queue.
    cache->cancelRequestsExcept(&client, {QVariant(7)});
    ASSERT_EQ(cache->queuedEntries().size(), 1);
    EXPECT_EQ(cache->queuedEntries().first().client, &other);

    submit(item, request(Kind::BatchThumbnail), 3);
    cache->removeQueuedRequests(&client);
    ASSERT_EQ(cache->queuedEntries().size(), 1);
    cache->cancelRequests(&other);
    EXPECT_TRUE(cache->queuedEntries().isEmpty());
}

// By normal order the histogram (1) would start first and thumbnail 2 second. Prioritizing 3 puts
// it in front, the histogram takes the second worker, and 2 stays queued.
TEST_F(MediaCacheQueueTest, PrioritizedRequestStartsFirst)
{
    // The closed gate keeps the started jobs in runningEntries() while the checks below look at
    // them.
    auto gate = std::make_shared<MemoryImageIO2::Gate>();
    FileSpec spec;
    spec.gate = gate;
    const auto item = makeItem("a.jpg", spec);
    submit(item, request(Kind::CalculateHistogram), 1);
    submit(item, request(Kind::BatchThumbnail), 2);
    submit(item, request(Kind::BatchThumbnail), 3);
    // This also starts jobs before it returns: the running list is checked next without the event
    // loop having run.
    cache->prioritizeRequest(&client, 3);
    ASSERT_EQ(cache->runningEntries().size(), 2);
    EXPECT_EQ(cache->runningEntries().at(0).userData.toInt(), 3);
    EXPECT_EQ(cache->runningEntries().at(1).userData.toInt(), 1);
    // Pending means running here, so a request that is merely queued answers false.
    EXPECT_FALSE(cache->isRequestPending(&client, 2));  // still queued
    EXPECT_TRUE(cache->isRequestPending(&client, 3));
    gate->release();
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 3; }));
}

TEST_F(MediaCacheQueueTest, FinishedJobDeliversItsRasterAndAbortedJobNothing)
{
    auto gate = std::make_shared<MemoryImageIO2::Gate>();
    FileSpec spec;
    spec.gate = gate;
    // Two items: reads of one item run one at a time.
    submit(makeItem("a.jpg", spec), request(Kind::BatchThumbnail), 1);
    submit(makeItem("b.jpg", spec), request(Kind::BatchThumbnail), 2);
    // Both reads must have begun before the cancel. Otherwise request 1 might still be in the
    // queue, and the test would cover removal from the queue instead of aborting a running job.
    ASSERT_TRUE(waitFor([&] { return gate->waiting == 2; }));
    cache->cancelRequest(&client, 1);
    // The answer changes as soon as the request is cancelled, without waiting for the worker to
    // come back.
    EXPECT_FALSE(cache->isRequestPending(&client, 1));
    gate->release();
    // Both conditions are needed: the aborted job can leave the running list before the other has
    // delivered, and a delivery alone does not show that both workers are done.
    ASSERT_TRUE(waitFor([&] { return cache->runningEntries().isEmpty() && !client.results.isEmpty(); }));
    ASSERT_EQ(client.results.size(), 1);
    EXPECT_EQ(client.results.first().identifier.toInt(), 2);
    const BFImageBufferPtr raster = client.results.first().result.value<BFImageBufferPtr>();
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->area, IntRect(0, 0, 300, 200));
    // The worker of the aborted job has to become available again as well, or the cache would lose
    // a worker with each cancel.
    EXPECT_EQ(cache->idleWorkerCount(), 2);
}

TEST_F(MediaCacheQueueTest, FailedReadReachesTheClientAsAnEmptyResultWithAReason)
{
    for (const auto behaviour : {MemoryImageIO2::Fail, MemoryImageIO2::ThrowError, MemoryImageIO2::ThrowBadAlloc}) {
        // The client is shared by the three rounds. Without clearing, the wait below would be
        // satisfied at once by the result of the previous round.
        client.results.clear();
        FileSpec spec;
        spec.behaviour = behaviour;
        // A new item per behaviour keeps a validity mark left by one failed read from influencing
        // the next submission.
        const auto item = makeItem(QStringLiteral("bad%1.jpg").arg(int(behaviour)), spec);
        ASSERT_TRUE(submit(item, request(Kind::FinalRendering), 1));
        ASSERT_TRUE(waitFor([&] { return !client.results.isEmpty(); }));
        const RecordingClient::Result& result = client.results.first();
        // value() yields a null pointer when the variant holds no image buffer, so this covers
        // both an empty variant and a null buffer.
        EXPECT_FALSE(result.result.value<BFImageBufferPtr>()) << int(behaviour);
        EXPECT_TRUE(result.information.contains(MediaCacheJobEntry::ErrorResult)) << int(behaviour);
    }
}

// A full-size view of a picture the window may not decode whole hears why.
TEST_F(MediaCacheQueueTest, AWholeDecodeBeyondTheBudgetTellsTheClientWhy)
{
    // 16 MiB is 16,777,216 bytes. The picture below has 2000 x 1500 = 3,000,000 pixels, so the
    // entire budget would allow about 5.6 bytes per pixel.
    cache->setRamCacheBytes(16LL * 1048576);
    const auto item = makeItem(QStringLiteral("large.jpg"), sized(2000, 1500));
    MediaCacheRequest whole = request(Kind::FullResPreview, QSize(2000, 1500));
    whole.wholeImage = true;
    ASSERT_TRUE(submit(item, whole, 1));
    ASSERT_TRUE(waitFor([&] { return !client.results.isEmpty(); }));
    const RecordingClient::Result& result = client.results.first();
    EXPECT_FALSE(result.result.value<BFImageBufferPtr>());
    // Just the beginning of the message is compared, so the text after it may vary.
    EXPECT_TRUE(result.information.value(MediaCacheJobEntry::ErrorResult)
                    .toString()
                    .startsWith(QStringLiteral("the image is too large to show at full size")))
        << result.information.value(MediaCacheJobEntry::ErrorResult).toString().toStdString();
}

// Calls the read function directly on the test's thread, without queue or workers, and looks at
// the validity it leaves on the item. Running out of memory says nothing about the file, so that
// case must leave the validity as it was; a permanent mark would make a readable picture look
// broken.
TEST_F(MediaCacheQueueTest, OutOfMemoryNeverMarksTheFileInvalid)
{
    FileSpec spec;
    spec.behaviour = MemoryImageIO2::ThrowBadAlloc;
    auto item = makeItem("big.jpg", spec);
    const int validity = item->mediaFileValidity();
    BFImageBufferPtr result;
    cache->readStandardImageFromDisk(*item, Kind::BatchThumbnail, false, result, true, false, false, nullptr,
                                     MediaParams(), false);
    EXPECT_FALSE(result);
    EXPECT_EQ(item->mediaFileValidity(), validity);

    // A decoder that breaks, or that reports success without pixels, marks
    // the file unreadable.
    for (const auto behaviour : {MemoryImageIO2::ThrowError, MemoryImageIO2::SucceedWithoutPixels}) {
        spec.behaviour = behaviour;
        auto broken = makeItem(QStringLiteral("broken%1.jpg").arg(int(behaviour)), spec);
        cache->readStandardImageFromDisk(*broken, Kind::BatchThumbnail, false, result, true, false, false, nullptr,
                                         MediaParams(), false);
        EXPECT_FALSE(result);
        EXPECT_EQ(broken->mediaFileValidity(), 3) << int(behaviour);
    }

    // This item names a file that the test never creates. A missing file gets 4, distinct from the
    // 3 of a file that exists but cannot be decoded.
    auto missing = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(10, 10));
    missing->setFolder(folder.path());
    missing->setFileName("gone.jpg");
    cache->readStandardImageFromDisk(*missing, Kind::BatchThumbnail, false, result, true, false, false, nullptr,
                                     MediaParams(), false);
    EXPECT_EQ(missing->mediaFileValidity(), 4);
}

TEST_F(MediaCacheQueueTest, FolderLockRequeuesRunningJobAndGrantsWhenItCameBack)
{
    auto gate = std::make_shared<MemoryImageIO2::Gate>();
    FileSpec spec;
    spec.gate = gate;
    const auto item = makeItem("a.jpg", spec);
    submit(item, request(Kind::BatchThumbnail), 1);
    ASSERT_TRUE(waitFor([&] { return gate->waiting == 1; }));
    // A final rendering of a higher priority number waits in the queue meanwhile.
    bool backlog = true;
    // The callback refers to the local variable, so changing backlog later changes the answer
    // without installing a new query. While it is true, request 2 cannot start and stays in the
    // queue as a reference point for the order check.
    cache->setExportBacklogQuery([&] { return backlog; });
    submit(makeItem("b.jpg"), request(Kind::FinalRendering), 2);

    // The ticket is shared between the test and the posted events: the locker reports through its
    // status, and the same ticket is posted again to unlock.
    auto ticket = std::make_shared<LockTicket<DualFolderLockData>>();
    ticket->data.sourceFolder = folder.path();
    QCoreApplication::postEvent(cache->locker,
                                new LockerEvent<DualFolderLockData>(ticket, LockerEvent<DualFolderLockData>::LockKind));
    // The aborted job comes back to the end of the queue, waits there, and the
    // lock is granted.
    ASSERT_TRUE(waitFor([&] { return ticket->status == LockTicket<DualFolderLockData>::Locked; }));
    // A job that is going to be repeated must not report to its client, or the client would take
    // the interruption for a final answer.
    EXPECT_TRUE(client.results.isEmpty());
    EXPECT_FALSE(cache->isFolderFree(*item));
    // Asks for a start explicitly to show that nothing can: the folder lock holds back 1, and the
    // backlog holds back 2.
    cache->ProcessQueue();
    EXPECT_TRUE(cache->runningEntries().isEmpty());
    QList<int> ids;
    for (const MediaCacheJobEntry& entry : cache->queuedEntries())
        ids.append(entry.userData.toInt());
    // A thumbnail normally precedes a final rendering, so {2, 1} shows that a returning job is
    // appended without being sorted in by priority.
    EXPECT_EQ(ids, (QList<int>{2, 1}));
    ASSERT_EQ(cache->queuedEntries().size(), 2);
    // The abort mark must not travel back with the entry, because the same entry is run again
    // later.
    EXPECT_FALSE(cache->queuedEntries().last().aborted());

    // Opened before the unlock, so that the repeated read of a.jpg does not block again.
    gate->release();
    backlog = false;
    QCoreApplication::postEvent(
        cache->locker, new LockerEvent<DualFolderLockData>(ticket, LockerEvent<DualFolderLockData>::UnlockKind));
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 2; }));
    // Two workers can finish in either order, so the repeated job is found by its identifier and
    // not by its position.
    for (const auto& result : client.results) {
        if (result.identifier.toInt() == 1)
            EXPECT_TRUE(result.result.value<BFImageBufferPtr>());
    }
    EXPECT_TRUE(cache->isFolderFree(*item));
    // The query captured a local variable by reference, and the cache is a fixture member that
    // outlives this function. It has to be removed before the variable goes away.
    cache->setExportBacklogQuery({});
}

// A folder lock whose holder reads that folder itself (an export into the
// photos' own folder): the holder's jobs run on under it, every other
// client's wait until it is released.
TEST_F(MediaCacheQueueTest, AFolderLockLetsItsHoldersOwnJobsThroughAndHoldsTheRestBack)
{
    RecordingClient other;
    other.attachServer(cache.get());
    auto gate = std::make_shared<MemoryImageIO2::Gate>();
    FileSpec spec;
    spec.gate = gate;
    const auto running = makeItem("a.jpg", spec);
    const auto queued = makeItem("b.jpg");
    submit(running, request(Kind::BatchThumbnail), 1);
    ASSERT_TRUE(waitFor([&] { return gate->waiting == 1; }));

    auto ticket = std::make_shared<LockTicket<DualFolderLockData>>();
    ticket->data.sourceFolder = folder.path();
    // The cast stores the address of the RequestClient part, which with several base classes can
    // differ from the address of the whole object. The holder is recognised by comparing with the
    // client of a job.
    ticket->data.holderWork = static_cast<const RequestClient*>(&client);
    QCoreApplication::postEvent(cache->locker,
                                new LockerEvent<DualFolderLockData>(ticket, LockerEvent<DualFolderLockData>::LockKind));
    // The holder's running job is not stopped, so the lock is granted at once.
    ASSERT_TRUE(waitFor([&] { return ticket->status == LockTicket<DualFolderLockData>::Locked; }));
    ASSERT_EQ(cache->runningEntries().size(), 1);
    EXPECT_FALSE(cache->runningEntries().first().aborted());
    EXPECT_TRUE(cache->isFolderFree(*queued, &client));
    EXPECT_FALSE(cache->isFolderFree(*queued, &other));
    // Asking without naming a client counts as a stranger, so the folder is reported as taken.
    EXPECT_FALSE(cache->isFolderFree(*queued));

    // Request 2 arrives before 3 at the same priority. An entry that may not start must not block
    // those behind it: 3 overtakes it.
    submit(queued, request(Kind::BatchThumbnail), 2, &other);
    submit(queued, request(Kind::BatchThumbnail), 3);
    gate->release();
    // The two results are 1 and 3, both belonging to the holder.
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 2; }));
    // Gives request 2 another chance with workers free, so its staying in the queue is due to the
    // lock.
    cache->ProcessQueue();
    EXPECT_TRUE(other.results.isEmpty());
    ASSERT_EQ(cache->queuedEntries().size(), 1);
    EXPECT_EQ(cache->queuedEntries().first().client, &other);

    QCoreApplication::postEvent(
        cache->locker, new LockerEvent<DualFolderLockData>(ticket, LockerEvent<DualFolderLockData>::UnlockKind));
    ASSERT_TRUE(waitFor([&] { return other.results.size() == 1; }));
}

// Unlike a folder lock, a file lock drops the running job: it does not return to the queue and its
// client hears nothing. The gate is never released here, so the abort itself has to end the
// waiting read.
TEST_F(MediaCacheQueueTest, LockFilesAbortsRunningJobOfThePath)
{
    auto gate = std::make_shared<MemoryImageIO2::Gate>();
    FileSpec spec;
    spec.gate = gate;
    const auto item = makeItem("a.jpg", spec);
    submit(item, request(Kind::BatchThumbnail), 1);
    ASSERT_TRUE(waitFor([&] { return gate->waiting == 1; }));
    bool abortedAny = false;
    cache->lockFiles(QSet<QString>{item->filePath()}, abortedAny);
    EXPECT_TRUE(abortedAny);
    EXPECT_FALSE(submit(item, request(Kind::BatchThumbnail), 2));
    ASSERT_TRUE(waitFor([&] { return cache->runningEntries().isEmpty(); }));
    EXPECT_TRUE(client.results.isEmpty());
    EXPECT_TRUE(cache->queuedEntries().isEmpty());
}

TEST_F(MediaCacheQueueTest, DependentRequestWaitsForItsPredecessor)
{
    auto gate = std::make_shared<MemoryImageIO2::Gate>();
    FileSpec spec;
    spec.gate = gate;
    const auto item = makeItem("a.jpg", spec);
    MediaCacheRequest first = request(Kind::BatchThumbnail);
    // Submitted directly, because the assigned number is written into first and the next request
    // needs it in dependsOn.
    cache->submitRequest(item, DisplayParams(), first, &client, 1, nullptr);
    MediaCacheRequest second = request(Kind::BatchThumbnail);
    second.dependsOn = first.requestNumber;
    cache->submitRequest(item, DisplayParams(), second, &client, 2, nullptr);
    cache->ProcessQueue();
    // A second worker is idle and two jobs of one item may be in the running list together, so it
    // is the dependency that keeps the second request queued.
    ASSERT_EQ(cache->runningEntries().size(), 1);
    EXPECT_EQ(cache->queuedEntries().size(), 1);
    gate->release();
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 2; }));
    EXPECT_EQ(client.results.at(0).identifier.toInt(), 1);
}

// While the exporter still holds renders its writers have not taken, no
// further final rendering starts; other kinds go on.
TEST_F(MediaCacheQueueTest, FinalRenderingsWaitWhileTheExporterHoldsRenders)
{
    bool backlog = true;
    cache->setExportBacklogQuery([&] { return backlog; });
    const auto item = makeItem("a.jpg");
    submit(item, request(Kind::FinalRendering), 1);
    submit(item, request(Kind::BatchThumbnail), 2);
    cache->ProcessQueue();
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 1; }));
    EXPECT_EQ(client.results.first().identifier.toInt(), 2);
    ASSERT_EQ(cache->queuedEntries().size(), 1);
    EXPECT_EQ(cache->queuedEntries().first().request.kind, int(Kind::FinalRendering));

    backlog = false;
    // Changing the variable notifies nobody, so the queue has to be processed again for the
    // waiting rendering to start.
    cache->ProcessQueue();
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 2; }));
    EXPECT_EQ(client.results.at(1).identifier.toInt(), 1);
    cache->setExportBacklogQuery({});
}

// Stopping discards what is queued and refuses new requests until resume(). Requests 1 and 2 are
// gone for good, so the single result must belong to 3.
TEST_F(MediaCacheQueueTest, StoppedCacheRefusesAndResumes)
{
    const auto item = makeItem("a.jpg");
    submit(item, request(Kind::BatchThumbnail), 1);
    cache->stopAll();
    EXPECT_TRUE(cache->queuedEntries().isEmpty());
    EXPECT_FALSE(submit(item, request(Kind::BatchThumbnail), 2));
    cache->resume();
    EXPECT_TRUE(submit(item, request(Kind::BatchThumbnail), 3));
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 1; }));
    EXPECT_EQ(client.results.first().identifier.toInt(), 3);
}

TEST_F(MediaCacheQueueTest, AJobToRequeueThatComesBackWhileStoppedRunsAfterResume)
{
    auto gate = std::make_shared<MemoryImageIO2::Gate>();
    FileSpec spec;
    spec.gate = gate;
    const auto item = makeItem("a.jpg", spec);
    submit(item, request(Kind::BatchThumbnail), 1);
    ASSERT_TRUE(waitFor([&] { return gate->waiting == 1; }));
    // As a folder lock leaves it: aborted, to come back to the queue.
    cache->runningEntries().first().requeueOnAbort->store(true);
    cache->stopAll();
    // The gate is still closed, so the job ends through the abort that stopAll() causes. It
    // returns after the queue was emptied, which is why one entry is found there.
    ASSERT_TRUE(waitFor([&] { return cache->runningEntries().isEmpty(); }));
    ASSERT_EQ(cache->queuedEntries().size(), 1);
    EXPECT_TRUE(client.results.isEmpty());

    // Released before resuming, so the second run can read the file through to the end.
    gate->release();
    cache->resume();
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 1; }));
    EXPECT_EQ(client.results.first().identifier.toInt(), 1);
    EXPECT_TRUE(client.results.first().result.value<BFImageBufferPtr>());
}

TEST_F(MediaCacheQueueTest, WhatIsProcessingWithNothingRunning)
{
    // With no jobs the text is the heading alone, including its line break.
    EXPECT_EQ(cache->whatIsProcessing(), "______  MediaCache Running Jobs:\n");
}

}  // namespace

namespace {

// Tests the work the cache gives itself when it has room. The tests here submit nothing; the cache
// asks the installed source for orders.
class MediaCachePreCacheFillTest : public MediaCacheFixture
{
protected:
    void SetUp() override { makeCache(4, 4); }

    // Fills the order list and installs a source that hands out one order per call. The source
    // returns true with the order filled in, or false once the list is empty, which ends the
    // asking. A job of these orders blocks until the gate is released.
    void offerOrders(int count, bool allowThumbnail, const std::shared_ptr<MemoryImageIO2::Gate>& gate)
    {
        FileSpec spec;
        spec.gate = gate;
        for (int i = 0; i < count; ++i) {
            PreCacheEntry order;
            // The list grows with each pass, so five orders on an empty list give pre0.jpg to
            // pre4.jpg.
            order.item = makeItem(QStringLiteral("pre%1.jpg").arg(orders.size()), spec);
            order.allowThumbnail = allowThumbnail;
            order.fullImageScaled = IntRect(0, 0, 300, 200);
            // The wanted area equals the whole scaled picture, so an order covers all of it and
            // not a detail.
            order.desiredArea = order.fullImageScaled;
            orders.append(order);
        }
        cache->setPreCacheOrderSource([this](PreCacheEntry& order) {
            if (orders.isEmpty())
                return false;
            order = orders.takeFirst();
            return true;
        });
    }

    QList<PreCacheEntry> orders;
};

TEST_F(MediaCachePreCacheFillTest, UsesHalfTheSlotsAndOneFullSourceJobAtATime)
{
    auto gate = std::make_shared<MemoryImageIO2::Gate>();
    offerOrders(5, true, gate);
    cache->ProcessQueue();
    // Five orders are on offer and the cache was made with 4, yet two run: half stays free for
    // requests from clients.
    EXPECT_EQ(cache->runningEntries().size(), 2);
    for (const MediaCacheJobEntry& entry : cache->runningEntries())
        EXPECT_EQ(entry.request.kind, int(MediaCacheRequest::PreCacheStandardSize));
    gate->release();
    // After the release the finished jobs draw the remaining three orders by themselves. The list
    // is empty as soon as the last order is taken, so the running list has to be checked too.
    ASSERT_TRUE(waitFor([&] { return orders.isEmpty() && cache->runningEntries().isEmpty(); }));
    EXPECT_TRUE(client.results.isEmpty());  // the cache's own jobs

    // The first gate is already open and would hold nothing, so the second batch needs its own.
    auto second = std::make_shared<MemoryImageIO2::Gate>();
    offerOrders(3, false, second);
    cache->ProcessQueue();
    // Orders that do not allow a thumbnail need the full source and run singly, although half the
    // slots would admit two.
    EXPECT_EQ(cache->runningEntries().size(), 1);
    second->release();
    ASSERT_TRUE(waitFor([&] { return orders.isEmpty() && cache->runningEntries().isEmpty(); }));
}

}  // namespace
