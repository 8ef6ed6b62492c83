/*
 * Serves the shell from image files on disk, without a plug-in's host. addFiles gives each path an
 * ID and a seed. setCurrentImage then reads the chosen file on the calling thread, while
 * requestCurrentImage reads it on a pool thread and takes the result over on the adapter's own.
 * Both replace the reader, its pixels, the 8-bit working image, the reduced image and the pyramid
 * as one set, and scaled reads pick the cheapest of these that fits. Rendered pixels collect in an
 * output buffer kept by the current reader. The latest read is also shared through heldReads, so
 * that a caller of heldFile can take it instead of reading the file again.
 */
#include "StandaloneHostAdapter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QDateTime>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <QThread>


#include <algorithm>
#include <condition_variable>
#include <cmath>
#include <cstring>
#include <new>

#include "DisplayCorrection.h"
#include "DisplayProfile.h"
#include "EightBitCopy.h"
#include "GeneralFilter.h"
#include "ImageIO.h"
#include "ImageIOException.h"
#include "MinimalStandardRandom.h"
#include "ScaleBuffer.h"
#include "ShellMessages.h"

namespace amplon {

namespace {

PixelOrganization RgbOrganization(bool alpha)
{
    PixelOrganization o(ColorModelRGB, 3, alpha);
    o.alphaMode = 1;
    o.alphaLast = 1;
    return o;
}

// A file's pixels are RGB (the reader refuses every other kind), with
// alpha when a pixel has four samples.
PixelOrganization OrganizationOf(BFImageBuffer const* image)
{
    // The stride is in bytes, so dividing by the sample size gives samples per pixel: 8 / 2 = 4
    // has alpha, 6 / 2 = 3 has none. The max keeps a sample size of 0 from dividing by zero, and a
    // null image counts as having no alpha.
    bool const alpha = image && image->pixelStride / std::max(1, image->bytesPerSample) == 4;
    return RgbOrganization(alpha);
}

} // namespace

// The one latest file read, passed between threads. The adapter and each worker own it through a
// shared_ptr, so a worker that ends after the adapter is gone still has a valid object to report
// to. The mutex guards all fields below it.
struct StandaloneHostAdapter::HeldReads
{
    // Begin and Of both compare paths in this form, so a relative and an absolute spelling of one
    // file match. Symbolic links are not resolved.
    static QString Absolute(QString const& path) { return QFileInfo(path).absoluteFilePath(); }

    // A read of path begins: number n, which End must name.
    int Begin(QString const& path)
    {
        std::lock_guard<std::mutex> guard(lock);
        held = Absolute(path);
        pending = true;
        // The former file's reader is let go here, so at most one file is held by this object at a
        // time.
        reader.reset();
        // Numbers tell reads apart even when the path is the same: if read 1 is still going when
        // read 2 begins, End(1) finds number at 2 and changes nothing.
        return ++number;
    }
    // Read n has ended: with its reader, or none when it failed. A later
    // read's begin has made it stale.
    void End(int n, std::shared_ptr<ImageIO const> read)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (n != number)
                return;
            // A failed read clears pending too. Without that, a caller waiting in Of for this path
            // would never wake.
            pending = false;
            reader = std::move(read);
        }
        // Several callers may wait, each for its own path, so all are woken and test again. The
        // lock is already released, so they do not wake only to block on it.
        ended.notify_all();
    }
    // For a read that is already done. The lock is released between the two steps, but a Begin
    // that slips in between makes this End stale, so the newer read wins.
    void Set(QString const& path, std::shared_ptr<ImageIO const> read) { End(Begin(path), std::move(read)); }

    std::shared_ptr<ImageIO const> Of(QString const& path)
    {
        QString const wanted = Absolute(path);
        std::unique_lock<std::mutex> guard(lock);
        // Blocks only while the very file asked for is being read. For another path, or when no
        // read is going, it returns at once, with null unless the held file matches and was read
        // successfully.
        ended.wait(guard, [&] { return !pending || held != wanted; });
        return held == wanted ? reader : nullptr;
    }

    std::mutex lock;
    std::condition_variable ended;
    QString held;
    bool pending = false;
    int number = 0;
    std::shared_ptr<ImageIO const> reader;
};

