// Whole-image conversions of the colour manager.
#include "ColorManager.h"

#include "BFImageBuffer.h"
#include "ColorSpaceConversion.h"
#include "ColorTransformWrapper.h"
#include "JobThreadShare.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kMinimumParallelPixels = 25000;

float maximumOf(const BFImageBuffer& buffer)
{
    return buffer.maxValue > 0 ? float(buffer.maxValue) : float(GetDefaultMaxChannelValue(buffer.bytesPerSample));
}

// The buffer fits one side of the transform: sample size, alpha, colour
// samples, interleaved pixels packed as Little CMS expects, and for 16-bit
// samples the maximum the format scales by.
bool fits(const BFImageBuffer& buffer, const ColorManager::ColorTransformWrapper::Format& format, int channels)
{
    const PixelOrganization& org = buffer.organization;
    if (!buffer.data || buffer.IsPlanar() || buffer.bytesPerSample != format.bytesPerSample
        || org.hasAlpha != format.hasAlpha || org.colorChannels != channels || org.ColorStart() != 0
        || buffer.channelStep != 1 || buffer.pixelStep != channels + (org.hasAlpha ? 1 : 0))
        return false;
    if (buffer.bytesPerSample == 2 && buffer.maxValue != format.maxValue)
        return false;
    return true;
}

float sampleAt(const void* row, int bytes, int64_t i)
{
    switch (bytes) {
    case 1: return static_cast<const uint8_t*>(row)[i];
    case 2: return static_cast<const uint16_t*>(row)[i];
    default: return static_cast<const float*>(row)[i];
    }
}

void storeAt(void* row, int bytes, int64_t i, float v, float maximum)
{
    if (bytes == 4) {
        static_cast<float*>(row)[i] = v * maximum;
        return;
    }
    const float top = bytes == 1 ? 255.0f : 65535.0f;
    const float scaled = std::min(top, std::max(0.0f, std::floor(v * maximum + 0.5f)));
    if (bytes == 1)
        static_cast<uint8_t*>(row)[i] = uint8_t(scaled);
    else
        static_cast<uint16_t*>(row)[i] = uint16_t(scaled);
}

// The pixels the tables left over, gathered so that Little CMS converts them
// in one call, and put back.
void runLeftOver(const ColorManager::ColorTransformWrapper& transform, const std::vector<float>& in, int inStep,
                 std::vector<float>& out, int outStep, const std::vector<int>& leftOver, std::vector<float>& spareIn,
                 std::vector<float>& spareOut)
{
    if (leftOver.empty())
        return;
    spareIn.resize(leftOver.size() * size_t(inStep));
    spareOut.resize(leftOver.size() * size_t(outStep));
    for (size_t i = 0; i < leftOver.size(); ++i)
        std::copy_n(&in[size_t(leftOver[i]) * size_t(inStep)], inStep, &spareIn[i * size_t(inStep)]);
    transform.runFloat(spareIn.data(), spareOut.data(), int(leftOver.size()));
    for (size_t i = 0; i < leftOver.size(); ++i)
        std::copy_n(&spareOut[i * size_t(outStep)], outStep, &out[size_t(leftOver[i]) * size_t(outStep)]);
}

