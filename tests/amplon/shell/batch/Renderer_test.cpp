#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSize>
#include <QTemporaryDir>
#include <QElapsedTimer>

#include <memory>
#include <stdexcept>
#include <utility>

#include "GeneralFilter.h"
#include "IHostAdapter.h"
#include "RecordingStage.h"
#include "RenderAndSaveToDiskDelegate.h"
#include "RenderMemory.h"
#include "Renderer.h"
#include "SizeChoice.h"
#include "StandaloneHostAdapter.h"

using namespace amplon;

namespace {

// Records the batch as the renderer drives it; its own images come from
// memory, and the names given in failing do not load.
class RecordingDelegate : public RenderDelegate
{
public:
    bool BeginBatch(QStringList const& paths) override
    {
        calls << QStringLiteral("begin %1").arg(paths.size());
        return true;
    }
    void BeginImage(int index, QString const&, FilterParameters const&) override
    {
        current = index;
        calls << QStringLiteral("image %1").arg(index);
    }
    std::shared_ptr<BFImageBuffer> LoadInputImage(QString&, PixelOrganization& organization, IntRect& layer,
                                                  IntRect& document, IntRect& selection) override
    {
        if (throwing.contains(current))
            throw std::runtime_error("delegate failure");
        if (failing.contains(current))
            return nullptr;
        organization = PixelOrganization(ColorModelRGB, 3, false);
        layer = document = selection = IntRect(0, 0, 40, 30);
        if (!selected.IsEmpty())
            selection = selected;
        if (!documented.IsEmpty())
            document = documented;
        if (floats)
        {
            auto image = std::make_shared<Image<float>>(organization, layer);
            image->Fill(0.5f, layer);
            return image;
        }
        auto image = std::make_shared<Image<unsigned char>>(organization, layer);
        image->Fill(static_cast<unsigned char>(90), layer);
        return image;
    }
    void FinishImage(std::shared_ptr<BFImageBuffer> rendered, int result, QString&) override
    {
        calls << QStringLiteral("finish %1 %2 %3").arg(current).arg(result).arg(rendered ? "pixels" : "none");
        if (rendered)
        {
            sizes << QSize(rendered->Width(), rendered->Height());
            firstSamples << int(*static_cast<unsigned char const*>(rendered->data));
        }
    }
    int LongestSideLimit() override { return limit; }
    void EndBatch(QString const&) override { calls << QStringLiteral("end"); }
    QString OutputPath(QString const& input) override { return input; }
    bool AbortRequested() override { return false; }
    void UpdateProgress(double) override {}

    QList<int> failing, throwing;
    // The selection and the document it describes (empty: the layer).
    IntRect selected, documented;
    bool floats = false;
    QStringList calls;
    QList<QSize> sizes;
    QList<int> firstSamples;
    int limit = 0;
    int current = -1;
};

// A file launch whose two render flags the test sets.
class FlaggedAdapter : public StandaloneHostAdapter
{
public:
    bool maskFromLayerTransparency() override { return maskFromTransparency; }
    bool isStandalone() override { return standalone; }

    // The selection's bounds and the document's area (empty: the adapter's own).
    IntRect selectionBounds() override { return selection.IsEmpty() ? StandaloneHostAdapter::selectionBounds() : selection; }
    IntRect documentArea() override { return document.IsEmpty() ? StandaloneHostAdapter::documentArea() : document; }
    IntRect layerArea() override { return StandaloneHostAdapter::documentArea(); }

    // A host holding the images' pixels: its whole-source reads fill 200
    // and end with wholeResult.
    bool hasWholeSource(ImageID) override { return wholeSource; }
    int readWholeSource(ImageID, BFImageBuffer& out) override
    {
        wholeReads << QSize(out.Width(), out.Height());
        if (wholeResult == 0)
            static_cast<Image<unsigned char>&>(out).Fill(static_cast<unsigned char>(200), out.area);
        return wholeResult;
    }