StandaloneHostAdapter::StandaloneHostAdapter() : heldReads(std::make_shared<HeldReads>())
{
    connect(&pyramid, &ImagePyramid::PyramidCompleted, this, &StandaloneHostAdapter::PyramidCompleted);
}

StandaloneHostAdapter::~StandaloneHostAdapter()
{
    DestroyImagePyramid();
}

int StandaloneHostAdapter::bytesPerChannel()
{
    return currentInput ? currentInput->bytesPerSample : 0;
}

IntRect StandaloneHostAdapter::documentArea()
{
    return currentInput ? currentInput->area : IntRect(0, 0, 0, 0);
}

QString StandaloneHostAdapter::currentImageName()
{
    return imageIO ? imageIO->fileName : QString();
}

void StandaloneHostAdapter::addFiles(QStringList const& paths)
{
    // The remainder is 0 to 2147483645, so the seed is 1 to 2147483646: it fits an int and is
    // never 0, a state that a multiplicative generator cannot leave.
    MinimalStandardRandom random(int(QDateTime::currentMSecsSinceEpoch() % 2147483646) + 1);
    QList<int> added;
    for (QString const& path : paths)
    {
        ImageEntry entry;
        entry.path = path;
        entry.randomSeed = random.NextInt(2147483647);
        // IDs count up and do not fill the gaps that removeImages leaves, so an ID still held
        // elsewhere does not come to mean another file.
        images.insert(nextID, entry);
        added.append(nextID);
        ++nextID;
    }
    emit FilesAdded(added);
}

// Turns a caught exception into the text for the user. It rethrows the exception to sort it by
// type, so failure must not be null: callers pass std::current_exception() from inside their catch
// block.
QString StandaloneHostAdapter::LoadFailure(QString const& path, std::exception_ptr failure)
{
    try
    {
        std::rethrow_exception(failure);
    }
    catch (ImageIOException const& e)
    {
        // Both values go into one arg call, which fills the places in a single pass. With chained
        // calls, a file name containing "%2" would be taken for the second place.
        return StandaloneHostAdapter::tr("Unable to load '%1': %2").arg(path, e.message);
    }
    catch (std::bad_alloc const&)
    {
        return StandaloneHostAdapter::tr("Unable to load '%1': Ran out of memory.").arg(path);
    }
    catch (...)
    {
        return StandaloneHostAdapter::tr("Unable to load '%1'. Please verify that it is a valid TIFF image.").arg(path);
    }
}

// The shorter wording used by loadImage. Running out of memory has no text of its own here and
// gets the general one.
QString StandaloneHostAdapter::BatchLoadFailure(QString const& path, std::exception_ptr failure)
{
    try
    {
        std::rethrow_exception(failure);
    }
    catch (ImageIOException const& e)
    {
        return StandaloneHostAdapter::tr("Unable to load '%1': %2").arg(path, e.message);
    }
    catch (...)
    {
        return StandaloneHostAdapter::tr("Unable to load '%1'").arg(path);
    }
}

void StandaloneHostAdapter::removeImages(QList<int> const& ids)
{
    QList<int> removed;
    // An unknown ID, or the second of a duplicate, removes nothing and is not reported. Only the
    // list entry goes: the pixels of a current image stay held until another image replaces them.
    for (int id : ids)
        if (images.remove(id) > 0)
            removed.append(id);
    if (!removed.isEmpty())
        emit FilesRemoved(removed);
}

