/*
 * Searches an image for blocks that could replace a spot, comparing the spot's unmasked
 * surroundings with candidate blocks. Process drives it all: it stores the stroke, renders the
 * mask in strips, computes an 8-bit channel for the whole source in strips, and then repeats
 * candidate passes with ever smaller steps. Each phase must finish before the next, because the
 * cost function reads both the mask and the channel. Tasks share these images through raw pointers
 * and write only to their own strip or cost list. The spot receives its sources at the very end,
 * after all passes have succeeded.
 */
#include "SpotFixSearchStage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "DummyProgressUpdateSink.h"
#include "LayerMaskGenerator.h"
#include "LogToConsole.h"
#include "MakeStripTasks.h"
#include "RenderParameters.h"
#include "SpotFixSearchPipeline.h"
#include "TileRenderStageTask.h"

#include <QPointF>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// The sRGB encoding at x = i / 4096, read with linear interpolation. Linear
// samples beyond 0..1 (normal in float renders) are clamped.
class SrgbEncodeTable
{
public:
    // The table has 4097 entries so that its last one is exactly x = 1 and a lookup from entry
    // 4095 still has a right-hand neighbour.
    SrgbEncodeTable()
    {
        for (size_t i = 0; i < samples.size(); ++i)
        {
            double const x = double(i) / 4096.0;
            samples[i] = float(x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055);
        }
    }

    float operator()(float x) const
    {
        // NaN is replaced before the clamp, which would let it through to the integer conversion
        // below.
        float const y = std::clamp(std::isnan(x) ? 0.0f : x, 0.0f, 1.0f) * 4096.0f;
        // For x = 1, y is 4096; the index is held at 4095 and f becomes 1, which yields the last
        // entry without reading past the table.
        int const i = std::min(int(y), 4095);
        float const f = y - float(i);
        return (1 - f) * samples[size_t(i)] + f * samples[size_t(i) + 1];
    }

private:
    std::array<float, 4097> samples{};
};

// Averages the first three channels of a pixel into a grey of 0 to 255. Linear data is
// sRGB-encoded and rounded, other data is only scaled and truncated. The caller must pick T to
// match the buffer's sample size.
template <typename T>
int greyOf(const BFImageBuffer& source, int x, int y, bool linear)
{
    // Built once on first use and then only read, so parallel tasks can share it.
    static const SrgbEncodeTable encode;
    T const* p = TypedSample<T>(source, x, y, 0);
    int64_t const c = source.channelStep;
    if constexpr (std::is_same_v<T, float>)
    {
        float const sum = p[0] + p[c] + p[2 * c];
        float v = 0;
        if (linear)
            v = std::floor(255.0f * encode(sum * (1.0f / 3.0f)) + 0.5f);
        else
            v = 255.0f * sum / 3.0f;
        return std::isnan(v) ? 0 : int(std::clamp(v, 0.0f, 255.0f));
    }
    else
    {
        // Full scale is 32768 for 16-bit samples, and anything brighter ends at 255. Three 8-bit
        // samples of 100, 150 and 200 give 255 * 450 / 765 = 150; three 16-bit samples of 16384
        // give 127, the half being cut off.
        int64_t const full = std::is_same_v<T, unsigned char> ? 255 : 32768;
        int64_t const sum = int64_t(p[0]) + p[c] + p[2 * c];
        if (linear)
        {
            float const x = float(sum) * (1.0f / (3.0f * float(full)));
            return int(std::clamp(std::floor(255.0f * encode(x) + 0.5f), 0.0f, 255.0f));
        }
        return int(std::min<int64_t>(255, 255 * sum / (3 * full)));
    }
}

// Chooses the sample type from the byte size; any size other than 1 or 2 is read as float.
int greyAt(const BFImageBuffer& source, int x, int y, bool linear)
{
    switch (source.bytesPerSample)
    {
    case 1:
        return greyOf<unsigned char>(source, x, y, linear);
    case 2:
        return greyOf<unsigned short>(source, x, y, linear);
    default:
        return greyOf<float>(source, x, y, linear);
    }
}

IntRect imageAreaOf(const RenderParameters& p)
{
    return p.fullSourceArea;
}