    bool wholeSource = false;
    int wholeResult = 0;
    QList<QSize> wholeReads;
    bool maskFromTransparency = false;
    bool standalone = true;
    IntRect selection, document;
};

class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        general.reset(createGeneralFilter(&adapter));
        ASSERT_TRUE(general);
        QStringList files;
        for (char const* name : {"a.png", "b.png", "c.png"})
        {
            files << folder.filePath(QString::fromLatin1(name));
            QImage image(40, 30, QImage::Format_RGB888);
            image.fill(Qt::gray);
            ASSERT_TRUE(image.save(files.last()));
        }
        adapter.addFiles(files);
        ids = adapter.imageIDs();
        ASSERT_EQ(ids.size(), 3);
    }

    QTemporaryDir folder;
    FlaggedAdapter adapter;
    std::unique_ptr<GeneralFilter> general;
    QList<int> ids;
};

} // namespace

// An image that does not load is a failure of its own: it is not rendered
// and gets no FinishImage, and it never keeps the last image's value. The
// filter the dialog edits is left as it is.
TEST_F(RendererTest, AnImageThatDoesNotLoadIsNotFinished)
{
    general->filter->parameters.insert(-4711, QStringLiteral("being edited"));
    FilterParameters const editing = general->filter->parameters;
    struct Case
    {
        QList<int> failing;
        int result;
        QStringList finished;
    } const cases[] = {
        {{}, 0, {"finish 0 0 pixels", "finish 1 0 pixels", "finish 2 0 pixels"}},
        {{2}, -1, {"finish 0 0 pixels", "finish 1 0 pixels"}},
        {{0}, 0, {"finish 1 0 pixels", "finish 2 0 pixels"}},
        {{1}, 0, {"finish 0 0 pixels", "finish 2 0 pixels"}},
    };
    for (auto const& c : cases)
    {
        RecordingDelegate delegate;
        delegate.failing = c.failing;
        Renderer renderer;
        EXPECT_EQ(renderer.renderToDisk(delegate, ids), c.result);
        QStringList const finished = delegate.calls.filter(QStringLiteral("finish"));
        EXPECT_EQ(finished, c.finished);
        EXPECT_EQ(delegate.calls.filter(QStringLiteral("image")).size(), 3);
        EXPECT_EQ(delegate.calls.first(), QStringLiteral("begin 3"));
        EXPECT_EQ(delegate.calls.last(), QStringLiteral("end"));
        EXPECT_EQ(general->filter->parameters, editing);
    }
}

// A delegate failure leaves the run, and the batch still ends: its
// progress window and files go.
TEST_F(RendererTest, TheBatchEndsWhenTheRunThrows)
{
    RecordingDelegate delegate;
    delegate.throwing = {1};
    Renderer renderer;
    EXPECT_THROW(renderer.renderToDisk(delegate, ids), std::runtime_error);
    EXPECT_EQ(delegate.calls, QStringList({"begin 3", "image 0", "finish 0 0 pixels", "image 1", "end"}));
}