bool StandaloneHostAdapter::setCurrentImage(ImageID id, bool loadNow)
{
    auto const entry = images.constFind(id);
    if (entry == images.constEnd())
        return false;
    // A copy, because removeImages below erases the entry that the iterator points to while the
    // path is still needed.
    QString const path = entry->path;
    // The file is read into a local reader, and members change only after the read succeeded. A
    // failure therefore leaves the former current image whole, and only the unreadable file leaves
    // the list.
    auto reader = std::make_shared<ImageIO>();
    try
    {
        reader->read(path);
    }
    catch (...)
    {
        QString const message = LoadFailure(path, std::current_exception());
        removeImages({id});
        if (loadNow)
            ShellMessages::warning(nullptr, message);
        return false;
    }
    currentID = id;
    // A colour manager may have changed the screen's profile since.
    DisplayProfile::refresh();
    DestroyImagePyramid();
    imageIO = reader;
    // Offers the finished read to heldFile under the same path.
    heldReads->Set(path, reader);
    // Both belong to the former image. Left in place, they would answer scaled reads with its
    // pixels, since readScaledInputPixelsFromPyramid tests only the size. With loadNow false they
    // stay empty, and reads scale from currentInput.
    workingImage.reset();
    reducedInput.reset();
    currentInput = reader->image;
    if (loadNow)
    {
        BuildWorkingImage();
        BuildImagePyramid();
    }
    return true;
}

namespace {

struct LoadedImage
{
    std::shared_ptr<ImageIO> reader;
    std::shared_ptr<Image<unsigned char>> working;
    std::shared_ptr<Image<unsigned char>> reduced;
    QString failure;
};

// The working image at the preview's size, scaled as a scaled read of it
// would be: the first read of a new image then costs the GUI thread a copy.
std::shared_ptr<Image<unsigned char>> ReducedForPreview(Image<unsigned char> const& working,
                                                        PixelOrganization const& organization)
{
    // Null means that no reduced image is needed: the working image is empty or already fits the
    // preview.
    Vector2<int> const size = StandaloneHostAdapter::PreviewSize(working.area.Size());
    if (size.x <= 0 || size.y <= 0 || size == working.area.Size())
        return nullptr;
    auto reduced = std::make_shared<Image<unsigned char>>(organization, IntRect(0, 0, size.x, size.y));
    ImageResize::ScaleBuffer(*reduced, working, 1, organization, working.area, reduced->area,
                             QThread::idealThreadCount());
    return reduced;
}

} // namespace

// Ends in currentImageReady for id, unless a later request supersedes it, in which case no signal
// comes for this one. A superseded worker is not stopped; its result is dropped when it arrives.
void StandaloneHostAdapter::requestCurrentImage(ImageID id)
{
    auto const entry = images.constFind(id);
    // Counted before the ID is checked, so that a request for an unknown image also supersedes a
    // read still going.
    int const request = ++loadRequest;
    if (entry == images.constEnd())
    {
        loading = false;
        emit currentImageReady(id, false);
        return;
    }
    loading = true;
    QString const path = entry->path;
    auto* watcher = new QFutureWatcher<LoadedImage>(this);
    // Connected before setFuture, so that a read that ends at once is not missed. With this as the
    // context object, the lambda runs on the adapter's thread and may change members without a
    // lock.
    connect(watcher, &QFutureWatcher<LoadedImage>::finished, this, [this, watcher, request, id] {
        LoadedImage loaded = watcher->result();
        // The watcher is the sender of the signal being handled, so it can't be deleted directly.
        // This comes before the test for a stale request, so that the watchers of superseded reads
        // go too.
        watcher->deleteLater();
        if (request != loadRequest)
            return;
        loading = false;
        // An empty reader is the worker's sign of failure; the text for the user then stands in
        // failure.
        if (!loaded.reader)
        {
            removeImages({id});
            // Read while the window takes keys: said without taking them.
            ShellMessages::notice(nullptr, loaded.failure);
            emit currentImageReady(id, false);
            return;
        }
        currentID = id;
        DisplayProfile::refresh();
        DestroyImagePyramid();
        imageIO = loaded.reader;
        currentInput = loaded.reader->image;
        workingImage = loaded.working;
        reducedInput = loaded.reduced;
        BuildImagePyramid();
        emit currentImageReady(id, true);
    });
    std::shared_ptr<HeldReads> const reads = heldReads;
    // Begun here and not on the worker, so that heldFile, called right after this method returns,
    // waits for this read instead of finding the former file.
    int const read = reads->Begin(path);
    // The worker captures no this: it uses only its copies, the shared reads object and static
    // functions, and so may outlive the adapter.
    watcher->setFuture(QtConcurrent::run([path, reads, read] {
        LoadedImage loaded;
        try
        {
            auto reader = std::make_shared<ImageIO>();
            reader->read(path);
            // A run to disk waiting for this file takes it now.
            reads->End(read, reader);
            std::shared_ptr<BFImageBuffer> const& input = reader->image;
            // Two-byte samples are narrowed to 8 bits, one-byte samples are used as they are. With
            // any other size the load still succeeds, but there is no working image, hence no
            // reduced one and no pyramid.
            if (input && input->bytesPerSample == 2)
                loaded.working = std::make_shared<Image<unsigned char>>(*EightBitCopy::Of(*input));
            else if (input && input->bytesPerSample == 1)
                loaded.working =
                    std::make_shared<Image<unsigned char>>(BFImageBuffer(input, OrganizationOf(input.get())));
            if (loaded.working)
                loaded.reduced = ReducedForPreview(*loaded.working, OrganizationOf(input.get()));
            loaded.reader = reader;
        }
        catch (...)
        {
            // A failure while making the 8-bit or reduced image also lands here, after the reader
            // was already handed out above. The load then counts as failed, and the End below
            // replaces that reader with none for later callers.
            loaded.reader.reset();
            loaded.failure = LoadFailure(path, std::current_exception());
        }
        // Read or not, nothing more is to come of it.
        reads->End(read, loaded.reader);
        return loaded;
    }));
}