// Draws the spot's stroke into one strip of the mask. The stage it is given must be a
// SpotFixSearchStage whose stroke is already set, since Run casts the pointer unchecked.
class MakeSearchMaskTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override
    {
        AbortTester& abort = *renderParameters->abortTester;
        abort.ThrowIfAbortRequested();
        SingleChannelImage<unsigned short> strip(*tile);
        // The strip is cleared before the stroke is composited, because the cost function takes 0
        // to mean a pixel outside the brush.
        for (int y = strip.area.top; y < strip.area.bottom; ++y)
            std::fill_n(strip.SampleAt(strip.area.left, y), strip.Width(), static_cast<unsigned short>(0));
        auto const noColourLimit = std::make_shared<BFImageBuffer>(PixelOrganization::SingleChannel(),
                                                                   IntRect(0, 0, 0, 0), 4);
        LayerMaskGenerator::CompositeStroke(static_cast<SpotFixSearchStage*>(stage)->stroke, strip,
                                            imageAreaOf(*renderParameters), abort, noColourLimit);
        if (progressSink)
            progressSink->UpdateProgress(1.0);
        abort.ThrowIfAbortRequested();
    }
};

class ComputeBlockMatchChannelTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override
    {
        AbortTester& abort = *renderParameters->abortTester;
        abort.ThrowIfAbortRequested();
        SingleChannelImage<unsigned char> strip(*tile);
        SpotFixSearchStage::ComputeBlockMatchChannel(*renderParameters->currentInput, strip);
        if (progressSink)
            progressSink->UpdateProgress(1.0);
        abort.ThrowIfAbortRequested();
    }
};

// Scores one slice of the candidates. The channel and mask pointers are set after construction and
// must stay valid until Run has finished; cost number i belongs to candidate number i of the
// slice.
class BlockMatchTask : public RenderStageTask
{
public:
    using RenderStageTask::RenderStageTask;

    void Run() override
    {
        AbortTester& abort = *renderParameters->abortTester;
        abort.ThrowIfAbortRequested();
        costs.clear();
        costs.reserve(size_t(slice.size()));
        for (const Vector2<int>& candidate : slice)
            costs.push_back(SpotFixSearchStage::BlockMatchCost(*channel, *mask, candidate));
        if (progressSink)
            progressSink->UpdateProgress(1.0);
        abort.ThrowIfAbortRequested();
    }

    const SingleChannelImage<unsigned char>* channel = nullptr;
    const SingleChannelImage<unsigned short>* mask = nullptr;
    QList<Vector2<int>> slice;
    std::vector<float> costs;  // in the slice's order
};

// Runs the tasks with a progress sink of its own, and counts an empty list as success.
BFResult runStrips(std::vector<std::shared_ptr<RenderStageTask>>& tasks, ActiveItemRenderCacheInterface& cache)
{
    if (tasks.empty())
        return BFResult(BFResult::kSuccess);
    return RenderStage::ProcessTasks(std::make_shared<DummyProgressUpdateSink>(), cache, tasks);
}

}  // namespace

SpotFixSearchStage::SpotFixSearchStage(SpotFixSearchPipeline* pipeline_)
    : RenderStage(pipeline_, QStringLiteral("SpotFixSearch")), owner(pipeline_)
{
}

// No tasks are handed out here because Process creates and runs its own for each phase.
std::vector<std::shared_ptr<RenderStageTask>> SpotFixSearchStage::DivideIntoTasks(int, RenderParameters*)
{
    return {};
}

// Asks for the full source area whatever output is requested, as a matching block may lie anywhere
// in the image.
void SpotFixSearchStage::RequiredInputArea(const IntRect&, const IntRect&, const RenderParameters& parameters,
                                           Vector2<int>&, IntRect& inputArea)
{
    inputArea = imageAreaOf(parameters);
}

// A box of 60 by 40 has area 2400 and perimeter 200, giving 3.6 and so a margin of 4. The box must
// not be empty, or the perimeter would be zero; Process checks this first.
int SpotFixSearchStage::Margin(const IntRect& box)
{
    int32_t const area = int32_t(int64_t(box.Width()) * int64_t(box.Height()));
    float const perimeter = float(2 * (int64_t(box.Width()) + box.Height()));
    return int(std::floor(0.3f * float(area) / perimeter + 0.5f));
}

