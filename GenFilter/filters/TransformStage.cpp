/*
 * Applies a layer's geometric transform to the rendered image and to the images that must stay
 * aligned with it. In planning, RequiredInputArea maps an output area back to the input pixels it
 * needs. In rendering, Process splits the output into strips, runs one task per strip, and then
 * sends the companion image and, for previews, the layer masks through the same tasks. The tasks
 * find their source through the shared parameters.currentInput, so these passes must run one after
 * another, and the original input is put back at the end.
 */
#include "TransformStage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "BFImageBufferMetaType.h"
#include "LayerMaskMap.h"
#include "EditParameterKeys.h"
#include "EditValue.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "ProgressRange.h"
#include "RenderParameters.h"
#include "TileRenderStageTask.h"
#include "TransformParameters.h"
#include "Transformer.h"

#include <QMap>
#include <QSize>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Keys of the values in cache.jobValues that Process transforms along with the image.
constexpr int kLayerMasks = 1;
constexpr int kCompanion = 2;
// A colour model with this value matches any other in sameOrganisation.
constexpr int kAnyLayout = 666;
// Cubic interpolation reads two pixels on either side of a position.
constexpr int kCubicReach = 2;

bool sameOrganisation(const PixelOrganization& a, const PixelOrganization& b)
{
    bool const layout = a.colorModel == b.colorModel || int(a.colorModel) == kAnyLayout ||
                        int(b.colorModel) == kAnyLayout;
    // The alpha position counts only when there is an alpha channel.
    return layout && a.colorChannels == b.colorChannels && a.hasAlpha == b.hasAlpha &&
           (!a.hasAlpha || a.alphaLast == b.alphaLast);
}

QSize sizeOf(const IntRect& r)
{
    return QSize(r.Width(), r.Height());
}

QSize sizeOf(const Vector2<int>& v)
{
    return QSize(v.x, v.y);
}

// The edge of a float coordinate, limited to the integer range.
int edge(double v, bool up)
{
    double const rounded = up ? std::ceil(v) : std::floor(v);
    // Converting an out-of-range double to int is undefined, so infinities and huge values are
    // limited first; NaN takes the negative limit. One thousand million leaves room to widen the
    // rectangle without overflowing a 32-bit int.
    if (!std::isfinite(rounded))
        return rounded > 0 ? 1000000000 : -1000000000;
    return int(std::clamp(rounded, -1.0e9, 1.0e9));
}

class TransformStageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override
    {
        RenderParameters& p = *renderParameters;
        // On a mismatch the tile is left unwritten and the task ends without an error.
        if (!sameOrganisation(tile->organization, p.currentInput->organization))
            return;
        p.abortTester->ThrowIfAbortRequested();
        TransformParameters transform;
        // No layer index is given here: the value comes from the current layer, which Process
        // selects before it creates tasks. ReadTransform has already accepted the text by then.
        transform.fromJsonString(p.params->value(EditKey::Transform).toString());
        Transformer().transformTile(transform, TransformStage::Orientation(p), sizeOf(p.stageInputSize),
                                    sizeOf(p.orientedArea), *p.currentInput, *tile);
        p.abortTester->ThrowIfAbortRequested();
    }
};

}  // namespace

TransformStage::TransformStage(RenderPipeline* owner, int layerIndex) : RenderStage(owner, QStringLiteral("Transform"))
{
    layer = layerIndex;
    cacheable = true;
    ParameterRegistry const& registry = ParameterRegistry::instance();
    parameterKeys = registry.parametersInCategory(fourCharCode("AllG"));
    parameterKeys << EditKey::Transform;
    parameterKeys << registry.parametersInCategory(fourCharCode("Shrp"));
    parameterKeys << registry.parametersInCategory(fourCharCode("NsRd"));
}

int TransformStage::Orientation(const MediaParams& params)
{
    int const o = EditValue::toInt(params.value(fourCharCode("InOr")));
    // A missing or out-of-range value falls back to 1.
    return o >= 1 && o <= 8 ? o : 1;
}

int TransformStage::Orientation(const RenderParameters& parameters)
{
    // The item's own orientation wins over the stored "InOr" value, which is consulted only when
    // the former is outside 1..8.
    int const o = parameters.itemOrientation;
    if (o >= 1 && o <= 8)
        return o;
    return parameters.params ? Orientation(*parameters.params) : 1;
}

