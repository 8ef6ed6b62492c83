/*
 * Builds the 16-bit coverage mask of one layer from its strokes and leaves it in the owning
 * pipeline as an image, an area and a flag for what lies outside. LoadFromCache has to run before
 * Process: it sets startOver and processingNeeded, which choose between a ready mask, additions on
 * a cached one and a full repaint. Process then prepares the colour reference, runs the
 * segmentation regions, paints in strips and, with enough feathering, blurs in a second pass of
 * strips. StoreInCache keeps the finished mask together with the values the next LoadFromCache
 * compares.
 */
#include "MaskGenerationStage.h"

#include "AbortTester.h"
#include "ApplySegmentationRegions.h"
#include "BFImageBuffer.h"
#include "EditParameterKeys.h"
#include "LCHzone.h"
#include "LayerMaskGenerator.h"
#include "LayerMaskMap.h"
#include "LumivaneRenderPipeline.h"
#include "MakeStripTasks.h"
#include "MaskBlurSettings.h"
#include "MediaParams.h"
#include "RenderParameters.h"
#include "SegmentationRegion.h"
#include "SigmaFilter2D.h"
#include "SingleChannelImage.h"
#include "Stroke.h"
#include "TileRenderStageTask.h"

#include <QRect>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int kMasksWanted = 1;   // request and result entry: copies of layer masks
constexpr int kLassoLayers = 3;   // request entry: layers rendered in lasso mode
// Full coverage in a mask sample; 0 is none. It needs an unsigned 16-bit sample, since a signed
// one ends at 32767.
constexpr int kFull = 32768;

// Null params are allowed and give a fresh list instead of being dereferenced.
StrokeList strokesOf(const MediaParams* params, int layer)
{
    return params ? StrokeList::fromVariant(params->value(EditKey::BrushStrokes, layer)) : StrokeList(true);
}

// The bounding box of a list in the image frame, rounded outwards.
IntRect boxOf(const StrokeList& list, const IntRect& image)
{
    QRectF const r = list.boundingRect(image);
    // Written as a negated comparison so that a NaN size also counts as empty.
    if (!(r.width() > 0) || !(r.height() > 0))
        return IntRect();
    // Converting a double beyond the int range is undefined, so the edges are clamped first. A box
    // from 10.2 to 20.1 becomes 10 to 21.
    double const limit = 1e9;
    auto edge = [limit](double v) { return int(std::clamp(v, -limit, limit)); };
    return IntRect(edge(std::floor(r.left())), edge(std::floor(r.top())), edge(std::ceil(r.right())),
                   edge(std::ceil(r.bottom())));
}

std::shared_ptr<BFImageBuffer> newMask(const IntRect& area)
{
    return std::make_shared<SingleChannelImage<unsigned short>>(area);
}

QRect toQRect(const IntRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// Adds the width to the left edge because QRect::right() is the last column inside: left 5 and
// width 10 give 15 here, where right() would be 14.
IntRect fromQRect(const QRect& r)
{
    return IntRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

// True when the request entry under the key is a set of layer numbers holding this layer; a
// missing entry or one of another type counts as not wanted.
bool wantsLayer(const ActiveItemRenderCacheInterface& cache, int key, int layer)
{
    QVariant const wanted = cache.requestValues.value(key);
    return wanted.canConvert<QSet<int>>() && wanted.value<QSet<int>>().contains(layer);
}

}  // namespace

// Paints one strip of the mask. The strips share the stage's workingList, colour reference and
// segmentation masks, so these must be complete before the tasks start and stay unchanged until
// the last one ends.
class MaskGenerationStage::PaintTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override
    {
        RenderParameters& P = *renderParameters;
        P.abortTester->ThrowIfAbortRequested();
        auto& owner = *static_cast<MaskGenerationStage*>(stage);
        SingleChannelImage<unsigned short> strip(*tile);
        BFImageBuffer const* reference = owner.m_owner->colorReferenceImage.get();
        LayerMaskGenerator::GenerateMask(owner.workingList, strip, imageArea(P), *P.abortTester, owner.startOver,
                                         reference, owner.segmentationMasks, owner.lassoMode);
    }
};

