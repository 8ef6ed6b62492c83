#include "PreviewTile.h"

#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "BFDebugUtil.h"
#include "BFImageUtilsScaling.h"
#include "CorrectedPicture.h"
#include "GeneralFilter.h"
#include "HostReadDepth.h"
#include "IHostAdapter.h"
#include "PixelReduction.h"
#include "ProcessTask.h"
#include "RenderAbortException.h"
#include "RenderStageTaskProgress.h"

namespace amplon {

namespace {

// The third-resolution pass renders in the filter's quick mode, which skips
// the JPEG analysis and repair; the full pass in its preview mode.
int const kQuickPreviewMode = 1;
int const kPreviewMode = 2;
// How long a tile's destructor waits for its tasks before it says so.
int const kLongWaitMs = 30000;

int AtLeast4(int v)
{
    return std::max(4, v);
}

int Round(double v)
{
    return int(std::floor(v + 0.5));
}

GeneralFilter& General()
{
    GeneralFilter* general = GeneralFilter::instance();
    if (!general || !general->hostAdapter || !general->filter)
        throw RenderException();
    return *general;
}

// image's pixels over area, those outside image's area repeated from its
// nearest edge, so that a scaler may read around the edges of a result.
std::shared_ptr<Image<unsigned char>> PaddedTo(Image<unsigned char> const& image, IntRect const& area)
{
    auto out = std::make_shared<Image<unsigned char>>(image.organization, area);
    size_t const pixel = size_t(image.pixelStride);
    // The columns both cover go row by row in one copy when both lay their
    // pixels out alike: a pixel at a time cost the display step ~10 ms at 1:1.
    int const left = std::max(area.left, image.area.left), right = std::min(area.right, image.area.right);
    bool const rows = left < right && image.pixelStep == out->pixelStep && size_t(image.pixelStep) == pixel &&
                      image.channelStep == out->channelStep;
    for (int y = area.top; y < area.bottom; ++y)
    {
        int const sy = std::clamp(y, image.area.top, image.area.bottom - 1);
        auto const one = [&](int x) {
            int const sx = std::clamp(x, image.area.left, image.area.right - 1);
            std::memcpy(out->PixelAt(x, y), image.PixelAt(sx, sy), pixel);
        };
        if (!rows)
        {
            for (int x = area.left; x < area.right; ++x)
                one(x);
            continue;
        }
        for (int x = area.left; x < left; ++x)
            one(x);
        std::memcpy(out->PixelAt(left, y), image.PixelAt(left, sy), size_t(right - left) * pixel);
        for (int x = right; x < area.right; ++x)
            one(x);
    }
    return out;
}

// The display work of a paint runs on threads of its own: on the render
// pool it would queue behind the running pass's tasks while the GUI thread
// waits.
QThreadPool& DisplayPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

// Bands of rows, one for each thread: the caller waits for less.
std::vector<IntRect> Bands(IntRect const& area)
{
    std::vector<IntRect> bands;
    int const rows = std::max(16, area.Height() / std::max(1, QThread::idealThreadCount()));
    for (int top = area.top; top < area.bottom; top += rows)
        bands.push_back(IntRect(area.left, top, area.right, std::min(area.bottom, top + rows)));
    return bands;
}

// Runs work over every band, the first on the calling thread, and returns
// when all are done.
void OverBands(std::vector<IntRect> const& bands, std::function<void(IntRect const&)> const& work)
{
    std::vector<QFuture<void>> others;
    for (size_t i = 1; i < bands.size(); ++i)
        others.push_back(QtConcurrent::run(&DisplayPool(), [&work, &bands, i] { work(bands[i]); }));
    if (!bands.empty())
        work(bands.front());
    for (auto& f : others)
        f.waitForFinished();
}

// The result over needed: the last stage's output where it wrote, the
// source enlarged to the render size elsewhere. Null for an empty area.
std::shared_ptr<Image<unsigned char>> Composed(Image<unsigned char> const& source, IntRect const& sourceRect,
                                               IntRect const& renderRect, IntRect const& needed,
                                               std::shared_ptr<Image<unsigned char>> const& stageOutput)
{
    if (needed.IsEmpty())
        return nullptr;
    auto out = std::make_shared<Image<unsigned char>>(source.organization, needed);
    if (!stageOutput || !out->area.EnclosedBy(stageOutput->area))
        BFImageUtils::ScaleImage(*out, source, sourceRect, renderRect, BFImageUtils::Lanczos);
    if (stageOutput)
        out->CopyFrom(*stageOutput, stageOutput->area.Intersection(out->area));
    return out;
}

// shown (view pixels) of image, which covers imageArea of the render,
// scaled to the view, in bands of rows on the display pool.
std::shared_ptr<Image<unsigned char>> ScaledForDisplay(Image<unsigned char> const& image, IntRect const& imageArea,
                                                       IntRect const& shown, IntRect const& viewRect,
                                                       int interpolation)
{
    auto display = std::make_shared<Image<unsigned char>>(image.organization, shown);
    auto const method = BFImageUtils::Interpolation(interpolation);
    IntRect wanted;
    BFImageUtils::ScaleImageInputAreaDesired(shown, imageArea, viewRect, method, wanted);
    std::shared_ptr<Image<unsigned char>> padded;
    Image<unsigned char> const& from = wanted.EnclosedBy(image.area) ? image : *(padded = PaddedTo(image, wanted));
    OverBands(Bands(shown), [&](IntRect const& band) {
        Image<unsigned char> part(BFImageBuffer(*display, band));
        BFImageUtils::ScaleImage(part, from, imageArea, viewRect, method);
    });
    return display;
}

// How display pixels are corrected for the screen: corrects them in place
// or into a 4-byte buffer (out32), as the host's colorCorrect does.
using CorrectForScreen = std::function<void(Image<unsigned char>& display, void* out32)>;

// Through what the pass took on the GUI thread, on any thread. A host gone
// meanwhile stops the step: nobody is left to see it.
CorrectForScreen Through(ScreenCorrection const& screen)
{
    return [&screen](Image<unsigned char>& display, void* out32) {
        if (!screen.apply(display, out32))
            throw RenderAbortException();
    };
}

// Through the host itself, on the GUI thread, for the picture painted at
// position.
CorrectForScreen OnTheGuiThread(IHostAdapter& host, QPoint const& position)
{
    Vector2<int> const at(position.x(), position.y());
    return [&host, at](Image<unsigned char>& display, void* out32) { host.colorCorrect(display, at, out32); };
}

// The display pixels' own alpha into a 4-byte picture: a screen
// correction writes the colours only.
void TakeAlpha(Image<unsigned char> const& display, QImage& out)
{
    IntRect const D = display.area;
    int const alpha = display.organization.AlphaIndex();
    int64_t const step = display.pixelStep;
    OverBands(Bands(D), [&](IntRect const& band) {
        for (int y = band.top; y < band.bottom; ++y)
        {
            unsigned char const* in = display.PixelAt(D.left, y) + alpha * display.channelStep;
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y - D.top));
            for (int x = 0; x < D.Width(); ++x, in += step)
                line[x] = (line[x] & 0x00ffffffu) | (QRgb(*in) << 24);
        }
    });
}