// Each value is the pixel's grey plus the absolute difference of its left and right neighbours and
// that of its upper and lower ones, capped at 255. A grey of 100 with neighbours 90 and 110 across
// and 100 and 95 down gives 20 + 100 + 5 = 125.
void SpotFixSearchStage::ComputeBlockMatchChannel(const BFImageBuffer& source, SingleChannelImage<unsigned char>& strip)
{
    IntRect const t = strip.area;
    // The grey patch reaches one pixel beyond the strip, where the image allows, so that
    // differences at a strip's edge use real neighbours.
    IntRect const e = t.Expanded(1).Intersection(source.area);
    if (e.IsEmpty())
        return;
    bool const linear = source.organization.colorSpace == ColorManager::kCameraNative;
    std::vector<int> grey(size_t(e.Width()) * size_t(e.Height()));
    auto g = [&](int x, int y) -> int& { return grey[size_t(y - e.top) * size_t(e.Width()) + size_t(x - e.left)]; };
    for (int y = e.top; y < e.bottom; ++y)
        for (int x = e.left; x < e.right; ++x)
            g(x, y) = greyAt(source, x, y, linear);
    // Keeps the strip's pixels that have all four neighbours in the grey patch. It is empty when
    // the patch is under three pixels wide or high, and then the plain grey is used.
    IntRect const inner = e.Expanded(-1).Intersection(t);
    for (int y = t.top; y < t.bottom; ++y)
        for (int x = t.left; x < t.right; ++x)
        {
            int value = 0;
            if (inner.IsEmpty())
            {
                value = g(std::clamp(x, e.left, e.right - 1), std::clamp(y, e.top, e.bottom - 1));
            }
            else
            {
                // A pixel on the image border takes the value of the nearest pixel that has all
                // its neighbours.
                int const cx = std::clamp(x, inner.left, inner.right - 1);
                int const cy = std::clamp(y, inner.top, inner.bottom - 1);
                value = std::min(255, std::abs(g(cx + 1, cy) - g(cx - 1, cy)) + g(cx, cy) +
                                          std::abs(g(cx, cy + 1) - g(cx, cy - 1)));
            }
            *strip.SampleAt(x, y) = static_cast<unsigned char>(value);
        }
}

// Two kinds of pixel feed one mean: brush pixels overlapped by the candidate's brush, and unmasked
// surroundings compared with the candidate block. The candidate block must lie wholly inside the
// channel, which GenerateCandidates ensures by testing against the same source area; nothing is
// checked here.
float SpotFixSearchStage::BlockMatchCost(const SingleChannelImage<unsigned char>& channel,
                                         const SingleChannelImage<unsigned short>& mask, const Vector2<int>& candidate)
{
    IntRect const& m = mask.area;
    Vector2<int> const o(candidate.x - m.left, candidate.y - m.top);
    IntRect const r(candidate.x, candidate.y, candidate.x + m.Width(), candidate.y + m.Height());
    uint64_t n = 0;
    uint64_t sum = 0;
    // Where the candidate block overlaps the spot's own block, each pixel is
    // paired with the spot pixel it would be copied to.
    IntRect const overlap = m.Intersection(r);
    for (int y = overlap.top; y < overlap.bottom; ++y)
        for (int x = overlap.left; x < overlap.right; ++x)
        {
            uint64_t const a = *mask.SampleAt(x, y);
            uint64_t const b = *mask.SampleAt(x - o.x, y - o.y);
            // A pair counts only when the brush covers both the pixel and the one it corresponds
            // to in the spot.
            if (a == 0 || b == 0)
                continue;
            n += 1;
            // The mean of the two mask values is scaled from 32768 to 255 and rounded. Two full
            // values add 255, the largest penalty; 32768 with 16384 adds 191.
            sum += ((((a + b) / 2) * 255 + 16384) / 32768) % 256;
        }
    for (int y = m.top; y < m.bottom; ++y)
        for (int x = m.left; x < m.right; ++x)
        {
            // Covered pixels are skipped, since they show the blemish and say nothing about a good
            // match.
            if (*mask.SampleAt(x, y) != 0)
                continue;
            n += 1;
            int const k = *channel.SampleAt(x, y);
            int const c = *channel.SampleAt(x + o.x, y + o.y);
            sum += uint64_t(std::abs(k - c));
        }
    // Three surrounding pixels differing by 10, 20 and 30 plus one fully covered overlap pixel
    // give 315 / 4 = 78.75. With no pixel counted the cost is 0, which avoids a division by zero.
    return n == 0 ? 0.0f : float(sum) / float(n);
}

