/*
 * Corrects keystone, rotation, aspect, scale and offset with a single homography from image pixels
 * to corrected pixels. Process selects the stage's layer, creates the output and lets a task warp
 * the input into it; when there is nothing to correct it resets the output and reports success.
 * ComputeTransform derives the homography from the panel values and the image size alone, and the
 * point mapping functions use the same matrix. Points therefore follow the pixels as long as the
 * size and the parameters match those of the render.
 */
#include "PerspectiveCorrectionStage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "EditParameterKeys.h"
#include "EditValue.h"
#include "FourCharCode.h"
#include "LogToConsole.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "PerspectiveQuad.h"
#include "ProgressRange.h"
#include "RenderParameters.h"
#include "TileRenderStageTask.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kEnable = fourCharCode("Tfel");
constexpr int kVertical = fourCharCode("Tfvp");
constexpr int kHorizontal = fourCharCode("Tfhp");
constexpr int kRotate = fourCharCode("Tfrt");
constexpr int kAspect = fourCharCode("Tfas");
constexpr int kScale = fourCharCode("Tfsc");
constexpr int kOffsetX = fourCharCode("Tfxo");
constexpr int kOffsetY = fourCharCode("Tfyo");
constexpr int kConstrain = fourCharCode("Tfcc");
// The preview mode that shows the image uncorrected ("PVit").
constexpr int kInspectionMode = 0x4000;

// The panel values of the current layer. They come from edits, presets and
// sidecars, so each is held to finite values within the panel's range.
struct PanelValues
{
    bool enabled = true;
    int vertical = 0;
    int horizontal = 0;
    double rotate = 0;
    int aspect = 0;
    int scale = 100;
    double offsetX = 0;
    double offsetY = 0;
    bool constrain = false;
};

// std::clamp would hand NaN through, so it is replaced first. Infinite values also take the
// fallback and not the nearer bound: a rotation of 200 becomes 180, an infinite one 0.
double finiteWithin(double v, double low, double high, double otherwise)
{
    return std::isfinite(v) ? std::clamp(v, low, high) : otherwise;
}

PanelValues panelValues(const MediaParams& params)
{
    PanelValues v;
    v.enabled = EditValue::toBool(params.value(kEnable));
    v.vertical = std::clamp(EditValue::toInt(params.value(kVertical)), -100, 100);
    v.horizontal = std::clamp(EditValue::toInt(params.value(kHorizontal)), -100, 100);
    v.rotate = finiteWithin(EditValue::toDouble(params.value(kRotate)), -180.0, 180.0, 0.0);
    v.aspect = std::clamp(EditValue::toInt(params.value(kAspect)), -100, 100);
    // The lower bound of 1 keeps the scale factor above zero; a factor of 0 would collapse the
    // outline to a point.
    v.scale = std::clamp(EditValue::toInt(params.value(kScale)), 1, 1000);
    v.offsetX = finiteWithin(EditValue::toDouble(params.value(kOffsetX)), -100.0, 100.0, 0.0);
    v.offsetY = finiteWithin(EditValue::toDouble(params.value(kOffsetY)), -100.0, 100.0, 0.0);
    v.constrain = EditValue::toBool(params.value(kConstrain));
    return v;
}

cv::Mat identity()
{
    return cv::Mat::eye(3, 3, CV_64F);
}

// Maps points by the first two rows of m and truncates them to whole pixels.
std::vector<cv::Point2f> affineTruncated(const cv::Mat& m, const std::vector<cv::Point2f>& points)
{
    std::vector<cv::Point2f> out;
    for (const cv::Point2f& p : points)
    {
        double const x = m.at<double>(0, 0) * p.x + m.at<double>(0, 1) * p.y + m.at<double>(0, 2);
        double const y = m.at<double>(1, 0) * p.x + m.at<double>(1, 1) * p.y + m.at<double>(1, 2);
        out.emplace_back(float(QuadEdge::truncate(float(x))), float(QuadEdge::truncate(float(y))));
    }
    return out;
}