// Rows through float samples 0..1 on both sides of a float transform.
void convertStagedRows(const ColorManager::ColorTransformWrapper& transform, const BFImageBuffer& source,
                       BFImageBuffer& destination, const IntRect& area, int channels)
{
    const bool sourceAlpha = source.organization.hasAlpha;
    const bool destinationAlpha = destination.organization.hasAlpha;
    const int inStep = channels + (sourceAlpha ? 1 : 0);
    const int outStep = channels + (destinationAlpha ? 1 : 0);
    const float inMax = maximumOf(source);
    const float inScale = 1.0f / inMax;
    const bool integerSource = source.bytesPerSample != 4;
    const float outMax = maximumOf(destination);
    const int width = area.Width();
    const int threads =
        JobThreadShare::limit(ColorSpaceConversion::instance().threadsForArea(area, 8, kMinimumParallelPixels));
    // Rows take the tables; the pixels they leave over take Little CMS,
    // whose float results keep values outside 0..1. Integer samples clip at
    // their maximum unless it is below the sample type's top.
    const MatrixShaperRows* tables = transform.floatRows();
    using Clipping = MatrixShaperRows::Clipping;
    const Clipping clipping = destination.bytesPerSample == 4 ? Clipping::None
                              : outMax >= (destination.bytesPerSample == 1 ? 255.0f : 65535.0f)
                                  ? Clipping::AtBlackAndWhite
                                  : Clipping::AtBlack;
    // Integer samples look their source curves up by code; a blend over
    // white first makes values of its own.
    const MatrixShaperRows::Codes* codes =
        tables && !(sourceAlpha && !destinationAlpha) && source.bytesPerSample != 4 ? transform.decodedCodes() : nullptr;
    if (codes && codes->scale != inScale)
        codes = nullptr;
#pragma omp parallel num_threads(threads)
    {
        std::vector<float> in(size_t(width) * size_t(inStep));
        std::vector<float> out(size_t(width) * size_t(outStep));
        std::vector<double> linear(codes ? size_t(width) * 3 : 0);
        std::vector<int> leftOver;
        std::vector<float> spareIn;
        std::vector<float> spareOut;
        // Rows in small chunks as threads come free, as in the engine.
#pragma omp for schedule(dynamic, 4)
        for (int y = area.top; y < area.bottom; ++y) {
            const void* s = static_cast<const char*>(source.data)
                            + (int64_t(y - source.area.top) * source.rowStep
                               + int64_t(area.left - source.area.left) * source.pixelStep) * source.bytesPerSample;
            void* d = static_cast<char*>(destination.data)
                      + (int64_t(y - destination.area.top) * destination.rowStep
                         + int64_t(area.left - destination.area.left) * destination.pixelStep)
                            * destination.bytesPerSample;
            // Rows by code read their samples again only for what they leave
            // over and for opacity.
            const auto readRow = [&] {
                for (int64_t i = 0; i < int64_t(width) * inStep; ++i)
                    in[size_t(i)] = sampleAt(s, source.bytesPerSample, i) * inScale;
            };
            if (!codes)
                readRow();
            if (sourceAlpha && !destinationAlpha)
                for (int k = 0; k < width; ++k) {
                    float* p = &in[size_t(k) * size_t(inStep)];
                    if (integerSource) {
                        // In the source's own codes, truncated as the
                        // integer rows blend.
                        const int64_t i = int64_t(k) * inStep;
                        const float a = float(double(sampleAt(s, source.bytesPerSample, i + channels)) / double(inMax));
                        for (int c = 0; c < channels; ++c) {
                            const float v = sampleAt(s, source.bytesPerSample, i + c) * a + (1.0f - a) * inMax;
                            p[c] = std::min(inMax, std::max(0.0f, std::trunc(v))) * inScale;
                        }
                        continue;
                    }
                    const float a = p[channels];
                    for (int c = 0; c < channels; ++c)
                        p[c] = p[c] * a + (1.0f - a);
                }
            if (codes) {
                leftOver.clear();
                for (int k = 0; k < width; ++k)
                    for (int c = 0; c < 3; ++c)
                        linear[size_t(k) * 3 + size_t(c)] =
                            codes->linear[size_t(c)][size_t(sampleAt(s, source.bytesPerSample, int64_t(k) * inStep + c))];
                tables->runLinear(linear.data(), out.data(), outStep, width, clipping, leftOver);
                if (!leftOver.empty() || (destinationAlpha && sourceAlpha))
                    readRow();
                runLeftOver(transform, in, inStep, out, outStep, leftOver, spareIn, spareOut);
            } else if (tables) {
                leftOver.clear();
                tables->run(in.data(), inStep, out.data(), outStep, width, clipping, leftOver);
                runLeftOver(transform, in, inStep, out, outStep, leftOver, spareIn, spareOut);
            } else {
                transform.runFloat(in.data(), out.data(), width);
            }
            for (int k = 0; k < width; ++k) {
                for (int c = 0; c < channels; ++c)
                    storeAt(d, destination.bytesPerSample, int64_t(k) * outStep + c, out[size_t(k) * outStep + size_t(c)],
                            outMax);
                if (destinationAlpha) {
                    const float a = sourceAlpha ? in[size_t(k) * inStep + size_t(channels)] : 1.0f;
                    // Integers truncated, as on the other paths; between
                    // integer buffers the exact quotient of the two maxima.
                    float v = destination.bytesPerSample == 4 ? a : std::trunc(std::min(a, 1.0f) * outMax) / outMax;
                    if (sourceAlpha && integerSource && destination.bytesPerSample != 4) {
                        const uint64_t code = uint64_t(sampleAt(s, source.bytesPerSample, int64_t(k) * inStep + channels));
                        const uint64_t quotient = code * uint64_t(outMax) / uint64_t(inMax);
                        v = float(std::min(double(quotient), double(outMax)) / double(outMax));
                    }
                    storeAt(d, destination.bytesPerSample, int64_t(k) * outStep + channels, v, outMax);
                }
            }
        }
    }
}