// Feathers one strip of the painted mask. It reads from the unblurred copy and writes to the tile,
// so the copy has to exist for as long as these tasks run.
class MaskGenerationStage::BlurTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override
    {
        RenderParameters& P = *renderParameters;
        P.abortTester->ThrowIfAbortRequested();
        auto& owner = *static_cast<MaskGenerationStage*>(stage);
        MaskBlurSettings settings;
        settings.setRadius(float(owner.workingList.colorConstraints().feathering()));
        // Every strip reads the mask as it was before the blur.
        if (!settings.blur(*owner.unblurred, *tile, tile->area))
            throw std::runtime_error("the mask feather failed");
    }
};

// The pipeline pointer is kept in its own type because the mask results are written into its
// fields; the stage does not own it.
MaskGenerationStage::MaskGenerationStage(LumivaneRenderPipeline* pipeline_, int layer_)
    : RenderStage(pipeline_, QStringLiteral("MaskGen")), m_owner(pipeline_)
{
    layer = layer_;
    cacheable = true;
}

std::vector<std::shared_ptr<RenderStageTask>> MaskGenerationStage::DivideIntoTasks(int, RenderParameters*)
{
    // No tasks here: Process makes its own strips, since the area to paint is known only after the
    // cache lookup and the stroke boxes.
    return {};
}

IntRect MaskGenerationStage::imageArea(const RenderParameters& parameters)
{
    return parameters.orientedArea.IsEmpty() ? parameters.fullSourceArea : parameters.orientedArea;
}

// Goes through the same MaskBlurSettings as BlurTask, so the tests against 0.3 judge the sigma the
// blur would really use.
float MaskGenerationStage::featherSigma(double feathering)
{
    MaskBlurSettings settings;
    settings.setRadius(float(feathering));
    return settings.sigma;
}

// Without an enabled segmentation region the input is the output area plus a margin of 10. With
// one, it also takes in the boxes of the brush and segmentation strokes: output 0 to 100 and a
// stroke from 300 to 400 give 0 to 401, then -10 to 411. Nothing is clipped to the image here.
void MaskGenerationStage::RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea,
                                            const RenderParameters& parameters, Vector2<int>&, IntRect& inputArea)
{
    inputArea = outputArea;
    StrokeList const list = strokesOf(parameters.params, layer);
    IntRect const image = requestedArea.IsEmpty() ? imageArea(parameters) : requestedArea;
    bool segmenting = false;
    IntRect united = outputArea;
    for (Stroke const* stroke : list.strokes())
    {
        int const kind = stroke->type();
        if (kind != Stroke::SegmentationKind && kind != Stroke::BrushKind)
            continue;
        QRectF const r = stroke->boundingRect(image);
        if (r.width() > 0 && r.height() > 0)
        {
            // Grows the box by one pixel on each side and rounds to the nearest integer: 10.2
            // becomes 9 on the left, 20.6 becomes 22 on the right.
            IntRect const box(int(std::floor(r.left() - 1 + 0.5)), int(std::floor(r.top() - 1 + 0.5)),
                              int(std::floor(r.right() + 1 + 0.5)), int(std::floor(r.bottom() + 1 + 0.5)));
            united = united.Union(box);
        }
        // Any enabled region needs the whole marked area, not only the last one.
        if (kind == Stroke::SegmentationKind && static_cast<SegmentationRegion const*>(stroke)->enabled())
            segmenting = true;
    }
    if (segmenting)
        inputArea = united;
    inputArea.Expand(10, 10);
}

double MaskGenerationStage::RelativeCost(const RenderParameters&)
{
    return 0.5;
}

// One restricting hue, saturation or luminance range in one constraint is enough for false; a set
// without constraints gives true.
bool MaskGenerationStage::HasNoActiveColorRange(const MediaParams& params) const
{
    StrokeList const list = strokesOf(&params, layer);
    ColorConstraintSet const& set = list.colorConstraints();
    for (int id : set.ids())
    {
        LCHzonePtr const zone = MakeLCHzone(new LCHzone(set.constraint(id)));
        zone->setSensitivity(float(set.sensitivity()));
        if (zone->hue.isRestricting() || zone->sat.isRestricting() || zone->lum.isRestricting())
            return false;
    }
    return true;
}