// Ring j adds up to 8 * j positions, so three rings offer at most 48, and the rings leave out the
// centre itself. The order of the list matters, because it decides between equal costs later.
QList<Vector2<int>> SpotFixSearchStage::GenerateCandidates(const SearchWindow& window, const IntRect& source,
                                                           const IntRect& block)
{
    QList<Vector2<int>> candidates;
    int const w = block.Width();
    int const h = block.Height();
    auto consider = [&](int64_t x, int64_t y) {
        // Positions are computed in 64 bits and dropped beyond a thousand million, so that the
        // casts to int below cannot overflow.
        if (x < -1000000000 || x > 1000000000 || y < -1000000000 || y > 1000000000)
            return;
        IntRect const r(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x) + w, static_cast<int>(y) + h);
        if (r.EnclosedBy(source))
            candidates << Vector2<int>(int(x), int(y));
    };
    int64_t const cx = window.centre.x, cy = window.centre.y, sx = window.step.x, sy = window.step.y;
    for (int j = 1; j <= window.rings; ++j)
    {
        for (int i = -j; i <= j; ++i)
            consider(cx + i * sx, cy - j * sy);
        // The side columns stop short of the corners, which the top and bottom rows already cover,
        // so a ring offers no position twice.
        for (int k = -j + 1; k <= j - 1; ++k)
        {
            consider(cx - j * sx, cy + k * sy);
            consider(cx + j * sx, cy + k * sy);
        }
        for (int i = -j; i <= j; ++i)
            consider(cx + i * sx, cy + j * sy);
    }
    // This holds in the first pass and in later ones as long as the search has not moved. In the
    // first pass the step is the block's size, so a 20 by 20 block at (100, 100) adds (90, 90),
    // (109, 90), (90, 109) and (109, 109). Once both steps are 1 their halves are 0, and the first
    // of the four is the spot's own position.
    if (window.centre == block.UpperLeft())
    {
        consider(block.left - sx / 2, block.top - sy / 2);
        consider(block.right - 1 - sx / 2, block.top - sy / 2);
        consider(block.left - sx / 2, block.bottom - 1 - sy / 2);
        consider(block.right - 1 - sx / 2, block.bottom - 1 - sy / 2);
    }
    return candidates;
}

// Splits the candidates into consecutive slices, scores them in parallel and merges the results
// afterwards on the calling thread, so the map needs no lock. On failure costs keeps its former
// content.
BFResult SpotFixSearchStage::MultiThreadedBlockMatch(RenderParameters& parameters,
                                                     const SingleChannelImage<unsigned char>& channel,
                                                     const SingleChannelImage<unsigned short>& mask,
                                                     const QList<Vector2<int>>& candidates,
                                                     QMultiMap<float, Vector2<int>>& costs)
{
    int const n = candidates.size();
    int const taskCount = std::max(parameters.taskCount, 1);
    // Rounded up so that no candidate is left over: 48 candidates for 5 tasks make slices of 10,
    // 10, 10, 10 and 8. Without candidates the chunk is 0 and no task is made.
    int const chunk = (n + taskCount - 1) / taskCount;
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    for (int first = 0; chunk > 0 && first < n; first += chunk)
    {
        // The task gets no stage, since the cost function is static and needs none.
        auto task = std::make_shared<BlockMatchTask>(nullptr, &parameters);
        task->channel = &channel;
        task->mask = &mask;
        task->slice = candidates.mid(first, chunk);
        tasks.push_back(task);
    }
    ActiveItemRenderCacheInterface fresh;
    BFResult const result = runStrips(tasks, fresh);
    if (result.code != BFResult::kSuccess)
        return result;
    // Inserted in candidate order: among equal costs the later candidate
    // comes first, whatever the slices were.
    costs.clear();
    for (const auto& task : tasks)
    {
        const auto& t = static_cast<const BlockMatchTask&>(*task);
        for (int i = 0; i < t.slice.size(); ++i)
            costs.insert(t.costs[size_t(i)], t.slice.at(i));
    }
    return result;
}