// What the worker of requestCurrentImage does for the working image, on the calling thread. For a
// sample size other than 1 or 2 workingImage stays as it was, which is why setCurrentImage resets
// it first.
void StandaloneHostAdapter::BuildWorkingImage()
{
    if (!currentInput)
        return;
    PixelOrganization const organization = inputPixelOrganization();
    if (currentInput->bytesPerSample == 2)
        workingImage = std::make_shared<Image<unsigned char>>(*EightBitCopy::Of(*currentInput));
    else if (currentInput->bytesPerSample == 1)
        workingImage = std::make_shared<Image<unsigned char>>(BFImageBuffer(currentInput, organization));
}

void StandaloneHostAdapter::BuildImagePyramid()
{
    if (workingImage)
        pyramid.buildPyramid(workingImage);
}

void StandaloneHostAdapter::DestroyImagePyramid()
{
    // A level still being scaled is cancelled; it shares the working image
    // it reads, which may go here.
    pyramid.reset();
}

void StandaloneHostAdapter::PyramidCompleted()
{
    emit ImagePyramidDone();
}

void StandaloneHostAdapter::setImageParameters(ImageID id, FilterParameters const& parameters)
{
    auto entry = images.find(id);
    if (entry != images.end())
        entry->parameters = parameters;
}

FilterParameters StandaloneHostAdapter::imageParameters(ImageID id)
{
    auto const entry = images.constFind(id);
    if (entry != images.constEnd())
        return entry->parameters;
    // An unknown ID gets the parameters now set in the filter, or default ones when there is no
    // filter.
    GeneralFilter* filter = GeneralFilter::instance();
    return filter ? filter->currentParameters : FilterParameters();
}

QString StandaloneHostAdapter::imageName(ImageID id)
{
    auto const entry = images.constFind(id);
    return entry != images.constEnd() ? entry->path : QString();
}

int StandaloneHostAdapter::imageProperty(ImageID id)
{
    auto const entry = images.constFind(id);
    return entry != images.constEnd() ? entry->randomSeed : 0;
}

Vector2<int> StandaloneHostAdapter::PreviewSize(Vector2<int> const& whole)
{
    if (whole.x <= 0 || whole.y <= 0)
        return Vector2<int>(0, 0);
    // The longer side is brought to kPreviewSide, and the cap at 1.0 keeps small images from
    // growing. If the limit were 1000, 4000 x 1000 would give scale 0.25 and 1000 x 250. For 4000
    // x 1 the height rounds to 0, and the max lifts it to 1.
    double const scale = std::min(1.0, double(kPreviewSide) / std::max(whole.x, whole.y));
    return Vector2<int>(std::max(1, int(std::lround(whole.x * scale))), std::max(1, int(std::lround(whole.y * scale))));
}