// Returns true when Process has nothing to paint. False with startOver set means a full repaint,
// false with startOver cleared means that workingList holds just the additions to paint on the
// cached mask. The entry stays null even on a hit, because the result goes into the pipeline's
// mask fields.
bool MaskGenerationStage::LoadFromCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                                        const IntRect& area, std::shared_ptr<ActiveImageCacheEntry>& entry)
{
    StrokeList const list = strokesOf(parameters.params, layer);
    // Clears what an earlier render left, so that each early return below ends in a defined state.
    m_owner->layerMask.reset();
    m_owner->layerMaskOutsideCovered = list.isInverted();
    m_owner->layerMaskArea = IntRect();
    entry.reset();
    workingList.clear();

    lassoMode = wantsLayer(cache, kLassoLayers, layer);
    if (lassoMode)
        cache.jobValues.insert(kLassoLayers, QVariant(1));
    processingNeeded = true;
    startOver = true;

    // An empty inverted list covers everything: there is nothing to paint.
    if (list.isEmpty() && list.isInverted() && !lassoMode)
    {
        processingNeeded = false;
        return true;
    }
    // A lasso render is painted afresh and never looks at the stored mask.
    if (lassoMode)
        return false;

    std::shared_ptr<ActiveImageCacheEntry> const found =
        cache.LoadStageResult(parameters.inputArea, area, index, cacheName(), -1);
    // An entry without a real image, or with the placeholder in its place, is a miss.
    if (!found || found->imageMissing || !found->image ||
        found->image == ActiveItemRenderCacheInterface::placeholderImage() || found->parameterValues.isNull())
        return false;
    // The three values are the stroke list, the valid area and the outside flag, in the order
    // StoreInCache writes them.
    QVariantList const stored = found->parameterValues.toList();
    if (stored.size() != 3)
        return false;
    StrokeList const cached = StrokeList::fromVariant(stored.at(0));
    if (cached.isEmpty())
        return false;
    IntRect const cachedArea = fromQRect(stored.at(1).toRect());
    bool const cachedCovered = stored.at(2).toBool();

    if (cached == list)
    {
        m_owner->layerMask = found->image;
        m_owner->layerMaskArea = cachedArea;
        m_owner->layerMaskOutsideCovered = cachedCovered;
        startOver = false;
        processingNeeded = false;
        diagnostics.insert(QStringLiteral("CacheHit"), true);
        return true;
    }

    // Additions are painted alone only where painting them gives the same
    // mask as painting the whole list: no colour limits, no feathering, and
    // inside the cached mask's pixels.
    if (!HasNoActiveColorRange(*parameters.params) || featherSigma(list.colorConstraints().feathering()) > 0.3f)
        return false;
    // On failure startOver is still true, so Process replaces whatever workingList holds with the
    // full list.
    if (!workingList.createDeltaList(cached, list))
        return false;
    IntRect const box = boxOf(workingList, imageArea(parameters)).Intersection(found->image->area);
    if (box.IsEmpty() || !box.EnclosedBy(found->image->area))
    {
        workingList.clear();
        return false;
    }
    // The state changes only after the last check that can fail. processingNeeded stays true, so
    // the false returned below leads Process into its branch for additions. The mask set here is
    // still the cache's own image.
    startOver = false;
    m_owner->layerMask = found->image;
    m_owner->layerMaskArea = cachedArea.IsEmpty() ? box : cachedArea.Union(box);
    m_owner->layerMaskOutsideCovered = cachedCovered;
    paintArea = box;
    return false;
}

void MaskGenerationStage::StoreInCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                                       std::shared_ptr<BFImageBuffer>)
{
    // Reads the strokes again rather than using workingList, which Process has cleared and which
    // may have held additions only. The next lookup must compare with the whole list.
    QVariantList values;
    values << QVariant::fromValue(strokesOf(parameters.params, layer)) << QVariant(toQRect(m_owner->layerMaskArea))
           << QVariant(m_owner->layerMaskOutsideCovered);
    // Stores the pipeline's mask; the image passed in is not used. A null mask is stored too, and
    // LoadFromCache treats it as a miss.
    auto entry = std::make_shared<ActiveImageCacheEntry>(m_owner->layerMask, QVariant(values));
    cache.StoreStageResult(entry, parameters.inputArea, index, cacheName(), -1);
    if (m_owner->layerMask)
        diagnostics.insert(QStringLiteral("CacheHit"), false);
}

