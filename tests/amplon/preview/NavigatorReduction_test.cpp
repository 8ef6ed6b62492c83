// The navigator reduces the current photograph on the pool: the GUI thread
// keeps turning while the reduction waits for a held pool, and the picture
// that comes afterwards is the photograph's.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRunnable>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <fstream>
#include <cstdlib>
#include <memory>
#include <optional>

#include <sys/resource.h>
#include <unistd.h>

#include "../shell/support/ShellTestFiles.h"
#include "FakePreviewHost.h"
#include "ShellMessages.h"
#include "StandaloneHostAdapter.h"
#include "ThumbnailWidget.h"
#include "UiGrab.h"
#include "WaitFor.h"

using namespace amplon;
using namespace amplon::test;

namespace {

size_t MappedBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * size_t(sysconf(_SC_PAGESIZE));
}

// Takes every thread of the global pool until destroyed. A GUI thread
// that waits for the pool would wait for ever: after a minute the threads
// let go by themselves, so such a test fails instead of hanging.
class HeldPool
{
public:
    HeldPool()
    {
        int const threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            QThreadPool::globalInstance()->start(QRunnable::create([this, gate = gate] {
                ++holding;
                gate->tryAcquire(1, 60000);
            }));
        held = waitFor([this, threads] { return holding.load() == threads; }, 30000);
        count = threads;
    }
    ~HeldPool() { gate->release(count); }
    bool held = false;

private:
    // Outlives a late thread's wait.
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    std::atomic<int> holding{0};
    int count = 0;
};

QColor ShownAt(ThumbnailWidget& navigator, double fx, double fy)
{
    QRect const placed = navigator.placedThumbnail().translated(navigator.contentsRect().topLeft());
    QPoint const at(placed.left() + int(fx * placed.width()), placed.top() + int(fy * placed.height()));
    return navigator.grab().toImage().pixelColor(at);
}

} // namespace

// A 2400 x 1600 photograph, left half (200, 40, 90), right half
// (30, 160, 220): the navigator of 300 x 200 shows both halves once the
// pool is free, and showed nothing (and did not block) while it was held.
TEST(NavigatorReduction, TheGuiThreadTurnsWhileThePoolReducesThePhotograph)
{
    QTemporaryDir folder;
    QString const path = folder.filePath(QStringLiteral("halves.tif"));
    ASSERT_EQ(RunTool(QStringLiteral("convert"),
                      {"-size", "1200x1600", "xc:rgb(200,40,90)", "-size", "1200x1600", "xc:rgb(30,160,220)",
                       "+append", "-depth", "8", path}),
              QByteArray());
    StandaloneHostAdapter adapter;
    adapter.addFiles({path});
    bool ready = false;
    QObject::connect(&adapter, &StandaloneHostAdapter::currentImageReady, [&](ImageID, bool ok) { ready = ok; });
    adapter.requestCurrentImage(adapter.imageIDs().value(0));
    ASSERT_TRUE(waitFor([&] { return ready; }, 30000));

    ThumbnailWidget navigator(&adapter);
    navigator.resize(300, 200);
    {
        HeldPool pool;
        ASSERT_TRUE(pool.held);
        navigator.NewImage();
        EXPECT_FALSE(navigator.hasImage());
        int turns = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++turns; });
        tick.start(0);
        EXPECT_TRUE(waitFor([&] { return turns >= 20; }, 30000));
        EXPECT_FALSE(navigator.hasImage());
    }
    ASSERT_TRUE(waitFor([&] { return navigator.hasImage(); }, 30000));
    QColor const left = ShownAt(navigator, 0.25, 0.5), right = ShownAt(navigator, 0.75, 0.5);
    EXPECT_NEAR(left.red(), 200, 3);
    EXPECT_NEAR(left.green(), 40, 3);
    EXPECT_NEAR(left.blue(), 90, 3);
    EXPECT_NEAR(right.red(), 30, 3);
    EXPECT_NEAR(right.green(), 160, 3);
    EXPECT_NEAR(right.blue(), 220, 3);
    // The whole photograph, reduced to fit: three to two.
    QSize const placed = navigator.placedThumbnail().size();
    EXPECT_LE(std::abs(placed.width() * 2 - placed.height() * 3), 3) << placed.width() << " x " << placed.height();
}

