// Usage analytics over the program's local recorder: the consent gate, the
// run's summary of metadata reports and the object's life.
#include <gtest/gtest.h>

#include "Analytics.h"
#include "OtherUsersLinks.h"
#include "OwnFile.h"
#include "ProductFolders.h"
#include "TemporaryHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <iostream>

namespace {

// Fails to compile without at least a literal list; the texts are read as Latin-1. A QSet compares
// without regard to order, so expected values may be listed in any order.
QSet<QString> set(std::initializer_list<const char *> texts)
{
    QSet<QString> result;
    for (const char *text : texts)
        result.insert(QString::fromLatin1(text));
    return result;
}

// Gives each test a home of its own and leaves no Analytics object behind for the next one. The
// tests may therefore return early from a failed ASSERT without cleaning up.
class AnalyticsTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the temporary home is in place when the
    // folder path is worked out.
    AnalyticsTest() { QDir().mkpath(defaultProductDataFolder()); }
    // The body runs before the members are destroyed, so the object goes while gpuManager and the
    // home still exist.
    ~AnalyticsTest() override { Analytics::destroyInstance(); }

    static QString eventFile() { return defaultProductDataFolder() + QStringLiteral("UsageEvents.jsonl"); }
    // Reads one JSON object per line. A missing file gives an empty list, the same as a file
    // without events. A line that does not parse still adds an empty object, so the size counts
    // the non-empty lines, not just the good ones.
    static QList<QJsonObject> recorded()
    {
        QList<QJsonObject> events;
        QFile file(eventFile());
        if (!file.open(QIODevice::ReadOnly))
            return events;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.isEmpty())
                events << QJsonDocument::fromJson(line).object();
        return events;
    }
    // ASSERT_TRUE returns from this helper only; the calling test goes on. The bytes are flushed
    // when the QFile closes at the end of the scope.
    static void writeSummary(const QByteArray &bytes)
    {
        QFile file(Analytics::summaryFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    TemporaryHome home;
    // Stands in for the GPU manager: the tests only pass its address as a context that is not
    // null.
    QObject gpuManager;
};

TEST_F(AnalyticsTest, OneObjectAtATime)
{
    EXPECT_EQ(Analytics::instance(), nullptr);
    EXPECT_FALSE(Analytics::isStarted());
    Analytics *first = Analytics::create();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), QStringLiteral("Analytics"));
    // A second create() gives null, not the existing object; that one is reached through
    // instance().
    EXPECT_EQ(Analytics::create(), nullptr);
    EXPECT_EQ(Analytics::instance(), first);
    Analytics::destroyInstance();
    EXPECT_EQ(Analytics::instance(), nullptr);
    // Without an object every call is a quiet no-op.
    Analytics::track("UI", "Nothing");
    Analytics::startInstance(&gpuManager, false);
    Analytics::stopInstance();
    Analytics::destroyInstance();
}