template <typename T>
T* rowStart(const BFImageBuffer& buffer, const IntRect& area, int y)
{
    return TypedSample<T>(buffer, area.left, y, 0);
}

// The colour samples of a row with alpha blended over white (the maximum).
template <typename T>
void compositeOverWhite(const T* in, T* out, int count, int channels, float maximum)
{
    const int step = channels + 1;
    for (int k = 0; k < count; ++k) {
        const T* s = in + k * step;
        T* d = out + k * step;
        const float a = float(double(s[channels]) / double(maximum));
        for (int c = 0; c < channels; ++c) {
            const float v = float(s[c]) * a + (1.0f - a) * maximum;
            d[c] = std::is_floating_point<T>::value ? T(v) : T(std::min(maximum, std::max(0.0f, std::trunc(v))));
        }
        d[channels] = s[channels];
    }
}

template <typename S, typename D>
void copyAlpha(const S* in, D* out, int count, int inStep, int outStep, int channels, float inMax, float outMax,
               bool sourceAlpha)
{
    for (int k = 0; k < count; ++k) {
        D& alpha = out[k * outStep + channels];
        if (!sourceAlpha) {
            alpha = D(outMax);
            continue;
        }
        const double v = double(in[k * inStep + channels]) * double(outMax) / double(inMax);
        if (std::is_floating_point<D>::value)
            alpha = D(v);
        else
            alpha = D(std::min(double(outMax), std::max(0.0, std::trunc(v))));
    }
}

template <typename S>
void copyAlphaTo(const S* in, void* out, int destinationBytes, int count, int inStep, int outStep, int channels,
                 float inMax, float outMax, bool sourceAlpha)
{
    switch (destinationBytes) {
    case 1:
        copyAlpha(in, static_cast<uint8_t*>(out), count, inStep, outStep, channels, inMax, outMax, sourceAlpha);
        break;
    case 2:
        copyAlpha(in, static_cast<uint16_t*>(out), count, inStep, outStep, channels, inMax, outMax, sourceAlpha);
        break;
    default:
        copyAlpha(in, static_cast<float*>(out), count, inStep, outStep, channels, inMax, outMax, sourceAlpha);
        break;
    }
}

