/*
 * Smooths or sharpens an image by comparing local detail with the expected noise, and can also add
 * synthetic grain. On the CPU the input is first blurred into the output image, and a second pass
 * then replaces each blurred sample with a mix of it and the source sample. gradientMode selects
 * smoothing (0) or sharpening (1), and run tries the device before the CPU. The device path packs
 * kernels, shaper and variance tables into one float buffer. setWindows and prepareNoiseModel
 * supply the kernels and tables, so both must succeed before run.
 */
#include "GradientNoiseFilter.h"

#include "ColorSpaceConversion.h"
#include "GPEngine.h"
#include "GPImage.h"
#include "MinimalStandardRandom.h"
#include "Xfer_NoiseSharpen.h"
#include "Xfer_NoiseSmoothing.h"

#include <algorithm>
#include <cmath>

namespace {

// Sobel pairs, row by row; each divided by the sum of its positive taps.
float const kSobel3x[9] = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
float const kSobel3y[9] = {-1, -2, -1, 0, 0, 0, 1, 2, 1};
float const kSobel5x[25] = {-2, -1, 0, 1, 2, -2, -1, 0, 1, 2, -4, -2, 0, 2, 4, -2, -1, 0, 1, 2, -2, -1, 0, 1, 2};
float const kSobel5y[25] = {-2, -2, -4, -2, -2, -1, -1, -2, -1, -1, 0, 0, 0, 0, 0,
                            1,  1,  2,  1,  1,  2,  2,  4,  2,  2};

// The level the noise fields are centred on. A normalised blur keeps a constant level, so it
// cancels when AdditiveBlueNoise subtracts the blurred plane from the field.
constexpr float kNoiseLevel = 15000.0f;
// Entries of each variance table: one per 16-bit code value.
constexpr size_t kVarianceEntries = 65536;
constexpr double kUnitScale = 1.0 / 2147483648.0; // 2^-31

// A generator seed for one row of a field: a mixed hash of the field's seed
// and the row, so neighbouring rows draw unrelated sequences.
int rowSeed(int seed, int row)
{
    // The seed takes the upper 32 bits and the row the lower ones, so two different pairs never
    // start from the same word.
    uint64_t h = (uint64_t(uint32_t(seed)) << 32) ^ uint64_t(uint32_t(row));
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    // The remainder lies in 0..kModulus - 2, and adding 1 moves it to 1..kModulus - 1, so the
    // generator is never seeded with 0.
    return int(h % uint64_t(MinimalStandardRandom::kModulus - 1)) + 1;
}

BFImageBufferPtr noisePlane(IntRect const& area)
{
    auto plane = std::make_shared<BFImageBuffer>(PixelOrganization::SingleChannel(), area, 4, false);
    plane->maxValue = 32767;
    return plane;
}

} // namespace

GradientNoiseFilter2D::GradientNoiseFilter2D()
{
    // These sizes and ranges are only a starting state: prepareGradientShaper and
    // prepareCoringShaper call Init again with the configured values before they fill the tables.
    gradientShaper.Init(4096, 0.0f, 1.0f);
    coringShaper.Init(4096, 0.0f, 1.0f);
    prepareShaper(gradientShaper);
    prepareShaper(coringShaper);
}

void GradientNoiseFilter2D::prepareShaper(LogisticTable& table)
{
    table.minimumCentre = 0.05f;
    table.maximumCentre = 3.0f;
    table.spanFactor = 6.0f;
    table.slopeFactor = 1.73f;
}