// A host layer with alpha (the standalone program refuses such files; a
// host's layer may have it): its left half opaque (200, 40, 90), its right
// half clear (black samples, alpha 0), in straight and in premultiplied
// form, reduced on the GUI thread or on the pool. The navigator shows it
// over white, the grey 192 around it.
TEST(ThumbnailWidget, AnImageWithAlphaIsShownOverWhite)
{
    for (int const form : {0, 1, 2})
    {
        int const alphaMode = form == 1 ? 0 : 1;
        FakePreviewHost host(300, 100);
        host.givesScalingSource = form == 2;
        PixelOrganization organization(ColorModelRGB, 3, true);
        organization.alphaMode = alphaMode;
        host.image = std::make_shared<Image<unsigned char>>(organization, IntRect(0, 0, 300, 100));
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 300; ++x)
            {
                unsigned char* p = host.image->PixelAt(x, y);
                bool const opaque = x < 150;
                p[0] = opaque ? 200 : 0;
                p[1] = opaque ? 40 : 0;
                p[2] = opaque ? 90 : 0;
                p[organization.AlphaIndex()] = opaque ? 255 : 0;
            }
        ThumbnailWidget navigator(&host);
        navigator.resize(400, 200);
        navigator.NewImage();
        ASSERT_TRUE(waitFor([&] { return navigator.hasImage(); }, 30000));
        QColor const opaque = ShownAt(navigator, 0.25, 0.5), clear = ShownAt(navigator, 0.75, 0.5);
        EXPECT_EQ(opaque, QColor(200, 40, 90)) << form;
        EXPECT_EQ(clear, QColor(255, 255, 255)) << form;
        QRect const placed = navigator.placedThumbnail().translated(navigator.contentsRect().topLeft());
        if (form == 0)
            navigator.grab().save(UiGrab::keptPath(QStringLiteral("amplon-navigator-alpha")));
        EXPECT_EQ(navigator.grab().toImage().pixelColor(placed.center().x(), placed.top() - 5), QColor(192, 192, 192));
    }
}

// A picture the memory cannot hold (Qt hands back a null image), made in a
// child whose address space is capped so that the machine's memory is never
// at stake: the user is told once, and nothing is shown.
TEST(ThumbnailWidget, APictureThatFindsNoMemoryIsToldOf)
{
    EXPECT_EXIT(
        {
            QStringList said;
            ShellMessages::setHandler([&said](ShellMessages::Kind kind, QString const& text) {
                if (kind == ShellMessages::Critical)
                    said.append(text);
                return true;
            });
            FakePreviewHost host(100, 100);
            ThumbnailWidget navigator(&host);
            // A grey field of 400000 x 198 pixels: about 240 MB.
            navigator.resize(400000, 200);
            rlimit cap{};
            cap.rlim_cur = cap.rlim_max = MappedBytes() + (64u << 20);
            if (setrlimit(RLIMIT_AS, &cap) != 0)
                _exit(3);
            navigator.NewImage();
            bool const told = said == QStringList{"The filter ran out of available memory while rendering the "
                                                  "preview image."};
            _exit(told && !navigator.hasImage() ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

// A navigator closed while the host holds the correction of its picture (a
// host that answers only when told, or gives up after five seconds) goes
// at once, and so does the host after it: the correction answered after the
// navigator went, given up as the host goes, or not started before the host
// went (the pool held) calls no host that has gone.
TEST(ThumbnailWidget, GoesAtOnceWhileTheHostHoldsItsPicturesCorrection)
{
    enum Ending
    {
        AnsweredAfterTheNavigatorWent,
        GivenUpAsTheHostGoes,
        StartedAfterTheHostWent
    };
    for (Ending const ending : {AnsweredAfterTheNavigatorWent, GivenUpAsTheHostGoes, StartedAfterTheHostWent})
    {
        SCOPED_TRACE(ending);
        auto host = std::make_unique<FakePreviewHost>(1200, 800);
        host->givesScalingSource = true;
        host->correctsOnAnyThread = true;
        host->holdsCorrections = true;
        auto navigator = std::make_unique<ThumbnailWidget>(host.get());
        navigator->resize(300, 200);
        std::optional<HeldPool> pool;
        if (ending == StartedAfterTheHostWent)
        {
            pool.emplace();
            ASSERT_TRUE(pool->held);
        }
        navigator->NewImage();
        if (ending != StartedAfterTheHostWent)
        {
            ASSERT_TRUE(waitFor([&] { return host->correctionsHeld == 1; }, 30000));
        }

        QElapsedTimer clock;
        clock.start();
        navigator.reset();
        EXPECT_LT(clock.elapsed(), 500);
        if (ending == AnsweredAfterTheNavigatorWent)
        {
            host->answerCorrection();
            ASSERT_TRUE(waitFor([&] { return host->correctionsEnded == 1; }, 30000));
        }
        clock.restart();
        host.reset();
        EXPECT_LT(clock.elapsed(), 500);
        pool.reset();
        QThreadPool::globalInstance()->waitForDone();
    }
}