template <typename S>
void convertRows(const ColorManager::ColorTransformWrapper& transform, const BFImageBuffer& source,
                 BFImageBuffer& destination, const IntRect& area, int channels)
{
    const bool sourceAlpha = source.organization.hasAlpha;
    const bool destinationAlpha = destination.organization.hasAlpha;
    const bool composite = sourceAlpha && !destinationAlpha;
    const float inMax = maximumOf(source);
    const float outMax = maximumOf(destination);
    const int width = area.Width();
    const int threads =
        JobThreadShare::limit(ColorSpaceConversion::instance().threadsForArea(area, 8, kMinimumParallelPixels));
#pragma omp parallel num_threads(threads)
    {
        std::vector<S> blended(composite ? size_t(width) * size_t(channels + 1) : 0);
#pragma omp for schedule(dynamic, 4)
        for (int y = area.top; y < area.bottom; ++y) {
            const S* in = rowStart<S>(source, area, y);
            void* out = static_cast<char*>(destination.data)
                        + (int64_t(y - destination.area.top) * destination.rowStep
                           + int64_t(area.left - destination.area.left) * destination.pixelStep)
                              * destination.bytesPerSample;
            const S* colour = in;
            if (composite) {
                compositeOverWhite(in, blended.data(), width, channels, inMax);
                colour = blended.data();
            }
            transform.run(colour, out, width);
            if (destinationAlpha)
                copyAlphaTo(in, out, destination.bytesPerSample, width, int(source.pixelStep),
                            int(destination.pixelStep), channels, inMax, outMax, sourceAlpha);
        }
    }
}

void copyRows(const BFImageBuffer& source, BFImageBuffer& destination, const IntRect& area)
{
    const size_t bytes = size_t(area.Width()) * size_t(source.pixelStep) * sizeof(float);
    for (int y = area.top; y < area.bottom; ++y)
        std::memcpy(rowStart<float>(destination, area, y), rowStart<float>(source, area, y), bytes);
}

} // namespace

bool ColorManager::transformImage(const ColorTransformPtr& transform, const BFImageBuffer& source,
                                  BFImageBuffer& destination)
{
    if (!transform)
        return false;
    const int channels = transform->colorChannels();
    if (!fits(source, transform->sourceFormat(), channels)
        || !fits(destination, transform->destinationFormat(), channels))
        return false;
    const IntRect area = destination.area.Intersection(source.area);
    if (area.IsEmpty())
        return true;

    // The engine runs the profiles' own curves and matrix into 8-bit
    // buffers, where its tables are exact to the last code. Float results
    // stay with Little CMS, which keeps values outside 0..1; compositing over
    // white is Little CMS's path only, so that an image converts the same
    // whichever path takes it.
    const bool composite = source.organization.hasAlpha && !destination.organization.hasAlpha;
    // Float to float of one layout without a profile is a copy of the rows,
    // as Little CMS's own format-only transform gives them.
    if (transform->changesFormatOnly() && source.bytesPerSample == 4 && destination.bytesPerSample == 4
        && source.organization.hasAlpha == destination.organization.hasAlpha) {
        copyRows(source, destination, area);
        return true;
    }
    // The engine's copy within one space leaves alpha alone, so alpha that
    // has to be written stays on the rows below.
    const MatrixShaperDescription& description = transform->description();
    const bool engineWritesAlpha = !destination.organization.hasAlpha
                                   || description.sourceColorSpace != description.destinationColorSpace;
    if (transform->isMatrixShaper() && !composite && destination.bytesPerSample == 1 && engineWritesAlpha
        && ColorSpaceConversion::instance().convertImage(source, destination, description, true))
        return true;
    // 16-bit samples and 16-bit maxima without a format of their own go
    // through float rows.
    // Float images between two RGB matrix-shaper profiles take the tables
    // too; what they leave over (values outside 0..1) stays with Little CMS.
    const bool floatTables = source.bytesPerSample == 4 && destination.bytesPerSample == 4
                             && transform->floatRows() != nullptr;
    if (transform->convertsThroughFloats() || floatTables) {
        convertStagedRows(*transform, source, destination, area, channels);
        return true;
    }
    switch (source.bytesPerSample) {
    case 1:
        convertRows<uint8_t>(*transform, source, destination, area, channels);
        break;
    case 2:
        convertRows<uint16_t>(*transform, source, destination, area, channels);
        break;
    default:
        convertRows<float>(*transform, source, destination, area, channels);
        break;
    }
    return true;
}