// Only a started run the user agreed to keeps events or leaves a summary.
TEST_F(AnalyticsTest, EventsAndTheSummaryAreKeptOnlyWithConsent)
{
    // The kept column is true only where the run starts, has a context and is not opted out. Each
    // of the first three rows breaks one of these conditions.
    struct Case
    {
        const char *name;
        bool start;
        QObject *context;
        bool optOut;
        bool kept;
    } const cases[] = {
        {"never started", false, &gpuManager, false, false},
        {"no GPU manager", true, nullptr, false, false},
        {"declined", true, &gpuManager, true, false},
        {"agreed", true, &gpuManager, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one home, so files of an earlier row would otherwise count for a later
        // one.
        QFile::remove(eventFile());
        QFile::remove(Analytics::summaryFilePath());
        Analytics *analytics = Analytics::create();
        ASSERT_NE(analytics, nullptr);
        // Attached before the start, so the exact count of 3 below also shows that starting hands
        // out no event of its own.
        QSignalSpy handed(analytics, &Analytics::eventTracked);
        if (c.start)
            Analytics::startInstance(c.context, c.optOut, QStringLiteral("OS: test"));
        // Consent plays no part here: the declined run counts as started, while a null context
        // keeps a run from starting.
        EXPECT_EQ(Analytics::isStarted(), c.start && c.context);
        // The rows that never got started report themselves as opted out too, not only the
        // declined one.
        EXPECT_EQ(analytics->isOptedOut(), !c.kept);
        analytics->trackEvent("Launch Mode", "Standalone");
        analytics->trackEventNumeric("Crash", "Crash Level", 2);
        analytics->trackEventText("Plugin", "HostVersion", "quote \" and\nline");
        // The caller never learns what the recorder did with the events.
        EXPECT_EQ(handed.count(), 3);
        // A run that parsed nothing leaves no summary, so one report is needed for the file's
        // existence to depend on consent. It comes after the count of events because it is not one
        // itself.
        analytics->reportMetadataParsed("cr3", "Canon", "EOS R5", "");
        Analytics::stopInstance();
        EXPECT_FALSE(Analytics::isStarted());
        Analytics::destroyInstance();

        const QList<QJsonObject> events = recorded();
        EXPECT_EQ(QFile::exists(Analytics::summaryFilePath()), c.kept);
        if (!c.kept) {
            EXPECT_TRUE(events.isEmpty());
            continue;
        }
        ASSERT_EQ(events.size(), 3);
        EXPECT_EQ(events[0]["category"].toString(), "Launch Mode");
        EXPECT_EQ(events[0]["name"].toString(), "Standalone");
        EXPECT_EQ(events[1]["value"].toDouble(), 2.0);
        // The line break in this text must be escaped in the file. Written raw, it would split the
        // record, and recorded() would return more than three entries.
        EXPECT_EQ(events[2]["text"].toString(), "quote \" and\nline");
    }
}

// The events file is appended to only as the user's own regular file: a
// link or another user's file in its place is neither written through nor
// written, and one found at the start is set aside for a file of the user's.
TEST_F(AnalyticsTest, TheEventsGoOnlyIntoAFileOfTheUsersOwn)
{
    // The flags say what is put in the events file's place and when; setAside tells whether the
    // start is expected to move it away.
    struct Case
    {
        const char *name;
        bool link;
        bool plantedAfterStart;
        bool anotherUsers;
        bool setAside;
    } const cases[] = {
        {"a link at the start", true, false, false, true},
        {"another user's file at the start", false, false, true, true},
        {"a link planted while running", true, true, false, false},
    };
    const QString victim = home.path() + QStringLiteral("/victim.txt");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves out this row only; the rows with links still run.
        if (c.anotherUsers && !OtherUsersLinks::canPlayAnotherUser()) {
            std::cout << "skipped: " << OtherUsersLinks::skipReason() << '\n';
            continue;
        }
        // Removing a link deletes the link and not its target. The path must be free here, as
        // QFile::link and QFile::copy do not overwrite.
        QFile::remove(eventFile());
        QFile::remove(victim);
        {
            QFile file(victim);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("victim\n");
        }
        const auto plant = [&] {
            if (c.link)
                ASSERT_TRUE(QFile::link(victim, eventFile()));
            else
                ASSERT_TRUE(QFile::copy(victim, eventFile()) && OtherUsersLinks::giveAway(eventFile()));
        };
        if (!c.plantedAfterStart)
            plant();
        // The list of files set aside grows over the rows, so its length is noted before the start
        // and mid(told) below yields only this row's lines.
        const int told = OwnFile::setAsideThisRun().size();
        Analytics::create();
        Analytics::startInstance(&gpuManager, false, QStringLiteral("OS: test"));
        // The link appears after the start and before the first event, so a check made only at the
        // start would not notice it.
        if (c.plantedAfterStart)
            plant();
        Analytics::instance()->trackEvent("Launch Mode", "Standalone");
        Analytics::stopInstance();
        Analytics::destroyInstance();

        QFile read(victim);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        EXPECT_EQ(read.readAll(), QByteArray("victim\n"));
        const QStringList lines = OwnFile::setAsideThisRun().mid(told);
        EXPECT_EQ(lines.size(), c.setAside ? 1 : 0);
        if (c.setAside) {
            // value(0) gives an empty string when the list is empty, so a wrong count above ends
            // in a failed expectation and not in an index out of range.
            EXPECT_TRUE(lines.value(0).startsWith(eventFile())) << lines.value(0).toStdString();
            EXPECT_TRUE(OwnFile::problem(eventFile()).isEmpty());
            const QList<QJsonObject> events = recorded();
            // One entry means a fresh file: the planted "victim" line, had it been kept, would
            // count as a second.
            ASSERT_EQ(events.size(), 1);
            EXPECT_EQ(events[0]["name"].toString(), "Standalone");
        } else {
            // While running, the planted link is left where it is; nothing is set aside.
            EXPECT_TRUE(QFileInfo(eventFile()).isSymLink());
        }
    }
}

