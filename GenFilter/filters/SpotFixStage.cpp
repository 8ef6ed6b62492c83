/*
 * Applies the retouching spots of one layer to the picture, building on a cached result where it
 * can. LoadFromCache compares the cached spot list with the current one and leaves a list of spots
 * to undo and a list to add; Process consumes both, and StoreInCache saves the result with its
 * list. Undoing copies pixels back from the picture without spots, and it runs before adding.
 * Spots are handled one after another, since a new spot samples the output of earlier ones; the
 * work inside most spots is split into strip tasks. These tasks read their source through
 * parameters.currentInput, which is swapped while spots are applied.
 */
#include "SpotFixStage.h"

#include "AbortTester.h"
#include "ActiveImageCacheEntry.h"
#include "BFImageBuffer.h"
#include "BrushStroke.h"
#include "CopyImageTask.h"
#include "DummyProgressUpdateSink.h"
#include "EditParameterKeys.h"
#include "FilmSimulatorFrameBuffers.h"
#include "LayerMaskGenerator.h"
#include "MakeStripTasks.h"
#include "MediaParams.h"
#include "ProgressRange.h"
#include "RenderParameters.h"
#include "RenderPipeline.h"
#include "SpotFixBlend.h"
#include "TileRenderStageTask.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Positions further out than this are no image position; they are refused
// before they become integers.
constexpr double kFarOutside = 1.0e8;

// Lets callers pass a null sink when no progress is wanted.
void report(const std::shared_ptr<ProgressUpdateSink>& sink, double fraction)
{
    if (sink)
        sink->UpdateProgress(fraction);
}

// Also refuses NaN and infinity. Values below the limit fit an int with ample room for adding a
// rectangle's size, whereas converting a larger one could be undefined.
bool usablePosition(double v)
{
    return std::isfinite(v) && std::fabs(v) < kFarOutside;
}

// For the task batches inside a spot: their own 0 to 1 reports would make the visible progress
// jump back, so only whole spots are reported.
std::shared_ptr<ProgressUpdateSink> nowhere()
{
    return std::make_shared<DummyProgressUpdateSink>();
}

// Draws one strip of a spot's mask. Nothing copies the strip back, so the result reaches the mask
// through the memory of the tile.
class MakeMaskTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override
    {
        AbortTester& abort = *renderParameters->abortTester;
        abort.ThrowIfAbortRequested();
        SingleChannelImage<unsigned short> strip(*tile);
        // Coverage starts at 0, so pixels the stroke does not reach count as outside the spot.
        for (int y = strip.area.top; y < strip.area.bottom; ++y)
            std::fill_n(strip.SampleAt(strip.area.left, y), strip.Width(), static_cast<unsigned short>(0));
        // The stroke is placed relative to the whole image and not to the strip, so neighbouring
        // strips agree at their seam.
        LayerMaskGenerator::GenerateStrokeMaskByDistance(stroke, strip, SpotFixStage::imageArea(*renderParameters),
                                                         abort);
        if (progressSink)
            progressSink->UpdateProgress(1.0);
        abort.ThrowIfAbortRequested();
    }

    BrushStroke stroke;
};

// Clones one strip of a spot. The source is whatever currentInput is when the task runs: the
// output or a copy of it when adding, the picture without spots when undoing.
class CloneTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override
    {
        AbortTester& abort = *renderParameters->abortTester;
        abort.ThrowIfAbortRequested();
        const BFImageBuffer& source = *renderParameters->currentInput;
        BFImageBuffer& destination = *tile;
        // The clone steps through both buffers as floats with the same channel count. With another
        // layout the tile is left as it is and the task still completes.
        bool const sameLayout = source.organization.totalChannels == destination.organization.totalChannels &&
                                source.bytesPerSample == 4 && destination.bytesPerSample == 4;
        if (destination.organization.colorChannels == 3 && sameLayout)
        {
            // The position belongs to the mask's corner, while the clone matches it to the strip's
            // corner. With a mask top of 50, a strip top of 80 and a source y of 200.5, the strip
            // starts reading at 230.5.
            Vector2<float> const shifted(sourcePosition.x + float(destination.area.left - mask->area.left),
                                         sourcePosition.y + float(destination.area.top - mask->area.top));
            if (destination.organization.hasAlpha)
                SpotFixBlend::CloneSpot4(source, shifted, destination, *mask, destination.area);
            else
                SpotFixBlend::CloneSpot3(source, shifted, destination, *mask, destination.area);
        }
        if (progressSink)
            progressSink->UpdateProgress(1.0);
        abort.ThrowIfAbortRequested();
    }

    // Borrowed from the caller, which must keep the mask alive until the tasks have finished.
    const SingleChannelImage<unsigned short>* mask = nullptr;
    Vector2<float> sourcePosition;
};