// Stores the two gradient kernels and then sets up the blur. Sizes below 4 select the 3 x 3 pair
// and all others the 5 x 5 pair, so 25 entries are enough for the local arrays. Sigma is checked
// only after the gradient kernels are stored, so a false result can leave new gradient kernels
// beside the previous blur.
bool GradientNoiseFilter2D::setWindows(int sobelSize, float sigma)
{
    sobelWindow = sobelSize < 4 ? 3.0f : 5.0f;
    int const side = int(sobelWindow);
    if (!setWindowSize(side, false))
        return false;
    bool const small = side == 3;
    // With these divisors a vertical step of 100 next to the centre pixel gives a horizontal
    // gradient of 100 at either size, so the shaper's scale does not depend on the window.
    float const divisor = small ? 4.0f : 18.0f;
    int const count = side * side;
    float x[25];
    float y[25];
    for (int i = 0; i < count; ++i) {
        x[i] = (small ? kSobel3x[i] : kSobel5x[i]) / divisor;
        y[i] = (small ? kSobel3y[i] : kSobel5y[i]) / divisor;
    }
    if (!setKernelData(x, count, false) || !setSecondKernelData(y, count, false))
        return false;
    setChannelModesAllowed(true, true, true, false);
    if (!(sigma > 0.0f) || !std::isfinite(sigma))
        return false;
    blurSigma = sigma;
    float const extent = blurExtent * sigma;
    // The limit is tested while the extent is still a float, because converting a float beyond the
    // range of int is undefined. An extent of 6.4 gives 6 | 1 = 7; setKernelSize rounds that down
    // to 6 and arrives at 7 taps again.
    blurWindow = (extent < 1.0e6f ? int(extent) : 999999) | 1;
    return smoothingFilter.setKernelSize(blurWindow, sigma);
}

bool GradientNoiseFilter2D::setImages(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area)
{
    return SpatialFilter2D::setImages(input, output, area);
}

// The coring table is prepared only in mode 1, so bad coring settings cannot make the smoothing
// mode fail.
bool GradientNoiseFilter2D::prepareNoiseModel()
{
    if (!NoiseFilter2D::prepareNoiseModel() || !prepareGradientShaper())
        return false;
    return gradientMode != 1 || prepareCoringShaper();
}

bool GradientNoiseFilter2D::prepareGradientShaper()
{
    if (!gradientShaper.Init(shaperTableSize, gradientShaperXoffset, gradientShaperWidth))
        return false;
    gradientShaper.fill();
    return true;
}

bool GradientNoiseFilter2D::prepareCoringShaper()
{
    if (!coringShaper.Init(shaperTableSize, coringShaperXoffset, coringShaperWidth))
        return false;
    coringShaper.fill();
    return true;
}

bool GradientNoiseFilter2D::run()
{
    // The mode is read before the attempt, so the fallback depends on the state in which run was
    // called. In device mode the images are the device ones and a failure is final; otherwise the
    // CPU path takes over whatever the device path declines.
    bool const onDevice = deviceMode;
    if (filterOnDevice())
        return true;
    return !onDevice && filterOnCPU();
}

bool GradientNoiseFilter2D::filterOnCPU()
{
    switch (gradientMode) {
    case 0:
        return noiseSmoothingCpu();
    case 1:
        return noiseSharpenCpu();
    default:
        return false;
    }
}

bool GradientNoiseFilter2D::filterOnDevice()
{
    switch (gradientMode) {
    case 0:
        return noiseSmoothingGpu();
    case 1:
        return noiseSharpenGpu();
    default:
        return false;
    }
}

bool GradientNoiseFilter2D::noiseSmoothingGpu()
{
    // Larger windows are left to the CPU path: a blur extent of 8.2 gives a window of 9 and is
    // declined here. The false result is what makes run fall back when it is not in device mode.
    if (sobelWindow > 5.0f || blurWindow > 7)
        return false;
    Xfer_NoiseSmoothing transfer;
    return launchOnDevice(transfer, false);
}

bool GradientNoiseFilter2D::noiseSharpenGpu()
{
    if (sobelWindow > 5.0f || blurWindow > 7)
        return false;
    Xfer_NoiseSharpen transfer;
    return launchOnDevice(transfer, true);
}