bool allFinite(const std::vector<cv::Point2f>& points)
{
    return std::all_of(points.begin(), points.end(),
                       [](const cv::Point2f& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

// A homography, or the identity when the quad has no area to map onto.
cv::Mat perspective(const std::vector<cv::Point2f>& src, const std::vector<cv::Point2f>& dst)
{
    try
    {
        cv::Mat const m = cv::getPerspectiveTransform(src, dst);
        if (cv::checkRange(m))
            return m;
    }
    catch (const cv::Exception&)
    {
    }
    LogToConsole(QStringLiteral("PerspectiveCorrectionStage: the corrected outline is degenerate; no correction"));
    return identity();
}

// The rectangle with left edge x, centred on (cx, cy), of the aspect ratio,
// tested against the four edges (only the top keeps a 2-pixel margin).
bool fits(const PerspectiveQuad& quad, float x, float cx, float cy, float ratio, cv::Rect& rect)
{
    auto t = QuadEdge::truncate;
    float const hw = cx - x;
    float const xr = cx + hw;
    float const hh = hw / ratio;
    float const yt = cy - hh;
    float const yb = cy + hh;
    const QuadEdge& top = quad.top;
    if (top.nearlyHorizontal)
    {
        if (!(t(top.start.y) <= t(yt - 2)))
            return false;
    }
    else if (top.nearlyVertical || !(t(top.m * x + top.b) <= t(yt - 2) && t(top.m * xr + top.b) <= t(yt - 2)))
        return false;
    const QuadEdge& bottom = quad.bottom;
    if (bottom.nearlyHorizontal)
    {
        if (!(t(yb) <= t(bottom.start.y)))
            return false;
    }
    else if (!bottom.nearlyVertical &&
             !(t(yb) <= t(bottom.m * x + bottom.b) && t(yb) <= t(bottom.m * xr + bottom.b)))
        return false;
    const QuadEdge& left = quad.left;
    if (!left.nearlyHorizontal)
    {
        if (left.nearlyVertical)
        {
            if (!(t(left.start.x) <= t(x)))
                return false;
        }
        else if (!(t((yt - left.b) / left.m) <= t(x) && t((yb - left.b) / left.m) <= t(x)))
            return false;
    }
    const QuadEdge& right = quad.right;
    if (!right.nearlyHorizontal)
    {
        if (right.nearlyVertical)
        {
            if (!(t(xr) <= t(right.start.x)))
                return false;
        }
        else if (!(t(xr) <= t((yt - right.b) / right.m) && t(xr) <= t((yb - right.b) / right.m)))
            return false;
    }
    rect = cv::Rect(t(x), t(yt), t(2 * hw), t(2 * hh));
    return true;
}

class PerspectiveCorrectionStageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override
    {
        AbortTester& abort = *renderParameters->abortTester;
        abort.ThrowIfAbortRequested();
        Warp(Vector2<int>(tile->area.left, tile->area.top));
        abort.ThrowIfAbortRequested();
    }

    // Fills the tile with the warped image. Only the tile is resampled: the
    // homography is moved into the frames of the input and the tile.
    void Warp(const Vector2<int>& origin)
    {
        const BFImageBuffer& source = *renderParameters->currentInput;
        int const type = CV_32FC(source.organization.totalChannels);
        // Both matrices are headers over the buffers' own memory, with no copy. The output keeps
        // its size and type in the call below; otherwise OpenCV would allocate a new matrix and
        // the tile would stay unwritten.
        cv::Mat const input(source.Height(), source.Width(), type, source.data, size_t(source.rowStride));
        cv::Mat output(tile->Height(), tile->Width(), type, tile->data, size_t(tile->rowStride));
        // The homography is built for the full oriented image, not for the tile, so that every
        // tile gets the same correction.
        IntRect const image = renderParameters->orientedArea.IsEmpty() ? source.area : renderParameters->orientedArea;
        cv::Mat const g = PerspectiveCorrectionStage::ComputeTransform(QRectF(0, 0, image.Width(), image.Height()),
                                                                       *renderParameters->params);
        // Read from right to left: input pixel to image position, correction, image position to
        // tile pixel. For a tile that starts at row 500, image row 520 lands in tile row 20.
        cv::Mat const m = PerspectiveCorrectionStage::TranslationMatrix(-origin.x, -origin.y) * g *
                          PerspectiveCorrectionStage::TranslationMatrix(source.area.left, source.area.top);
        // m maps source to destination and OpenCV inverts it for the lookup. Destination pixels
        // without a source become 0 in every channel, alpha included.
        cv::warpPerspective(input, output, m, output.size(), cv::INTER_CUBIC, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    }
};

}  // namespace

PerspectiveCorrectionStage::PerspectiveCorrectionStage(RenderPipeline* owner, int layerIndex)
    : RenderStage(owner, QStringLiteral("PerspectiveCorrection"))
{
    layer = layerIndex;
    cacheable = true;
    ParameterRegistry const& registry = ParameterRegistry::instance();
    parameterKeys = registry.parametersInCategory(fourCharCode("AllG"));
    // These are the nine keys that panelValues reads; a value added there belongs in this list as
    // well.
    parameterKeys << QList<int>{kEnable, kVertical, kHorizontal, kRotate, kAspect, kScale, kOffsetX, kOffsetY,
                                kConstrain};
    parameterKeys << registry.parametersInCategory(fourCharCode("Shrp"));
    parameterKeys << registry.parametersInCategory(fourCharCode("NsRd"));
}

// Decides for rendering and point mapping alike whether the correction applies, so the two cannot
// disagree for the same parameters. The constrain switch alone does not make the stage active.
bool PerspectiveCorrectionStage::IsActive(const MediaParams& params)
{
    if (params.displayParams().displayMode() == kInspectionMode)
        return false;
    PanelValues const v = panelValues(params);
    if (!v.enabled)
        return false;
    // Rotation and offsets count in whole hundredths: 0.005 truncates to 0 and is ignored, 0.02
    // becomes 2 and activates the stage.
    return v.vertical != 0 || v.horizontal != 0 || int(v.rotate * 100) != 0 || v.aspect != 0 || v.scale != 100 ||
           int(v.offsetX * 100) != 0 || int(v.offsetY * 100) != 0;
}

// Yields nothing because Process builds its own tasks with CreateTasks.
std::vector<std::shared_ptr<RenderStageTask>> PerspectiveCorrectionStage::DivideIntoTasks(int, RenderParameters*)
{
    return {};
}

void PerspectiveCorrectionStage::RequiredInputArea(const IntRect& outputArea, const IntRect&,
                                                   const RenderParameters& parameters, Vector2<int>& inputImageSize,
                                                   IntRect& inputArea)
{
    bool const active = parameters.params && IsActive(*parameters.params);
    // Under a homography an output pixel can come from anywhere in the image, so an active stage
    // asks for the whole input. An inactive one needs just the area it passes on.
    inputArea = active ? IntRect(0, 0, inputImageSize.x, inputImageSize.y) : outputArea;
}

std::vector<std::shared_ptr<RenderStageTask>> PerspectiveCorrectionStage::CreateTasks(
    int stripCount, RenderParameters& parameters, BFImageBuffer& output, PerspectiveCorrectionStage& stage)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    if (output.area.IsEmpty())
        return tasks;
    std::vector<IntRect> const strips = output.area.DivideIntoHorizontalStrips(unsigned(std::max(stripCount, 1)));
    for (size_t i = 0; i < strips.size(); ++i)
    {
        // The task keeps the addresses of the stage and the parameters, so both must outlive it.
        auto task = std::make_shared<PerspectiveCorrectionStageTask>(&stage, &parameters);
        task->tile = std::make_shared<BFImageBuffer>(output, strips[i]);
        task->tileIndex = int(i);
        task->tileCount = int(strips.size());
        tasks.push_back(task);
    }
    return tasks;
}

BFResult PerspectiveCorrectionStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                                             ActiveItemRenderCacheInterface& cache)
{
    // Has to come before IsActive, which reads the panel values of the current layer.
    parameters.params->setCurrentLayer(layer);
    std::shared_ptr<BFImageBuffer> const input = parameters.currentInput;
    if (!IsActive(*parameters.params) || !input || input->organization.colorSpace != ColorManager::kProPhotoRGB)
    {
        parameters.currentOutput.reset();
        return BFResult(BFResult::kSuccess);
    }
    // The warp reads interleaved float pixels of three colour channels; any
    // other image goes on uncorrected rather than as unwritten memory.
    if (input->bytesPerSample != 4 || input->organization.colorChannels != 3 || input->IsPlanar() ||
        input->channelStep != 1)
    {
        LogToConsole(QStringLiteral("PerspectiveCorrectionStage: an image of %1 colour channels and %2-byte samples "
                                    "is not corrected")
                         .arg(input->organization.colorChannels)
                         .arg(input->bytesPerSample));
        parameters.currentOutput.reset();
        return BFResult(BFResult::kSuccess);
    }
    // The output takes over the input's pixel organization; Warp relies on this when it uses one
    // matrix type for both buffers.
    auto output = std::make_shared<BFImageBuffer>(PixelOrganization(input->organization), parameters.stageOutputArea, 4,
                                                  input->userFlag);
    parameters.currentOutput = output;
    auto range = std::make_shared<ProgressRange>(progress.get(), 0.0, 1.0);
    std::vector<std::shared_ptr<RenderStageTask>> tasks = CreateTasks(1, parameters, *output, *this);
    return ProcessTasks(range, cache, tasks);
}