// First half of a heal: collects the boundary points of one strip with their differences.
class BoundaryAndErfTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override
    {
        AbortTester& abort = *renderParameters->abortTester;
        abort.ThrowIfAbortRequested();
        // The whole mask is passed with only the strip as destination, so points are listed for
        // this strip's rows while the mask rows next to it can still be looked at.
        SpotFixBlend::FindBoundaryAndErrors(*renderParameters->currentInput, sourcePosition, *mask, *tile, boundary);
        if (progressSink)
            progressSink->UpdateProgress(1.0);
        abort.ThrowIfAbortRequested();
    }

    const SingleChannelImage<unsigned short>* mask = nullptr;
    Vector2<float> sourcePosition;
    // Each task fills its own list, so no locking is needed; the lists are joined after the batch.
    std::vector<SpotFixBlend::BoundaryPoint> boundary;
};

// Second half of a heal: fills one strip from the joined boundary.
class ApplyMembraneTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override
    {
        AbortTester& abort = *renderParameters->abortTester;
        abort.ThrowIfAbortRequested();
        SpotFixBlend::ApplyMembrane(*renderParameters->currentInput, sourcePosition, *mask, *boundary, *tile, abort);
        if (progressSink)
            progressSink->UpdateProgress(1.0);
        abort.ThrowIfAbortRequested();
    }

    const SingleChannelImage<unsigned short>* mask = nullptr;
    Vector2<float> sourcePosition;
    // Shared by all strips and only read. It has to be the complete boundary, because each pixel
    // is influenced by every point of it.
    const std::vector<SpotFixBlend::BoundaryPoint>* boundary = nullptr;
};

// A float copy of a buffer of 8- or 16-bit samples.
std::shared_ptr<BFImageBuffer> floatCopy(const std::shared_ptr<BFImageBuffer>& image)
{
    // Null and float buffers come back as the same pointer, so the result is not always a separate
    // buffer.
    if (!image || image->bytesPerSample == 4)
        return image;
    auto copy = std::make_shared<BFImageBuffer>(image->organization, image->area, 4, image->userFlag);
    if (!FilmSimulatorUtils::fromFrameBuffer(*image, *copy))
        throw std::invalid_argument("spot fix: unsupported sample size");
    return copy;
}

}  // namespace

SpotFixStage::SpotFixStage(RenderPipeline* owner, int layerIndex) : RenderStage(owner, QStringLiteral("SpotFix"))
{
    layer = layerIndex;
    cacheable = true;
}

// Falls back to the source area while no oriented area is set. Stroke and source positions are
// relative to this area, so mask, bounds and sources must all use it.
IntRect SpotFixStage::imageArea(const RenderParameters& parameters)
{
    return parameters.orientedArea.IsEmpty() ? parameters.fullSourceArea : parameters.orientedArea;
}

SpotFixInfoList SpotFixStage::spotList(const MediaParams& params, int layerIndex)
{
    QVariant const value = params.value(EditKey::SpotHeal, layerIndex);
    // A setting that is absent or of another type counts as having no spots.
    if (value.userType() != qMetaTypeId<SpotFixInfoList>())
        return SpotFixInfoList();
    return value.value<SpotFixInfoList>();
}