bool GradientNoiseFilter2D::modelFor(Model& model) const
{
    // Method 0 is accepted in any colour space, methods 1 and 2 only in colour space 0, and
    // methods 6 and 7 only in colour space 1. For other pairs the caller's model is left
    // untouched.
    if (method == 0)
        model = Model::SignalIndependent;
    else if ((method == 1 || method == 2) && colorSpace == 0)
        model = Model::VarianceRgb;
    else if ((method == 6 || method == 7) && colorSpace == 1)
        model = Model::VarianceLcc;
    else
        return false;
    return true;
}

void GradientNoiseFilter2D::fillDeviceRecord(CDN_NoiseSmoothing_struct& r) const
{
    r.gradientShaperSigmoid = gradientShaper.slope;
    r.gradientShaperXoffset = gradientShaper.offset;
    r.gradientShaperYoffset = gradientShaper.low;
    r.gradientShaperYscaler = gradientShaper.norm;
    r.sobelWindow = int(sobelWindow);
    r.blurSigma = blurSigma;
    r.blurWindow = blurWindow;
    r.electronsPerCv = cameraNoiseModel.codeValuesPerElectron;
    r.betaCv = cameraNoiseModel.readVarianceCodeValues;
    r.cvPerStop = ColorSpaceConversion::RLSE_codes_per_stop;
}

// Lays out the device buffer: the header, the two blur kernels, the two gradient kernels, the
// shaper table, then the three variance tables if the model uses them. The sections follow each
// other without gaps and the header holds their lengths, so the order of the append calls is part
// of the format the kernels read. The channel range in the header is filled in later by
// launchOnDevice.
bool GradientNoiseFilter2D::deviceTables(bool sharpen, std::vector<float>& values) const
{
    // Sharpening skips modelFor and keeps this value, so it needs the variance tables whatever the
    // method is.
    Model model = Model::VarianceRgb;
    if (!sharpen && !modelFor(model))
        return false;
    int const side = int(sobelWindow);
    size_t const taps = size_t(side) * size_t(side);
    int const columns = smoothingFilter.kernelColumns;
    int const rows = smoothingFilter.secondKernelColumns;
    // The blur must stay inside the kernels' tile; the gradient kernels
    // must be the ones setWindows stored.
    if (columns < 1 || rows < 1 || columns > CDN_filter_smoothing_window || rows > CDN_filter_smoothing_window ||
        smoothingFilter.kernelValues.size() != size_t(columns) ||
        smoothingFilter.secondKernelValues.size() != size_t(rows) || kernelValues.size() != taps ||
        secondKernelValues.size() != taps || kernelRows != side || kernelColumns != side)
        return false;
    if (!gradientShaper.data || gradientShaper.size < 2)
        return false;
    // The entries include both ends of the range, so there is one step fewer than entries: a range
    // of 4 with 5 entries gives a step of 1. The negated test below also catches NaN.
    float const step = gradientShaper.range / float(gradientShaper.size - 1);
    if (!(step > 0.0f))
        return false;
    bool const tables = sharpen || model != Model::SignalIndependent;
    if (tables)
        for (float const* t : varianceTables)
            if (!t)
                return false;
    size_t const n = tables ? kVarianceEntries : 0;
    values.assign(size_t(CDN_GRADIENT_HEADER), 0.0f);
    values[CDN_GRADIENT_MODEL] =
        model == Model::SignalIndependent ? 0.0f : (model == Model::VarianceRgb ? 1.0f : 2.0f);
    values[CDN_GRADIENT_BLUR_COLUMNS] = float(columns);
    values[CDN_GRADIENT_BLUR_ROWS] = float(rows);
    values[CDN_GRADIENT_SHAPER_LENGTH] = float(gradientShaper.size);
    values[CDN_GRADIENT_SHAPER_STEP] = step;
    values[CDN_GRADIENT_VARIANCE_LENGTH] = float(n);
    for (int c = 0; c < 3; ++c) {
        // Strength 1 and sigma 10 give 200, while sigma 0.5 gives 0.5 and is raised to 1, so a
        // noiseless channel never leads to a division by zero. smooth uses the same formula, and
        // the two must stay alike for device and CPU results to agree.
        float const v = 2.0f * lumaStrength * lumaStrength * noiseSigma[c] * noiseSigma[c];
        values[size_t(CDN_GRADIENT_NOISE + c)] = v >= 1.0f ? v : 1.0f;
    }
    values[CDN_GRADIENT_BOOST] = gain - 1.0f;
    auto append = [&values](float const* first, size_t count) { values.insert(values.end(), first, first + count); };
    append(smoothingFilter.kernelValues.data(), size_t(columns));
    append(smoothingFilter.secondKernelValues.data(), size_t(rows));
    append(kernelValues.data(), taps);
    append(secondKernelValues.data(), taps);
    append(gradientShaper.data, size_t(gradientShaper.size));
    for (int c = 0; c < 3 && tables; ++c)
        append(varianceTables[c], n);
    return true;
}