// Returns a failure for an unusable source or a spot outside the image, and passes on the result
// of any phase that fails or is aborted. In all these cases the spot's sources are not touched.
BFResult SpotFixSearchStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink>,
                                     ActiveItemRenderCacheInterface& cache)
{
    std::shared_ptr<BFImageBuffer> const source = parameters.currentInput;
    if (!owner || !source || source->organization.colorChannels < 3 || source->IsPlanar())
        return BFResult(BFResult::kFailure);
    // Stored in the member before the mask tasks start, as they read it from there.
    stroke = owner->spot.stroke();
    IntRect const image = imageAreaOf(parameters);
    IntRect const b = stroke.boundingIntRect(image);
    if (b.IsEmpty())
    {
        LogToConsole(QStringLiteral("SpotFixSearchStage: the spot covers no pixels; no source is proposed"));
        return BFResult(BFResult::kFailure);
    }
    // The margin supplies the unmasked surroundings to compare. At the image edge it is cut off,
    // so b may sit off-centre in m.
    IntRect const m = b.Expanded(Margin(b)).Intersection(source->area);
    if (m.IsEmpty())
        return BFResult(BFResult::kFailure);

    mask = std::make_shared<SingleChannelImage<unsigned short>>(m);
    std::vector<std::shared_ptr<RenderStageTask>> maskTasks =
        MakeStripTasks<MakeSearchMaskTask>(parameters.taskCount, &parameters, mask.get(), this);
    BFResult result = runStrips(maskTasks, cache);
    if (result.code != BFResult::kSuccess)
        return result;

    // Covers the whole source because candidates may lie anywhere in it. It lives on this stack
    // frame, which outlasts the tasks pointing at it.
    SingleChannelImage<unsigned char> channel(source->area);
    std::vector<std::shared_ptr<RenderStageTask>> channelTasks =
        MakeStripTasks<ComputeBlockMatchChannelTask>(parameters.taskCount, &parameters, &channel, this);
    result = runStrips(channelTasks, cache);
    if (result.code != BFResult::kSuccess)
        return result;

    QMultiMap<float, Vector2<int>> results;
    // The spot's own position goes in with the largest float as its cost, so it sorts behind the
    // real matches and the map is never empty when firstKey is read.
    results.insert(std::numeric_limits<float>::max(), m.UpperLeft());
    // The first pass steps by whole blocks, so neighbouring candidates touch without overlapping.
    SearchWindow window{m.UpperLeft(), Vector2<int>(m.Width(), m.Height()), 3};
    while (true)
    {
        Vector2<int> next = window.centre;
        QList<Vector2<int>> const candidates = GenerateCandidates(window, source->area, m);
        if (!candidates.isEmpty())
        {
            QMultiMap<float, Vector2<int>> pass;
            result = MultiThreadedBlockMatch(parameters, channel, *mask, candidates, pass);
            if (result.code != BFResult::kSuccess)
                return result;
            // An equal cost is accepted too, and a newer entry comes first among equal keys, so
            // the finer pass wins a tie. A worse pass adds nothing and the centre stays where it
            // was.
            if (pass.firstKey() <= results.firstKey())
            {
                results.insert(pass.firstKey(), pass.first());
                next = pass.first();
            }
        }
        // Tested after the pass, so the search with single-pixel steps still runs. A 40 by 24
        // block takes six passes, with steps 40/24, 20/12, 10/6, 5/3, 2/1 and 1/1.
        if (window.step.x <= 1 && window.step.y <= 1)
            break;
        // Later passes look at one ring only. The lower limit of 1 keeps the shorter side moving
        // while the longer one is still being halved.
        window = SearchWindow{next, Vector2<int>(std::max(window.step.x / 2, 1), std::max(window.step.y / 2, 1)), 1};
    }

    QList<QPointF> sources;
    float const w = float(image.Width());
    float const h = float(image.Height());
    // Matches are positions of the block m, while a source is given for the stroke box b, so the
    // margin actually left is added back. With m at 95, b at 100, a match at 195 and a width of
    // 1000, the source is 200 / 1000 = 0.2.
    for (auto it = results.constBegin(); it != results.constEnd(); ++it)
        sources << QPointF(float(it.value().x + b.left - m.left) / w, float(it.value().y + b.top - m.top) / h);
    owner->spot.setSources(sources);
    return BFResult(BFResult::kSuccess);
}