// Builds the stroke for undoing a spot: hard-edged and wide enough to take in the old stroke's
// soft rim.
BrushStroke SpotFixStage::restoreStroke(const BrushStroke& stroke, const IntRect& area)
{
    BrushStroke hard = stroke;
    float const w = float(area.right - area.left);
    float const h = float(area.bottom - area.top);
    float const diagonal = std::sqrt(w * w + h * h);
    // A width that is not finite becomes 0, so the arithmetic below stays finite.
    float const width = std::isfinite(float(stroke.width())) ? float(stroke.width()) : 0.0f;
    int const feathering = std::clamp(stroke.feathering(), 0, 100);
    float const r = std::max(0.0f, width * diagonal * 0.5f);
    // The rim grows from 0.5 % of the radius at feathering 0 to the full radius at 100.
    float const f = std::max(0.0f, (float(feathering) * 0.01f * 0.995f + 0.005f) * r);
    hard.setPressure(100);
    // Stroke widths are fractions of the image diagonal. For a 3000 x 4000 image the diagonal is
    // 5000: width 0.02 gives r = 50, feathering 50 gives f = 25.125, and the sum rounds up to 76,
    // so the new width is 152 / 5000 = 0.0304. Rounding up avoids leaving a remnant of the old
    // rim.
    hard.setWidth(diagonal > 0 ? double(2.0f * std::ceil(r + f) / diagonal) : 0.0);
    hard.setFeathering(0);
    return hard;
}

// No tasks are offered here, because spots depend on each other's results; Process makes its own
// tasks for each spot.
std::vector<std::shared_ptr<RenderStageTask>> SpotFixStage::DivideIntoTasks(int, RenderParameters*)
{
    return {};
}

// Besides the output area, the input must hold the places the spots copy from, which may lie far
// from it.
void SpotFixStage::RequiredInputArea(const IntRect& outputArea, const IntRect&, const RenderParameters& parameters,
                                     Vector2<int>&, IntRect& inputArea)
{
    inputArea = outputArea;
    if (!parameters.params)
        return;
    IntRect const image = imageArea(parameters);
    double const w = image.Width();
    double const h = image.Height();
    for (const SpotFixInfo& spot : spotList(*parameters.params, parameters.params->currentLayerIndex()))
    {
        if (!spot.hasSource())
            continue;
        IntRect e = spot.stroke().boundingIntRect(image);
        if (e.IsEmpty())
            continue;
        e.Expand(1);
        QPointF const s = spot.sources().first();
        // Whole-pixel move from the spot to its source. With a width of 4000, a source x of 0.25
        // and a left edge of 600, the move is 400.
        double const dx = std::floor(w * s.x() - e.left + 0.5);
        double const dy = std::floor(h * s.y() + 0.5) - e.top;
        // Checked while still a double, before the conversion to int.
        if (!usablePosition(dx) || !usablePosition(dy))
            continue;
        inputArea = inputArea.Union(e.OffsetEx(Vector2<int>(int(dx), int(dy))));
    }
    // One more pixel on each side for the rounding of the move and for the right and lower
    // neighbours that bilinear sampling reads.
    inputArea.Expand(1);
}

// Counts spots whatever their size; an empty list costs nothing.
double SpotFixStage::RelativeCost(const RenderParameters& parameters)
{
    if (!parameters.params)
        return 0.0;
    return double(spotList(*parameters.params, parameters.params->currentLayerIndex()).size());
}