template <typename Transfer>
bool GradientNoiseFilter2D::launchOnDevice(Transfer& transfer, bool sharpen)
{
    // The kernels filter three colour channels of the whole output.
    std::shared_ptr<GPDevice> target = deviceMode ? device : nullptr;
    IntRect outputArea;
    if (deviceMode) {
        if (!gpuInImg || !gpuOutImg || !device || !transfer.checkDeviceImages(gpuInImg, gpuOutImg))
            return false;
        outputArea = gpuOutImg->area();
    } else {
        if (!transfer.checkImages(inImg, outImg, nullptr) || inImg->organization.colorChannels != 3 ||
            outImg->organization.colorChannels != 3)
            return false;
        outputArea = outImg->area;
    }
    // The device path handles only the whole output; a request for part of it is refused.
    if (!(processingArea == outputArea))
        return false;
    // The channel selection of a three-channel image (a host image only
    // lends its layout).
    int first = 0;
    int end = 0;
    float amount = 0.0f;
    BFImageBuffer const shape(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 1, 1), 4, false);
    if (!channelRange(deviceMode ? shape : *inImg, first, end, amount))
        return false;
    std::vector<float> values;
    if (!deviceTables(sharpen, values))
        return false;
    values[CDN_GRADIENT_FIRST_CHANNEL] = float(first);
    values[CDN_GRADIENT_END_CHANNEL] = float(end);
    // No target yet means that the images are in host memory. The engine is asked only now, after
    // the image checks and the packing have succeeded.
    if (!target)
        target = GPEngine::instance()->nextDevice(transfer.algorithm());
    if (!target)
        return false;
    uint64_t const bytes = values.size() * sizeof(float);
    GPBufferPtr const tables = target->createBuffer(1, bytes, 3, nullptr);
    if (!tables || !target->writeBuffer(tables, values.data(), bytes, 0))
        return false;
    fillDeviceRecord(Transfer::record());
    QVariant const input = deviceMode ? QVariant::fromValue(gpuInImg) : QVariant::fromValue(inImg);
    QVariant const output = deviceMode ? QVariant::fromValue(gpuOutImg) : QVariant::fromValue(outImg);
    return transfer.launch({input, QVariant::fromValue(tables), output}, outputArea, target);
}

// Interpolates linearly in the table, with g counted in table steps: g = 2.25 gives 0.75 x
// table[2] + 0.25 x table[3]. The table needs at least two entries, which the callers check.
float GradientNoiseFilter2D::shaperWeight(float const* table, int size, float g)
{
    // Written as a negation so that NaN also ends here.
    if (!(g >= 0.0f))
        return 0.0f;
    // Infinity is handled apart, because subtracting its floor from it would give NaN.
    if (std::isinf(g))
        return table[size - 1];
    float const whole = std::floor(g);
    float const f = g - whole;
    // The comparison is made in float, so a huge g is never converted to int, and holding j at
    // size - 2 keeps table[j + 1] inside the table.
    int const j = whole < float(size - 2) ? int(whole) : size - 2;
    return (1.0f - f) * table[j] + f * table[j + 1];
}