// Scaled display pixels corrected for the screen, in the layout a pixmap
// takes over without another pass: RGB32, or premultiplied ARGB32 for an
// image with alpha, RGB and CMYK alike. CMYK has no in-place correction:
// the host writes it into a 4-byte buffer as well.
QImage DisplayLayout(Image<unsigned char>& display, bool alpha, CorrectForScreen const& correct)
{
    IntRect const D = display.area;
    if (alpha)
    {
        QImage out(D.Width(), D.Height(), QImage::Format_ARGB32);
        correct(display, out.bits());
        if (display.organization.hasAlpha)
            TakeAlpha(display, out);
        return std::move(out).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    if (display.organization.colorModel == ColorModelCMYK)
    {
        QImage out(D.Width(), D.Height(), QImage::Format_RGB32);
        correct(display, out.bits());
        return out;
    }
    correct(display, nullptr);
    QImage out(D.Width(), D.Height(), QImage::Format_RGB32);
    int64_t const step = display.pixelStep;
    OverBands(Bands(D), [&](IntRect const& band) {
        for (int y = band.top; y < band.bottom; ++y)
        {
            unsigned char const* in = display.PixelAt(D.left, y);
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y - D.top));
            for (int x = 0; x < D.Width(); ++x, in += step)
                line[x] = qRgb(in[0], in[1], in[2]);
        }
    });
    return out;
}

// The image as the display shows it: RGB and CMYK as they are (the host's
// display conversion takes CMYK), grey through an RGB copy (alpha kept);
// null, with a log line, for what is not shown.
std::shared_ptr<Image<unsigned char> const> ShownAsRgb(std::shared_ptr<Image<unsigned char>> const& image)
{
    PixelOrganization const& layout = image->organization;
    if ((layout.colorModel == ColorModelRGB && layout.colorChannels >= 3) ||
        (layout.colorModel == ColorModelCMYK && layout.colorChannels == 4))
        return image;
    if (layout.colorModel == ColorModelGray)
    {
        auto rgb = std::make_shared<Image<unsigned char>>(PixelOrganization(ColorModelRGB, 3, layout.hasAlpha),
                                                          image->area);
        expandGrayToRgb(*rgb, *image);
        return rgb;
    }
    BF_WriteToConsole("The preview shows RGB, CMYK and grey images only.");
    return nullptr;
}

// image (over imageArea of its render) as the view shows it: its shown
// part scaled and, when the screen's correction may run on this thread, in
// the pixmap's layout (pixels); otherwise left scaled for the host to
// correct on the GUI thread. Nothing for what is not shown.
// A stopped pass (stop set) ends between the steps, leaving nothing.
void ShowForView(std::shared_ptr<Image<unsigned char>> const& image, IntRect const& imageArea, IntRect const& shown,
                 IntRect const& viewRect, int interpolation, bool alpha, ScreenCorrection const& screen,
                 std::shared_ptr<Image<unsigned char>>& scaled, QImage& pixels, AbortTester* stop = nullptr)
{
    auto const rgb = ShownAsRgb(image);
    if (!rgb || shown.IsEmpty())
        return;
    scaled = ScaledForDisplay(*rgb, imageArea, shown, viewRect, interpolation);
    if (stop && stop->AbortRequested())
    {
        scaled.reset();
        return;
    }
    if (screen.onAnyThread())
    {
        pixels = DisplayLayout(*scaled, alpha, Through(screen));
        scaled.reset();
    }
}

} // namespace