// The saving delegate over a file that is no image: one line says so,
// the other image is written.
TEST_F(RendererTest, SavingDelegateReportsAnUnreadableFileOnce)
{
    QString const broken = folder.filePath(QStringLiteral("broken.jpg"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
    }
    adapter.removeImages(ids);
    adapter.addFiles({folder.filePath(QStringLiteral("a.png")), broken});
    QList<int> const two = adapter.imageIDs();
    ASSERT_EQ(two.size(), 2);

    class Delegate : public RenderAndSaveToDiskDelegate
    {
    public:
        Delegate() : RenderAndSaveToDiskDelegate(nullptr, QString(), QStringLiteral("_big"), 90) {}
        void EndBatch(QString const& errors) override { reported = errors; }
        QString reported;
    } delegate;
    Renderer renderer;
    EXPECT_EQ(renderer.renderToDisk(delegate, two), -1);
    EXPECT_EQ(delegate.reported.count(QStringLiteral("broken.jpg")), 1) << delegate.reported.toStdString();
    EXPECT_TRUE(delegate.reported.startsWith(QStringLiteral("Unable to load"))) << delegate.reported.toStdString();
}

// A destination that takes no file is named before the image is read (the
// sources here are PNG files, which a read would refuse with a message of
// its own), nothing is saved, and each image says why, naming the file it
// would have written. /sys and /proc take no new file even from root.
TEST_F(RendererTest, ADestinationThatTakesNoFileIsNamedBeforeTheImageIsRead)
{
    QString const plain = folder.filePath(QStringLiteral("plain"));
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString const missing = folder.filePath(QStringLiteral("gone/deeper"));
    struct Case
    {
        QString destination;
        QString cause;
    } const cases[] = {
        {missing, "The folder '" + missing + "' does not exist."},
        {plain, "'" + plain + "' is not a folder."},
        {QStringLiteral("/sys"), QStringLiteral("You have no permission to write in the folder '/sys'.")},
        {QStringLiteral("/proc"), QStringLiteral("The folder '/proc' takes no new files.")},
    };
    class Delegate : public RenderAndSaveToDiskDelegate
    {
    public:
        explicit Delegate(QString const& to) : RenderAndSaveToDiskDelegate(nullptr, to, QStringLiteral("_big"), 90) {}
        void EndBatch(QString const& errors) override { reported = errors; }
        QString reported;
    };
    for (Case const& c : cases)
    {
        Delegate delegate(c.destination);
        Renderer renderer;
        EXPECT_EQ(renderer.renderToDisk(delegate, ids), -1) << c.destination.toStdString();
        EXPECT_EQ(delegate.savedCount, 0);
        EXPECT_EQ(delegate.reported.count(c.cause), 3) << delegate.reported.toStdString();
        EXPECT_TRUE(delegate.reported.startsWith("Unable to save '" + c.destination + "/a_big.png': " + c.cause + "\n"))
            << delegate.reported.toStdString();
        EXPECT_FALSE(delegate.reported.contains(QStringLiteral("Unable to load"))) << delegate.reported.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// A delegate's longest side (the upload's size) is the working source's:
// a larger source shrinks to it, a smaller one grows to it, and the
// enlargement applies to that.
TEST_F(RendererTest, TheDelegatesLongestSideSizesTheWorkingSource)
{
    general->sizeChoice = SizeChoice(); // 200 %
    struct Case
    {
        int limit;
        QSize rendered;
    } const cases[] = {
        {0, QSize(80, 60)},   // no limit: 40 x 30 twice
        {20, QSize(40, 30)},  // 20 x 15, twice
        {80, QSize(160, 120)}, // 80 x 60, twice
    };
    for (Case const& c : cases)
    {
        RecordingDelegate delegate;
        delegate.limit = c.limit;
        Renderer renderer;
        EXPECT_EQ(renderer.renderToDisk(delegate, {ids.first()}), 0) << c.limit;
        EXPECT_EQ(delegate.sizes, QList<QSize>({c.rendered})) << c.limit;
    }
}

// A host that holds the pixels fills the working source once, at the size
// the delegate's limit gives it, and the image renders from those pixels,
// not the delegate's; a failed read fails that image alone.
TEST_F(RendererTest, AHostsWholeSourceIsReadOnceAtTheWorkingSize)
{
    general->sizeChoice = SizeChoice(); // 200 %
    adapter.wholeSource = true;
    struct Case
    {
        int limit, readResult, result;
        QSize read;
        QStringList calls;
    } const cases[] = {
        {20, 0, 0, QSize(20, 15), {"begin 1", "image 0", "finish 0 0 pixels", "end"}},
        {0, 0, 0, QSize(40, 30), {"begin 1", "image 0", "finish 0 0 pixels", "end"}},
        {20, -1, -1, QSize(20, 15), {"begin 1", "image 0", "finish 0 -1 none", "end"}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.limit);
        adapter.wholeReads.clear();
        adapter.wholeResult = c.readResult;
        RecordingDelegate delegate;
        delegate.limit = c.limit;
        Renderer renderer;
        EXPECT_EQ(renderer.renderToDisk(delegate, {ids.first()}), c.result);
        EXPECT_EQ(adapter.wholeReads, QList<QSize>({c.read}));
        EXPECT_EQ(delegate.calls, c.calls);
        if (c.result == 0)
        {
            EXPECT_EQ(delegate.sizes, QList<QSize>({QSize(c.read.width() * 2, c.read.height() * 2)}));
            ASSERT_EQ(delegate.firstSamples.size(), 1);
            EXPECT_NEAR(delegate.firstSamples[0], 200, 3);
        }
    }
}

// The selection and the document the delegate describes reach every stage
// where they lie over the working source: scaled with it by the delegate's
// limit (20 for the 40 x 30 source: a half), the document cut to the layer.
TEST_F(RendererTest, TheDelegatesSelectionAndDocumentReachTheStagesAtTheWorkingScale)
{
    struct Case
    {
        int limit;
        IntRect selection, document, renderArea, wholeSource;
    } const cases[] = {
        {0, IntRect(4, 6, 24, 20), IntRect(), IntRect(4, 6, 24, 20), IntRect(0, 0, 40, 30)},
        {20, IntRect(4, 6, 24, 20), IntRect(10, 10, 30, 20), IntRect(2, 3, 12, 10), IntRect(5, 5, 15, 10)},
        {20, IntRect(), IntRect(-10, -10, 60, 40), IntRect(0, 0, 20, 15), IntRect(0, 0, 20, 15)},
        {0, IntRect(50, 40, 60, 50), IntRect(), IntRect(0, 0, 40, 30), IntRect(0, 0, 40, 30)},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.limit);
        auto stage = std::make_shared<test::RecordingStage>();
        Renderer renderer;
        renderer.makeFilter = [&](QString const& name) {
            auto filter = CreateFilter(name);
            filter->pipeline()->stages.insert(filter->pipeline()->stages.begin(), stage);
            return filter;
        };
        RecordingDelegate delegate;
        delegate.limit = c.limit;
        delegate.selected = c.selection;
        delegate.documented = c.document;
        EXPECT_EQ(renderer.renderToDisk(delegate, {ids.first()}), 0);
        ASSERT_GT(stage->calls, 0);
        IntRect const working = c.limit ? IntRect(0, 0, 20, 15) : IntRect(0, 0, 40, 30);
        EXPECT_EQ(stage->seen.sourceArea, working);
        EXPECT_EQ(stage->seen.renderArea, c.renderArea);
        EXPECT_EQ(stage->seen.wholeSourceArea, c.wholeSource);
    }
}

// A source whose samples cannot be scaled to the delegate's size fails:
// nothing is rendered from a buffer left unwritten.
TEST_F(RendererTest, ASourceThatCannotBeScaledFails)
{
    RecordingDelegate delegate;
    delegate.limit = 20;
    delegate.floats = true;
    Renderer renderer;
    EXPECT_EQ(renderer.renderToDisk(delegate, {ids.first()}), -1);
    EXPECT_EQ(delegate.calls, QStringList({"begin 1", "image 0", "finish 0 -1 none", "end"}));
}

// The host's two render flags reach every stage of the run's filter, on
// the way to files and back to the host alike.
TEST_F(RendererTest, TheHostsRenderFlagsReachEveryStage)
{
    // The host path reads the current image itself: a kind it opens.
    QString const photo = folder.filePath(QStringLiteral("d.jpg"));
    QImage image(40, 30, QImage::Format_RGB888);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(photo));
    adapter.addFiles({photo});
    int const shown = adapter.imageIDs().last();
    struct Case
    {
        bool mask, standalone, toHost;
    } const cases[] = {
        {false, true, false},
        {true, false, false},
        {true, true, true},
        {false, false, true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(QStringLiteral("mask %1 standalone %2 host %3").arg(c.mask).arg(c.standalone).arg(c.toHost).toStdString());
        adapter.maskFromTransparency = c.mask;
        adapter.standalone = c.standalone;
        auto first = std::make_shared<test::RecordingStage>(), last = std::make_shared<test::RecordingStage>();
        Renderer renderer;
        renderer.makeFilter = [&](QString const& name) {
            auto filter = CreateFilter(name);
            auto& stages = filter->pipeline()->stages;
            stages.insert(stages.begin(), first);
            stages.push_back(last);
            return filter;
        };
        RecordingDelegate delegate;
        if (c.toHost)
        {
            ASSERT_TRUE(adapter.setCurrentImage(shown, true));
            renderer.renderToHost(delegate, {shown});
        }
        else
            EXPECT_EQ(renderer.renderToDisk(delegate, {ids.first()}), 0);
        for (auto const* stage : {first.get(), last.get()})
        {
            ASSERT_GT(stage->calls, 0);
            EXPECT_EQ(stage->seen.maskFromTransparency, c.mask);
            EXPECT_EQ(stage->seen.batchCapable, c.standalone);
        }
    }
}

// A render back into the host hands the stages the selection's bounds; a
// document larger than the layer is not read past the layer's pixels.
TEST_F(RendererTest, TheHostRenderIsGivenTheSelectionAndReadsOnlyTheLayer)
{
    QString const photo = folder.filePath(QStringLiteral("e.jpg"));
    QImage image(40, 30, QImage::Format_RGB888);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(photo));
    adapter.addFiles({photo});
    int const shown = adapter.imageIDs().last();
    ASSERT_TRUE(adapter.setCurrentImage(shown, true));
    struct Case
    {
        IntRect selection, document, renderArea, wholeSource;
    } const cases[] = {
        {IntRect(5, 4, 25, 20), IntRect(0, 0, 80, 60), IntRect(5, 4, 25, 20), IntRect(0, 0, 40, 30)},
        {IntRect(), IntRect(), IntRect(0, 0, 40, 30), IntRect(0, 0, 40, 30)},
    };
    for (Case const& c : cases)
    {
        adapter.selection = c.selection;
        adapter.document = c.document;
        auto stage = std::make_shared<test::RecordingStage>();
        Renderer renderer;
        renderer.makeFilter = [&](QString const& name) {
            auto filter = CreateFilter(name);
            filter->pipeline()->stages.insert(filter->pipeline()->stages.begin(), stage);
            return filter;
        };
        RecordingDelegate delegate;
        renderer.renderToHost(delegate, {shown});
        ASSERT_GT(stage->calls, 0);
        EXPECT_EQ(stage->seen.sourceArea, IntRect(0, 0, 40, 30));
        EXPECT_EQ(stage->seen.renderArea, c.renderArea);
        EXPECT_EQ(stage->seen.wholeSourceArea, c.wholeSource);
    }
}

namespace {

class Refusing : public RenderAndSaveToDiskDelegate
{
public:
    Refusing() : RenderAndSaveToDiskDelegate(nullptr, QString(), QStringLiteral("_enlarged"), 90) {}
    void EndBatch(QString const& errors) override { reported = errors; }
    QString reported;
};

} // namespace

// The images of a batch each get the chosen size: one whose file cannot
// hold its result (a JPEG side above 65,500 pixels; the file it would have
// written is named), or whose render needs more memory than is free, is
// named in the report before anything of it is rendered, and nothing is
// written for it; the others go on.
TEST_F(RendererTest, AResultItsFileOrTheMemoryCannotHoldFailsBeforeItRenders)
{
    QString const wide = folder.filePath(QStringLiteral("wide.jpg")), small = folder.filePath(QStringLiteral("small.jpg"));
    for (auto const& [path, size] : {std::pair<QString, QSize>{wide, QSize(700, 10)}, {small, QSize(40, 30)}})
    {
        QImage image(size, QImage::Format_RGB888);
        image.fill(QColor(128, 96, 64));
        ASSERT_TRUE(image.save(path));
    }
    adapter.removeImages(ids);
    adapter.addFiles({wide, small});
    QList<int> const two = adapter.imageIDs();
    ASSERT_EQ(two.size(), 2);
    general->sizeChoice.unit = SizeChoice::Percent;
    general->sizeChoice.width = general->sizeChoice.height = 10000.0;
    struct Case
    {
        uint64_t memory;
        QString says;
        int saved;
    } const cases[] = {
        {0,
         "Unable to save '" + folder.filePath("wide_enlarged.jpg") +
             "': A JPEG file holds at most 65,500 pixels a side: 70,000 x 1,000 pixels is too large for it.\n",
         1},
        // 4,000 x 3,000 pixels go as one band: four times its 36 MB and the
        // render's half GB, more than the 256 MB free.
        {uint64_t(256) << 20,
         "Unable to enlarge '" + small + "': not enough memory for an enlargement of 4,000 x 3,000 pixels: it needs "
         "about 0.6 GB, and 0.3 GB are free.\n",
         0},
    };
    struct Unlimited
    {
        ~Unlimited() { RenderMemory::LimitTo(0); }
    } const unlimited;
    for (Case const& c : cases)
    {
        RenderMemory::LimitTo(c.memory);
        Refusing delegate;
        QElapsedTimer clock;
        clock.start();
        Renderer renderer;
        renderer.renderToDisk(delegate, two);
        RenderMemory::LimitTo(0);
        EXPECT_TRUE(delegate.reported.contains(c.says)) << delegate.reported.toStdString();
        EXPECT_EQ(delegate.savedCount, c.saved) << delegate.reported.toStdString();
        EXPECT_FALSE(QFile::exists(folder.filePath("wide_enlarged.jpg")));
        // Refused at once, not after a render of minutes.
        EXPECT_LT(clock.elapsed(), 20000);
        QFile::remove(folder.filePath("small_enlarged.jpg"));
    }
}

// Three files, the second no image: one "Unable to load" line, two images
// done and saved, the overall progress reaching 1 only as far as the two
// finished images take it, and one report at the end.
TEST_F(RendererTest, AFileThatDoesNotLoadIsReportedOnceAndNotCountedAsDone)
{
    QStringList files;
    for (char const* name : {"one.jpg", "two.jpg", "three.jpg"})
    {
        files << folder.filePath(QString::fromLatin1(name));
        QImage image(40, 30, QImage::Format_RGB888);
        image.fill(Qt::gray);
        ASSERT_TRUE(image.save(files.last()));
    }
    {
        QFile broken(files[1]);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("not a picture at all");
    }
    adapter.removeImages(ids);
    adapter.addFiles(files);
    QList<int> const three = adapter.imageIDs();
    ASSERT_EQ(three.size(), 3);

    class Progress : public BatchProgress
    {
    public:
        bool AbortRequested() override { return false; }
        void UpdateProgress(double) override {}
        void UpdateOverallProgress(double fraction) override { overall << fraction; }
        QList<double> overall;
    } progress;
    class Delegate : public RenderAndSaveToDiskDelegate
    {
    public:
        explicit Delegate(BatchProgress* p) : RenderAndSaveToDiskDelegate(p, QString(), QStringLiteral("_big"), 90) {}
        void EndBatch(QString const& errors) override { reports << errors; }
        QStringList reports;
    } delegate(&progress);
    Renderer renderer;
    EXPECT_EQ(renderer.renderToDisk(delegate, three), 0);
    EXPECT_EQ(delegate.doneCount, 2);
    EXPECT_EQ(delegate.savedCount, 2);
    ASSERT_EQ(delegate.reports.size(), 1);
    EXPECT_EQ(delegate.reports[0].count(QStringLiteral("Unable to load")), 1) << delegate.reports[0].toStdString();
    EXPECT_TRUE(delegate.reports[0].startsWith("Unable to load '" + files[1] + "': ")) << delegate.reports[0].toStdString();
    // Begin and finish of the first, begin of the second, begin and finish
    // of the third.
    EXPECT_EQ(progress.overall, QList<double>({0.0, 1.0 / 3, 1.0 / 3, 1.0 / 3, 2.0 / 3}));
    EXPECT_TRUE(QFile::exists(folder.filePath("one_big.jpg")));
    EXPECT_FALSE(QFile::exists(folder.filePath("two_big.jpg")));
    EXPECT_TRUE(QFile::exists(folder.filePath("three_big.jpg")));
}