// disableIfNotStarted() works on the present object and only before its start. Both the member
// trackEvent() and the static track() must then stay silent.
TEST_F(AnalyticsTest, SafeModeTurnsTrackingOffUntilTheNextObject)
{
    Analytics *analytics = Analytics::create();
    QSignalSpy handed(analytics, &Analytics::eventTracked);
    Analytics::disableIfNotStarted();
    analytics->trackEvent("UI", "Ignored");
    Analytics::track("UI", "Ignored");
    EXPECT_EQ(handed.count(), 0);
    // A started object is not turned off.
    Analytics::destroyInstance();
    analytics = Analytics::create();
    Analytics::startInstance(&gpuManager, false);
    Analytics::disableIfNotStarted();
    // The first spy watched the destroyed object, so the new one needs its own.
    QSignalSpy handedNow(analytics, &Analytics::eventTracked);
    Analytics::track("UI", "Counted");
    EXPECT_EQ(handedNow.count(), 1);
}

// Covers both routes of a report: held as pending texts while there is no object, and queued to
// the object once there is one.
TEST_F(AnalyticsTest, ReportsBeforeTheObjectWaitForItsStartAndEachValueIsKeptOnce)
{
    Analytics::postMetadataParsed("nef", "Nikon", "D850", "");
    Analytics::postMetadataParsed("nef", "Nikon", "Z 8", "NIKKOR Z 50mm f/1.8 S");
    Analytics *analytics = Analytics::create();
    EXPECT_TRUE(analytics->extensions().isEmpty());
    // The start, not create(), takes in the pending texts. It does so for an opted-out run as
    // well, which is what the tests of the collected sets rely on.
    Analytics::startInstance(&gpuManager, true);
    EXPECT_EQ(analytics->extensions(), set({"nef"}));
    EXPECT_EQ(analytics->cameraMakes(), set({"Nikon"}));
    EXPECT_EQ(analytics->cameraModels(), set({"D850", "Z 8"}));
    // The first report's empty lens name adds no entry.
    EXPECT_EQ(analytics->lensNames(), set({"NIKKOR Z 50mm f/1.8 S"}));

    // With the object made, reports from any thread arrive by queued calls
    // on its own thread.
    QThread *reader = QThread::create([] { Analytics::postMetadataParsed("jpg", "", "", ""); });
    reader->start();
    // The thread must have ended before it is deleted; destroying a running QThread is fatal.
    ASSERT_TRUE(reader->wait(10000));
    delete reader;
    // The report is posted but not yet delivered, since this thread has not handled its events
    // since.
    EXPECT_EQ(analytics->extensions(), set({"nef"}));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(analytics->extensions(), set({"nef", "jpg"}));
}

// A long scan before the object, or a run that never makes one, holds each
// distinct value once, not four texts for every file read.
TEST_F(AnalyticsTest, ReportsBeforeTheObjectHoldEachValueOnceHoweverManyFilesAreRead)
{
    QThread *reader = QThread::create([] {
        // Neighbouring reports differ: i = 0 gives cr3, EOS R6 and the lens, i = 1 gives jpg, EOS
        // R5 and no lens. Comparing with the last report alone would not keep the texts distinct.
        for (int i = 0; i < 10000; ++i)
            Analytics::postMetadataParsed(i % 2 ? "jpg" : "cr3", "Canon", i % 3 ? "EOS R5" : "EOS R6",
                                          i % 5 ? "" : "RF24-105mm F4 L IS USM");
    });
    reader->start();
    ASSERT_TRUE(reader->wait(60000));
    delete reader;
    // jpg, cr3; Canon; EOS R5, EOS R6; the one lens.
    EXPECT_EQ(Analytics::pendingTextCount(), 6);
    Analytics *analytics = Analytics::create();
    Analytics::startInstance(&gpuManager, true);
    EXPECT_EQ(Analytics::pendingTextCount(), 0);
    EXPECT_EQ(analytics->extensions(), set({"jpg", "cr3"}));
    EXPECT_EQ(analytics->cameraMakes(), set({"Canon"}));
    EXPECT_EQ(analytics->cameraModels(), set({"EOS R5", "EOS R6"}));
    EXPECT_EQ(analytics->lensNames(), set({"RF24-105mm F4 L IS USM"}));
}