// A pass's last step: what it reads is its own (shared with the tile),
// what it makes is handed over when it ends.
struct PreviewTile::DisplayWork
{
    struct Inputs
    {
        std::shared_ptr<Image<unsigned char>> source, stageOutput;
        IntRect sourceRect, renderRect, neededRect, shown, viewRect;
        int interpolation;
        bool alpha;
        ScreenCorrection screen;
        // The tile's stop flag: a stopped pass does not compose and scale
        // to the end while the next one waits for it. Shared: the work may
        // end after the tile has gone.
        std::shared_ptr<PreviewRenderAbortTester> stop;
    } in;

    std::shared_ptr<Image<unsigned char>> composed;
    // Left for the GUI thread when the host gave no correction to take.
    std::shared_ptr<Image<unsigned char>> scaled;
    QImage pixels;

    BFResult run()
    {
        try
        {
            composed = Composed(*in.source, in.sourceRect, in.renderRect, in.neededRect, in.stageOutput);
            if (in.stop->AbortRequested())
                return BFResult(BFResult::kAborted);
            if (composed)
                ShowForView(composed, in.renderRect, in.shown, in.viewRect, in.interpolation, in.alpha,
                            in.screen, scaled, pixels, in.stop.get());
            if (in.stop->AbortRequested())
                return BFResult(BFResult::kAborted);
            return BFResult(BFResult::kSuccess);
        }
        catch (std::bad_alloc const&)
        {
            return BFResult(BFResult::kOutOfMemory);
        }
        catch (RenderAbortException const&)
        {
            return BFResult(BFResult::kAborted);
        }
        catch (...)
        {
            return BFResult(BFResult::kFailure);
        }
    }
};

// The source pixmap's step: scaling and correction of the tile's source
// for one view, on the pool; what it reads is its own.
struct PreviewTile::SourceDisplayWork
{
    std::shared_ptr<Image<unsigned char>> source;
    IntRect sourceRect, shown, viewRect;
    int interpolation = 1;
    bool alpha = false;
    ScreenCorrection screen;
    int generation = 0;

    // Left for the GUI thread when the host gave no correction to take.
    std::shared_ptr<Image<unsigned char>> scaled;
    QImage pixels;

    void run()
    {
        try
        {
            ShowForView(source, sourceRect, shown, viewRect, interpolation, alpha, screen, scaled, pixels);
        }
        catch (...)
        {
            // Nothing to show: the paint keeps the last pixmap, the pass
            // reports what fails.
            scaled.reset();
            pixels = QImage();
        }
    }
};

// A source read on the pool: the host's scaling source (never changed
// once given) reduced to the view's source size. Taken only by the tile
// still wanting this area, layout and image.
struct PreviewTile::SourceRead
{
    IntRect area;
    PixelOrganization layout;
    int imageToken = 0;
    std::shared_ptr<Image<unsigned char> const> from;

    std::shared_ptr<Image<unsigned char>> out;
    bool taken = false;

    bool wanted(IntRect const& wantedArea, PixelOrganization const& wantedLayout, int token) const
    {
        return area == wantedArea && imageToken == token && layout.totalChannels == wantedLayout.totalChannels &&
               layout.colorModel == wantedLayout.colorModel;
    }

    void run()
    {
        // Null when it fails: the tile reads again on the GUI thread's road.
        out = PixelReduction::EightBit(*from, layout, area.Size(), QThread::idealThreadCount(), "The preview's source");
        from.reset();
    }
};

QSize scaledOutputSize(double zoom)
{
    Vector2<int> const output = General().outputSize();
    return QSize(AtLeast4(Round(output.x * zoom)), AtLeast4(Round(output.y * zoom)));
}

void combineTaskResults(BFResult& total, BFResult const& one)
{
    if (one.code == BFResult::kOutOfMemory)
        total = one;
    else if (one.code == BFResult::kFailure && (total.code == 0 || total.code == BFResult::kAborted))
        total = one;
    else if (one.code == BFResult::kAborted && total.code == 0)
        total = one;
}

IntRect requestedOutputArea(IntRect const& selection, Vector2<int> const& view, Vector2<int> const& output,
                            double reduction)
{
    if (int(reduction) == 1)
        return selection;
    double const fx = double(view.x) / std::max(1, output.x);
    double const fy = double(view.y) / std::max(1, output.y);
    int const d = fx < 2.0 && fy < 2.0 ? 3 : 1;
    return IntRect(Round(selection.left * fx) / d, Round(selection.top * fy) / d, Round(selection.right * fx) / d,
                   Round(selection.bottom * fy) / d);
}

void ensureImageArea(std::shared_ptr<Image<unsigned char>>& image, PixelOrganization const& layout,
                     IntRect const& area)
{
    if (area.IsEmpty())
    {
        image.reset();
        return;
    }
    if (image && image->Width() == area.Width() && image->Height() == area.Height() &&
        image->organization.totalChannels == layout.totalChannels &&
        image->organization.colorModel == layout.colorModel)
    {
        image->area = area;
        return;
    }
    image = std::make_shared<Image<unsigned char>>(layout, area);
}

