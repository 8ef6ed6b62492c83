/*
 * Sharpens a render tile by tile. Each task copies its tile plus a margin out of the run's input,
 * computes a luminance image, blurs a copy of it and scales every pixel's colour samples by a gain
 * taken from the difference of the two. The stage supplies amount and radius, which tasks only
 * read, and SigmaFor and MarginFor turn the radius into the blur width and the margin. The input
 * itself is never modified.
 */
#include "OutputSharpenStage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "DummyAbortTester.h"
#include "DummyProgressUpdateSink.h"
#include "FastGaussianBlur.h"
#include "Image.h"
#include "MakeTileTasks.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"
#include "SingleChannelImage.h"
#include "TileRenderStageTask.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

class OutputSharpenStage::ThisTask : public TileRenderStageTask
{
public:
    ThisTask(RenderStage* stage_, RenderParameters* parameters_) : TileRenderStageTask(stage_, parameters_) {}

    void Run() override;

private:
    template <typename T>
    void Sharpen(BFImageBuffer& work, float sigma);
};

namespace {

// Alpha maps a stored alpha to a fraction of full scale, Store turns a computed value back into a
// sample. Full scale for 16 bits is 32768 here, not 65535.
template <typename T>
struct Scale;

template <>
struct Scale<float>
{
    static float Alpha(float a) { return a; }
    // Float samples are neither rounded nor clamped, so results above 1 or below 0 survive.
    static float Store(double v) { return float(v); }
};

template <>
struct Scale<unsigned short>
{
    static float Alpha(unsigned short a) { return float(a) * (1.0f / 32768.0f); }
    // Adding 0.5 before the cast rounds to nearest. The clamp stops overflow: 30000 with a gain of
    // 1.2 gives 36000 and is stored as 32768.
    static unsigned short Store(double v) { return static_cast<unsigned short>(std::clamp(v + 0.5, 0.0, 32768.0)); }
};

template <>
struct Scale<unsigned char>
{
    static float Alpha(unsigned char a) { return float(a) / 255.0f; }
    static unsigned char Store(double v) { return static_cast<unsigned char>(std::clamp(v + 0.5, 0.0, 255.0)); }
};

}  // namespace

template <typename T>
void OutputSharpenStage::ThisTask::Sharpen(BFImageBuffer& work, float sigma)
{
    auto const& owner = *static_cast<OutputSharpenStage const*>(stage);
    AbortTester& abort = *renderParameters->abortTester;
    Image<T> image(work);
    PixelOrganization const& org = image.organization;
    int const n = org.colorChannels;
    int const first = org.ColorStart();
    bool const premultiplied = org.hasAlpha && org.alphaMode == 0;
    int const alphaIndex = org.AlphaIndex();
    // Interleaved samples sit side by side, planar ones a plane apart.
    int64_t const step = image.channelStep;
    IntRect const area = image.area;

    SingleChannelImage<T> luminance(area);
    {
        typename Image<T>::LeftToRightTopToBottomConstIterator it(image);
        for (it.Start(nullptr, 0.0, 1.0); it.Iterating(); it++)
        {
            if (it.AtRowStart())
                abort.ThrowIfAbortRequested();
            T const* px = it.pixel.values;
            float sum = 0.0f;
            for (int c = 0; c < n; ++c)
                sum += float(px[(first + c) * step]);
            float divisor = float(n);
            if (premultiplied)
            {
                // Divides the premultiplication out of the mean: with alpha 16384 (0.5) and three
                // samples adding up to 3000, the divisor is 1.5 and the luminance 2000. An alpha
                // of 0 counts as 1 to avoid dividing by zero.
                float a = Scale<T>::Alpha(px[alphaIndex * step]);
                if (a == 0.0f)
                    a = 1.0f;
                divisor = a * float(n);
            }
            // Integer formats drop the fraction: samples 10, 11 and 11 have the mean 10.67 and
            // store 10.
            float const l = sum / divisor;
            *luminance.SampleAt(it.position.x, it.position.y) =
                std::is_same_v<T, float> ? T(l) : T(std::trunc(l));
        }
    }

    // The blur works in place, and the sharp luminance is still needed for the difference, hence
    // the copy.
    SingleChannelImage<T> blurred(area);
    blurred.CopyFrom(luminance);
    FastGaussianBlur blur;
    blur.setup(area, 1, sigma, sigma);
    // The blur does not get the run's own abort tester or sink; in Sharpen an abort is noticed
    // only while the luminance is computed.
    DummyAbortTester neverAborts;
    DummyProgressUpdateSink noProgress;
    blur.apply(blurred, neverAborts, noProgress, 0.0, 1.0);

    double const amount = owner.amount;
    for (int y = area.top; y < area.bottom; ++y)
    {
        T* px = image.PixelAt(area.left, y);
        for (int x = area.left; x < area.right; ++x, px += image.pixelStep)
        {
            float const l = float(*luminance.SampleAt(x, y));
            float const b = float(*blurred.SampleAt(x, y));
            float const d = l - b;
            // Small differences are sharpened less: w rises smoothly from 0.5 at d = 0 (u = 0.5)
            // to 1 at the threshold. In the integer formats d is a whole number, so only d = 0
            // comes here, and its gain is 1 regardless.
            float w = 1.0f;
            if (std::fabs(d) <= 0.19607843f)
            {
                float const u = (std::fabs(d) + 0.19607843f) / 0.39215687f;
                w = (3.0f - 2.0f * u) * u * u;
            }
            // The gain is 1 + w x amount x d / l. With l = 100, b = 90 and amount 3, s is 130 and
            // g 1.3. It can turn negative: l = 10 and b = 20 give -2, which the integer Store
            // clamps to 0. A luminance of 0 cannot be divided by and keeps gain 1.
            float g = 1.0f;
            if (l > 0.0f)
            {
                float const s = float(double(l) + amount * double(d));
                g = ((s - l) * w + l) / l;
            }
            // One gain for all colour channels keeps their ratios, and so the hue; alpha is not
            // scaled.
            for (int c = 0; c < n; ++c)
                px[(first + c) * step] = Scale<T>::Store(double(px[(first + c) * step]) * double(g));
        }
    }
    blur.releaseBuffers();
}