// Image y points down, so a positive angle turns clockwise on screen: at 90 degrees the point (1,
// 0) goes to (0, 1).
cv::Mat PerspectiveCorrectionStage::RotationMatrix(double a)
{
    return (cv::Mat_<double>(3, 3) << std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1);
}

cv::Mat PerspectiveCorrectionStage::TranslationMatrix(double tx, double ty)
{
    return (cv::Mat_<double>(3, 3) << 1, 0, tx, 0, 1, ty, 0, 0, 1);
}

cv::Mat PerspectiveCorrectionStage::ScaleMatrix(double s)
{
    return (cv::Mat_<double>(3, 3) << s, 0, 0, 0, s, 0, 0, 0, 1);
}

double PerspectiveCorrectionStage::DegreesToRadians(double degrees)
{
    return degrees * 0.017453292519943295;
}

double PerspectiveCorrectionStage::RadiansToDegrees(double radians)
{
    return radians * 57.29577951308232;
}

// Only the size of rect counts; its position is ignored and the homography has its origin at the
// image's top left corner. The corners are displaced for the keystone, moved by the affine
// settings, and the homography is then solved from the four corner pairs.
cv::Mat PerspectiveCorrectionStage::ComputeTransform(const QRectF& rect, const MediaParams& params)
{
    PanelValues const v = panelValues(params);
    double const w = rect.width();
    double const h = rect.height();
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
        return identity();

    // Keystone quad, its displacement capped so the image keeps its shape.
    float const pv = float(double(float(v.vertical) / 100.0f) * w * double(0.35f));
    float const ph = float(double(float(v.horizontal) / 100.0f) * h * double(0.35f));
    // For a landscape image the limit comes to 0.31 w. At 3000 x 2000 with both sliders at 100, pv
    // is 1050 and ph 700; the sum 700 + 700 = 1400 exceeds 930, so both shrink by 0.664 to 697.5
    // and 465. Scaling them together keeps their proportion.
    float const limit = float(h / double(float(std::min(w, h) / std::max(w, h))) * double(0.31f));
    float const sum = std::fabs(float(h / w) * pv) + std::fabs(ph);
    float const k = sum > limit ? limit / sum : 1.0f;
    float const a = pv * k;
    float const b = ph * k;
    float const wf = float(w);
    float const hf = float(h);
    std::vector<cv::Point2f> const src{{0, 0}, {wf, 0}, {wf, hf}, {0, hf}};
    // A positive a narrows the top and widens the bottom by the same amount; a positive b shortens
    // the left side and lengthens the right.
    std::vector<cv::Point2f> const dst{{a, b}, {wf - a, -b}, {wf + a, hf + b}, {-a, hf - b}};

    // Aspect, scale and rotation about the centre.
    cv::Point2f const c(float(w * 0.5), float(h * 0.5));
    cv::Mat const tc = TranslationMatrix(w * 0.5, h * 0.5);
    cv::Mat const tm = TranslationMatrix(-w * 0.5, -h * 0.5);
    // With constrain on, the zoom at the end sets the size, so the scale slider is left out.
    double const s = v.constrain ? 1.0 : double(float(v.scale) / 100.0f);
    double const angle = double(float(v.rotate)) * 0.017453292519943295;
    cv::Mat aspect = identity();
    // Stretches the width only: 100 gives 1.23 and -100 gives 0.77.
    aspect.at<double>(0, 0) = double(1.0f + float(v.aspect) / 100.0f * 0.23f);
    // The rightmost factor acts first, so the aspect stretch follows the image's own axes before
    // the rotation turns them.
    cv::Mat m = (tc * RotationMatrix(angle) * ScaleMatrix(s) * tm) * (tc * aspect * tm);

    // The projective part must not move the centre.
    cv::Mat const p = perspective(src, affineTruncated(m, dst));
    std::vector<cv::Point2f> mappedCentre;
    cv::perspectiveTransform(std::vector<cv::Point2f>{c}, mappedCentre, p);
    m = TranslationMatrix(double(c.x - mappedCentre[0].x), double(c.y - mappedCentre[0].y)) * m;

    // The offset is added after the centring, which would otherwise cancel it. A value of 100
    // moves a 3000 pixel wide image by 1470.
    float const ox = float(double(float(v.offsetX) / 100.0f) * w * double(0.49f));
    float const oy = float(double(float(v.offsetY) / 100.0f) * h * double(0.49f));
    m = TranslationMatrix(ox, oy) * m;
    cv::Mat g = perspective(src, affineTruncated(m, dst));

    if (v.constrain)
    {
        cv::Rect const r = FindConstrainedCrop(g, wf, hf, ox, oy);
        // Without a rectangle there is nothing to zoom onto.
        if (r.width > 0)
        {
            // Enlarges the crop to the full width with its corner at the origin: for r.x = 300 and
            // r.width = 2400 in a width of 3000, z is 1.25, so x = 300 goes to 0 and x = 2700 to
            // 3000.
            float const z = float(w / double(float(r.width)));
            cv::Mat const zoom = (cv::Mat_<double>(3, 3) << z, 0, -float(r.x) * z, 0, z, -float(r.y) * z, 0, 0, 1);
            g = zoom * g;
        }
    }
    return g;
}

