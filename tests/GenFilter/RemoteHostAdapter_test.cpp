/*
 * Drives the remote host adapter against a second process that plays the plug-in, and judges it by
 * the adapter's state and by the lines the peer prints. A Session starts the peer with key=value
 * options, waits for its "ready" and then builds the adapter on the same channel with the peer's
 * process id. Where pixels travel, an EchoExporter reads the host image on its own thread and
 * writes it back, while the test thread keeps the event loop running so the adapter can serve
 * requests. Tests with "waitfor=cancel" hold the peer until they call onCancel(). At the end the
 * exporter goes first, then the adapter, then the items added to the process-wide pool.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include "BFImageBuffer.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "IPCGetSharedMemoryDir.h"
#include "Exporter.h"
#include "ImageIO2.h"
#include "ImageMediaItem.h"
#include "Importer.h"
#include "MediaItemsPool.h"
#include "MediaItemsWatcher.h"
#include "MediaParams.h"
#include "QtTestPrinters.h"
#include "IGeneralFilter.h"
#include "RemoteHostAdapter.h"
#include "RemoteHostImageSource.h"
#include "SharedSettings.h"
#include "VudivoderPluginImageIO2.h"

namespace {

// Upper limit for each single wait, so that a hang becomes a failure. Waits return as soon as
// their condition holds, and a passing test does not spend this time.
constexpr int kHangGuardMs = 10000;

QString uniqueChannelName()
{
    // The process id keeps test programs running side by side apart, and the counter the sessions
    // within one of them: process 4321 names its first channel "43211". Names are digits only,
    // because the adapter refuses a name such as "../x".
    static int counter = 0;
    return QString::number(getpid()) + QString::number(++counter);
}

// The test peer program playing the plug-in, with its output lines.
class PeerRun
{
public:
    PeerRun(QString const& channel, QStringList const& options)
    {
        // The helper programs are built beside the tests.
        QString folder = qEnvironmentVariable("LV_TEST_PROGRAM_DIR");
        // A variable that is set but empty counts as unset.
        if (folder.isEmpty())
            folder = QCoreApplication::applicationDirPath();
        QString const program = folder + QStringLiteral("/GenFilterApp_RemotePeer");
        // The channel is always the first argument. Options go as a list, without a shell, so an
        // option holding spaces or quotes arrives whole.
        process_.start(program, QStringList{channel} + options);
        // Started means that the peer has said "ready", not just that the process exists: the
        // adapter's constructor throws when it does not find the peer's channel.
        started_ = process_.waitForStarted(kHangGuardMs) && waitForLine(QStringLiteral("ready"));
        pid_ = process_.processId();
    }

    ~PeerRun()
    {
        // A test that an assertion ended early leaves its peer waiting for a message that never
        // comes, so it is killed. Waiting afterwards makes sure the process is gone before the
        // next session starts.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kHangGuardMs);
        }
    }

    bool started() const { return started_; }
    // The state is asked first, as waitForFinished() returns false for a process that has already
    // ended.
    bool waitForExit() { return process_.state() == QProcess::NotRunning || process_.waitForFinished(kHangGuardMs); }
    // What the peer said, for failure messages.
    QString diagnostics()
    {
        // Takes in the latest output first. Reading the error stream empties it, so a second call
        // no longer shows the same errors.
        collect();
        return QStringLiteral("peer: %1; output: %2; errors: %3")
            .arg(process_.errorString(), lines_.join(QLatin1Char('|')),
                 QString::fromUtf8(process_.readAllStandardError()));
    }
    // Kept from the start: the process may have ended since.
    qint64 pid() const { return pid_; }

    // Runs the event loop until a line starting with prefix came.
    bool waitForLine(QString const& prefix)
    {
        QElapsedTimer waited;
        waited.start();
        // Lines received earlier count too: waiting for a prefix already seen returns at once, so
        // this cannot wait for a second line of the same kind.
        while (waited.elapsed() < kHangGuardMs) {
            collect();
            for (QString const& line : lines_)
                if (line.startsWith(prefix))
                    return true;
            // Gives up early when the peer has ended and nothing is left to read. Output still in
            // the buffer gets another round, so the last line of a finished peer is not missed.
            if (process_.state() == QProcess::NotRunning && !process_.bytesAvailable())
                return false;
            // Has to run events rather than just sleep: the adapter answers the peer from this
            // thread's event loop, and the line waited for often depends on that answer.
            QTest::qWait(5);
        }
        return false;
    }

    QStringList linesStartingWith(QString const& prefix)
    {
        // Does not wait, so the result is what has arrived so far. To count lines or prove one
        // absent, a test first waits for a line the peer prints later, such as "finished".
        collect();
        QStringList found;
        for (QString const& line : lines_)
            if (line.startsWith(prefix))
                found << line;
        return found;
    }

private:
    void collect()
    {
        partial_ += QString::fromUtf8(process_.readAllStandardOutput());
        int newline;
        // Output arrives in arbitrary pieces, and just complete lines are moved on: "wri" stays in
        // partial_ until "te 1" and its line break follow, and becomes a single line.
        while ((newline = partial_.indexOf(QLatin1Char('\n'))) >= 0) {
            lines_ << partial_.left(newline);
            partial_.remove(0, newline + 1);
        }
    }

    QProcess process_;
    QStringList lines_;
    QString partial_;
    bool started_ = false;
    qint64 pid_ = 0;
};

// Records the end of the session instead of showing a message and quitting.
class TestAdapter : public RemoteHostAdapter
{
public:
    using RemoteHostAdapter::RemoteHostAdapter;
    // Lets a test wait for the loss of the peer, where the overridden report would end the test
    // program.
    bool sessionEnded = false;

protected:
    void reportPeerLostAndQuit() override { sessionEnded = true; }
};

// The whole-edit filter as the adapter asks it: a mode and the new layer's
// texts, current while it lives.
class StandInGeneralFilter : public IGeneralFilter
{
public:
    explicit StandInGeneralFilter(int mode, QString primary = QString(), QString secondary = QString(),
                                  QString display = QString())
        : mode_(mode), primary_(std::move(primary)), secondary_(std::move(secondary)), display_(std::move(display)),
          previous_(IGeneralFilter::current())
    {
        // Filters nest like a stack: each remembers the one before it and puts it back when
        // destroyed. Tests declare theirs before the Session, so that it is still current while
        // the adapter is being torn down.
        setCurrent(this);
    }
    ~StandInGeneralFilter() override { setCurrent(previous_); }

    // Apart from the mode and the three texts the answers are fixed at empty, 0 or false, so what
    // the peer receives varies with just those four.
    QString productShortName() const override { return QString(); }
    QString filterIdentifier() const override { return QString(); }
    QString currentSettingTitle() const override { return QString(); }
    QString sharedDataFolder() const override { return QString(); }
    QString userContentFolder() const override { return QString(); }
    int constantQueryA() const override { return 0; }
    int constantQueryB() const override { return 0; }
    int constantQueryC() const override { return 0; }
    int constantQueryE() const override { return 0; }
    bool allowsCmykColorEntry() const override { return false; }
    bool constantQueryF() const override { return false; }
    int constantQueryL() const override { return 0; }
    int filterModeCode() const override { return mode_; }
    QString newLayerPrimaryText() const override { return primary_; }
    QString newLayerSecondaryText() const override { return secondary_; }
    QString newLayerDisplayText() const override { return display_; }

private:
    int mode_;
    QString primary_, secondary_, display_;
    IGeneralFilter* previous_;
};

// Renders everything as the export engine would for the host: reads the host
// image on a thread of its own and writes it back unchanged.
class EchoExporter : public Exporter
{
public:
    // throughReader: the image is the one the media cache reads of the host
    // (its colours only), as the editor renders it.
    explicit EchoExporter(RemoteHostAdapter* adapter, bool throughReader = false)
        : adapter_(adapter), throughReader_(throughReader)
    {
    }
    ~EchoExporter() override
    {
        // Destroying a std::thread that is still joinable ends the program. The thread also uses
        // the adapter, so the adapter has to live until this join has returned.
        if (worker_.joinable())
            worker_.join();
    }

    // Ignores the items and serves host renders only. True means that the work has begun; its
    // result follows through onFinishedRendering(). One exporter serves one render, since worker_
    // must not be assigned again before it is joined.
    bool exportItems(const QList<MediaItemPtr>&, bool forHost) override
    {
        if (!forHost)
            return false;
        // Reading and writing block until the peer has answered. On the test's thread they would
        // stop the event loop that the rest of the session depends on.
        worker_ = std::thread([this] {
            BFImageBufferPtr image = throughReader_ ? readThroughReader() : adapter_->hostImage();
            readFailed = adapter_->imageReadFailed();
            // Without an image nothing is written and the result is -1, the same value the failing
            // reads further down expect.
            int const result = image ? adapter_->writeOutputPixels(image) : -1;
            // Stored before the end is reported, so a test that has seen the peer's "finished"
            // line reads the final value.
            writeResult = result;
            // The queued call captures this copy and not the exporter, which may be gone by the
            // time it runs.
            RemoteHostAdapter* adapter = adapter_;
            // Moves the report to the adapter's own thread. As the adapter is the context object,
            // Qt drops the call if the adapter is destroyed first. The 1 and the result return in
            // the peer's "finished 1 <result>" line.
            QMetaObject::invokeMethod(
                adapter, [adapter, result] { adapter->onFinishedRendering(1, result); }, Qt::QueuedConnection);
        });
        return true;
    }

    // Written by the worker and read by the test's thread, hence atomic, as are the two below.
    std::atomic<bool> readFailed{false};
    // 99 means that no write has ended yet. Tests wait for it to change, or check that it stayed
    // to prove that the exporter was never started.
    std::atomic<int> writeResult{99};

    // Channels of the image as the reader delivered it; 0 if that read failed or was not used.
    std::atomic<int> readChannels{0};

private:
    BFImageBufferPtr readThroughReader()
    {
        RemoteHostImageSource source(*adapter_);
        // The accessor is shared by the whole process and refers to the local source above, so it
        // may stay installed no longer than this function runs.
        VudivoderPluginImageIO2::setHostSourceAccessor([&source] { return &source; });
        BFImageBufferPtr image;
        VudivoderPluginImageIO2 reader(ImageIO2::kHostImagePath);
        if (!reader.read(image, ReadImageOptions()).Succeeded())
            image.reset();
        // Taken out before source goes out of scope; a later read would otherwise reach a
        // destroyed object. No return may be placed between the two calls.
        VudivoderPluginImageIO2::setHostSourceAccessor(nullptr);
        readChannels = image ? image->organization.totalChannels : 0;
        return image;
    }

    RemoteHostAdapter* adapter_;
    bool throughReader_;
    std::thread worker_;
};

// The items of the process's pool.
MediaList poolItems()
{
    auto pool = MediaItemsPool::instance()->pool();
    // The process may have no pool, which counts as an empty one.
    return pool ? pool->folderMediaItems(MediaItemsWatcher::allFolders(), true, false, nullptr).first : MediaList();
}

struct Session
{
    explicit Session(QStringList const& options) : channel(uniqueChannelName()), peer(channel, options)
    {
        // Remembered before the adapter exists, so the destructor can tell the items this session
        // added from those that were there before.
        for (MediaItemPtr const& item : poolItems())
            poolBefore.insert(item->id());
        // If the peer did not start, adapter stays null and the failure is recorded here, as a
        // constructor cannot use ASSERT. Tests therefore check the adapter before anything else.
        if (peer.started())
            adapter = std::make_unique<TestAdapter>(channel, int(peer.pid()));
        else
            ADD_FAILURE() << peer.diagnostics().toStdString();
    }
    ~Session()
    {
        // The exporter's thread uses the adapter; it goes first.
        exporter.reset();
        adapter.reset();
        // The pool is the process's: the host images the session put there
        // leave with it, or every later model starts with them.
        MediaList added;
        for (MediaItemPtr const& item : poolItems())
            if (!poolBefore.contains(item->id()))
                added << item;
        if (auto pool = MediaItemsPool::instance()->pool())
            pool->removeVirtualCopies(nullptr, added);
    }

    EchoExporter& echo(bool throughReader = false)
    {
        // To be called before the first wait: a render request is served once the event loop runs,
        // and it needs the exporter by then. The reference holds until the next echo() or the end
        // of the session.
        exporter = std::make_shared<EchoExporter>(adapter.get(), throughReader);
        adapter->setExporter(exporter);
        return *exporter;
    }

    bool waitFor(std::function<bool()> const& condition)
    {
        QElapsedTimer waited;
        waited.start();
        // The condition is tested before any event runs, so one that already holds returns at once
        // and leaves the adapter's state untouched.
        while (!condition()) {
            if (waited.elapsed() > kHangGuardMs)
                return false;
            QTest::qWait(5);
        }
        return true;
    }

    // Has to stay declared before peer: members are built in this order, and the peer is started
    // with the channel's name.
    QString channel;
    PeerRun peer;
    std::unique_ptr<TestAdapter> adapter;
    std::shared_ptr<EchoExporter> exporter;
    QSet<QUuid> poolBefore;
};

QString tileText(IntRect const& r)
{
    // The form shared by the peer's options and its output lines, so rectangles can be compared as
    // text. Right and bottom lie just outside: 10,20,110,220 is 100 wide and 200 high.
    return QStringLiteral("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

struct RoundTripCase
{
    IntRect area;
    int bytesPerChannel;
    // Counted without the alpha: 3 with alpha set makes a buffer of 4 channels.
    int channels;
    bool alpha;
};

// Found by GoogleTest through its name; a failing case then prints its geometry instead of raw
// bytes.
void PrintTo(RoundTripCase const& c, std::ostream* os)
{
    *os << tileText(c.area).toStdString() << " " << c.bytesPerChannel << " bytes " << c.channels
        << (c.alpha ? "+alpha" : "");
}

class RemoteHostAdapterRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(RemoteHostAdapterRoundTrip, HostImageComesInTilesAndGoesBackUnchanged)
{
    RoundTripCase const c = GetParam();
    Session s({QStringLiteral("area=") + tileText(c.area), QStringLiteral("bpc=%1").arg(c.bytesPerChannel),
               QStringLiteral("channels=%1").arg(c.channels), QStringLiteral("alpha=%1").arg(c.alpha ? 1 : 0)});
    ASSERT_TRUE(s.adapter);
    EchoExporter& exporter = s.echo();

    // The peer's last line of a render. Once it is there, the exporter's results are final and the
    // read and write lines can be counted.
    ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("finished")));
    EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("finished")), QStringList{QStringLiteral("finished 1 0")});
    EXPECT_FALSE(exporter.readFailed);
    EXPECT_EQ(exporter.writeResult, 0);
    EXPECT_TRUE(s.peer.linesStartingWith(QStringLiteral("mismatch")).isEmpty());

    // One request per block of the layer area, in block order, the first one
    // flagged as the first tile.
    std::vector<IntRect> const blocks = c.area.DivideIntoBlocks(500);
    QStringList const reads = s.peer.linesStartingWith(QStringLiteral("read "));
    ASSERT_EQ(reads.size(), int(blocks.size()));
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(reads[int(i)], QStringLiteral("read %1 %2 %3").arg(i + 1).arg(i == 0 ? 1 : 0).arg(tileText(blocks[i])));
    // Each tile read comes back as one tile written.
    EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("write ")).size(), int(blocks.size()));

    // The image is still available after the render, with the layer's own offset in its area and
    // the alpha counted as a channel.
    BFImageBufferPtr image = s.adapter->hostImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->area, c.area);
    EXPECT_EQ(image->bytesPerSample, c.bytesPerChannel);
    EXPECT_EQ(image->organization.totalChannels, c.channels + (c.alpha ? 1 : 0));
}

// The cases vary more than the size: an origin away from 0,0, a negative left edge, a single
// channel, both sample sizes, and alpha on top of three and of four channels.
INSTANTIATE_TEST_SUITE_P(
    Geometry, RemoteHostAdapterRoundTrip,
    ::testing::Values(RoundTripCase{IntRect(0, 0, 1200, 700), 1, 3, false},
                      RoundTripCase{IntRect(100, 50, 1300, 750), 2, 3, true},
                      RoundTripCase{IntRect(-37, 20, 463, 333), 1, 1, false},
                      RoundTripCase{IntRect(5, 7, 905, 1207), 2, 4, true}),
    [](::testing::TestParamInfo<RoundTripCase> const& info) {
        // GoogleTest wants names that are unique and made of letters, digits and underscores. The
        // second case has index 1 and becomes "Layer1_16bit_3ach".
        RoundTripCase const& c = info.param;
        return "Layer" + std::to_string(info.index) + "_" + std::to_string(c.bytesPerChannel * 8) + "bit_" +
               std::to_string(c.channels) + (c.alpha ? "a" : "") + "ch";
    });

// The editor works on the colours of a layer with transparency; what it
// writes back gets the layer's own alpha, so the host's layer keeps every
// transparent pixel (the peer checks each sample it receives).
TEST(RemoteHostAdapter, ColoursEditedWithoutAlphaGoBackWithTheLayersAlpha)
{
    for (int bytes : {1, 2}) {
        SCOPED_TRACE(bytes);
        Session s({QStringLiteral("area=10,20,310,220"), QStringLiteral("bpc=%1").arg(bytes),
                   QStringLiteral("alpha=1")});
        ASSERT_TRUE(s.adapter);
        // Reads through the image reader, so the exporter holds 3 channels while the host's layer
        // has 4.
        EchoExporter& exporter = s.echo(true);
        ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("finished")));
        EXPECT_EQ(exporter.readChannels, 3);
        EXPECT_EQ(exporter.writeResult, 0);
        EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("finished")), QStringList{QStringLiteral("finished 1 0")});
        // Without this an empty list of mismatches would also pass when nothing had been written.
        EXPECT_FALSE(s.peer.linesStartingWith(QStringLiteral("write ")).isEmpty());
        EXPECT_TRUE(s.peer.linesStartingWith(QStringLiteral("mismatch")).isEmpty());
    }
}

TEST(RemoteHostAdapter, OutputLargerThanTheSharedBufferIsSentInANewBufferOnce)
{
    // 16-bit RGBA blocks of 700 x 700 pixels need more than the first 2 MiB.
    Session s({QStringLiteral("area=0,0,1200,700"), QStringLiteral("bpc=2"), QStringLiteral("alpha=1")});
    ASSERT_TRUE(s.adapter);
    s.echo();
    ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("finished")));
    QStringList const writes = s.peer.linesStartingWith(QStringLiteral("write "));
    ASSERT_EQ(writes.size(), 2);
    // Both writes name the same buffer. The first block takes 700 * 700 * 4 * 2 = 3,920,000 bytes,
    // more than the 2,097,152 there were. The rest of the layer, at most 500 x 700, takes
    // 2,800,000 and fits into the buffer already made.
    QString const name = QStringLiteral("OutData%1%2").arg(s.channel).arg(1);
    EXPECT_EQ(writes[0], QStringLiteral("write 1 1 ") + name);
    EXPECT_EQ(writes[1], QStringLiteral("write 2 0 ") + name);
    EXPECT_TRUE(s.peer.linesStartingWith(QStringLiteral("mismatch")).isEmpty());
}

TEST(RemoteHostAdapter, RequestsServedWhileWritingAreHandledOnTheMainThread)
{
    Session s({QStringLiteral("showuiatwrite=1")});
    ASSERT_TRUE(s.adapter);
    s.echo();
    QThread* mainThread = QThread::currentThread();
    std::atomic<int> shownElsewhere{0};
    int shown = 0;
    // The direct connection runs the lambda on whichever thread emits the signal. A queued one
    // would move it to the main thread and the check could not fail.
    QObject::connect(s.adapter.get(), &IHostAdapter::showUI, s.adapter.get(), [&] {
        ++shown;
        if (QThread::currentThread() != mainThread)
            ++shownElsewhere;
    }, Qt::DirectConnection);
    ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("finished")));
    // Waited for on its own, as the peer's line may be read before the count is looked at.
    ASSERT_TRUE(s.waitFor([&] { return shown == 1; }));
    EXPECT_EQ(shownElsewhere, 0);
    EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("finished")), QStringList{QStringLiteral("finished 1 0")});
    EXPECT_EQ(s.adapter->pollInterval(), RemoteHostAdapter::kPollUserInterfaceMs);
}

TEST(RemoteHostAdapter, RenderAllWithoutAnExportEngineIsAnsweredAsFailed)
{
    // The test application's exporter is the plain one, which starts nothing.
    Session s({});
    ASSERT_TRUE(s.adapter);
    // No echo() here, so the default exporter stays in place. The peer still gets an answer, -1,
    // and is not left waiting for a render that never starts.
    ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("finished")));
    EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("finished")), QStringList{QStringLiteral("finished 1 -1")});
    EXPECT_TRUE(s.peer.linesStartingWith(QStringLiteral("read ")).isEmpty());
    // The request counts as made although it failed, and the adapter keeps the polling interval
    // for rendering.
    EXPECT_TRUE(s.adapter->workRequested());
    EXPECT_EQ(s.adapter->pollInterval(), RemoteHostAdapter::kPollRenderingMs);
}

TEST(RemoteHostAdapter, ARequestTheApplicationDoesNotServeIsAnsweredNotSupportedAndTheRunGoesOn)
{
    // 99 is past the table: its answer is 100 with -1; the one-way cancel
    // before it is dropped, and the render after both ends well.
    Session s({QStringLiteral("unknown=1")});
    ASSERT_TRUE(s.adapter);
    s.echo();
    ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("finished"))) << s.peer.diagnostics().toStdString();
    EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("unknown ")), QStringList{QStringLiteral("unknown 100 -1")});
    EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("finished")), QStringList{QStringLiteral("finished 1 0")});
    // A request without a handler is no broken connection: the adapter goes on serving the same
    // peer.
    EXPECT_FALSE(s.adapter->isBroken());
}

TEST(RemoteHostAdapter, HostileGeometryIsRejectedBeforeAnyPixelMoves)
{
    // Each entry spoils one thing: the sample size, the channel count, an area that is reversed or
    // too wide, or coordinates near the limit of a 32-bit int, where a width or difference could
    // overflow. The selection is checked as well as the layer.
    QList<QStringList> const cases = {
        {QStringLiteral("bpc=3")},
        {QStringLiteral("bpc=0")},
        {QStringLiteral("channels=0")},
        {QStringLiteral("channels=5"), QStringLiteral("alpha=1")},
        {QStringLiteral("area=100,0,0,100")},
        {QStringLiteral("area=0,0,400000,10")},
        {QStringLiteral("area=2147483000,0,2147483600,10")},
        {QStringLiteral("area=0,0,100,100"), QStringLiteral("sel=0,-2147483000,10,10")},
        // One message asking for 1.8 TB of float pixels.
        {QStringLiteral("area=0,0,300000,300000"), QStringLiteral("bpc=4"), QStringLiteral("channels=4"),
         QStringLiteral("alpha=1")},
    };
    for (QStringList const& options : cases) {
        SCOPED_TRACE(options.join(QLatin1Char(' ')).toStdString());
        Session s(options);
        ASSERT_TRUE(s.adapter);
        EchoExporter& exporter = s.echo();
        ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("finished")));
        // The refused image is still answered, with -1, so the peer can finish.
        EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("finished")), QStringList{QStringLiteral("finished 1 -1")});
        EXPECT_TRUE(s.peer.linesStartingWith(QStringLiteral("read ")).isEmpty());
        // The adapter stays as if no image had come, and the 99 below shows that the exporter was
        // not started.
        EXPECT_TRUE(s.adapter->layerArea().IsEmpty());
        EXPECT_EQ(s.adapter->hostBytesPerChannel(), 0);
        EXPECT_EQ(exporter.writeResult, 99);
    }
}

TEST(RemoteHostAdapter, HostProfileTravelsInItsOwnBuffer)
{
    Session s({QStringLiteral("renderall=0"), QStringLiteral("waitfor=cancel"), QStringLiteral("profile=300")});
    ASSERT_TRUE(s.adapter);
    ASSERT_TRUE(s.waitFor([&] { return !s.adapter->layerArea().IsEmpty(); }));
    PixelOrganization const org = s.adapter->hostPixelOrganization();
    // With a profile the colour space is 5000; the query test further down, which sends none, gets
    // 1000.
    EXPECT_EQ(org.colorSpace, 5000);
    ASSERT_TRUE(org.iccProfile);
    ASSERT_EQ(org.iccProfile->size(), 300u);
    // Byte i of the peer's profile is i % 256, so the last of the 300 is 43. Checking the end
    // shows that the whole buffer has arrived.
    EXPECT_EQ((*org.iccProfile)[299], 299 % 256);
    // Releases the peer, which waits for this message before it prints "done" and ends.
    s.adapter->onCancel();
    EXPECT_TRUE(s.peer.waitForLine(QStringLiteral("done")));
}

TEST(RemoteHostAdapter, ProfileNameOutsideTheSharedFolderRejectsTheImage)
{
    Session s({QStringLiteral("profilename=../../etc/passwd")});
    ASSERT_TRUE(s.adapter);
    ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("finished")));
    EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("finished")), QStringList{QStringLiteral("finished 1 -1")});
    // This tells the refusal apart: with no exporter installed the render would end with -1 for a
    // good image too. The image is not taken without its profile.
    EXPECT_TRUE(s.adapter->layerArea().IsEmpty());
}

TEST(RemoteHostAdapter, CancelOnTheFirstTileCancelsAndWritesNothingBack)
{
    Session s({QStringLiteral("readresult=-128")});
    ASSERT_TRUE(s.adapter);
    EchoExporter& exporter = s.echo();
    ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("finished")));
    // The peer answers the first tile with -128. The adapter then sends a single cancel and asks
    // for no second tile.
    EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("cancel")).size(), 1);
    EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("read ")).size(), 1);
    EXPECT_TRUE(s.peer.linesStartingWith(QStringLiteral("write ")).isEmpty());
    EXPECT_TRUE(exporter.readFailed);
    // The read gives no image, so the exporter reports -1 without trying to write.
    EXPECT_EQ(exporter.writeResult, -1);
    EXPECT_TRUE(s.adapter->imageReadFailed());
}

TEST(RemoteHostAdapter, RejectedTileAbortsTheWrite)
{
    Session s({QStringLiteral("rejectwrite=1")});
    ASSERT_TRUE(s.adapter);
    EchoExporter& exporter = s.echo();
    ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("finished")));
    // The second number is the result of the write, passed on from the exporter: a refused tile
    // gives 1, where a failed read gives -1.
    EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("finished")), QStringList{QStringLiteral("finished 1 1")});
    EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("write ")).size(), 1);
    EXPECT_EQ(exporter.writeResult, 1);
    EXPECT_TRUE(s.adapter->AbortRequested());
    // Nothing more goes out once the host refused a tile.
    EXPECT_EQ(s.adapter->writeOutputPixels(s.adapter->hostImage()), 1);
    EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("write ")).size(), 1);
}

TEST(RemoteHostAdapter, ProgressIsSentOnlyWhenItGrows)
{
    // The peer stays until it has received a progress of 500.
    Session s({QStringLiteral("renderall=0"), QStringLiteral("waitfor=progress:500")});
    ASSERT_TRUE(s.adapter);
    ASSERT_TRUE(s.waitFor([&] { return !s.adapter->layerArea().IsEmpty(); }));
    // Progress goes out in thousandths: 0.2 becomes "200 1000".
    s.adapter->UpdateProgress(0.2);
    ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("progress 200")));
    s.adapter->UpdateProgress(0.1);
    s.adapter->UpdateProgress(0.5);
    ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("progress 500")));
    // 0.1 was passed before 0.5, so once 500 has come the missing 100 was dropped and is not just
    // late.
    EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("progress")),
              (QStringList{QStringLiteral("progress 200 1000"), QStringLiteral("progress 500 1000")}));
}

TEST(RemoteHostAdapter, EnvironmentAndImageAnswerTheHostQueries)
{
    Session s({QStringLiteral("renderall=0"), QStringLiteral("waitfor=cancel"), QStringLiteral("area=10,20,110,220"),
               QStringLiteral("doc=0,0,300,400")});
    ASSERT_TRUE(s.adapter);
    // No event has been served since the session was built, so the host's data are not there yet.
    // The queries then leave the caller's values as they were: model stays 7 and the first
    // component 1.
    int model = 7;
    uint16_t c[4] = {1, 2, 3, 4};
    s.adapter->foregroundColor(model, c[0], c[1], c[2], c[3]);
    EXPECT_EQ(model, 7);
    EXPECT_EQ(c[0], 1);
    EXPECT_TRUE(s.adapter->documentArea().IsEmpty());
    EXPECT_FALSE(s.adapter->inSmartLayer());

    // The layer area doubles as the sign that the image has arrived; the colours and the other
    // facts about the host are there by then too.
    ASSERT_TRUE(s.waitFor([&] { return !s.adapter->layerArea().IsEmpty(); }));
    s.adapter->foregroundColor(model, c[0], c[1], c[2], c[3]);
    EXPECT_EQ(model, 0);
    EXPECT_EQ(c[0], 10);
    EXPECT_EQ(c[1], 20);
    EXPECT_EQ(c[2], 30);
    EXPECT_TRUE(s.adapter->outputOnNewLayerAvailable());
    EXPECT_EQ(s.adapter->layerArea(), IntRect(10, 20, 110, 220));
    EXPECT_EQ(s.adapter->documentArea(), IntRect(0, 0, 300, 400));
    EXPECT_EQ(s.adapter->documentName(), QStringLiteral("Peer document"));
    // No selection was given to the peer, and it then counts as the whole layer.
    EXPECT_TRUE(s.adapter->selectionMatchesLayer());
    EXPECT_EQ(s.adapter->hostPixelOrganization().colorSpace, 1000);
    EXPECT_EQ(s.adapter->launchMode(), 3);

    s.adapter->onCancel();
    EXPECT_TRUE(s.peer.waitForLine(QStringLiteral("cancel")));
}

// The host's version comes with the environment; a peer of the shorter
// record (no version bytes) is read as before and tells no version.
TEST(RemoteHostAdapter, TheHostsVersionComesWithTheEnvironmentWhenThePeerSendsIt)
{
    struct Case
    {
        QStringList options;
        QString version;
    };
    const Case cases[] = {
        {{QStringLiteral("hostversion=14")}, QStringLiteral("14")},
        {{}, QString()},
        {{QStringLiteral("hostversion=14"), QStringLiteral("oldenvironment=1")}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        Session s(QStringList{QStringLiteral("renderall=0"), QStringLiteral("waitfor=cancel")} + c.options);
        ASSERT_TRUE(s.adapter);
        // Empty before the environment has arrived, also when the peer is going to send a version.
        EXPECT_EQ(s.adapter->hostVersion(), QString());
        ASSERT_TRUE(s.waitFor([&] { return !s.adapter->layerArea().IsEmpty(); }));
        EXPECT_EQ(s.adapter->hostVersion(), c.version);
        // These facts have to read the same from the shorter record, which shows that a missing
        // version does not disturb the other fields.
        EXPECT_TRUE(s.adapter->outputOnNewLayerAvailable());
        int model = 7;
        uint16_t colour[4] = {};
        s.adapter->foregroundColor(model, colour[0], colour[1], colour[2], colour[3]);
        EXPECT_EQ(colour[2], 30);
        s.adapter->onCancel();
        EXPECT_TRUE(s.peer.waitForLine(QStringLiteral("cancel")));
    }
}

struct MaskCase
{
    // Answer is what the peer replies to the mask request; inside and outside are the samples then
    // expected within the selection and beyond it.
    QString answer;
    int bytesPerChannel;
    int inside;
    int outside;
};

TEST(RemoteHostAdapter, MaskIsReadWithinTheSelectionOrSelectsAllWithoutOne)
{
    // With mask pixels the area outside the selection is 0. Without a mask everything is selected,
    // and full selection in 16 bit is 32768 here, not 65535.
    QList<MaskCase> const cases = {
        {QStringLiteral("pixels"), 1, 0x40, 0},
        {QStringLiteral("pixels"), 2, 0x4040, 0},
        {QStringLiteral("none"), 1, 255, 255},
        {QStringLiteral("none"), 2, 32768, 32768},
    };
    for (MaskCase const& c : cases) {
        SCOPED_TRACE(c.answer.toStdString() + " " + std::to_string(c.bytesPerChannel));
        Session s({QStringLiteral("renderall=0"), QStringLiteral("waitfor=cancel"), QStringLiteral("mask=1"),
                   QStringLiteral("maskanswer=") + c.answer, QStringLiteral("bpc=%1").arg(c.bytesPerChannel),
                   QStringLiteral("area=100,100,800,700"), QStringLiteral("sel=200,150,750,690")});
        ASSERT_TRUE(s.adapter);
        ASSERT_TRUE(s.waitFor([&] { return !s.adapter->layerArea().IsEmpty(); }));
        BFImageBufferPtr mask = s.adapter->hostMask();
        ASSERT_TRUE(mask);
        // The mask covers the whole layer, although the selection is smaller.
        EXPECT_EQ(mask->area, IntRect(100, 100, 800, 700));
        EXPECT_EQ(mask->organization.totalChannels, 1);
        // The sample has to be read in its own width: the buffer carries the size at run time, the
        // template needs it in the code.
        auto sample = [&](int x, int y) {
            return c.bytesPerChannel == 1 ? int(*TypedSample<uint8_t>(*mask, x, y, 0))
                                          : int(*TypedSample<uint16_t>(*mask, x, y, 0));
        };
        // The points lie on both sides of the selection's edge: 200,150 and 749,689 are its first
        // and last pixels, as 750 and 690 are already outside, and 199 is the column just before
        // it.
        EXPECT_EQ(sample(200, 150), c.inside);
        EXPECT_EQ(sample(749, 689), c.inside);
        EXPECT_EQ(sample(199, 150), c.outside);
        EXPECT_EQ(sample(100, 100), c.outside);
        EXPECT_EQ(sample(799, 699), c.outside);
        s.adapter->onCancel();
        EXPECT_TRUE(s.peer.waitForLine(QStringLiteral("done")));
    }
}

TEST(RemoteHostAdapter, PeerKilledWhileTheResultIsWrittenEndsTheSession)
{
    Session s({QStringLiteral("area=0,0,1600,1200"), QStringLiteral("dieatwrite=2")});
    ASSERT_TRUE(s.adapter);
    EchoExporter& exporter = s.echo();
    // The end of the session and the result of the write come about separately and in either
    // order, so both are waited for. The layer is large enough for a second tile, at which the
    // peer ends itself.
    ASSERT_TRUE(s.waitFor([&] { return s.adapter->sessionEnded && exporter.writeResult != 99; }));
    EXPECT_EQ(exporter.writeResult, -1);
    // Polling has stopped, as there is no peer left to ask.
    EXPECT_EQ(s.adapter->pollInterval(), 0);
    EXPECT_TRUE(s.adapter->AbortRequested());
}

TEST(RemoteHostAdapter, PeerKilledWhileTheImageIsReadEndsTheSession)
{
    Session s({QStringLiteral("area=0,0,1600,1200"), QStringLiteral("dieatread=2")});
    ASSERT_TRUE(s.adapter);
    EchoExporter& exporter = s.echo();
    ASSERT_TRUE(s.waitFor([&] { return s.adapter->sessionEnded && exporter.writeResult != 99; }));
    // Here the image never becomes complete, so the -1 below stands for a write that was not
    // begun.
    EXPECT_TRUE(exporter.readFailed);
    EXPECT_EQ(exporter.writeResult, -1);
}

TEST(RemoteHostAdapter, DetachedAdapterCancelsOnceTheDeadlineHasPassed)
{
    Session s({QStringLiteral("renderall=0"), QStringLiteral("detach=1"), QStringLiteral("waitfor=cancel")});
    ASSERT_TRUE(s.adapter);
    QSignalSpy cancelled(s.adapter.get(), &RemoteHostAdapter::cancelled);
    // The application reacts to the signal by cancelling, which ends the peer.
    QObject::connect(s.adapter.get(), &RemoteHostAdapter::cancelled, s.adapter.get(), &RemoteHostAdapter::onCancel,
                     Qt::QueuedConnection);
    ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("cancel")));
    // The signal may come more than once before the queued cancel is carried out.
    EXPECT_GE(cancelled.count(), 1);
    // An expired deadline is a cancel and not a lost peer.
    EXPECT_FALSE(s.adapter->sessionEnded);

    // The plug-in's queues were handed over: they outlive the plug-in and go
    // with the adapter.
    qint64 const pluginPid = s.peer.pid();
    // The file is named after the channel and the plug-in's process id, which PeerRun keeps after
    // the process has ended.
    QString const queue = QString::fromStdString(IPCGetSharedMemoryDir()) +
                          QStringLiteral("/bfipcreq%1%2").arg(s.channel).arg(pluginPid);
    // The plug-in has to be gone before the file is looked for, or its presence would not show
    // that the adapter has taken it over.
    ASSERT_TRUE(s.peer.waitForExit());
    EXPECT_TRUE(QFileInfo::exists(queue));
    // Destroyed here rather than by the session, so the test can see the file disappear with it.
    s.adapter.reset();
    EXPECT_FALSE(QFileInfo::exists(queue));
}

TEST(RemoteHostAdapter, UserInterfaceIsShownOnlyForAUsableImage)
{
    struct Case
    {
        QString bytesPerChannel;
        int shown;
    };
    for (Case const& c : {Case{QStringLiteral("bpc=1"), 1}, Case{QStringLiteral("bpc=3"), 0}}) {
        SCOPED_TRACE(c.bytesPerChannel.toStdString());
        Session s({QStringLiteral("renderall=0"), QStringLiteral("waitfor=cancel"), QStringLiteral("showui=1"),
                   c.bytesPerChannel});
        ASSERT_TRUE(s.adapter);
        QSignalSpy shown(s.adapter.get(), &IHostAdapter::showUI);
        // True in both cases, so a count of 0 below means that the signal was withheld and not
        // that the request is still under way. The polling interval changes either way.
        ASSERT_TRUE(s.waitFor([&] { return s.adapter->workRequested(); }));
        EXPECT_EQ(s.adapter->pollInterval(), RemoteHostAdapter::kPollUserInterfaceMs);
        EXPECT_EQ(shown.count(), c.shown);
        s.adapter->onCancel();
        EXPECT_TRUE(s.peer.waitForLine(QStringLiteral("done")));
    }
}

TEST(RemoteHostAdapter, ReattachedImageIsAConstantLayerOfTheNewArea)
{
    StandInGeneralFilter const general(1);
    Session s({QStringLiteral("renderall=0"), QStringLiteral("waitfor=cancel"), QStringLiteral("area=0,0,100,80"),
               QStringLiteral("alpha=1"), QStringLiteral("reattach=10,10,60,40")});
    ASSERT_TRUE(s.adapter);
    // The first area, 0,0,100,80, may show up before the second replaces it, so the wait is for
    // the new rectangle and not for any area.
    ASSERT_TRUE(s.waitFor([&] { return s.adapter->layerArea() == IntRect(10, 10, 60, 40); }));
    BFImageBufferPtr image = s.adapter->hostImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->area, IntRect(10, 10, 60, 40));
    // Colours are 255 and alpha is 0, a white layer that is fully transparent. The last pixel,
    // 59,39, and the first, 10,10, show that the buffer reaches both corners of the new area.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(*TypedSample<uint8_t>(*image, 59, 39, c), 255);
    EXPECT_EQ(*TypedSample<uint8_t>(*image, 10, 10, 3), 0);
    // The pixels are made on this side; the host is not asked for any.
    EXPECT_TRUE(s.peer.linesStartingWith(QStringLiteral("read ")).isEmpty());
    s.adapter->onCancel();
    EXPECT_TRUE(s.peer.waitForLine(QStringLiteral("done")));
}

// The plug-in names and describes the layer it makes from the whole-edit
// filter's mode and texts: UTF-8 cut to 32 bytes at a character's start, the
// display text to 64 UTF-16 units.
TEST(RemoteHostAdapter, TheNewLayerIsDescribedByTheWholeEditFilter)
{
    // Cut to 32 bytes, 16 of the 20 two-byte characters remain. The other cut cases are 70 units
    // to 64 and 33 single bytes to 32.
    QString const longName = QString(20, QChar(0x00C4));  // 40 bytes in UTF-8
    struct Case
    {
        int mode;
        QString primary, secondary, display;
        QString line;
    };
    for (Case const& c : {
             // The three numbers depend on the mode: 0 gives 1 0 0, 2 gives 0 0 0, 3 gives 1 1 0
             // and 4 gives 1 0 1. Empty texts leave empty fields between the bars.
             Case{0, QString(), QString(), QString(), QStringLiteral("newlayer 1 0 0 ||||")},
             Case{2, QStringLiteral("Lumivane X7"), QStringLiteral("filter"), QStringLiteral("Warm - Soft"),
                  QStringLiteral("newlayer 0 0 0 |Lumivane X7|filter|Warm - Soft|")},
             Case{3, longName, QStringLiteral("b"), QString(70, QLatin1Char('d')),
                  QStringLiteral("newlayer 1 1 0 |%1|b|%2|").arg(QString(16, QChar(0x00C4)), QString(64, QLatin1Char('d')))},
             Case{4, QStringLiteral("a"), QString(33, QLatin1Char('s')), QString(),
                  QStringLiteral("newlayer 1 0 1 |a|%1||").arg(QString(32, QLatin1Char('s')))},
         }) {
        SCOPED_TRACE(c.mode);
        StandInGeneralFilter const general(c.mode, c.primary, c.secondary, c.display);
        Session s({QStringLiteral("renderall=0"), QStringLiteral("waitfor=cancel"), QStringLiteral("newlayer=1")});
        ASSERT_TRUE(s.adapter);
        ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("newlayer")));
        EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("newlayer")), QStringList{c.line});
        s.adapter->onCancel();
        EXPECT_TRUE(s.peer.waitForLine(QStringLiteral("done")));
    }
}

TEST(RemoteHostAdapter, ParameterTextGoesOutAndComesBack)
{
    // The settings are shared beyond this test, so the key is removed again at the end.
    SharedSettings().setValue(QStringLiteral("FilterDialog/AutoApplyPrevious"), false);
    Session s({QStringLiteral("renderall=0"), QStringLiteral("waitfor=cancel"), QStringLiteral("params=1")});
    ASSERT_TRUE(s.adapter);
    ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("setparams")));
    QByteArray const text = s.adapter->flattenedParameters();
    // The line holds the result, the size of the text in bytes and its first character, the flag
    // for a new layer.
    EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("getparams")),
              QStringList{QStringLiteral("getparams 0 %1 1").arg(text.size())});
    EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("setparams")), QStringList{QStringLiteral("setparams 0")});
    SharedSettings().remove(QStringLiteral("FilterDialog/AutoApplyPrevious"));
    s.adapter->onCancel();
    EXPECT_TRUE(s.peer.waitForLine(QStringLiteral("done")));
}

// The plug-in learns from the first character of the parameter text
// whether the result goes back to the host as a new layer: the General
// page's "Output in New Layer" as the page shows it (checked above 0).
TEST(RemoteHostAdapter, TheParameterTextTellsThePluginTheNewLayerPreference)
{
    SharedSettings().setValue(QStringLiteral("FilterDialog/AutoApplyPrevious"), false);
    const struct {
        // An invalid variant stands for a setting that was never stored, which counts as checked.
        // Stored numbers count as checked above 0, so 2 gives "1" and -3 gives "0".
        QVariant stored;
        const char* flag;
    } cases[] = { { QVariant(), "1" }, { 1, "1" }, { 0, "0" }, { 2, "1" }, { -3, "0" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // Set or removed before the session starts, so the peer's question meets this case's value
        // and not the one of the case before.
        if (c.stored.isValid())
            SharedSettings().setValue(QStringLiteral("FilterDialog/Output On New Layer"), c.stored);
        else
            SharedSettings().remove(QStringLiteral("FilterDialog/Output On New Layer"));
        Session s({QStringLiteral("renderall=0"), QStringLiteral("waitfor=cancel"), QStringLiteral("params=1")});
        ASSERT_TRUE(s.adapter);
        ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("setparams")));
        const QStringList got = s.peer.linesStartingWith(QStringLiteral("getparams"));
        ASSERT_EQ(got.size(), 1);
        // The space makes the flag a field of its own; a size that happens to end in the same
        // digit does not match.
        EXPECT_TRUE(got.first().endsWith(QLatin1Char(' ') + QLatin1String(c.flag))) << got.first().toStdString();
        s.adapter->onCancel();
        EXPECT_TRUE(s.peer.waitForLine(QStringLiteral("done")));
    }
    SharedSettings().remove(QStringLiteral("FilterDialog/Output On New Layer"));
    SharedSettings().remove(QStringLiteral("FilterDialog/AutoApplyPrevious"));
}

TEST(RemoteHostAdapter, UnreadableParameterTextIsRefused)
{
    SharedSettings().setValue(QStringLiteral("FilterDialog/AutoApplyPrevious"), false);
    Session s({QStringLiteral("renderall=0"), QStringLiteral("waitfor=cancel"), QStringLiteral("params=1"),
               QStringLiteral("paramtext={[not an edit]")});
    ASSERT_TRUE(s.adapter);
    ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("setparams")));
    // The text is refused with -1 but the session goes on: the peer still takes the cancel and
    // says "done".
    EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("setparams")), QStringList{QStringLiteral("setparams -1")});
    SharedSettings().remove(QStringLiteral("FilterDialog/AutoApplyPrevious"));
    s.adapter->onCancel();
    EXPECT_TRUE(s.peer.waitForLine(QStringLiteral("done")));
}

// An edit text as the plug-in keeps it with the host document.
QString editText(QString const& values)
{
    // The values are pasted in as they are, so callers pass finished JSON members with quoted
    // keys. They land in the value object of layer0.
    return QStringLiteral("[{\"header\": {\"bfxml_version\": \"20210901\", \"filter\": \"\", \"set\": \"Lumivane X7\"}},"
                          "{\"layer0\": [[], {%1}]}]")
        .arg(values);
}

// The value of key in whichever layer holds it; invalid when none does.
QVariant valueOf(MediaParams const& edit, char const (&key)[5])
{
    int const layer = edit.findLayerWithKey(fourCharCode(key));
    return layer >= 0 ? edit.value(fourCharCode(key), layer) : QVariant();
}

// The pool is the process's; what tests before left in it goes, so that the
// host image is its first item.
std::shared_ptr<Importer> importerOfAnEmptyPool()
{
    auto importer = std::make_shared<Importer>();
    // Tests call this right after the session is made and before the first wait, so it clears
    // leftovers and not the session's own host image.
    if (auto pool = importer->mediaItemsPool()->pool())
        pool->removeVirtualCopies(nullptr, importer->items());
    return importer;
}

TEST(RemoteHostAdapter, ParametersTheHostSetsBecomeTheEditOfThePoolsHostItem)
{
    registerEditParameters();
    Session s({QStringLiteral("renderall=0"), QStringLiteral("waitfor=cancel"), QStringLiteral("params=1"),
               QStringLiteral("paramtext=") + editText(QStringLiteral("\"CFex\": 1.5, \"SEna\": \"Bright\"")),
               QStringLiteral("area=10,20,110,220")});
    ASSERT_TRUE(s.adapter);
    std::shared_ptr<Importer> importer = importerOfAnEmptyPool();
    // Has to happen before the event loop runs, so that the image and the parameter text reach
    // this importer's pool.
    s.adapter->setImporter(importer);
    ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("setparams")));
    EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("setparams")), QStringList{QStringLiteral("setparams 0")});

    std::shared_ptr<ImageMediaItem> item = importer->hostImageItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->fileName(), ImageIO2::kHostImagePath);
    // The size is that of the layer, 110 - 10 by 220 - 20, without its offset.
    EXPECT_EQ(QSize(item->pixelWidth(), item->pixelHeight()), QSize(100, 200));
    EXPECT_EQ(valueOf(item->params(), "CFex").toDouble(), 1.5);
    // A text with the plain setting name only gets the localised one too.
    EXPECT_EQ(item->params().value(fourCharCode("SEls")).toMap().value(QStringLiteral("en-us")).toString(),
              QStringLiteral("Bright"));

    // What the plug-in reads back is that edit.
    QString const text = QString::fromLocal8Bit(s.adapter->flattenedParameters());
    MediaParams back;
    // The first character is the flag for a new layer and no part of the edit, so it is cut off
    // before parsing.
    ASSERT_TRUE(MediaParams::fromXmlString(text.mid(1), back, 2));
    EXPECT_EQ(valueOf(back, "CFex").toDouble(), 1.5);
    s.adapter->onCancel();
    EXPECT_TRUE(s.peer.waitForLine(QStringLiteral("done")));
}

TEST(RemoteHostAdapter, UnreadableParametersLeaveThePoolItemAsItWas)
{
    registerEditParameters();
    Session s({QStringLiteral("renderall=0"), QStringLiteral("waitfor=cancel"), QStringLiteral("params=1"),
               QStringLiteral("paramtext={[not an edit]")});
    ASSERT_TRUE(s.adapter);
    std::shared_ptr<Importer> importer = importerOfAnEmptyPool();
    s.adapter->setImporter(importer);
    ASSERT_TRUE(s.waitFor([&] { return importer->hostImageItem() != nullptr; }));
    // The item gets an edit of its own, so that an item left alone can be told from one that was
    // emptied.
    MediaParams before;
    before.setValue(fourCharCode("CFex"), 0.7);
    importer->hostImageItem()->setParams(before);
    ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("setparams")));
    EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("setparams")), QStringList{QStringLiteral("setparams -1")});
    EXPECT_EQ(importer->hostImageItem()->params(), before);
    s.adapter->onCancel();
    EXPECT_TRUE(s.peer.waitForLine(QStringLiteral("done")));
}

TEST(RemoteHostAdapter, ANewHostImageTakesThePlaceOfTheOneBeforeWithItsEditButNotItsCrop)
{
    registerEditParameters();
    Session s({QStringLiteral("renderall=0"), QStringLiteral("waitfor=cancel"), QStringLiteral("params=1"),
               QStringLiteral("paramtext=") + editText(QStringLiteral("\"CFex\": 1, \"CRtE\": false")),
               QStringLiteral("area=0,0,300,200"), QStringLiteral("secondimage=0,0,640,480")});
    ASSERT_TRUE(s.adapter);
    std::shared_ptr<Importer> importer = importerOfAnEmptyPool();
    s.adapter->setImporter(importer);
    ASSERT_TRUE(s.waitFor([&] { return importer->hostImageItem() != nullptr; }));
    // Kept while the first image is in the pool; both the new item and the final pool are compared
    // with it.
    QUuid const first = importer->hostImageItem()->id();
    // The width tells the images apart: 300 for the first, 640 for the second.
    ASSERT_TRUE(s.waitFor([&] { return importer->hostImageItem()->pixelWidth() == 640; }));

    std::shared_ptr<ImageMediaItem> item = importer->hostImageItem();
    // The second image is a new item and not the old one resized. The edit value moves over to it.
    EXPECT_NE(item->id(), first);
    EXPECT_EQ(item->pixelHeight(), 480);
    EXPECT_EQ(valueOf(item->params(), "CFex").toDouble(), 1.0);
    // Invalid means that no layer holds the key. The text had set it to false, so a false here
    // would mean that it had been carried over.
    EXPECT_FALSE(valueOf(item->params(), "CRtE").isValid());
    // The pool holds the new image only: a render-all renders it once.
    int hostItems = 0;
    for (MediaItemPtr const& held : importer->items()) {
        EXPECT_NE(held->id(), first);
        // The pool can hold other kinds of items, so the cast may give null; just images under the
        // host's path are counted.
        if (auto image = std::dynamic_pointer_cast<ImageMediaItem>(held); image && image->fileName() == ImageIO2::kHostImagePath)
            ++hostItems;
    }
    EXPECT_EQ(hostItems, 1);
    s.adapter->onCancel();
    EXPECT_TRUE(s.peer.waitForLine(QStringLiteral("done")));
}

TEST(RemoteHostAdapter, ParameterBufferNamesOutsideTheSharedFolderAreRefused)
{
    Session s({QStringLiteral("renderall=0"), QStringLiteral("waitfor=cancel"), QStringLiteral("params=1"),
               QStringLiteral("paramname=../../tmp/x")});
    ASSERT_TRUE(s.adapter);
    ASSERT_TRUE(s.peer.waitForLine(QStringLiteral("setparams")));
    // Reading and setting are both refused. The prefix ends after the result, as the fields behind
    // it are not part of this check.
    EXPECT_TRUE(s.peer.linesStartingWith(QStringLiteral("getparams -1 ")).size() == 1);
    EXPECT_EQ(s.peer.linesStartingWith(QStringLiteral("setparams")), QStringList{QStringLiteral("setparams -1")});
    s.adapter->onCancel();
    EXPECT_TRUE(s.peer.waitForLine(QStringLiteral("done")));
}

TEST(RemoteHostAdapter, HostImageReaderSeesTheAdaptersImage)
{
    Session s({QStringLiteral("renderall=0"), QStringLiteral("waitfor=cancel"), QStringLiteral("area=40,30,640,530")});
    ASSERT_TRUE(s.adapter);
    RemoteHostImageSource source(*s.adapter);
    // The source is made before the image arrives and asks the adapter on each call, so its
    // rectangle changes from empty to the real one.
    ASSERT_TRUE(s.waitFor([&] { return !source.imageRect().IsEmpty(); }));
    EXPECT_EQ(source.imageRect(), IntRect(40, 30, 640, 530));
    EXPECT_FALSE(source.hasMask());
    EXPECT_FALSE(source.hostMask());
    BFImageBufferPtr image = source.hostImage();
    ASSERT_TRUE(image);
    // Compares pointers: the source hands out the adapter's own buffer and no copy.
    EXPECT_EQ(image, s.adapter->hostImage());
    // The pattern of the peer: 7x + 13y + 31c.
    EXPECT_EQ(*TypedSample<uint8_t>(*image, 41, 30, 2), uint8_t(41 * 7 + 30 * 13 + 62));
    s.adapter->onCancel();
    EXPECT_TRUE(s.peer.waitForLine(QStringLiteral("done")));
}

TEST(RemoteHostAdapter, ConstructionFailsWithoutThePluginChannel)
{
    // No peer has opened this new channel, so the constructor throws instead of leaving an adapter
    // without a partner. The second call throws for a name that is not a plain one.
    EXPECT_THROW(RemoteHostAdapter(uniqueChannelName(), int(getpid()) + 100000), std::exception);
    EXPECT_THROW(RemoteHostAdapter(QStringLiteral("../x"), 1), std::exception);
}

} // namespace