bool TransformStage::ReadTransform(const MediaParams& params, int layerIndex, TransformParameters& transform)
{
    // An invisible layer counts as having no transform, whatever its text says.
    if (!EditValue::toBool(params.value(EditKey::LayerVisible, layerIndex)))
        return false;
    QString const text = params.value(EditKey::Transform, layerIndex).toString();
    if (text.isEmpty() || text == QLatin1String("None"))
        return false;
    // A text that does not read changes nothing, at planning and rendering alike.
    return transform.fromJsonString(text) && !transform.isPreviewOnly();
}

std::vector<std::shared_ptr<RenderStageTask>> TransformStage::DivideIntoTasks(int, RenderParameters*)
{
    // This stage hands out no tasks here; Process builds them itself through CreateTasks.
    return {};
}

void TransformStage::RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea,
                                       const RenderParameters& parameters, Vector2<int>& inputImageSize,
                                       IntRect& inputArea)
{
    // The default for a stage that changes nothing: each early return below leaves the input area
    // equal to the output area and inputImageSize as the caller set it.
    inputArea = outputArea;
    const MediaParams* params = parameters.params;
    if (!params || layer >= params->layerCount())
        return;
    // A transform can be set on the layer or globally; without either there is nothing to parse.
    if (!params->layers().at(layer).values.contains(EditKey::Transform) &&
        !params->global().values.contains(EditKey::Transform))
        return;
    TransformParameters transform;
    if (!ReadTransform(*params, layer, transform))
        return;
    int const orientation = Orientation(parameters);
    // The crop size is stored in pixels of the whole picture, but the
    // source may have been read at the output's size: measure the crop
    // against the item's own size, so that the run reads the whole
    // transformed image and the offset and the centring agree.
    QSize const fullSize = parameters.itemSize.x > 0 && parameters.itemSize.y > 0 ? sizeOf(parameters.itemSize)
                                                                                  : sizeOf(parameters.fullSourceArea);
    QSize const s = transform.outputSize(orientation, fullSize, sizeOf(requestedArea));
    if (s.isEmpty())
        return;
    inputImageSize = Vector2<int>(s.width(), s.height());

    // The requested area is centred on the transformed image, and its upper left corner is then
    // the offset between the two. With s = 1000 x 800 and a request of 600 x 400 the offset is
    // (200, 200), so an output area starting at (0, 0) is looked up from (200, 200).
    IntRect canvas(0, 0, requestedArea.Width(), requestedArea.Height());
    canvas.CenterOn(IntRect(0, 0, s.width(), s.height()));
    IntRect const moved = outputArea.OffsetEx(canvas.UpperLeft());
    // All four corners are mapped because the rectangle need not stay upright, and any of them may
    // become the outermost.
    QList<cv::Point2f> const corners{
        {float(moved.left), float(moved.top)}, {float(moved.right), float(moved.top)},
        {float(moved.right), float(moved.bottom)}, {float(moved.left), float(moved.bottom)}};
    QList<cv::Point2f> mapped;
    Transformer().inverseMapPoints(transform, orientation, s.width(), s.height(), corners, mapped);
    // The bounding box of the mapped corners. An x range of 10.4 to 99.2 is rounded outward to 10
    // and 100 and then widened to 8 and 102. The result is not clipped to the image, so it may
    // begin below 0.
    float minX = mapped[0].x, maxX = mapped[0].x, minY = mapped[0].y, maxY = mapped[0].y;
    for (const cv::Point2f& p : mapped)
    {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Whole pixels outward plus the kernel's reach, so that blocks join
    // without seams.
    inputArea = IntRect(edge(minX, false), edge(minY, false), edge(maxX, true), edge(maxY, true)).Expanded(kCubicReach);
}

std::vector<std::shared_ptr<RenderStageTask>> TransformStage::CreateTasks(int stripCount, RenderParameters& parameters,
                                                                          BFImageBuffer& output, TransformStage& stage)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    if (output.area.IsEmpty())
        return tasks;
    // A strip count of 0 or less is treated as 1.
    std::vector<IntRect> const strips = output.area.DivideIntoHorizontalStrips(unsigned(std::max(stripCount, 1)));
    for (size_t i = 0; i < strips.size(); ++i)
    {
        // The task keeps a pointer to parameters, which must therefore outlive it; a change to
        // currentInput before the task runs changes what it reads.
        auto task = std::make_shared<TransformStageTask>(&stage, &parameters);
        task->tile = std::make_shared<BFImageBuffer>(output, strips[i]);
        task->tileIndex = int(i);
        // Taken from the strips actually made, which need not equal the requested count.
        task->tileCount = int(strips.size());
        tasks.push_back(task);
    }
    return tasks;
}