void OutputSharpenStage::ThisTask::Run()
{
    RenderParameters& P = *renderParameters;
    ProgressUpdateSink* root = progressSink ? progressSink->RootSink() : nullptr;
    double const p1 = progressSink ? progressSink->MapProgress(0.1) : 0.0;
    if (root)
        root->UpdateProgress(progressSink->MapProgress(0.0));
    P.abortTester->ThrowIfAbortRequested();
    auto const& owner = *static_cast<OutputSharpenStage const*>(stage);
    // Written as a negation so that a NaN amount also ends here.
    if (!(owner.amount > 0.0f))
    {
        if (root)
            root->UpdateProgress(p1);
        return;
    }
    if (!P.currentInput || !tile)
        throw std::invalid_argument("OutputSharpenStage: no input");
    BFImageBuffer const& input = *P.currentInput;

    float const sigma = SigmaFor(owner.radius, P.fullSourceArea, P.inverseScale);
    int const m = MarginFor(sigma);
    // Pixels at the tile's edge need blurred neighbours from beyond it, or seams would show
    // between tiles. With margin 4, a tile spanning columns 256 to 512 reads 252 to 516, cut where
    // the input ends.
    IntRect const working = tile->area.Intersection(input.area).Expanded(m).Intersection(input.area);

    {
        BFImageBuffer work(tile->organization, working, tile->bytesPerSample);
        work.CopyFrom(input.area, input);
        switch (work.bytesPerSample)
        {
        case 4:
            Sharpen<float>(work, sigma);
            break;
        case 2:
            Sharpen<unsigned short>(work, sigma);
            break;
        case 1:
            Sharpen<unsigned char>(work, sigma);
            break;
        default:
            break;  // passed through unchanged
        }
        tile->CopyFrom(working, work);
    }
    if (root)
        root->UpdateProgress(p1);
}

OutputSharpenStage::OutputSharpenStage(RenderPipeline* pipeline_)
    : RenderStage(pipeline_, QStringLiteral("OutputSharpen"))
{
}

std::vector<std::shared_ptr<RenderStageTask>> OutputSharpenStage::DivideIntoTasks(int taskCount,
                                                                                  RenderParameters* parameters)
{
    // Straight into the run's destination.
    parameters->currentOutput = parameters->outputImage;
    // The tiles are cut from currentOutput, so it has to be set first.
    return MakeTileTasks<ThisTask>(taskCount, parameters, parameters->currentOutput.get(), this);
}

void OutputSharpenStage::RequiredInputArea(const IntRect& outputArea, const IntRect&, const RenderParameters&,
                                           Vector2<int>&, IntRect& inputArea)
{
    // The blur margin is not added here; Run takes what the input holds around the tile.
    inputArea = outputArea;
}

float OutputSharpenStage::SigmaFor(float radius_, IntRect const& fullArea, double inverseScale)
{
    float const side = float(std::max(fullArea.Width(), fullArea.Height()));
    // Sigma shrinks with the output: for radius 1 and inverse scale 1, a 7000 pixel side gives s0
    // = 1 and sigma 0.75, a 3500 pixel side s0 = 2 and sigma 0.375. The inner max guards against
    // an empty area.
    float const s0 = 7000.0f / std::max(side, 1.0f);
    float const S = std::max(1.0f, float(inverseScale)) * s0;
    // Dividing by 0.693147 makes the logarithm base 2, so each doubling of S divides by another
    // 1.2. S = 8 gives 2.64 / 1.728, about 1.53.
    float const T = 0.33f * S / std::pow(1.2f, std::log(S) / 0.693147f);
    float const t = std::clamp(T, 1.0f, 10.0f);
    return std::max(radius_ * 3.0f / t / s0 * 0.25f, 0.35f);
}

int OutputSharpenStage::MarginFor(float sigma)
{
    // The smallest margin is 4, for any sigma up to 2; sigma 2.5 gives 6.
    return 2 * int(std::ceil(std::max(sigma, 2.0f)));
}