PixelOrganization StandaloneHostAdapter::inputPixelOrganization(BFImageBuffer const* image)
{
    return OrganizationOf(image ? image : currentInput.get());
}

// May block until a read of this file that is under way has ended. Null means that the caller has
// to read the file itself.
std::shared_ptr<ImageIO const> StandaloneHostAdapter::heldFile(QString const& path) const
{
    return heldReads->Of(path);
}

int StandaloneHostAdapter::readWholeSource(ImageID id, BFImageBuffer&)
{
    qWarning().noquote() << QStringLiteral("Image %1 has no whole source in the host: files are read by the run").arg(id);
    return -1;
}

int StandaloneHostAdapter::readInputPixels(BFImageBuffer& out)
{
    // Without an image even an empty request fails; with one, an empty request succeeds and copies
    // nothing.
    if (!currentInput || out.area.IsEmpty())
        return currentInput ? 0 : -1;
    if (out.bytesPerSample == currentInput->bytesPerSample)
    {
        // Only the overlap is copied. Parts of out beyond the image keep what they held, and the
        // read still counts as good.
        IntRect const area = out.area.Intersection(currentInput->area);
        if (!area.IsEmpty())
            out.CopyFrom(area, *currentInput);
        return 0;
    }
    if (out.bytesPerSample == 1)
    {
        EightBitCopy::Into(out, *currentInput);
        return 0;
    }
    // Samples are narrowed to one byte on request but never widened: two-byte pixels asked of an
    // 8-bit image are refused.
    return -1;
}

BFResult StandaloneHostAdapter::readScaledInputPixels(BFImageBuffer& out, Vector2<int> const& scaledSize)
{
    if (!currentInput)
        return BFResult(BFResult::kFailure);
    if (out.area.IsEmpty())
        return BFResult(BFResult::kSuccess);
    IntRect const layer = layerArea();
    if (scaledSize.x == layer.Width() && scaledSize.y == layer.Height())
        return BFResult(readInputPixels(out));
    // The whole image's rectangle after scaling. out.area names the part of it to fill, so a tile
    // gets the same pixels as it would in a read of the whole.
    IntRect const whole(0, 0, scaledSize.x, scaledSize.y);
    if (out.bytesPerSample == currentInput->bytesPerSample)
    {
        ImageResize::ScaleBuffer(out, *currentInput, currentInput->bytesPerSample, inputPixelOrganization(),
                                 documentArea(), whole, QThread::idealThreadCount());
        return BFResult(BFResult::kSuccess);
    }
    if (out.bytesPerSample == 1)
    {
        // The whole image is narrowed on each such call, even for a small tile. The held 8-bit
        // images spare the preview this cost.
        std::shared_ptr<BFImageBuffer> const eight = EightBitCopy::Of(*currentInput);
        ImageResize::ScaleBuffer(out, *eight, 1, inputPixelOrganization(), documentArea(), whole,
                                 QThread::idealThreadCount());
        return BFResult(BFResult::kSuccess);
    }
    return BFResult(BFResult::kFailure);
}

int StandaloneHostAdapter::readScaledInputPixelsFromPyramid(Image<unsigned char>& out, Vector2<int> const& scaledSize,
                                                            bool usePyramid)
{
    if (out.area.IsEmpty())
        return 0;
    IntRect const whole(0, 0, scaledSize.x, scaledSize.y);
    // Tried first, whatever usePyramid says, because it costs only a copy. It must match in size
    // exactly: a reduced image of 1000 x 750 does not serve a read at 999 x 749.
    if (reducedInput && reducedInput->area == whole)
    {
        out.CopyFrom(*reducedInput, out.area.Intersection(whole));
        return 0;
    }
    if (pyramid.readyLevels != 0 && usePyramid)
    {
        std::shared_ptr<Image<unsigned char>> const level = pyramid.levelFor(whole);
        if (level)
        {
            // The level's own area is the source rectangle, so a level of any size maps onto the
            // whole scaled image.
            ImageResize::ScaleBuffer(out, *level, 1, inputPixelOrganization(), level->area, whole,
                                     QThread::idealThreadCount());
            return 0;
        }
    }
    return readScaledInputPixels(out, scaledSize).code;
}