// Returns true only when there is nothing left to compute. Otherwise the two lists and the flags
// tell Process what to do, and entry is set when the cached result can serve as a base.
bool SpotFixStage::LoadFromCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                                 const IntRect& area, std::shared_ptr<ActiveImageCacheEntry>& entry)
{
    entry.reset();
    SpotFixInfoList const current = parameters.params ? spotList(*parameters.params, layer) : SpotFixInfoList();
    // Nothing of an earlier lookup may carry over into this one.
    exactMatch = false;
    reloadList = false;
    incrementalEntry = false;
    addList.clear();
    deleteList.clear();
    spotFreeInput.reset();

    // Once StoreInCache has set this flag, the cache is not asked and all current spots are
    // applied afresh.
    if (pipeline && pipeline->resultStored)
    {
        addList = current;
        return false;
    }
    std::shared_ptr<ActiveImageCacheEntry> const found =
        cache.LoadStageResult(parameters.inputArea, area, index, cacheName(), -1);
    // With no entry and no spots the input already is the result, so this counts as an exact match
    // although entry stays null.
    if (!found)
    {
        addList = current;
        exactMatch = current.isEmpty();
        return exactMatch;
    }
    // An entry may know its spot list but lack its picture. Process then has to apply the full
    // list.
    reloadList = found->imageMissing || !found->image;
    QVariantList const values = found->parameterValues.toList();
    if (values.isEmpty() || values.first().userType() != qMetaTypeId<SpotFixInfoList>())
    {
        // An entry that does not say what it was made from cannot be built on.
        addList = current;
        return false;
    }
    bool incremental = false;
    SpotFixInfoList::createDeltaList(values.first().value<SpotFixInfoList>(), current, addList, deleteList, exactMatch,
                                     incremental);
    // Without a cached picture to build on there are no old spots to undo.
    if (!incremental)
        deleteList.clear();
    if (exactMatch || incremental)
        entry = found;
    // Set only when there is a picture to start from and some work left on it.
    incrementalEntry = incremental && !exactMatch && !reloadList;
    // Kept now because Process will find the cached result as its input, and undoing a spot needs
    // the pixels from before any spot.
    if (incrementalEntry)
        spotFreeInput = parameters.currentInput;
    return exactMatch;
}

void SpotFixStage::StoreInCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                                std::shared_ptr<BFImageBuffer> result)
{
    // Either the cache already holds this result or there are no spots to store.
    if (exactMatch)
        return;
    SpotFixInfoList const current = parameters.params
                                        ? spotList(*parameters.params, parameters.params->currentLayerIndex())
                                        : SpotFixInfoList();
    // The spot list is wrapped in a one-element list, the form LoadFromCache unpacks with first().
    // Changing one side alone makes entries unusable.
    auto entry = std::make_shared<ActiveImageCacheEntry>(std::move(result),
                                                         QVariant(QVariantList{QVariant::fromValue(current)}));
    cache.StoreStageResult(entry, parameters.inputArea, index, cacheName(), -1);
    if (pipeline)
        pipeline->resultStored = true;
}

std::vector<std::shared_ptr<RenderStageTask>> SpotFixStage::MakeCopyTasks(int taskCount, RenderParameters& parameters,
                                                                          BFImageBuffer& output, SpotFixStage& stage)
{
    return MakeStripTasks<CopyImageTask>(taskCount, &parameters, &output, &stage);
}