bool GradientNoiseFilter2D::checkImages(bool floatOutput) const
{
    if (!inImg || !outImg || !inImg->data || !outImg->data)
        return false;
    BFImageBuffer const& in = *inImg;
    BFImageBuffer const& out = *outImg;
    if (in.bytesPerSample != 2 && in.bytesPerSample != 4)
        return false;
    // Smoothing writes float samples whatever the input is, while sharpening writes the input's
    // own sample size.
    if (out.bytesPerSample != (floatOutput ? 4 : in.bytesPerSample))
        return false;
    if (in.organization.IsPlanar() || out.organization.IsPlanar() ||
        in.organization.colorChannels != out.organization.colorChannels)
        return false;
    // Because the areas are nested, every processed pixel exists in both images and can be
    // addressed with the same coordinates.
    return processingArea.EnclosedBy(out.area) && out.area.EnclosedBy(in.area);
}

// Leaves the blurred input in outImg, where the second pass reads it before overwriting it. When
// the sample sizes differ, the input is first widened to float so that the blur reads and writes
// the same size. checkImages has to run first: the one difference it lets through is 16-bit input
// with float output, which is why the copy loop reads uint16_t.
bool GradientNoiseFilter2D::blurInput()
{
    BFImageBufferPtr source = inImg;
    if (inImg->bytesPerSample != outImg->bytesPerSample) {
        BFImageBuffer const& in = *inImg;
        blurSource = std::make_shared<BFImageBuffer>(in.organization, in.area, 4, false);
        blurSource->maxValue = in.maxValue;
        int const channels = in.organization.totalChannels;
        int const threads = threadsForArea(in.area, 0, 25000);
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int y = in.area.top; y < in.area.bottom; ++y)
            for (int x = in.area.left; x < in.area.right; ++x)
                for (int c = 0; c < channels; ++c)
                    *TypedSample<float>(*blurSource, x, y, c) = float(*TypedSample<uint16_t>(in, x, y, c));
        source = blurSource;
    }
    copySettingsTo(smoothingFilter);
    // Set after the copy, so the copied settings cannot change it.
    smoothingFilter.computeMode = 0;
    bool const done = smoothingFilter.setImages(source, outImg, processingArea) && smoothingFilter.filter();
    blurSource.reset();
    return done;
}

bool GradientNoiseFilter2D::noiseSmoothingCpu()
{
    if (!checkImages(true) || !blurInput())
        return false;
    Model model;
    if (!modelFor(model))
        return false;
    bool const shortInput = inImg->bytesPerSample == 2;
    switch (model) {
    case Model::SignalIndependent:
        return shortInput ? filter_SignalIndependent<uint16_t>() : filter_SignalIndependent<float>();
    case Model::VarianceRgb:
        return shortInput ? filter_EvarianceModel_RGB<uint16_t>() : filter_EvarianceModel_RGB<float>();
    case Model::VarianceLcc:
        return shortInput ? filter_EvarianceModel_LCC<uint16_t>() : filter_EvarianceModel_LCC<float>();
    }
    return false;
}

bool GradientNoiseFilter2D::noiseSharpenCpu()
{
    if (!checkImages(false) || !blurInput())
        return false;
    return inImg->bytesPerSample == 2 ? filter_EvarianceModel_RGB_Sharpen<uint16_t>()
                                      : filter_EvarianceModel_RGB_Sharpen<float>();
}

template <typename T>
bool GradientNoiseFilter2D::filter_SignalIndependent()
{
    return smooth<T>(Model::SignalIndependent);
}

template <typename T>
bool GradientNoiseFilter2D::filter_EvarianceModel_RGB()
{
    return smooth<T>(Model::VarianceRgb);
}

template <typename T>
bool GradientNoiseFilter2D::filter_EvarianceModel_LCC()
{
    return smooth<T>(Model::VarianceLcc);
}