void expandGrayToRgb(Image<unsigned char>& colour, Image<unsigned char> const& grey)
{
    IntRect const area = colour.area.Intersection(grey.area);
    int const start = colour.organization.ColorStart();
    int const channels = colour.organization.colorChannels;
    bool const alpha = colour.organization.hasAlpha && grey.organization.hasAlpha;
    int const greyColour = grey.organization.ColorStart();
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            unsigned char const* in = grey.PixelAt(x, y);
            unsigned char* out = colour.PixelAt(x, y);
            std::fill_n(out + start, channels, in[greyColour]);
            if (alpha)
                out[colour.organization.AlphaIndex()] = in[grey.organization.AlphaIndex()];
        }
}

PreviewTile::PreviewTile(int interpolationMethod, double reductionFactor)
    : reduction(reductionFactor), interpolation(interpolationMethod)
{
    qRegisterMetaType<PreviewErrorException>();
    parameterCopy.clear();
    connect(&watcher, &QFutureWatcher<BFResult>::finished, this, &PreviewTile::advanceStage);
    connect(&watcher, &QFutureWatcher<BFResult>::canceled, this, &PreviewTile::OnFutureCanceled);
    connect(&sourceWatcher, &QFutureWatcher<void>::finished, this, &PreviewTile::finishSourceDisplay);
    connect(&readWatcher, &QFutureWatcher<void>::finished, this, &PreviewTile::finishSourceRead);
}

PreviewTile::~PreviewTile()
{
    disconnect(&watcher, nullptr, this, nullptr);
    disconnect(&sourceWatcher, nullptr, this, nullptr);
    disconnect(&readWatcher, nullptr, this, nullptr);
    stopRunning();
    // The display steps own what they read and reach the host through its
    // gate: they may end after the tile (a host may hold a correction for
    // seconds). The stages' tasks see this tile's images and parameters:
    // they must be gone first. A worker stuck on the GUI thread is answered
    // by the assertion handler's bounded wait, so this ends.
    QElapsedTimer waited;
    waited.start();
    bool said = false;
    while (!composing && watcher.isRunning())
    {
        QThread::msleep(1);
        if (!said && waited.elapsed() > kLongWaitMs)
        {
            BF_WriteToConsole("A preview tile still waits for its render tasks to stop.");
            said = true;
        }
    }
}

int PreviewTile::effectiveReduction() const
{
    return zoom < 2.0 ? std::max(1, int(reduction)) : 1;
}

void PreviewTile::setView(QSize const& size, double newZoom, QRectF const& visible, QRectF const& area)
{
    ++generation;
    visibleRect = visible;
    areaRect = area;
    imageSize = size;
    zoom = newZoom;
    computeAreas();
    sourceIsDirty = true;
    resultInvalid = true;
    if (watcher.isRunning())
        stopRunning();
}

void PreviewTile::computeAreas()
{
    GeneralFilter& general = General();
    int const f = effectiveReduction();
    Vector2<int> const output = general.outputSize();
    IntRect const layer = general.hostAdapter->layerArea();
    int const w = imageSize.width(), h = imageSize.height();
    if (zoom > 1.0 && f == 1)
    {
        renderRect = IntRect(0, 0, AtLeast4(output.x), AtLeast4(output.y));
        viewRect = IntRect(0, 0, AtLeast4(w), AtLeast4(h));
        sourceRect = IntRect(0, 0, layer.Width(), layer.Height());
        return;
    }
    renderRect = IntRect(0, 0, AtLeast4(w / f), AtLeast4(h / f));
    viewRect = IntRect(0, 0, AtLeast4(w), AtLeast4(h));
    if (general.filter->readsWholeSource())
        sourceRect = IntRect(0, 0, AtLeast4(layer.Width() / f), AtLeast4(layer.Height() / f));
    else
        sourceRect = IntRect(0, 0, AtLeast4(w / f), AtLeast4(h / f));
}

bool PreviewTile::awaitHostPixels(IHostAdapter& adapter)
{
    // Not held yet: the host hands them over on a worker, and the tile
    // refreshes again when they come (queued: on any thread, or at once).
    // Listened for before asking: pixels held whole already come within
    // the asking.
    awaitedToken = imageToken;
    auto const once = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
    connect(&adapter, &IHostAdapter::hostPixelsArrived, this, &PreviewTile::hostPixelsCame, once);
    connect(&adapter, &IHostAdapter::hostPixelsRefused, this, &PreviewTile::hostPixelsRefused, once);
    if (adapter.fetchScalingSource())
        return true;
    awaitedToken = -1;
    return false;
}