// Brings the output up to date from the lists LoadFromCache left behind. currentInput is replaced
// along the way and set back before a normal return.
BFResult SpotFixStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                               ActiveItemRenderCacheInterface& cache)
{
    // Later lookups by currentLayerIndex() must read the same layer that LoadFromCache compared.
    parameters.params->setCurrentLayer(layer);
    // Held for this run only: a stage kept between runs must not keep the
    // picture alive after the pipeline let it go.
    std::shared_ptr<BFImageBuffer> const spotFree = std::move(spotFreeInput);
    spotFreeInput.reset();
    // The lists describe a change to a picture that is not there, so all current spots are applied
    // and none undone.
    if (reloadList)
    {
        addList = spotList(*parameters.params, parameters.params->currentLayerIndex());
        deleteList.clear();
        exactMatch = addList.isEmpty();
    }
    report(progress, 0.0);
    // Success without creating an output: currentOutput stays as it was passed in.
    if (exactMatch || (addList.isEmpty() && deleteList.isEmpty()))
    {
        report(progress, 1.0);
        return BFResult(BFResult::kSuccess);
    }

    std::shared_ptr<BFImageBuffer> const input = parameters.currentInput;
    if (!input)
        return BFResult(BFResult::kFailure);
    BFResult result(BFResult::kSuccess);
    // An output that already exists is used as it stands; only a new one is filled from the input.
    if (!parameters.currentOutput)
    {
        auto output = std::make_shared<BFImageBuffer>(input->organization, input->area, input->bytesPerSample,
                                                      input->userFlag);
        output->maxValue = input->maxValue;
        parameters.currentOutput = output;
        std::vector<std::shared_ptr<RenderStageTask>> copies =
            MakeCopyTasks(parameters.taskCount, parameters, *output, *this);
        result = ProcessTasks(nowhere(), cache, copies);
    }
    // For an incremental update the input is the cached result, which the
    // output now starts from; old spot versions are restored from the
    // picture without spots.
    bool const startsFromCache = incrementalEntry && spotFree && spotFree != input;
    // Swapped only after the copy above, which had to start from the cached picture.
    if (startsFromCache)
        parameters.currentInput = spotFree;

    report(progress, 0.1);
    int const d = deleteList.size();
    int const a = addList.size();
    // Undoing gets at most a tenth of the progress range: 2 spots to undo and 2 to add put the
    // middle at 0.15. The sum d + a is not 0 here, as two empty lists returned earlier.
    double const middle = double(0.1f * float(d) / float(d + a)) + 0.1;

    std::shared_ptr<BFImageBuffer> const keptInput = parameters.currentInput;
    std::shared_ptr<BFImageBuffer> const keptOutput = parameters.currentOutput;
    bool converted = false;
    // The spot code works on float samples only. If just one buffer needs converting, floatCopy
    // hands the other back unchanged.
    if (result.code == BFResult::kSuccess &&
        (keptInput->bytesPerSample != 4 || keptOutput->bytesPerSample != 4))
    {
        parameters.currentInput = floatCopy(keptInput);
        parameters.currentOutput = floatCopy(keptOutput);
        converted = true;
    }
    // Old spots are undone first. In the other order, undoing could erase a new spot, and new
    // spots could copy pixels of a removed one.
    if (result.code == BFResult::kSuccess)
    {
        ProgressRange range(progress.get(), 0.1, middle);
        result = ApplySpotList(parameters, range, cache, deleteList, false);
    }
    report(progress, middle);
    if (result.code == BFResult::kSuccess)
    {
        ProgressRange range(progress.get(), middle, 1.0);
        result = ApplySpotList(parameters, range, cache, addList, true);
    }
    if (converted)
    {
        // The result is written into the buffer that was there before, so others holding it see
        // the finished picture. If the output was float already, the spots were drawn into it
        // directly.
        if (keptOutput->bytesPerSample != 4)
        {
            if (!FilmSimulatorUtils::toFrameBuffer(*parameters.currentOutput, *keptOutput))
                throw std::invalid_argument("spot fix: unsupported sample size");
        }
        parameters.currentOutput = keptOutput;
    }
    parameters.currentInput = input;
    report(progress, 1.0);
    return result;
}