// The points pass through single precision and are expected in the pixel frame of h.
QList<QPointF> PerspectiveCorrectionStage::MapPoints(const cv::Mat& h, const QList<QPointF>& points)
{
    QList<QPointF> out;
    if (points.isEmpty())
        return out;
    std::vector<cv::Point2f> in;
    for (const QPointF& p : points)
        in.emplace_back(float(p.x()), float(p.y()));
    std::vector<cv::Point2f> mapped;
    cv::perspectiveTransform(in, mapped, h);
    for (const cv::Point2f& p : mapped)
        out << QPointF(p.x, p.y);
    return out;
}

QList<QPointF> PerspectiveCorrectionStage::MapPointsForward(const QRectF& rect, const MediaParams& params,
                                                            const QList<QPointF>& points)
{
    return IsActive(params) ? MapPoints(ComputeTransform(rect, params), points) : points;
}

// Takes corrected positions back to the uncorrected image by inverting the matrix that
// MapPointsForward applies.
QList<QPointF> PerspectiveCorrectionStage::MapPointsBackward(const QRectF& rect, const MediaParams& params,
                                                             const QList<QPointF>& points)
{
    if (!IsActive(params))
        return points;
    cv::Mat inverse;
    cv::invert(ComputeTransform(rect, params), inverse, cv::DECOMP_LU);
    return MapPoints(inverse, points);
}