bool PreviewTile::refreshSource()
{
    if (!sourceIsDirty)
        return false;
    HostReadScope scope;
    if (!scope.outermost())
        return true;
    GeneralFilter& general = General();
    IHostAdapter& adapter = *general.hostAdapter;
    PixelOrganization const layout = adapter.inputPixelOrganization();
    // A pan keeps the source: its pixels are the same.
    bool const read = !source || source->area != sourceRect || sourceInvalidated ||
                      source->organization.totalChannels != layout.totalChannels;
    if (read)
    {
        // A whole image scaled or copied takes tens of milliseconds: the
        // pool does it where the host's pixels allow, and the tile waits.
        std::shared_ptr<Image<unsigned char> const> const from = adapter.scalingSource(sourceRect.Size());
        // A reduction that failed leaves this read to the host.
        bool const reductionFailed = sourceRead && !sourceRead->taken && !readWatcher.isRunning() &&
                                     !sourceRead->out && sourceRead->wanted(sourceRect, layout, imageToken);
        if (from && !reductionFailed)
        {
            if (!takeSourceRead(layout))
            {
                if (!sourceRead || !sourceRead->wanted(sourceRect, layout, imageToken) || sourceRead->taken)
                    startSourceRead(from, layout);
                return true;
            }
        }
        else if (!from && awaitedToken == imageToken)
            return true;
        else if (!from && refusedToken != imageToken && awaitHostPixels(adapter))
            return true;
        else
        {
            // The host did not hand them over: as a read that failed.
            if (!from && refusedToken == imageToken)
                BFResult(BFResult::kFailure).ThrowIfNotSucceeded();
            sourceRead.reset();
            // Tasks of a stopped pass, or the source pixmap's step, may still
            // read the source: new pixels go into an image of their own.
            if (source &&
                (((stageInput == source || composing) && watcher.isRunning()) || sourceWatcher.isRunning()))
                source.reset();
            // A step on the pool may be reading the kept one: it is left alone.
            if (source)
                ensureImageArea(source, layout, sourceRect);
            else
                source = std::make_shared<Image<unsigned char>>(layout, sourceRect);
            // Until a read succeeds the pixels are not the image's: the next
            // refresh reads again.
            sourceInvalidated = true;
            int const r = adapter.readScaledInputPixelsFromPyramid(*source, sourceRect.Size(), true);
            BFResult(r).ThrowIfNotSucceeded();
            sourceInvalidated = false;
        }
    }
    takeViewAreas();
    return true;
}

bool PreviewTile::sourcePending() const
{
    return sourceIsDirty && (awaitedToken == imageToken ||
                             (sourceRead && !sourceRead->taken && (readWatcher.isRunning() || sourceRead->out)));
}

void PreviewTile::hostPixelsCame(int id)
{
    if (awaitedToken != imageToken || id != General().hostAdapter->currentImageID())
        return;
    awaitedToken = -1;
    finishSourceRead();
}

void PreviewTile::hostPixelsRefused(int id)
{
    if (awaitedToken != imageToken || id != General().hostAdapter->currentImageID())
        return;
    awaitedToken = -1;
    refusedToken = imageToken;
    // The pass asked for meanwhile reports the failure.
    finishSourceRead();
}

void PreviewTile::takeViewAreas()
{
    int const f = effectiveReduction();
    Vector2<int> const output = General().outputSize();
    displayedRect = areaRect;
    if (viewRect.Width() >= f * output.x || viewRect.Height() >= f * output.y)
        areaRect = visibleRect;
    neededRect = IntRect(Round(areaRect.x() / f) - 1, Round(areaRect.y() / f) - 1,
                         Round((areaRect.x() + areaRect.width()) / f) + 1,
                         Round((areaRect.y() + areaRect.height()) / f) + 1)
                     .Intersection(renderRect);
    ++generation;
    // The last source pixmap stays to be shown until this view's comes.
    sourceIsDirty = false;
}

void PreviewTile::startSourceRead(std::shared_ptr<Image<unsigned char> const> const& from,
                                  PixelOrganization const& layout)
{
    auto work = std::make_shared<SourceRead>();
    work->area = sourceRect;
    work->layout = layout;
    work->imageToken = imageToken;
    work->from = from;
    sourceRead = work;
    // A read for an earlier view runs on with its own pixels; its end is
    // not heard.
    readWatcher.setFuture(QtConcurrent::run([work] { work->run(); }));
}

bool PreviewTile::takeSourceRead(PixelOrganization const& layout)
{
    if (!sourceRead || sourceRead->taken || readWatcher.isRunning() ||
        !sourceRead->wanted(sourceRect, layout, imageToken))
        return false;
    if (!sourceRead->out)
        return false;
    // The image is the tile's own: steps still reading the last source keep it.
    source = sourceRead->out;
    sourceRead->out.reset();
    sourceRead->taken = true;
    sourceInvalidated = false;
    return true;
}

void PreviewTile::finishSourceRead()
{
    // A paint may have taken the source already: the pass asked for
    // starts all the same.
    bool const pass = std::exchange(passWanted, false);
    try
    {
        if (sourceIsDirty)
        {
            refreshSource();
            if (sourceIsDirty)
            {
                // Another source wanted by now, or inside another host read
                // (once that has ended): the pass waits on.
                passWanted = pass;
                if (!readWatcher.isRunning())
                    QTimer::singleShot(0, this, &PreviewTile::finishSourceRead);
                return;
            }
            emit sourcePixmapReady();
        }
        if (pass)
            startProcessing();
        return;
    }
    catch (std::bad_alloc const&)
    {
        reportOnce(BFResult::kOutOfMemory);
    }
    catch (RenderAbortException const&)
    {
    }
    catch (...)
    {
        reportOnce(BFResult::kFailure);
    }
    // The pass asked for does not come: a pass waiting for the tile may start.
    if (pass)
        emit passEnded();
}