// Expects the blurred image in outImg and mixes the source back in, by a weight looked up from the
// local gradient measured against the noise. A weight of 1 restores the source sample and a weight
// of 0 keeps the blurred one.
template <typename T>
bool GradientNoiseFilter2D::smooth(Model model)
{
    if (!checkImages(true) || !gradientShaper.data || gradientShaper.size < 2)
        return false;
    BFImageBuffer const& in = *inImg;
    BFImageBuffer const& out = *outImg;
    std::vector<int64_t> xOffsets;
    std::vector<int64_t> yOffsets;
    std::vector<float> xWeights;
    std::vector<float> yWeights;
    int xCount = 0;
    int yCount = 0;
    // Both gradient kernels must have the same shape, because the border pass walks them with one
    // side length and one index.
    if (!buildTapList(in, xOffsets, kernelValues, kernelRows, kernelColumns, xWeights, xCount) ||
        !buildTapList(in, yOffsets, secondKernelValues, secondKernelRows, secondKernelColumns, yWeights, yCount) ||
        kernelRows != secondKernelRows || kernelColumns != secondKernelColumns || !computeInnerArea(false))
        return false;
    int first = 0;
    int end = 0;
    float amount = 0.0f;
    // The noise values and variance tables are indexed by channel and looked up for channels 0 to
    // 2 only.
    if (!channelRange(in, first, end, amount) || end > 3)
        return false;
    float noise[3] = {1.0f, 1.0f, 1.0f};
    for (int c = first; c < end; ++c) {
        if (model == Model::SignalIndependent) {
            float const v = 2.0f * lumaStrength * lumaStrength * noiseSigma[c] * noiseSigma[c];
            noise[c] = v >= 1.0f ? v : 1.0f;
        } else if (!varianceTables[c]) {
            return false;
        }
    }
    float const* table = gradientShaper.data;
    int const n = gradientShaper.size;
    float const step = gradientShaper.range / float(n - 1);
    if (!(step > 0.0f))
        return false;

    // Normalised gradient of channel c at (x, y) from its gradient sums.
    auto result = [&](int x, int y, int c, float gx, float gy) {
        float const p = float(*TypedSample<T>(in, x, y, c));
        float* o = TypedSample<float>(out, x, y, c);
        float const sq = gx * gx + gy * gy;
        float g;
        if (model == Model::SignalIndependent) {
            g = std::sqrt(sq) / noise[c] / step;
        } else {
            // In the LCC model channel 0 selects the variance for every channel, so channels 1 and
            // 2 take their noise from the level of channel 0 at the same pixel.
            float const s = model == Model::VarianceLcc ? float(*TypedSample<T>(in, x, y, 0)) : p;
            float const v = varianceTables[c][varianceIndex(s)];
            // The gradient is expressed in noise deviations and then in table steps: sq = 400 with
            // v = 100 gives 2, and a step of 0.5 makes that g = 4, which reads table[4]. Variances
            // below 1 count as 1, which also rules out division by zero.
            g = std::sqrt(sq / (v >= 1.0f ? v : 1.0f)) / step;
        }
        // *o still holds the blurred sample here: w = 0.25, p = 100 and a blurred 80 give 25 + 60
        // = 85.
        float const w = shaperWeight(table, n, g);
        *o = w * p + (1.0f - w) * *o;
    };

    IntRect const inner = innerArea;
    IntRect const area = processingArea;
    int const threads = threadsForArea(out.area, 0, 25000);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = inner.top; y < inner.bottom; ++y)
        for (int x = inner.left; x < inner.right; ++x)
            for (int c = first; c < end; ++c) {
                T const* centre = TypedSample<T>(in, x, y, c);
                float gx = 0.0f;
                float gy = 0.0f;
                for (int i = 0; i < xCount; ++i)
                    gx += xWeights[size_t(i)] * float(centre[xOffsets[size_t(i)]]);
                for (int i = 0; i < yCount; ++i)
                    gy += yWeights[size_t(i)] * float(centre[yOffsets[size_t(i)]]);
                result(x, y, c, gx, gy);
            }
    if (!needsBorderPass)
        return true;

    int const side = kernelRows;
    int const half = side / 2;
    // Here a window can reach past the input, so each tap's row and column goes through
    // mirrorCoordinate, with the first and last valid coordinates as limits, instead of using the
    // ready offsets.
    IntRect const bounds = in.area;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = area.top; y < area.bottom; ++y) {
        bool const innerRow = y >= inner.top && y < inner.bottom;
        for (int x = area.left; x < area.right; ++x) {
            // Inner pixels must be skipped: their blurred value has already been replaced, and a
            // second visit would mix the source in twice.
            if (innerRow && x >= inner.left && x < inner.right)
                continue;
            for (int c = first; c < end; ++c) {
                float gx = 0.0f;
                float gy = 0.0f;
                for (int u = 0; u < side; ++u) {
                    int const r = mirrorCoordinate(y + u - half, bounds.top, bounds.bottom - 1);
                    for (int v = 0; v < side; ++v) {
                        int const q = mirrorCoordinate(x + v - half, bounds.left, bounds.right - 1);
                        float const s = float(*TypedSample<T>(in, q, r, c));
                        size_t const k = size_t(u) * size_t(side) + size_t(v);
                        gx += kernelValues[k] * s;
                        gy += secondKernelValues[k] * s;
                    }
                }
                result(x, y, c, gx, gy);
            }
        }
    }
    return true;
}

