/*
 * Smooths an image by re-estimating each sample as a weighted mean of its neighbours, on the
 * compute device where possible and otherwise on the processor. run() picks the route and logs the
 * time; both routes check images and settings before anything is written. The processor route
 * resolves the sample types in filterOnCPU() and does the work in filterSamples(), which treats
 * the inner area with precomputed offsets and the border with mirrored coordinates.
 */
#include "SigmaFilter2D.h"

#include "FilterSamples.h"
#include "ParallelTeam.h"
#include "Xfer_Sigma_PillBox.h"

#include <QDebug>
#include <QElapsedTimer>

#include <cmath>
#include <limits>
#include <type_traits>

bool SigmaFilter2D::run()
{
    QElapsedTimer timer;
    if (deviceMode)
    {
        timer.start();
        bool done = filterOnDevice();
        // Kept apart because done is overwritten by the fallback's result, while the log still has
        // to tell which side did the work.
        bool const onDevice = done;
        if (!done)
        {
            deviceFallback = 1;
            done = filterDeviceImagesOnCPU([this] { return filterOnCPU(); });
        }
        // A missing output image makes both passes fail, but the log line is still written, so the
        // area must not be read through a null pointer.
        IntRect const area = gpuOutImg ? gpuOutImg->area() : IntRect();
        // The line names where the work was done.
        qDebug().noquote() << QStringLiteral("Noise suppression %1 %2 ms  [%3 x %4]")
                                  .arg(onDevice ? QStringLiteral("GPU") : QStringLiteral("cpu"))
                                  .arg(timer.elapsed())
                                  .arg(area.Width())
                                  .arg(area.Height());
        return done;
    }
    if (computeMode == 2)
    {
        if (filterOnDevice())
            return true;
        deviceFallback = 1;
    }
    // Started only here, so a declined device attempt in compute mode 2 is not counted; in device
    // mode the logged time does include it.
    timer.start();
    bool const done = filterOnCPU();
    if (outImg)
        qDebug().noquote() << QStringLiteral("Noise suppression cpu %1 ms  [%2 x %3]")
                                  .arg(timer.elapsed())
                                  .arg(outImg->Width())
                                  .arg(outImg->Height());
    return done;
}

bool SigmaFilter2D::settingsAreUsable(int& first, int& end, float& strength) const
{
    BFImageBuffer const& in = *inImg;
    BFImageBuffer const& out = *outImg;
    first = 0;
    strength = 1.0f;
    // The pill-box covers channels 0 up to the output's colour count at full strength; the other
    // models take range and strength from the channel mode.
    if (noiseModel == kPillBox)
        end = out.organization.colorChannels;
    else if (!channelRange(in, first, end, strength))
        return false;
    // Three is the size of the per-channel arrays in filterSamples(), and each channel is both
    // read from the input and written to the output.
    if (end > 3 || end > in.organization.colorChannels || end > out.organization.colorChannels)
        return false;
    // The variance model weighs by the noise tables alone: its thresholds
    // are not read, so a zero one is fine there.
    bool const varianceModel = noiseModel == 1 || noiseModel == 2;
    // Negating the comparison also refuses a NaN threshold, which a test for <= 0 would let
    // through.
    for (int c = first; c < end; ++c)
        if (varianceModel ? !varianceTableOf(c) : !(thresholds[c] > 0.0f))
            return false;
    return true;
}

bool SigmaFilter2D::pillBoxThresholdsUsable(int channels) const
{
    if (channels < 1 || channels > 3)
        return false;
    for (int c = 0; c < channels; ++c)
        if (!(thresholds[c] > 0.0f))
            return false;
    return true;
}

bool SigmaFilter2D::filterOnDevice()
{
    return noiseModel == kPillBox && filter_PillBoxGPU();
}