bool PreviewTile::startProcessing()
{
    if (watcher.isRunning())
    {
        stopRunning();
        return false;
    }
    if (sourcePending())
    {
        passWanted = true;
        return true;
    }
    GeneralFilter& general = General();
    IHostAdapter& adapter = *general.hostAdapter;
    IntRect const layer = adapter.layerArea();
    double const scaleX = double(layer.Width()) / std::max(1, renderRect.Width());
    double const scaleY = double(layer.Height()) / std::max(1, renderRect.Height());
    IntRect const selection = adapter.selectionBounds();
    parameterCopy = general.currentParameters;
    abortTester->Set(false);

    Vector2<int> const output = general.outputSize();
    IntRect requested = requestedOutputArea(selection, viewRect.Size(), output, reduction).Intersection(sourceRect);

    if (adapter.hasMask())
    {
        if (!fullMask)
        {
            fullMask = std::make_shared<SingleChannelImage<unsigned char>>(selection);
            adapter.readMaskPixels(selection, *fullMask).ThrowIfNotSucceeded();
        }
        if (!scaledMask || scaledMask->area != requested)
        {
            if (requested.IsEmpty())
            {
                // At least the selection's corner pixel, where the source has it.
                int const left = selection.left / std::max(1, int(std::max(1.0, scaleX)));
                int const top = selection.top / std::max(1, int(std::max(1.0, scaleY)));
                requested = IntRect(left, top, left + 1, top + 1).Intersection(sourceRect);
                if (requested.IsEmpty())
                    requested = sourceRect;
            }
            scaledMask = std::make_shared<SingleChannelImage<unsigned char>>(requested);
            BFResult(adapter.readScaledMaskPixels(*scaledMask, sourceRect.Size())).ThrowIfNotSucceeded();
        }
    }

    context = RenderContext<unsigned char>();
    context.sourceArea = layer;
    context.renderArea = selection;
    // The source holds the layer's pixels only: a document reaching past
    // them is not read (as in the final render).
    IntRect const whole = adapter.documentArea().Intersection(layer);
    context.wholeSourceArea = whole.IsEmpty() ? layer : whole;
    context.scaledSourceArea = sourceRect;
    context.outputArea = renderRect;
    context.scaledRenderArea = requested;
    context.scaledMask = scaledMask.get();
    context.mask = fullMask.get();
    context.parameters = &parameterCopy;
    context.abortTester = abortTester.get();
    // Output pixels per rendered pixel, never below one. The stages size
    // their sharpening and warp radii in the output's pixels, so an
    // enlargement shown below 100 % looks as the saved picture does at that
    // zoom; layer pixels per rendered pixel would sharpen it twice as wide
    // at 2x.
    context.inverseScale = std::max(1.0, double(output.x) / std::max(1, renderRect.Width()));
    context.mode = reduction > 1.0 ? kQuickPreviewMode : kPreviewMode;
    context.randomSeed = adapter.imageProperty(adapter.currentImageID());
    // As the final render has it, so the preview shows what it will make.
    context.maskFromTransparency = adapter.maskFromLayerTransparency();
    // A preview pass always renders with the batch flag set.
    context.batchCapable = true;
    context.blockCount = 1;
    passFullMask = fullMask;
    passScaledMask = scaledMask;
    requestedArea = requested;

    RenderPipeline<unsigned char>* pipeline = general.filter->pipeline();
    if (!pipeline)
        throw RenderException();
    // The pipeline keeps its whole-image analysis between renders; the two
    // tiles read the image at different sizes, so it is made anew.
    pipeline->InvalidateCachedResults(true);
    pipeline->Prepare(parameterCopy);
    stages = pipeline->stages;
    totalCost = 0;
    for (auto const& stage : stages)
        totalCost += stage->RelativeCost(context);
    doneCost = stageCost = 0;
    stageOutput.reset();
    currentStage = 0;
    busy = true;
    errorReported = false;
    passCanceled = false;
    stageRunning = false;
    startedGeneration = generation;
    advanceStage();
    return true;
}

bool PreviewTile::abort()
{
    passWanted = false;
    if (watcher.isRunning())
    {
        stopRunning();
        return false;
    }
    if (busy)
    {
        // Between two stages (a host read turning the event loop): the
        // stage it starts stops at once, and the pass ends after it.
        abortTester->Set(true);
        passCanceled = true;
        return false;
    }
    return true;
}

bool PreviewTile::isBusy() const
{
    return busy || passWanted || watcher.isRunning();
}

double PreviewTile::progress() const
{
    double least = 1.0;
    for (auto const& task : tasks)
        if (auto sink = std::dynamic_pointer_cast<RenderStageTaskProgress>(task->GetProgressSink()))
            least = std::min(least, sink->Value());
    return totalCost > 0 ? (least * stageCost + doneCost) / totalCost : 0.0;
}

void PreviewTile::stopRunning()
{
    abortTester->Set(true);
    watcher.cancel();
}

void PreviewTile::endPass()
{
    passEndedUnsaid = !watcher.isRunning();
    busy = false;
    stageRunning = false;
    composing = false;
    display.reset();
    tasks.clear();
    context.input.reset();
    context.output.reset();
    context.mask = nullptr;
    context.scaledMask = nullptr;
    passFullMask.reset();
    passScaledMask.reset();
}

void PreviewTile::reportOnce(int code)
{
    if (errorReported)
        return;
    errorReported = true;
    emit renderingError(PreviewErrorException(code));
}

void PreviewTile::OnFutureCanceled()
{
    busy = false;
    passCanceled = true;
    currentStage = stages.size();
}