// Sets the image whose colours the painting and the segmentation compare with. Above a small
// sensitivity this is a smoothed copy of the base image, and the base image itself if the filter
// fails.
void MaskGenerationStage::PrepareColorReference(const RenderParameters& parameters, const StrokeList& list)
{
    double const s = lassoMode ? 10.0 : list.colorConstraints().sensitivity();
    std::shared_ptr<BFImageBuffer> const base = m_owner->baseImage;
    bool const smoothing = base && s != 0.0 && s / 10.0 >= 0.01;
    if (smoothing)
    {
        auto smoothed = std::make_shared<BFImageBuffer>(base->organization, base->area, base->bytesPerSample);
        SigmaFilter2D filter;
        // Strength and kernel grow with the sensitivity: 10, the value of lasso mode, gives 0.2
        // and a size of 13; 5 gives 0.105 and a size of 8.
        float const strength = float(0.19 * (s / 10.0) + 0.01);
        filter.setThresholds(strength, strength, strength);
        int const size = int(s + 3.0);
        filter.setKernelShape(size, size, false);
        filter.setNoiseModel(SigmaFilter2D::kPillBox);
        filter.iterations = 3;
        filter.setThreadCount(std::max(0, parameters.taskCount));
        bool const done = filter.setImages(*base, *smoothed, smoothed->area) && filter.run();
        m_owner->colorReferenceImage = done ? smoothed : base;
    }
    else if (!m_owner->colorReferenceImage)
    {
        m_owner->colorReferenceImage = base;
    }
}

// Fills segmentationMasks, which the paint strips read, and uses the colour reference, so it
// belongs between PrepareColorReference and the painting.
BFResult MaskGenerationStage::RunSegmentation(RenderParameters& parameters)
{
    if (workingList.indexOfFirst(Stroke::SegmentationKind) < 0)
        return BFResult(BFResult::kSuccess);
    SegmentationRegionInputs inputs;
    inputs.baseImage = m_owner->baseImage;
    inputs.colorReferenceImage = m_owner->colorReferenceImage;
    inputs.layerMask = m_owner->layerMask;
    inputs.sourceRect = parameters.sourceArea;
    inputs.imageRect = imageArea(parameters);
    inputs.taskCount = parameters.taskCount;
    inputs.abortTester = parameters.abortTester;
    inputs.requestKind = parameters.kind;
    inputs.lassoMode = lassoMode;
    inputs.lassoSensitivity = parameters.params->value(EditKey::LassoSensitivity, layer);
    // These pointers lead into workingList, which must not change while the regions are applied.
    QList<Stroke const*> strokes;
    for (Stroke const* stroke : workingList.strokes())
        strokes << stroke;
    ApplySegmentationRegions(strokes, inputs, segmentationMasks);
    return BFResult(BFResult::kSuccess);
}

void MaskGenerationStage::HandOutCopy(const RenderParameters& parameters, ActiveItemRenderCacheInterface& cache)
{
    if (!wantsLayer(cache, kMasksWanted, layer))
        return;
    std::shared_ptr<BFImageBuffer> copy;
    if (std::shared_ptr<BFImageBuffer> const mask = m_owner->layerMask)
    {
        // A copy of the pixels, because layerMask may be the very image the cache holds.
        copy = std::make_shared<BFImageBuffer>(mask->organization, mask->area, mask->bytesPerSample);
        copy->CopyFrom(mask->area, *mask);
    }
    else
    {
        // Without a mask image the layer is uniform, so the copy is filled with full or no
        // coverage according to the outside flag.
        copy = newMask(parameters.stageOutputArea);
        SingleChannelImage<unsigned short> filled(*copy);
        unsigned short const value = m_owner->layerMaskOutsideCovered ? kFull : 0;
        for (int y = copy->area.top; y < copy->area.bottom; ++y)
            for (int x = copy->area.left; x < copy->area.right; ++x)
                *filled.SampleAt(x, y) = value;
    }
    // The map is taken out, extended and put back, so copies other layers have already left there
    // are kept.
    LayerMaskMap masks = cache.jobValues.value(kMasksWanted).value<LayerMaskMap>();
    masks.insert(layer, copy);
    cache.jobValues.insert(kMasksWanted, QVariant::fromValue(masks));
}