// The homography works in pixels, so fractions are multiplied by the size first and divided by it
// afterwards: 0.5 in a width of 3000 is mapped as 1500. Results may lie outside 0 to 1 where the
// corrected frame shows no image.
QList<QPointF> PerspectiveCorrectionStage::MapNormalizedPointsBackward(const QRectF& rect, const MediaParams& params,
                                                                       const QList<QPointF>& points)
{
    double const w = rect.width();
    double const h = rect.height();
    QList<QPointF> scaled;
    for (const QPointF& p : points)
        scaled << QPointF(p.x() * w, p.y() * h);
    QList<QPointF> out;
    for (const QPointF& p : MapPointsBackward(rect, params, scaled))
        out << QPointF(p.x() / w, p.y() / h);
    return out;
}

// Appends four points and never clears outline; when the stage is inactive outline is left as it
// came.
void PerspectiveCorrectionStage::SourceOutline(QPolygonF& outline, const QRectF& rect, const MediaParams& params)
{
    if (!IsActive(params))
        return;
    cv::Mat inverse;
    cv::invert(ComputeTransform(rect, params), inverse, cv::DECOMP_LU);
    QList<QPointF> const corners{rect.topLeft(), QPointF(rect.x() + rect.width(), rect.y()),
                                 QPointF(rect.x() + rect.width(), rect.y() + rect.height()),
                                 QPointF(rect.x(), rect.y() + rect.height())};
    for (const QPointF& p : MapPoints(inverse, corners))
        outline << p;
}