// Moves each source sample away from its blurred value, which it reads from outImg and then
// overwrites with the result. The weight falls as the difference grows beyond the noise, so strong
// edges are boosted less than faint detail.
template <typename T>
bool GradientNoiseFilter2D::filter_EvarianceModel_RGB_Sharpen()
{
    if (!checkImages(false))
        return false;
    BFImageBuffer const& in = *inImg;
    BFImageBuffer const& out = *outImg;
    int first = 0;
    int end = 0;
    float amount = 0.0f;
    if (!channelRange(in, first, end, amount) || end > 3)
        return false;
    for (int c = first; c < end; ++c)
        if (!varianceTables[c])
            return false;
    // A gain of 1 gives no boost and returns the source, 2 adds the whole weighted difference, and
    // a gain below 1 pulls the sample towards the blur.
    float const boost = gain - 1.0f;
    float const top = 65535.0f;
    IntRect const area = processingArea;
    int const threads = threadsForArea(out.area, 0, 25000);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = first; c < end; ++c) {
                float const p = float(*TypedSample<T>(in, x, y, c));
                T* o = TypedSample<T>(out, x, y, c);
                float const d = p - float(*o);
                float const v = varianceTables[c][varianceIndex(p)];
                // With d = 20 and v = 100 the exponent is -0.5 x 4 / 4 = -0.5 and w is about
                // 0.607. For p = 1000 and a boost of 1 the result is about 1012.1, stored as 1012
                // in 16 bits because the cast drops the fraction.
                float const w = std::exp(-0.5f * (d * d / (v >= 1.0f ? v : 1.0f)) / 4.0f);
                float const r = p + boost * w * d;
                // Converting an out-of-range float to a 16-bit integer is undefined, so the value
                // is limited first, and NaN becomes 0. Float samples are stored without limits.
                if (sizeof(T) == 2)
                    *o = T(r > 0.0f ? (r < top ? r : top) : 0.0f);
                else
                    *o = T(r);
            }
    return true;
}