// Goes from the smallest held image to the largest and returns the first that covers the size on
// both sides, so that the caller scales down from few pixels. For 1200 x 900, a reduced image of
// 1000 x 750 is passed over. The last resort, workingImage, is not tested: it may be smaller than
// asked, or null.
std::shared_ptr<Image<unsigned char> const> StandaloneHostAdapter::scalingSource(Vector2<int> const& scaledSize)
{
    auto const covers = [&scaledSize](std::shared_ptr<Image<unsigned char>> const& image) {
        return image && image->Width() >= scaledSize.x && image->Height() >= scaledSize.y;
    };
    if (covers(reducedInput))
        return reducedInput;
    // The pyramid names only levels already built.
    if (pyramid.readyLevels != 0)
    {
        std::shared_ptr<Image<unsigned char>> const level = pyramid.levelFor(IntRect(0, 0, scaledSize.x, scaledSize.y));
        if (covers(level))
            return level;
    }
    return workingImage;
}

BFResult StandaloneHostAdapter::readMaskPixels(IntRect const&, BFImageBuffer& buffer)
{
    // Every sample of the buffer gets the same value, whatever area was named: 255 in one byte,
    // 32768 in two. Other sample sizes fail and leave the buffer alone.
    if (buffer.bytesPerSample == 1)
    {
        Image<unsigned char>(buffer).Fill(255, buffer.area);
        return BFResult(BFResult::kSuccess);
    }
    if (buffer.bytesPerSample == 2)
    {
        Image<unsigned short>(buffer).Fill(32768, buffer.area);
        return BFResult(BFResult::kSuccess);
    }
    return BFResult(BFResult::kFailure);
}

std::shared_ptr<BFImageBuffer> StandaloneHostAdapter::outputBufferFor(IntRect const& area)
{
    if (!imageIO || !imageIO->image)
        return nullptr;
    BFImageBuffer const& input = *imageIO->image;
    // An empty area means "the buffer there is", made at the input's size when there is none. A
    // named area makes a new buffer and drops the former one with its pixels. So
    // prepareOutputBuffer can set the area first, and each writeOutputPixels then adds to that
    // same buffer.
    if (area.IsEmpty())
    {
        if (!imageIO->output)
            imageIO->output = std::make_shared<BFImageBuffer>(input.organization, input.area, input.bytesPerSample);
    }
    else
    {
        imageIO->output = std::make_shared<BFImageBuffer>(input.organization, area, input.bytesPerSample);
    }
    return imageIO->output;
}

void StandaloneHostAdapter::prepareOutputBuffer(IntRect const& outputArea)
{
    try
    {
        outputBufferFor(outputArea);
    }
    catch (std::exception const&)
    {
        // A failed allocation leaves the former buffer, with its old area, in place; dropping it
        // makes the next write try again at the input's size. imageIO is set here, since without
        // it outputBufferFor returns before it allocates.
        imageIO->output.reset();
    }
}

BFResult StandaloneHostAdapter::writeOutputPixels(BFImageBuffer& rendered)
{
    try
    {
        std::shared_ptr<BFImageBuffer> const output = outputBufferFor(IntRect());
        // Samples are copied as they are, so size and stride must agree. kOutOfMemory is this
        // method's one failure code: a missing image, a mismatch and an exception all give it.
        if (!output || output->bytesPerSample != rendered.bytesPerSample || output->pixelStride != rendered.pixelStride)
            return BFResult(BFResult::kOutOfMemory);
        IntRect const area = rendered.area.Intersection(output->area);
        if (!area.IsEmpty())
            output->CopyFrom(area, rendered);
        return BFResult(BFResult::kSuccess);
    }
    catch (...)
    {
        return BFResult(BFResult::kOutOfMemory);
    }
}