bool SigmaFilter2D::filter_PillBoxGPU()
{
    // The launch record has a single window field, so only a square kernel whose value count
    // matches its dimensions can be described to the device.
    if (noiseModel != kPillBox || iterations < 1 || kernelRows != kernelColumns ||
        kernelValues.size() != size_t(kernelRows) * size_t(kernelColumns))
        return false;
    Xfer_Sigma_PillBox launch;
    QVariant const members = kernelTable(kernelValues);
    if (!members.isValid())
        return false;
    QList<QVariant> arguments;
    GPImagePtr output;
    if (deviceMode)
    {
        if (!gpuInImg || !gpuOutImg || !device)
            return false;
        imgDesc const in = gpuInImg->descriptor();
        imgDesc const out = gpuOutImg->descriptor();
        // The output must lie within the input and be processed whole, because the record filled
        // below carries no rectangle.
        if (in.bytesPerChannel != 4 || out.bytesPerChannel != 4 || in.channels != out.channels ||
            !gpuOutImg->area().EnclosedBy(gpuInImg->area()) || !(processingArea == gpuOutImg->area()) ||
            !pillBoxThresholdsUsable(out.channels))
            return false;
        arguments = {QVariant::fromValue(gpuInImg), members, QVariant::fromValue(gpuOutImg)};
    }
    else
    {
        // first and strength are only needed to make the call; for the pill-box they come back as
        // 0 and 1. The threshold check that follows adds the demand for at least one channel.
        int first = 0, end = 0;
        float strength = 1.0f;
        if (!inImg || !outImg || !isFilterableLayout(*inImg) || !isFilterableLayout(*outImg) ||
            !(processingArea == outImg->area) || !launch.checkImages(inImg, outImg, device) ||
            !settingsAreUsable(first, end, strength) || !pillBoxThresholdsUsable(end))
            return false;
        arguments = {QVariant::fromValue(inImg), members, QVariant::fromValue(outImg)};
    }
    NF_Sigma_PillBoxStruct& r = Xfer_Sigma_PillBox::record();
    r.window = kernelColumns;
    r.iterations = iterations;
    // The admission distance is twice the threshold, as in filterSamples(): a threshold of 10
    // admits differences below 20. All three are filled even for images with fewer channels, whose
    // further thresholds were not checked.
    r.Rdelta = 2.0f * thresholds[0];
    r.Gdelta = 2.0f * thresholds[1];
    r.Bdelta = 2.0f * thresholds[2];
    return launch.runWithArguments(arguments, false, {}, device);
}

bool SigmaFilter2D::filterOnCPU()
{
    if (!inImg || !outImg || !isFilterableLayout(*inImg) || !isFilterableLayout(*outImg))
        return false;
    int const in = inImg->bytesPerSample;
    int const out = outImg->bytesPerSample;
    if (noiseModel == kPillBox)
    {
        // The pill-box returns a plain mean of input samples without rescaling, so input and
        // output share one sample type.
        if (in != out)
            return false;
        return FilterSamples::bySampleType(in, [&](auto sample) {
            using T = decltype(sample);
            return filterSamples<T, T>();
        });
    }
    // The weighted models produce fractional blends and therefore write float only.
    if (noiseModel < 0 || noiseModel > 2 || out != 4)
        return false;
    if (in == 2)
        return filterSamples<uint16_t, float>();
    if (in == 4)
        return filterSamples<float, float>();
    return false;
}