// Counts the queued calls that reach an object.
class MetaCallCounter : public QObject
{
public:
    int calls = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt delivers a queued call to its receiver as a MetaCall event, so other events are not
        // counted.
        if (event->type() == QEvent::MetaCall)
            ++calls;
        // False passes the event on, so the object still takes in the report; true would swallow
        // it.
        return false;
    }
};

// A scan reports every file; the files of a folder mostly name one camera
// and lens. A report a thread already posted to this object is not queued
// again, while one that changed, or one to a new object, is.
TEST_F(AnalyticsTest, AReaderThreadQueuesEachChangedReportOnceForEachObject)
{
    Analytics *analytics = Analytics::create();
    Analytics::startInstance(&gpuManager, true);
    MetaCallCounter counter;
    analytics->installEventFilter(&counter);
    // The model changes once, at i = 500, so of the 1000 reports only those for i = 0 and i = 500
    // are queued.
    QThread *scan = QThread::create([] {
        for (int i = 0; i < 1000; ++i)
            Analytics::postMetadataParsed("jpg", "Nikon", i < 500 ? "D850" : "Z 8", "");
    });
    scan->start();
    ASSERT_TRUE(scan->wait(60000));
    delete scan;
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(counter.calls, 2);
    EXPECT_EQ(analytics->cameraModels(), set({"D850", "Z 8"}));

    // The same thread's same report reaches the next object.
    Analytics::destroyInstance();
    // The two semaphores fix the order: the first report is posted with no object, then the object
    // is made, then the same thread posts the same report again. What the thread remembers of its
    // first post must not hold back the second.
    QSemaphore posted;
    QSemaphore made;
    QThread *reader = QThread::create([&] {
        Analytics::postMetadataParsed("nef", "Sony", "ILCE-7M4", "");
        posted.release();
        made.acquire();
        Analytics::postMetadataParsed("nef", "Sony", "ILCE-7M4", "");
    });
    reader->start();
    posted.acquire();
    Analytics::create();
    made.release();
    // The lambda uses the semaphores by reference, so the thread has to finish before they go out
    // of scope.
    ASSERT_TRUE(reader->wait(10000));
    delete reader;
    QCoreApplication::sendPostedEvents();
    ASSERT_NE(Analytics::instance(), nullptr);
    EXPECT_EQ(Analytics::instance()->cameraModels(), set({"ILCE-7M4"}));
    // Before the object the report went to the pending texts, which its
    // start takes in.
    EXPECT_EQ(Analytics::pendingTextCount(), 3);
    Analytics::startInstance(&gpuManager, true);
    EXPECT_EQ(Analytics::pendingTextCount(), 0);
}