// Relies on the flags LoadFromCache set for this render. Whichever way the mask came about, it
// ends in the pipeline's fields, and a null image there means uniform coverage given by the
// outside flag.
BFResult MaskGenerationStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                                      ActiveItemRenderCacheInterface& cache)
{
    MediaParams& params = *parameters.params;
    params.setCurrentLayer(layer);
    StrokeList const list = strokesOf(&params, layer);
    bool empty = list.isEmpty() && list.isInverted() && !lassoMode;

    if (!empty && startOver)
    {
        workingList = list;
        m_owner->layerMaskOutsideCovered = list.isInverted();
        if (workingList.isEmpty())
        {
            // A list without strokes needs no image: the whole output area is valid and has the
            // outside coverage.
            m_owner->layerMask.reset();
            m_owner->layerMaskArea = parameters.stageOutputArea;
        }
        else
        {
            IntRect const box = boxOf(workingList, imageArea(parameters));
            IntRect const current = parameters.currentInput ? parameters.currentInput->area : parameters.stageOutputArea;
            // The mask covers the output and the strokes, but not more than the input holds.
            // Across one axis, output 0 to 100, strokes 80 to 150 and input 0 to 120 give a mask
            // of 0 to 120 and a valid part of 80 to 120.
            IntRect const maskArea = parameters.stageOutputArea.Union(box).Intersection(current);
            IntRect const valid = box.Intersection(maskArea);
            if (valid.IsEmpty())
            {
                // The strokes miss the available pixels altogether, so the layer is handled as
                // uniform.
                empty = true;
            }
            else
            {
                m_owner->layerMaskArea = valid;
                m_owner->layerMask = newMask(maskArea);
                // A fresh mask is painted over its full area, not just inside the stroke box as
                // for additions.
                paintArea = maskArea;
            }
        }
    }
    else if (!empty && processingNeeded && m_owner->layerMask)
    {
        // The cached mask stays as the cache holds it; the additions go on a copy.
        std::shared_ptr<BFImageBuffer> const cached = m_owner->layerMask;
        auto copy = newMask(cached->area);
        copy->CopyFrom(cached->area, *cached);
        m_owner->layerMask = copy;
    }
    if (empty)
    {
        // layerMaskOutsideCovered is left alone, since HandOutCopy still needs it to choose the
        // fill value.
        m_owner->layerMask.reset();
        m_owner->layerMaskArea = IntRect();
    }

    BFResult result(BFResult::kSuccess);
    if (processingNeeded && !empty)
    {
        PrepareColorReference(parameters, list);
        if (std::shared_ptr<BFImageBuffer> const mask = m_owner->layerMask)
        {
            result = RunSegmentation(parameters);
            // Refers to the mask's own pixels, limited to the part to paint, so the strips write
            // straight into layerMask.
            BFImageBuffer const target(*mask, paintArea.Intersection(mask->area));
            std::vector<std::shared_ptr<RenderStageTask>> tasks =
                MakeStripTasks<PaintTask>(parameters.taskCount, &parameters, &target, this);
            if (result.code == BFResult::kSuccess)
                result = ProcessTasks(progress, cache, tasks);
            // The blur reads across strip borders, so it starts only after the whole paint pass
            // has succeeded. The limit is the one LoadFromCache uses to refuse painting additions
            // alone.
            if (result.code == BFResult::kSuccess && featherSigma(workingList.colorConstraints().feathering()) > 0.3f)
            {
                unblurred = newMask(mask->area);
                unblurred->CopyFrom(mask->area, *mask);
                // Split over the whole mask, as feathering also changes pixels outside the
                // strokes.
                std::vector<std::shared_ptr<RenderStageTask>> blurTasks =
                    MakeStripTasks<BlurTask>(parameters.taskCount, &parameters, mask.get(), this);
                result = ProcessTasks(progress, cache, blurTasks);
                unblurred.reset();
            }
        }
    }
    // Also reached on a cache hit and for a uniform layer, so a request for the mask is answered
    // in those cases too.
    HandOutCopy(parameters, cache);
    // Cleared only now, because both kinds of task read the list while they run.
    workingList.clear();
    return result;
}