bool GradientNoiseFilter2D::Create_the_noise_field(BFImageBufferPtr const& image, bool uniform, float sigma)
{
    if (!image || !image->data || image->bytesPerSample != 4 || image->organization.IsPlanar())
        return false;
    BFImageBuffer const& field = *image;
    IntRect const area = field.area;
    int const seed = noiseSeed;
    int const threads = threadsForArea(area, 0, 25000);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = area.top; y < area.bottom; ++y) {
        // Each row has its own generator, seeded from the noise seed and the row, so the field is
        // the same for any number of threads.
        MinimalStandardRandom random(rowSeed(seed, y));
        for (int x = area.left; x < area.right; ++x) {
            float value;
            if (uniform) {
                // Spans 1.5 sigma to either side of the noise level: sigma 100 gives values from
                // about 14850 to 15150.
                value = float(double(sigma) * 3.0 * (double(random.Next()) * kUnitScale - 0.5) + kNoiseLevel);
            } else {
                // The sum of twelve draws from 0..1 has mean 6 and variance 1 and is close to
                // normal, so subtracting 6 and scaling by sigma gives the wanted deviation without
                // a logarithm or a root.
                double sum = 0.0;
                for (int i = 0; i < 12; ++i)
                    sum += double(random.Next()) * kUnitScale;
                value = float((sum - 6.0) * double(sigma) + kNoiseLevel);
            }
            *TypedSample<float>(field, x, y, 0) = value;
        }
    }
    return true;
}

// Subtracts a blurred copy of a noise field from the field itself, so that mainly its fine grain
// remains, and adds that to the image in place. The bound on spread keeps the kernel size below
// within the range of int.
bool GradientNoiseFilter2D::AdditiveBlueNoise(BFImageBufferPtr const& image, bool uniform, float sigma,
                                              float spread)
{
    if (!image || !image->data || (image->bytesPerSample != 2 && image->bytesPerSample != 4) ||
        image->organization.IsPlanar() || !std::isfinite(sigma) || !(spread > 0.0f) || !(spread < 1.0e5f))
        return false;
    if (sigma == 0.0f)
        return true; // a flat field and no offset: nothing to add
    BFImageBuffer const& target = *image;
    IntRect const area = target.area;
    BFImageBufferPtr noise = noisePlane(area);
    BFImageBufferPtr blurred = noisePlane(area);
    if (!Create_the_noise_field(noise, uniform, sigma))
        return false;
    GaussianFilterSep blur;
    copySettingsTo(blur);
    blur.computeMode = 0;
    if (!blur.setKernelSize(int(5.0f * spread), spread) || !blur.setImages(noise, blurred, area) || !blur.filter())
        return false;
    float const offset = sigma * blueNoiseOffset * 3.0f;
    float const top = float(target.maxValue);
    bool const shortSamples = target.bytesPerSample == 2;
    int const channels = target.organization.colorChannels;
    int const threads = threadsForArea(area, 2, 25000);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            // One value serves all colour channels of a pixel, so the grain shifts them equally,
            // apart from clamping. An alpha channel is not touched, because the loop stops at the
            // colour channels.
            float const n = *TypedSample<float>(*noise, x, y, 0) - *TypedSample<float>(*blurred, x, y, 0) + offset;
            for (int c = 0; c < channels; ++c) {
                if (shortSamples) {
                    uint16_t* s = TypedSample<uint16_t>(target, x, y, c);
                    *s = uint16_t(std::min(std::max(float(*s) + n, 0.0f), top));
                } else {
                    float* s = TypedSample<float>(target, x, y, c);
                    *s = std::min(std::max(*s + n, 0.0f), top);
                }
            }
        }
    return true;
}

// The template bodies are defined in this source file, so these instantiations provide the two
// sample types to callers elsewhere. smooth needs no line of its own, because the three smoothing
// wrappers instantiate it.
template bool GradientNoiseFilter2D::filter_SignalIndependent<uint16_t>();
template bool GradientNoiseFilter2D::filter_SignalIndependent<float>();
template bool GradientNoiseFilter2D::filter_EvarianceModel_RGB<uint16_t>();
template bool GradientNoiseFilter2D::filter_EvarianceModel_RGB<float>();
template bool GradientNoiseFilter2D::filter_EvarianceModel_LCC<uint16_t>();
template bool GradientNoiseFilter2D::filter_EvarianceModel_LCC<float>();
template bool GradientNoiseFilter2D::filter_EvarianceModel_RGB_Sharpen<uint16_t>();
template bool GradientNoiseFilter2D::filter_EvarianceModel_RGB_Sharpen<float>();