// Looks for the largest rectangle of the image's aspect ratio inside the mapped outline, from a
// coarse to a fine step. A result of width 0 means that none was found, which ComputeTransform
// takes as no zoom.
cv::Rect PerspectiveCorrectionStage::FindConstrainedCrop(const cv::Mat& h, float width, float height, float offsetX,
                                                         float offsetY)
{
    cv::Rect result(0, 0, 0, 0);
    if (!(width >= 2) || !(height >= 2) || !std::isfinite(width) || !std::isfinite(height))
        return result;
    std::vector<cv::Point2f> const corners{{0, 0}, {width, 0}, {width, height}, {0, height}, {width / 2, height / 2}};
    std::vector<cv::Point2f> mapped;
    cv::perspectiveTransform(corners, mapped, h);
    if (!allFinite(mapped) || !std::isfinite(offsetX) || !std::isfinite(offsetY))
        return result;
    PerspectiveQuad const quad(mapped[0], mapped[1], mapped[2], mapped[3]);
    // Removing the offset centres the crop where the image centre would be without it, so the
    // offset sliders move the image beneath the crop.
    float const cx = mapped[4].x - offsetX;
    float const cy = mapped[4].y - offsetY;
    float const ratio = width / height;
    int64_t best = 0;

    int start = QuadEdge::truncate(quad.x);
    int end = QuadEdge::truncate(cx);
    int const boxWidth = QuadEdge::truncate(quad.width);
    // A 2500 pixel wide outline is searched with steps of 250, 25, 2 and 1; up to 100 pixels one
    // pass with step 1 does.
    int step = boxWidth > 100 ? boxWidth / 10 : 1;
    // A pass looks at ten or so left edges; the cap only stops wild outlines.
    constexpr int64_t kMostEdgesPerPass = 200000;
    while (true)
    {
        // 64 bits keep x += step from overflowing near the top of the int range.
        int64_t x = start;
        int64_t looked = 0;
        for (; x < end && looked < kMostEdgesPerPass; x += step, ++looked)
        {
            cv::Rect rect;
            if (fits(quad, float(x), cx, cy, ratio, rect))
            {
                int64_t const area = int64_t(rect.width) * int64_t(rect.height);
                if (area > best)
                {
                    best = area;
                    result = rect;
                }
                // A left edge further out means a wider rectangle, so the first fit is the best of
                // this pass.
                break;
            }
        }
        if (step <= 1)
            break;
        // The next pass refines the gap between the last miss and the fit. If 250 fails and 500
        // fits, it tries 250 to 475 in steps of 25. When nothing fitted, x0 is end and the last
        // gap before the centre is searched; best keeps the result of earlier passes.
        int const x0 = int(std::min<int64_t>(x, end));
        start = x0 - step;
        end = x0;
        step = step >= 10 ? step / 10 : 1;
    }
    return result;
}