// Everything that does not depend on the pixel is worked out first; result() then computes one
// sample from a gathered window, and both the inner loop and the border pass go through it. They
// differ only in how they gather the window.
template <typename In, typename Out>
bool SigmaFilter2D::filterSamples()
{
    BFImageBuffer const& in = *inImg;
    BFImageBuffer& out = *outImg;
    bool const pillBox = noiseModel == kPillBox;
    bool const varianceModel = noiseModel == 1 || noiseModel == 2;
    int first = 0, end = 0;
    float S = 1.0f;
    if (!settingsAreUsable(first, end, S))
        return false;
    if (!buildKernelTaps(in) || !computeInnerArea(false))
        return false;
    // The range table is built on first use. This has to come before its size and data pointer are
    // taken below, since filling the vector can change both.
    if (varianceModel && rangeTable.size() < 2)
        prepareNoiseModel();

    float coefficient[3] = {};
    // Holds the admission distance for the pill-box and the exponent factor for the Gaussian. A
    // threshold of 5 gives -1/50 = -0.02, so a difference of 5 weighs exp(-0.5), about 0.61. The
    // variance models leave the zeros and do not use them.
    for (int c = first; c < end && !varianceModel; ++c)
        coefficient[c] = pillBox ? 2.0f * thresholds[c] : -1.0f / (2.0f * thresholds[c] * thresholds[c]);
    int const n = int(rangeTable.size());
    // Maps a squared difference in units of variance to a table position, with rangeLimit falling
    // on the last entry. With 1001 entries and a limit of 10 the scale is 100, so a quotient of
    // 2.5 reads entry 250.
    float const indexScale = varianceModel ? float(n - 1) / rangeLimit : 0.0f;
    float const varianceScale = 2.0f * lumaStrength * lumaStrength / varianceDivisorOf();
    float const ratio = float(out.maxValue) / float(in.maxValue);
    float const* const table = rangeTable.data();
    float const* const tables[3] = {varianceTableOf(0), varianceTableOf(1), varianceTableOf(2)};
    int const count = iterations;
    // The border band's window: every position of the kernel rectangle,
    // zero entries included (a disc becomes its square there); the pill-box
    // takes the columns' reach in both directions.
    int const reachX = kernelColumns / 2;
    int const reachY = pillBox ? reachX : kernelRows / 2;
    std::vector<int> rows, columns;
    // A kernel three wide and three high gives nine positions, offsets -1 to 1 each way, the
    // centre included.
    for (int r = -reachY; r <= reachY; ++r)
        for (int q = -reachX; q <= reachX; ++q)
        {
            rows.push_back(r);
            columns.push_back(q);
        }
    int const taps = tapCount;
    int const borderTaps = int(rows.size());
    IntRect const inner = innerArea;
    IntRect const bounds = in.area;

    // One pixel and channel from its window's samples.
    auto result = [&](float const* samples, int windowSize, float v, int c) {
        float u = v;
        float V = 0.0f;
        if (varianceModel)
        {
            // Written so that a NaN sample takes level 0: it must not index
            // the variance table.
            u = float(int(v >= 0.0f ? std::min(v, 65535.0f) : 0.0f));
            // The variance is taken once, at the pixel's own level, and stays fixed while the
            // estimate m moves through the iterations.
            V = tables[c][int(u)] * varianceScale;
        }
        float m = u;
        float const k = coefficient[c];
        for (int i = 0; i < count; ++i)
        {
            float weightSum = 0.0f, valueSum = 0.0f;
            for (int t = 0; t < windowSize; ++t)
            {
                float const s = samples[t];
                float const d = s - m;
                float w;
                if (pillBox)
                    w = std::fabs(d) < k ? 1.0f : 0.0f;
                else if (varianceModel)
                {
                    float const x = d * d / V * indexScale;
                    // The limits are tested before the conversion to int. With zero variance, an
                    // equal sample gives 0/0, a NaN that fails the first test and takes entry 0,
                    // while a differing sample gives infinity and takes the last entry.
                    int const index = !(x >= 1.0f) ? 0 : (x >= float(n - 1) ? n - 1 : int(x));
                    w = table[index];
                }
                else
                    w = std::exp(d * d * k);
                weightSum += w;
                valueSum += w * s;
            }
            // If no sample gets any weight, the estimate stays as it was instead of becoming 0/0.
            if (weightSum > 0.0f)
                m = valueSum / weightSum;
        }
        if (pillBox)
            return m;
        // Strength 0 returns the starting level and 1 the full estimate; 0.25 with a level of 100
        // and an estimate of 80 gives 95.
        float const blended = u * (1.0f - S) + m * S;
        // Only the variance models work on input levels that still need scaling to the output's
        // maximum.
        return varianceModel ? ratio * blended : blended;
    };
    // Integer averages are truncated toward zero; they lie within the
    // samples' range, the limit only guards the conversion.
    auto store = [](BFImageBuffer& image, int x, int y, int c, float v) {
        if (std::is_integral<Out>::value)
            v = std::min(v, float(std::numeric_limits<Out>::max()));
        *TypedSample<Out>(image, x, y, c) = Out(v);
    };

    ParallelTeam team(threadsForArea(out.area, 0, FilterSamples::kParallelPixels));
    if (!inner.IsEmpty())
    {
#pragma omp parallel num_threads(team.size())
        {
            // Each thread gathers into its own buffer, allocated once for all its rows.
            std::vector<float> samples(static_cast<size_t>(std::max(taps, 1)));
#pragma omp for schedule(static)
            for (int y = inner.top; y < inner.bottom; ++y)
                for (int x = inner.left; x < inner.right; ++x)
                    for (int c = first; c < end; ++c)
                    {
                        In const* p = TypedSample<In>(in, x, y, c);
                        // Offsets count samples from p, the current channel's sample. They are
                        // used without a bounds check, which holds only because the inner area
                        // keeps the whole window inside the input.
                        for (int t = 0; t < taps; ++t)
                            samples[size_t(t)] = float(p[tapOffsets[size_t(t)]]);
                        store(out, x, y, c, result(samples.data(), taps, float(*p), c));
                    }
        }
    }
    if (!needsBorderPass)
        return true;
    FilterSamples::forEachBorderPixel(processingArea, inner, team.size(), [&](int x, int y) {
        // The buffer is local to the call, so pixels handled by different threads do not share it.
        std::vector<float> samples(static_cast<size_t>(borderTaps));
        for (int c = first; c < end; ++c)
        {
            for (int t = 0; t < borderTaps; ++t)
            {
                // Mirroring is about the input's own edges, not those of the processing area, so
                // real neighbours outside that area are still used. The rectangle's right and
                // bottom are exclusive, hence the -1.
                int const u = mirrorCoordinate(x + columns[size_t(t)], bounds.left, bounds.right - 1);
                int const v = mirrorCoordinate(y + rows[size_t(t)], bounds.top, bounds.bottom - 1);
                samples[size_t(t)] = float(*TypedSample<In>(in, u, v, c));
            }
            store(out, x, y, c, result(samples.data(), borderTaps, float(*TypedSample<In>(in, x, y, c)), c));
        }
    });
    return true;
}