// Reads the file with a reader of its own, so the current image and its caches stay untouched.
// organization is set only on success; on failure the file also leaves the list.
std::shared_ptr<BFImageBuffer> StandaloneHostAdapter::loadImage(ImageID id, PixelOrganization& organization)
{
    auto const entry = images.constFind(id);
    if (entry == images.constEnd())
        return nullptr;
    QString const path = entry->path;
    try
    {
        ImageIO reader;
        reader.read(path);
        organization = inputPixelOrganization(reader.image.get());
        return reader.image;
    }
    catch (...)
    {
        QString const message = BatchLoadFailure(path, std::current_exception());
        removeImages({id});
        ShellMessages::warning(nullptr, message);
        return nullptr;
    }
}

bool StandaloneHostAdapter::convertColor(int fromSpace, HostColour const& in, int toSpace, HostColour& out)
{
    int16_t const* c = in.components;
    if (fromSpace == toSpace)
    {
        out = in;
    }
    else if (fromSpace == 0 && toSpace == 4)
    {
        // Adding 1 before the division rounds the mean to the nearest: 10, 11, 11 gives 33 / 3 =
        // 11, while 10, 10, 11 gives 32 / 3 = 10.
        int16_t const grey = int16_t((int(c[0]) + c[1] + c[2] + 1) / 3);
        std::fill(std::begin(out.components), std::end(out.components), grey);
    }
    else if (fromSpace == 2 && toSpace == 0)
    {
        // Components count downwards here: 255 is none and 0 is full. With c[3] at 0, k is 1 and
        // each result is 0; with c[i] and c[3] both at 255, the sum is 0 and the result 255. The
        // limits on sum keep results within 0 to 255 for components outside that range.
        double const k = (255.0 - c[3]) / 255.0;
        for (int i = 0; i < 3; ++i)
        {
            double const v = (255.0 - c[i]) / 255.0;
            double const sum = std::max(0.0, v * (1.0 - k) + k);
            out.components[i] = int16_t((1.0 - std::min(1.0, sum)) * 255.0);
        }
        out.components[3] = 255;
    }
    else
    {
        qWarning().noquote() << QStringLiteral("No conversion of a colour from space %1 to space %2 without a host")
                                    .arg(fromSpace)
                                    .arg(toSpace);
        // out is left as the caller passed it.
        return false;
    }
    return true;
}

void StandaloneHostAdapter::foregroundColor(int& space, HostColour& out)
{
    space = 0;
    out = HostColour{{170, 170, 170, 0}};
}

void StandaloneHostAdapter::backgroundColor(int& space, HostColour& out)
{
    space = 0;
    out = HostColour{{85, 85, 85, 0}};
}

void StandaloneHostAdapter::colorCorrect(Image<unsigned char>& pixels, Vector2<int> position, void* out32)
{
    // The local shared_ptr keeps the correction alive while it is applied, even if another thread
    // replaces lastCorrection meanwhile. Without an image the pixels stay as they are.
    if (auto const correction = displayCorrection(position))
        correction->apply(pixels, out32);
}

std::shared_ptr<DisplayCorrection const> StandaloneHostAdapter::displayCorrection(Vector2<int>)
{
    if (!imageIO)
        return nullptr;
    // The file's profile (sRGB without one) to the screen's (sRGB without
    // one published). Kept while those stay: each tile asks.
    QByteArray const screen = DisplayProfile::current();
    // Held over both the test and the replacement, so that threads asking at once build one
    // correction between them and none reads the pointer while it changes.
    std::lock_guard<std::mutex> const hold(correctionLock);
    if (!lastCorrection || !lastCorrection->correctsAs(imageIO->iccProfile, screen, imageIO->renderingIntent))
        lastCorrection =
            std::make_shared<DisplayCorrection const>(imageIO->iccProfile, screen, imageIO->renderingIntent);
    return lastCorrection;
}

void StandaloneHostAdapter::onOK()
{
    emit RenderFiles(imageIDs());
}

void StandaloneHostAdapter::onCancel()
{
    emit exitApplication();
}

} // namespace amplon