// Runs the spots in list order and stops at the first failure. With apply false it copies each
// spot's area back from currentInput instead of drawing the spot.
BFResult SpotFixStage::ApplySpotList(RenderParameters& parameters, ProgressRange& progress,
                                     ActiveItemRenderCacheInterface& cache, const SpotFixInfoList& list, bool apply)
{
    BFResult result(BFResult::kSuccess);
    IntRect const image = imageArea(parameters);
    BFImageBuffer& output = *parameters.currentOutput;
    for (int i = 0; i < list.size() && result.code == BFResult::kSuccess; ++i)
    {
        const SpotFixInfo& spot = list.at(i);
        BrushStroke const stroke = apply ? spot.stroke() : restoreStroke(spot.stroke(), image);
        // A spot without points or pressure draws nothing. A missing source matters only when
        // adding, since undoing reads from the spot's own place.
        bool skip = stroke.points().isEmpty() || stroke.pressure() <= 0 || (apply && !spot.hasSource());
        IntRect t;
        Vector2<float> p;
        if (!skip)
        {
            // The extra pixel on each side makes room for uncovered pixels around the stroke,
            // which the heal needs as its boundary.
            t = stroke.boundingIntRect(image).Expanded(1).Intersection(output.area);
            if (apply)
            {
                QPointF const first = spot.sources().first();
                QRectF const box = stroke.boundingRect(image);
                float const sx = float(first.x() * double(image.Width()));
                float const sy = float(first.y() * double(image.Height()));
                // Lines the source point up with the exact stroke box and then steps to the corner
                // of t. With sx = 1000, a box left of 600.4 and t.left = 599, p.x is 998.6.
                p = Vector2<float>(sx - float(box.left()) + float(t.left), sy - float(box.top()) + float(t.top));
            }
            else
            {
                // Same place in the other picture, so the fraction is 0 and pixels are copied
                // unblended at full coverage.
                p = Vector2<float>(float(t.left), float(t.top));
            }
            skip = !usablePosition(p.x) || !usablePosition(p.y);
        }
        if (skip)
        {
            progress.UpdateProgress(double(i + 1) / double(list.size()));
            continue;
        }
        // Bilinear sampling reads one pixel right of and below the source.
        IntRect const& in = parameters.currentInput->area;
        IntRect const valid(in.left, in.top, in.right - 1, in.bottom - 1);
        Vector2<int> const q(int(std::floor(p.x)), int(std::floor(p.y)));
        Vector2<int> const shift(q.x - t.left, q.y - t.top);
        // Clips the area on the source side; the part of the spot whose source would fall outside
        // the input is dropped.
        IntRect x = t.OffsetEx(shift).Intersection(valid);
        if (x.IsEmpty())
            continue;
        // Puts the fraction back on the clipped corner. Continuing with p.x = 998.6 and t.left =
        // 599, the shift is 399; if the input starts at 1010, position.x becomes 1010.6 and the
        // mask starts at 611.
        Vector2<float> const position(float(x.left) + (p.x - float(q.x)), float(x.top) + (p.y - float(q.y)));
        x = x.OffsetEx(Vector2<int>(-shift.x, -shift.y));

        SingleChannelImage<unsigned short> mask(x);
        result = MultiThreadedGenerateMask(parameters, stroke, mask, cache);
        if (result.code != BFResult::kSuccess)
            break;
        // Nothing is copied back from this buffer, so writing to it has to reach the output
        // itself.
        BFImageBuffer destination(output, mask.area);
        if (!apply)
        {
            result = MultiThreadedClone(parameters, position, mask, destination, cache);
        }
        else
        {
            std::shared_ptr<BFImageBuffer> const keptInput = parameters.currentInput;
            // One column and one row more than the mask, for bilinear sampling: position 1010.6
            // and width 50 need columns 1010 to 1060.
            IntRect const sourceRect(int(std::floor(position.x)), int(std::floor(position.y)),
                                     int(std::floor(position.x)) + mask.Width() + 1,
                                     int(std::floor(position.y)) + mask.Height() + 1);
            // When source and spot overlap, the tasks would read pixels that they or other strips
            // have already changed, so the source is copied first.
            if (sourceRect.Overlaps(mask.area))
            {
                auto copy = std::make_shared<BFImageBuffer>(output.organization, sourceRect, output.bytesPerSample,
                                                            output.userFlag);
                copy->maxValue = output.maxValue;
                copy->CopyFrom(output.area, output);
                parameters.currentInput = copy;
            }
            else
            {
                // New spots read the output and not the input, so a spot can copy from an area
                // that an earlier spot has retouched.
                parameters.currentInput = parameters.currentOutput;
            }
            // Values 3 to 5 draw inner data of the heal into the output in place of a retouched
            // spot; any value not listed clones.
            switch (spot.blend())
            {
            case SpotFixInfo::Heal:
                result = MultiThreadedBlendWithShepardsMethod(parameters, position, mask, cache);
                break;
            case 3:
                SpotFixBlend::ShowPyramidBoundaryResponse(*parameters.currentInput, position, mask, output,
                                                          *parameters.abortTester);
                break;
            case 4:
                SpotFixBlend::ShowOutsideBoundary(mask, output);
                break;
            case 5:
                SpotFixBlend::ShowMask(mask, output);
                break;
            default:
                result = MultiThreadedClone(parameters, position, mask, destination, cache);
                break;
            }
            // The next spot takes its valid source area from currentInput, so it must not see this
            // spot's copy.
            parameters.currentInput = keptInput;
        }
        progress.UpdateProgress(double(i + 1) / double(list.size()));
    }
    progress.UpdateProgress(1.0);
    return result;
}