void PreviewTile::advanceStage()
{
    try
    {
        advance();
    }
    catch (std::bad_alloc const&)
    {
        stopRunning();
        endPass();
        reportOnce(BFResult::kOutOfMemory);
    }
    catch (RenderAbortException const&)
    {
        stopRunning();
        endPass();
    }
    catch (...)
    {
        stopRunning();
        endPass();
        reportOnce(BFResult::kFailure);
    }
    // However the pass ended, a pass waiting for the tile may start now:
    // said once the tile is left as it stays.
    if (passEndedUnsaid)
    {
        passEndedUnsaid = false;
        emit passEnded();
    }
}

void PreviewTile::advance()
{
    if (passCanceled)
    {
        // The stopped pass's last future has ended: nothing of it is used.
        if (!watcher.isRunning())
            endPass();
        return;
    }
    if (composing)
    {
        BFResult const done = watcher.future().resultCount() > 0 ? watcher.future().result() : BFResult(0);
        std::shared_ptr<DisplayWork> const work = display;
        endPass();
        if (done.code == BFResult::kAborted)
            return;
        if (!done.Succeeded())
        {
            reportOnce(done.code);
            return;
        }
        if (generation != startedGeneration || sourceIsDirty)
            return;
        finishDisplay(*work);
        return;
    }
    if (stageRunning)
    {
        stageRunning = false;
        // A stage that failed ends the pass: its output is no input for the
        // next stage.
        BFResult const done = watcher.future().resultCount() > 0 ? watcher.future().result() : BFResult(0);
        if (done.code == BFResult::kAborted)
        {
            endPass();
            return;
        }
        if (!done.Succeeded())
        {
            endPass();
            reportOnce(done.code);
            return;
        }
    }
    if (!busy)
        return;
    if (currentStage < stages.size())
    {
        GeneralFilter& general = General();
        IHostAdapter& adapter = *general.hostAdapter;
        // No stage runs on pixels that are not this view's: a source left
        // unread (another host read was in progress) or a view changed since
        // the start ends the pass, and the preview runs again.
        if (!source || sourceIsDirty || sourceInvalidated || generation != startedGeneration)
        {
            endPass();
            emit forcePipelineRerun();
            return;
        }
        RenderStage<unsigned char>& stage = *stages[currentStage];
        IntRect wanted;
        general.filter->requiredInputArea(requestedArea, parameterCopy, wanted);
        IntRect const outputArea = wanted.Intersection(renderRect).Intersection(neededRect);
        Vector2<int> inputSize = sourceRect.Size();
        IntRect inputArea;
        stage.RequiredInputArea(outputArea, renderRect, context, inputSize, inputArea);
        IntRect const read = inputArea.Intersection(IntRect(0, 0, inputSize.x, inputSize.y));
        if (!read.IsEmpty())
        {
            if (inputSize == sourceRect.Size() && read == source->area)
                // Stages only read their input: the whole source needs no
                // copy on the GUI thread.
                stageInput = source;
            else if (inputSize == sourceRect.Size() && read.EnclosedBy(source->area))
            {
                if (stageInput == source)
                    stageInput.reset();
                ensureImageArea(stageInput, source->organization, read);
                stageInput->CopyFrom(*source, read);
            }
            else
            {
                if (stageInput == source)
                    stageInput.reset();
                ensureImageArea(stageInput, source->organization, read);
                HostReadScope scope;
                if (!scope.outermost())
                {
                    endPass();
                    emit forcePipelineRerun();
                    return;
                }
                BFResult(adapter.readScaledInputPixelsFromPyramid(*stageInput, inputSize, true)).ThrowIfNotSucceeded();
            }
            context.input = stageInput;
        }
        if (BFImageBuffer* extra = stage.AdditionalInputBuffer(source->organization, context))
            adapter.readScaledInputPixels(*extra, extra->area.Size()).ThrowIfNotSucceeded();
        if (!stageOutput || stageOutput->area != outputArea)
            stageOutput = outputArea.IsEmpty()
                              ? nullptr
                              : std::make_shared<Image<unsigned char>>(source->organization, outputArea);
        // As the final render does: the stage starts from its input.
        if (stageOutput && !read.IsEmpty() && inputSize == sourceRect.Size())
            stageOutput->CopyFrom(read.Intersection(outputArea), *stageInput);
        context.output = stageOutput;
        tasks = stage.DivideIntoTasks(QThread::idealThreadCount(), context);
        for (auto const& task : tasks)
            task->SetProgressSink(std::make_shared<RenderStageTaskProgress>());
        doneCost += stageCost;
        stageCost = stage.RelativeCost(context);
        ++currentStage;
        stageRunning = true;
        QFuture<BFResult> const future = QtConcurrent::mappedReduced<BFResult>(
            tasks, ProcessTask<unsigned char>(), combineTaskResults,
            QtConcurrent::UnorderedReduce | QtConcurrent::SequentialReduce);
        watcher.setFuture(future);
        return;
    }
    if (generation != startedGeneration || sourceIsDirty)
    {
        endPass();
        return;
    }
    startDisplay();
}

void PreviewTile::startDisplay()
{
    IHostAdapter& adapter = *General().hostAdapter;
    auto work = std::make_shared<DisplayWork>();
    ScreenCorrection const screen =
        ScreenCorrectionOf(adapter, Vector2<int>(displayPosition.x(), displayPosition.y()));
    work->in = DisplayWork::Inputs{source, stageOutput, sourceRect, renderRect, neededRect, shownPart(), viewRect,
                                   interpolation, adapter.inputPixelOrganization().hasAlpha, screen, abortTester};
    display = work;
    composing = true;
    watcher.setFuture(QtConcurrent::run([work] { return work->run(); }));
}