// A run's summary is sent, once, by the next run the user agreed to.
TEST_F(AnalyticsTest, TheSummaryOfARunIsSentByTheNextAndRemoved)
{
    Analytics::create();
    Analytics::startInstance(&gpuManager, false, QStringLiteral("OS: test"));
    Analytics::instance()->reportMetadataParsed("arw", "Sony", "ILCE-7M4", "FE 24-70mm F2.8 GM II");
    // Repeats the extension and make and leaves the rest empty, so each array below still holds
    // one value.
    Analytics::instance()->reportMetadataParsed("arw", "Sony", "", "");
    Analytics::stopInstance();
    Analytics::destroyInstance();

    QFile summaryFile(Analytics::summaryFilePath());
    ASSERT_TRUE(summaryFile.open(QIODevice::ReadOnly));
    // The raw bytes are kept because the next run removes the file, and the event's text is
    // compared with them exactly.
    const QByteArray summary = summaryFile.readAll();
    summaryFile.close();
    const QJsonObject object = QJsonDocument::fromJson(summary).object();
    EXPECT_EQ(object["extensions"].toArray(), QJsonArray({"arw"}));
    EXPECT_EQ(object["cameraModels"].toArray(), QJsonArray({"ILCE-7M4"}));
    EXPECT_EQ(object["lensNames"].toArray(), QJsonArray({"FE 24-70mm F2.8 GM II"}));
    EXPECT_EQ(object["systemDiagnostics"].toString(), "OS: test");

    // Leaves only the second run's events to be counted.
    QFile::remove(eventFile());
    Analytics *next = Analytics::create();
    Analytics::startInstance(&gpuManager, false);
    // The start alone does not show the sending; this call hands the summary over as one event and
    // removes the file.
    next->uploadMetadata();
    EXPECT_FALSE(QFile::exists(Analytics::summaryFilePath()));
    const QList<QJsonObject> events = recorded();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0]["category"].toString(), "MetadataAnalytics");
    EXPECT_EQ(events[0]["name"].toString(), "Parse");
    EXPECT_EQ(events[0]["text"].toString().toUtf8(), summary);
    // This run parsed nothing: it leaves no summary.
    Analytics::stopInstance();
    Analytics::destroyInstance();
    // What was sent does not enter the new run's own sets, so the old summary is not written
    // again.
    EXPECT_FALSE(QFile::exists(Analytics::summaryFilePath()));
}

TEST_F(AnalyticsTest, AMalformedSummaryIsRemovedAndNothingSent)
{
    // Both the array and the object are left unclosed, so the text is not valid JSON.
    writeSummary("{\"extensions\": [\"jpg\"");
    Analytics *analytics = Analytics::create();
    Analytics::startInstance(&gpuManager, false);
    // Attached after the start, so it counts only what uploadMetadata() hands out.
    QSignalSpy handed(analytics, &Analytics::eventTracked);
    analytics->uploadMetadata();
    EXPECT_EQ(handed.count(), 0);
    EXPECT_FALSE(QFile::exists(Analytics::summaryFilePath()));
}

// Checks the fixed status and state tables first, then the state an object reports as it moves
// from created (0) to started (4) to stopped (13), or to opted out (14).
TEST_F(AnalyticsTest, StatusesStatesAndTheDebugQueries)
{
    EXPECT_TRUE(Analytics::goodStatus("ruiSync", 0, {}));
    // A status other than zero can still count as good.
    EXPECT_TRUE(Analytics::goodStatus("ruiSync", -332, {}));
    EXPECT_FALSE(Analytics::goodStatus("ruiSync", -3, "detail"));
    EXPECT_EQ(Analytics::stateText(14), "Instance has been instructed by client to opt out.");
    // Different states may share a text, so a text does not identify its state.
    EXPECT_EQ(Analytics::stateText(5), Analytics::stateText(7));
    // Numbers without a text give an empty string, between known ones (8) as well as past 14.
    EXPECT_TRUE(Analytics::stateText(8).isEmpty());
    EXPECT_TRUE(Analytics::stateText(15).isEmpty());

    Analytics *analytics = Analytics::create();
    QString text;
    analytics->stateDescription(text);
    EXPECT_EQ(text, Analytics::stateText(0));
    Analytics::startInstance(&gpuManager, false);
    analytics->stateDescription(text);
    EXPECT_EQ(text, Analytics::stateText(4));
    EXPECT_TRUE(analytics->sync(text));
    EXPECT_EQ(text, "Synced");
    // Both outputs start with stale values, which shows that the call overwrites them and does not
    // merely leave them alone.
    int count = 5;
    text = "old";
    EXPECT_TRUE(analytics->checkForReachOut(count, text));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(text.isEmpty());
    Analytics::stopInstance();
    // A stopped object still answers until it is destroyed.
    analytics->stateDescription(text);
    EXPECT_EQ(text, Analytics::stateText(13));

    // An opted-out run says so.
    Analytics::destroyInstance();
    analytics = Analytics::create();
    Analytics::startInstance(&gpuManager, true);
    analytics->stateDescription(text);
    EXPECT_EQ(text, Analytics::stateText(14));
}

} // namespace