BFResult SpotFixStage::MultiThreadedGenerateMask(RenderParameters& parameters, const BrushStroke& stroke,
                                                 SingleChannelImage<unsigned short>& mask,
                                                 ActiveItemRenderCacheInterface cache)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks =
        MakeStripTasks<MakeMaskTask>(parameters.taskCount, &parameters, &mask, this);
    // Each task gets its own copy of the stroke. The cast holds because MakeStripTasks was asked
    // for this very type.
    for (auto& task : tasks)
        static_cast<MakeMaskTask&>(*task).stroke = stroke;
    // An empty mask gives no strips; that is success and not an error.
    if (tasks.empty())
        return BFResult(BFResult::kSuccess);
    return ProcessTasks(nowhere(), cache, tasks);
}

// Strips are cut from destination, and each works out its own source position from the mask's
// corner. The mask is passed by address, so this relies on ProcessTasks returning only when the
// tasks are done.
BFResult SpotFixStage::MultiThreadedClone(RenderParameters& parameters, const Vector2<float>& sourcePosition,
                                          const SingleChannelImage<unsigned short>& mask, BFImageBuffer& destination,
                                          ActiveItemRenderCacheInterface cache)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks =
        MakeStripTasks<CloneTask>(parameters.taskCount, &parameters, &destination, this);
    for (auto& task : tasks)
    {
        auto& clone = static_cast<CloneTask&>(*task);
        clone.mask = &mask;
        clone.sourcePosition = sourcePosition;
    }
    if (tasks.empty())
        return BFResult(BFResult::kSuccess);
    return ProcessTasks(nowhere(), cache, tasks);
}

// Heals in two batches, because each strip of the second needs the boundary points from every
// strip of the first.
BFResult SpotFixStage::MultiThreadedBlendWithShepardsMethod(RenderParameters& parameters,
                                                            const Vector2<float>& sourcePosition,
                                                            const SingleChannelImage<unsigned short>& mask,
                                                            ActiveItemRenderCacheInterface cache)
{
    BFImageBuffer destination(*parameters.currentOutput, mask.area);
    std::vector<std::shared_ptr<RenderStageTask>> first =
        MakeStripTasks<BoundaryAndErfTask>(parameters.taskCount, &parameters, &destination, this);
    for (auto& task : first)
    {
        auto& t = static_cast<BoundaryAndErfTask&>(*task);
        t.mask = &mask;
        t.sourcePosition = sourcePosition;
    }
    if (!first.empty())
    {
        BFResult const r = ProcessTasks(nowhere(), cache, first);
        if (r.code != BFResult::kSuccess)
            return r;
    }
    std::vector<SpotFixBlend::BoundaryPoint> boundary;
    // Joined in strip order, which gives the same list as one scan of the whole mask.
    for (auto& task : first)
    {
        const auto& part = static_cast<BoundaryAndErfTask&>(*task).boundary;
        boundary.insert(boundary.end(), part.begin(), part.end());
    }
    // No uncovered pixel touches the mask, or the mask is under 2 pixels wide or high. With no
    // differences to spread the spot is cloned, unlike SpotFixBlend::BlendWithShepardsMethod,
    // which leaves the picture alone.
    if (boundary.empty())
        return MultiThreadedClone(parameters, sourcePosition, mask, destination, cache);
    std::vector<std::shared_ptr<RenderStageTask>> second =
        MakeStripTasks<ApplyMembraneTask>(parameters.taskCount, &parameters, &destination, this);
    for (auto& task : second)
    {
        auto& t = static_cast<ApplyMembraneTask&>(*task);
        t.mask = &mask;
        t.sourcePosition = sourcePosition;
        // Points to the local list, which is not changed any more once the second batch starts.
        t.boundary = &boundary;
    }
    return ProcessTasks(nowhere(), cache, second);
}