void PreviewTile::finishDisplay(DisplayWork& work)
{
    composed = work.composed;
    renderedPix = QPixmap();
    if (composed && !work.in.shown.IsEmpty() && (work.scaled || !work.pixels.isNull()))
    {
        shownRect = work.in.shown;
        // A host without a correction to take away corrects here, once a
        // pass and not at each paint.
        if (work.scaled)
            work.pixels = DisplayLayout(*work.scaled, work.in.alpha, OnTheGuiThread(*General().hostAdapter, displayPosition));
        renderedPix = QPixmap::fromImage(std::move(work.pixels));
    }
    resultInvalid = false;
    emit processDone();
}

IntRect PreviewTile::shownPart() const
{
    return IntRect(int(displayedRect.x()), int(displayedRect.y()), int(displayedRect.x() + displayedRect.width()),
                   int(displayedRect.y() + displayedRect.height()))
        .Intersection(viewRect);
}

QPixmap* PreviewTile::sourcePixmap(QPoint const& position)
{
    displayPosition = position;
    try
    {
        refreshSource();
        if (!sourcePixmapCurrent() && sourceStepGeneration != generation && source && !sourceInvalidated &&
            !sourceIsDirty)
            startSourceDisplay();
    }
    catch (std::exception const&)
    {
        // Painting shows what there is; the next pass reports the failure.
        BF_WriteToConsole("The preview could not read the image's pixels.");
    }
    return &sourcePix;
}

void PreviewTile::startSourceDisplay()
{
    // One step at a time; one for an earlier view is followed by this
    // view's when it ends.
    if (sourceWatcher.isRunning())
        return;
    IHostAdapter& adapter = *General().hostAdapter;
    auto work = std::make_shared<SourceDisplayWork>();
    work->source = source;
    work->sourceRect = sourceRect;
    work->shown = shownPart();
    work->viewRect = viewRect;
    work->interpolation = interpolation;
    work->alpha = adapter.inputPixelOrganization().hasAlpha;
    work->screen = ScreenCorrectionOf(adapter, Vector2<int>(displayPosition.x(), displayPosition.y()));
    work->generation = generation;
    sourceStepGeneration = generation;
    sourceDisplay = work;
    sourceWatcher.setFuture(QtConcurrent::run([work] { work->run(); }));
}

void PreviewTile::finishSourceDisplay()
{
    std::shared_ptr<SourceDisplayWork> const work = std::move(sourceDisplay);
    if (!work)
        return;
    if (work->generation == generation && !sourceIsDirty && (work->scaled || !work->pixels.isNull()))
    {
        try
        {
            // A host without a correction to take away corrects here.
            if (work->scaled)
                work->pixels = DisplayLayout(*work->scaled, work->alpha, OnTheGuiThread(*General().hostAdapter, displayPosition));
            sourcePix = QPixmap::fromImage(std::move(work->pixels));
            sourcePixArea = QRect(work->shown.left, work->shown.top, work->shown.Width(), work->shown.Height());
            sourcePixGeneration = work->generation;
        }
        catch (std::exception const&)
        {
            BF_WriteToConsole("The preview could not show the image's pixels.");
            return;
        }
    }
    // After a step for an earlier view the next paint asks for this one's.
    if (work->generation != generation || sourcePixGeneration == generation)
        emit sourcePixmapReady();
}

QPixmap* PreviewTile::renderedPixmap(QPoint const& position)
{
    if (resultInvalid || !composed)
        return nullptr;
    displayPosition = position;
    if (renderedPix.isNull())
        makePixmap(composed, renderRect, renderedPix, position);
    return &renderedPix;
}

QRect PreviewTile::pixmapArea() const
{
    return QRect(shownRect.left, shownRect.top, shownRect.Width(), shownRect.Height());
}

bool PreviewTile::coversView() const
{
    if (sourceRect.IsEmpty())
        return true;
    IntRect const area(int(std::floor(areaRect.x() + 0.5)), int(std::floor(areaRect.y() + 0.5)),
                       int(std::floor(areaRect.x() + areaRect.width() + 0.5)),
                       int(std::floor(areaRect.y() + areaRect.height() + 0.5)));
    return sourceRect.EnclosedBy(area);
}

void PreviewTile::invalidateSource()
{
    sourceInvalidated = true;
    sourceIsDirty = true;
    ++imageToken;
    // A mask belongs to one image and selection.
    fullMask.reset();
    scaledMask.reset();
}

void PreviewTile::makePixmap(std::shared_ptr<Image<unsigned char>> const& image, IntRect const& shownArea,
                             QPixmap& target, QPoint const& position)
{
    auto const rgb = ShownAsRgb(image);
    if (!rgb)
        return;
    IntRect const D = shownPart();
    if (D.IsEmpty())
    {
        target = QPixmap();
        return;
    }
    std::shared_ptr<Image<unsigned char>> const scaled = ScaledForDisplay(*rgb, shownArea, D, viewRect, interpolation);
    shownRect = D;
    IHostAdapter& adapter = *General().hostAdapter;
    target = QPixmap::fromImage(
        DisplayLayout(*scaled, adapter.inputPixelOrganization().hasAlpha, OnTheGuiThread(adapter, position)));
}

} // namespace amplon