BFResult TransformStage::TransformCompanion(RenderParameters& parameters,
                                            const std::shared_ptr<ProgressUpdateSink>& range,
                                            ActiveItemRenderCacheInterface& cache,
                                            const std::shared_ptr<BFImageBuffer>& image, bool keepMaximum,
                                            std::shared_ptr<BFImageBuffer>& result)
{
    // Cleared first, so that result holds an image only after success.
    result.reset();
    if (!image)
        return BFResult(BFResult::kFailure);
    // Redirects the tasks to this image. The old input is not restored here; Process does that
    // after its last pass.
    parameters.currentInput = image;
    // Uses the same output area as the main image, which keeps the two aligned pixel for pixel.
    auto output = std::make_shared<BFImageBuffer>(image->organization, parameters.stageOutputArea,
                                                  image->bytesPerSample, image->userFlag);
    if (keepMaximum)
        output->maxValue = image->maxValue;
    std::vector<std::shared_ptr<RenderStageTask>> tasks = CreateTasks(1, parameters, *output, *this);
    BFResult r(BFResult::kSuccess);
    try
    {
        // An exception becomes a failure code, so the caller can drop this one image and still
        // keep the finished main output.
        r = ProcessTasks(range, cache, tasks);
    }
    catch (...)
    {
        r = BFResult(BFResult::kFailure);
    }
    if (r.code == BFResult::kSuccess)
        result = output;
    return r;
}

BFResult TransformStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                                 ActiveItemRenderCacheInterface& cache)
{
    MediaParams& params = *parameters.params;
    // Has to come before the tasks run, because they read the transform text from the current
    // layer.
    params.setCurrentLayer(layer);
    TransformParameters transform;
    std::shared_ptr<BFImageBuffer> const input = parameters.currentInput;
    if (!ReadTransform(params, layer, transform) || !input)
    {
        // Success with an empty output tells that the stage changed nothing, which is distinct
        // from a failure.
        parameters.currentOutput.reset();
        return BFResult(BFResult::kSuccess);
    }
    // The output keeps the input's sample size: the transform resamples
    // within one sample type.
    auto output = std::make_shared<BFImageBuffer>(input->organization, parameters.stageOutputArea,
                                                  input->bytesPerSample, input->userFlag);
    output->maxValue = input->maxValue;
    parameters.currentOutput = output;
    auto range = std::make_shared<ProgressRange>(progress.get(), 0.0, 1.0);
    std::vector<std::shared_ptr<RenderStageTask>> tasks = CreateTasks(parameters.taskCount, parameters, *output, *this);
    // Exceptions from the main pass are not caught here, unlike those from the companion passes.
    BFResult const result = ProcessTasks(range, cache, tasks);
    if (result.code != BFResult::kSuccess)
        return result;

    // Follows the main pass because TransformCompanion replaces currentInput. A companion that
    // fails is removed, since its untransformed pixels would no longer line up with the output.
    if (cache.jobValues.contains(kCompanion))
    {
        std::shared_ptr<BFImageBuffer> transformed;
        BFImageBufferPtr const companion = cache.jobValues.value(kCompanion).value<BFImageBufferPtr>();
        if (TransformCompanion(parameters, range, cache, companion, true, transformed).code == BFResult::kSuccess)
            cache.jobValues.insert(kCompanion, QVariant::fromValue(transformed));
        else
            cache.jobValues.remove(kCompanion);
    }
    // Masks are moved only for kinds 1 and 2; for other kinds the map stays as it is.
    bool const preview = parameters.kind == 1 || parameters.kind == 2;
    if (preview && cache.jobValues.contains(kLayerMasks))
    {
        LayerMaskMap const masks = cache.jobValues.value(kLayerMasks).value<LayerMaskMap>();
        LayerMaskMap moved;
        for (auto it = masks.constBegin(); it != masks.constEnd(); ++it)
        {
            std::shared_ptr<BFImageBuffer> transformed;
            // Masks do not take over the source's maxValue, and one that fails is left out of the
            // new map.
            if (TransformCompanion(parameters, range, cache, it.value(), false, transformed).code ==
                BFResult::kSuccess)
                moved.insert(it.key(), transformed);
        }
        cache.jobValues.insert(kLayerMasks, QVariant::fromValue(moved));
    }
    // The companion passes left currentInput on their last image, so it is set back to the image
    // this stage was given. Their failures do not alter the returned result, which is that of the
    // main pass.
    parameters.currentInput = input;
    parameters.currentOutput = output;
    return result;
}
