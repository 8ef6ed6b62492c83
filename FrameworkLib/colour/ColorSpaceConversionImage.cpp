// Whole-image conversions: the table-and-matrix converter, the dispatcher
// between colour-space codes, sample-type copies, the linear ROMM and tone
// curve steps and the matrix-shaper converter.
#include "ColorSpaceConversion.h"

#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceRows.h"
#include "MatrixShaperCodeRow.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

using namespace ColorSpaceRows;

namespace {

// N is the entry count of the engine's lookup tables and kTop the position of their last entry.
// Linear values are multiplied by kTop to become table positions, so a table of another length
// must not be mixed in.
constexpr int N = ColorSpaceConversion::kLutSize;
constexpr float kTop = float(N - 1);

// One, two and four bytes stand for uint8_t, uint16_t and float throughout. The switches on
// bytesPerSample treat their default branch as float, so this check has to come before them.
bool isSampleSize(int bytes)
{
    return bytes == 1 || bytes == 2 || bytes == 4;
}

// Position p in 0 .. N-1 (NaN at 0) read from table with linear interpolation;
// the last entry is reached at p = N-1.
inline float interpolate(const float* table, float p)
{
    // The negated comparison also catches NaN, which would pass a test for p <= 0 and then be
    // converted to an index.
    if (!(p > 0.0f))
        return table[0];
    // Returning here keeps i + 1 inside the table below: at p = N-1 the interpolation would read
    // entry N.
    if (p >= kTop)
        return table[N - 1];
    const int i = int(p);
    const float t = p - float(i);
    return table[i] + (table[i + 1] - table[i]) * t;
}

// Clamps a position to 0 .. N-1 with NaN going to 0, so the result can be turned into an index
// without a further check.
inline float toIndex(float v)
{
    if (!(v > 0.0f))
        return 0.0f;
    return v < kTop ? v : kTop;
}

template <typename D>
inline D storeInteger(float v, float maximum)
{
    const float scaled = v * maximum + 0.5f;
    const float high = float(std::numeric_limits<D>::max());
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= high ? D(high) : D(scaled);
}

// Writes an encoded value (0..1) into a destination sample.
struct Encoder
{
    // Borrowed, not owned: the space has to outlive the encoder. Its from_linear table must hold N
    // entries, which the converters check before they build an encoder.
    const ColorSpaceConversion::GenericSpace* space;
    float maximum;
    bool byteTable; // 8-bit samples of maximum 255 read the rounded byte table

    // The index argument is a linear value already multiplied by kTop, that is, a table position.
    // It may lie outside 0 .. N-1, as a matrix can produce negative or too large results, and is
    // clamped here.
    template <typename D>
    inline void store(D* out, float index) const
    {
        const float p = toIndex(index);
        // These are ordinary ifs, so each branch has to compile for every D even where it can't be
        // reached. Adding 0.5 picks the nearest entry, and since p is at most N-1 the index stays
        // inside the table.
        if (std::is_same<D, uint8_t>::value && byteTable) {
            *out = D(space->from_linear_8[size_t(int(p + 0.5f))]);
            return;
        }
        const float e = interpolate(space->from_linear.data(), p);
        // Float samples are scaled but not rounded or clamped.
        if (std::is_floating_point<D>::value)
            *out = D(maximum == 1.0f ? e : e * maximum);
        else
            *out = storeInteger<D>(e, maximum);
    }
};

// One row without a precomputed table: scale each sample to a position, decode it to linear light,
// apply the row-major 3x3 matrix, then encode. Steps count samples, not bytes. The first three
// samples of a pixel are taken as its colour.
template <typename S, typename D>
void convertSpaceRow(const S* in, D* out, int count, int64_t inStep, int64_t outStep, float scaleIn,
                     const float* decode, const float* matrix, const Encoder& encoder)
{
    for (int k = 0; k < count; ++k) {
        const S* s = in + k * inStep;
        // All three channels are read into locals before the first store. Converting a buffer onto
        // itself depends on that, because each output mixes all three inputs.
        const float r = interpolate(decode, toIndex(float(s[0]) * scaleIn));
        const float g = interpolate(decode, toIndex(float(s[1]) * scaleIn));
        const float b = interpolate(decode, toIndex(float(s[2]) * scaleIn));
        D* d = out + k * outStep;
        encoder.store(d + 0, (matrix[0] * r + matrix[1] * g + matrix[2] * b) * kTop);
        encoder.store(d + 1, (matrix[3] * r + matrix[4] * g + matrix[5] * b) * kTop);
        encoder.store(d + 2, (matrix[6] * r + matrix[7] * g + matrix[8] * b) * kTop);
    }
}

// The same as convertSpaceRow for integer samples, each decoded through
// linear[sample], which holds what the decode table gives for every value.
template <typename S, typename D>
void convertSpaceRowLooked(const S* in, D* out, int count, int64_t inStep, int64_t outStep, const float* linear,
                           const float* matrix, const Encoder& encoder)
{
    for (int k = 0; k < count; ++k) {
        const S* s = in + k * inStep;
        const float r = linear[s[0]];
        const float g = linear[s[1]];
        const float b = linear[s[2]];
        D* d = out + k * outStep;
        encoder.store(d + 0, (matrix[0] * r + matrix[1] * g + matrix[2] * b) * kTop);
        encoder.store(d + 1, (matrix[3] * r + matrix[4] * g + matrix[5] * b) * kTop);
        encoder.store(d + 2, (matrix[6] * r + matrix[7] * g + matrix[8] * b) * kTop);
    }
}

// Picks between the two row routines for one pair of sample types. Both give the same values; they
// differ only in when the decode curve is evaluated.
template <typename S, typename D>
void convertSpaceRows(ColorSpaceConversion& engine, const BFImageBuffer& src, BFImageBuffer& dst, const IntRect& area,
                      const float* decode, const float* matrix, const Encoder& encoder)
{
    // Maps the source maximum to the last table position, so an 8-bit sample of 255 with maximum
    // 255 lands on N-1 and 0 on entry 0.
    const float scaleIn = kTop / maximumOf(src);
    // This has to be if constexpr: a float sample can't index an array, so the looked-up row must
    // not be instantiated for it.
    if constexpr (std::is_integral<S>::value) {
        // Integer samples take few values: each is decoded once, into a table
        // read per sample, when the area has more samples than it has entries.
        constexpr size_t values = size_t(std::numeric_limits<S>::max()) + 1;
        // For 8-bit samples the table has 256 entries, so 86 pixels (258 samples) use it and 85
        // pixels (255 samples) do not. For 16-bit samples the limit is 65536, passed at 21846
        // pixels. The 64-bit product keeps large images from overflowing.
        if (uint64_t(area.Width()) * uint64_t(area.Height()) * 3 > values) {
            std::vector<float> linear(values);
            // The table covers the whole range of S, not just values up to the image maximum, so a
            // stray larger sample still has an entry; toIndex holds it at the top of the curve.
            for (size_t v = 0; v < values; ++v)
                linear[v] = interpolate(decode, toIndex(float(S(v)) * scaleIn));
            forRows(engine, area, 8, [&](int y) {
                convertSpaceRowLooked(pixelAt<S>(src, area.left, y), pixelAt<D>(dst, area.left, y), area.Width(),
                                      src.pixelStep, dst.pixelStep, linear.data(), matrix, encoder);
            });
            return;
        }
    }
    forRows(engine, area, 8, [&](int y) {
        convertSpaceRow(pixelAt<S>(src, area.left, y), pixelAt<D>(dst, area.left, y), area.Width(), src.pixelStep,
                        dst.pixelStep, scaleIn, decode, matrix, encoder);
    });
}

// Second half of a two-step dispatch: the source type is already fixed and the destination type is
// chosen here, which gives nine combinations in all.
template <typename S>
void convertSpaceRowsFrom(ColorSpaceConversion& engine, const BFImageBuffer& src, BFImageBuffer& dst,
                          const IntRect& area, const float* decode, const float* matrix, const Encoder& encoder)
{
    switch (dst.bytesPerSample) {
    case 1:
        convertSpaceRows<S, uint8_t>(engine, src, dst, area, decode, matrix, encoder);
        break;
    case 2:
        convertSpaceRows<S, uint16_t>(engine, src, dst, area, decode, matrix, encoder);
        break;
    default:
        convertSpaceRows<S, float>(engine, src, dst, area, decode, matrix, encoder);
        break;
    }
}

} // namespace

// Only counts and sizes are judged here. Interleaving, equal channel counts and alpha are checked
// separately by convert_space_image.
bool ColorSpaceConversion::can_convert_space_image(int sourceSampleSize, int destinationSampleSize,
                                                   int sourceChannels, int destinationChannels)
{
    return sourceChannels >= 3 && destinationChannels >= 3 && isSampleSize(sourceSampleSize)
           && isSampleSize(destinationSampleSize);
}

// Equal start addresses mean that the opacity samples are already in place, so there is nothing to
// copy.
bool ColorSpaceConversion::copies_opacity_inline(const void* sourceStart, bool sourceAlpha,
                                                 const void* destinationStart, bool destinationAlpha)
{
    return sourceAlpha && destinationAlpha && sourceStart != destinationStart;
}

// Core of the table conversions: decode with decodeTable (N entries), multiply by matrix (nine
// values, row by row), encode with destinationSpace. It leaves the destination's colour-space
// label alone, so callers that need a new label set it themselves.
bool ColorSpaceConversion::convert_space_image(const BFImageBuffer& src, BFImageBuffer& dst, const float* decodeTable,
                                               const float* matrix, const GenericSpace& destinationSpace,
                                               bool copyOpacity)
{
    const PixelOrganization& so = src.organization;
    const PixelOrganization& d_o = dst.organization;
    // All refusals happen before the first write. A destination with alpha needs a source with
    // alpha, but a source may carry alpha that the destination lacks.
    if (!isInterleaved(src) || !isInterleaved(dst)
        || !can_convert_space_image(src.bytesPerSample, dst.bytesPerSample, so.colorChannels, d_o.colorChannels)
        || so.colorChannels != d_o.colorChannels || (d_o.hasAlpha && !so.hasAlpha) || !decodeTable || !matrix
        || destinationSpace.from_linear.size() != size_t(N))
        return false;
    // Only the overlap of the two areas is converted; destination pixels outside it keep their
    // values.
    const IntRect area = dst.area.Intersection(src.area);
    const float dstMax = maximumOf(dst);
    // The byte table holds finished samples for a maximum of 255, so any other 8-bit maximum has
    // to take the interpolated path and be scaled there.
    const Encoder encoder{&destinationSpace, dstMax,
                          dst.bytesPerSample == 1 && dstMax == 255.0f && destinationSpace.from_linear_8.size() == size_t(N)};
    switch (src.bytesPerSample) {
    case 1:
        convertSpaceRowsFrom<uint8_t>(*this, src, dst, area, decodeTable, matrix, encoder);
        break;
    case 2:
        convertSpaceRowsFrom<uint16_t>(*this, src, dst, area, decodeTable, matrix, encoder);
        break;
    default:
        convertSpaceRowsFrom<float>(*this, src, dst, area, decodeTable, matrix, encoder);
        break;
    }
    // Opacity is a separate pass over the image, and its failure becomes the result even though
    // the colours have been written by then.
    if (copyOpacity && so.hasAlpha && d_o.hasAlpha && !area.IsEmpty())
        return copy_opacity(src, dst);
    return true;
}

namespace {

// Position of the pixel that convert_space_image_traced prints, shared by all engines in the
// process. It counts from the corner of the converted area, not from the image origin, and starts
// at row 0, column 1.
std::atomic<int> traceRow{0};
std::atomic<int> traceColumn{1};

// Returns the raw stored number without dividing by the maximum, so an 8-bit 200 comes back as
// 200.0.
float sampleAt(const BFImageBuffer& b, int x, int y, int c)
{
    switch (b.bytesPerSample) {
    case 1:
        return float(*TypedSample<uint8_t>(b, x, y, c));
    case 2:
        return float(*TypedSample<uint16_t>(b, x, y, c));
    default:
        return *TypedSample<float>(b, x, y, c);
    }
}

// Three encoded values (0..1) stored like convert_space_image stores them.
void storeEncoded(BFImageBuffer& b, int x, int y, const float* q, const Encoder& encoder)
{
    // q holds linear results already multiplied by kTop, as Encoder::store expects, and not
    // clamped yet.
    for (int c = 0; c < 3; ++c) {
        switch (b.bytesPerSample) {
        case 1:
            encoder.store(TypedSample<uint8_t>(b, x, y, c), q[c]);
            break;
        case 2:
            encoder.store(TypedSample<uint16_t>(b, x, y, c), q[c]);
            break;
        default:
            encoder.store(TypedSample<float>(b, x, y, c), q[c]);
            break;
        }
    }
}

void printTriplet(int row, int column, const float* v, const char* label)
{
    std::printf("%d,%d,   %f   %f  %f   %s\n", row, column, double(v[0]), double(v[1]), double(v[2]), label);
    std::putchar('\n');
}

} // namespace

void ColorSpaceConversion::setTracePixel(int row, int column)
{
    traceRow = row;
    traceColumn = column;
}

// Does the work of convert_space_image one pixel at a time, keeping every intermediate value so
// that the chosen pixel can be printed. It always decodes by interpolation and handles opacity in
// the same loop. Any change to the arithmetic of the row routines has to be repeated here, or the
// trace stops describing them.
bool ColorSpaceConversion::convert_space_image_traced(const BFImageBuffer& src, BFImageBuffer& dst,
                                                      const float* decodeTable, const float* matrix,
                                                      const GenericSpace& destinationSpace)
{
    if (!isInterleaved(src) || !isInterleaved(dst) || src.organization.totalChannels <= 2
        || dst.organization.totalChannels <= 2 || !isSampleSize(src.bytesPerSample)
        || !isSampleSize(dst.bytesPerSample) || !decodeTable || !matrix
        || destinationSpace.from_linear.size() != size_t(N))
        return false;
    const IntRect area = dst.area.Intersection(src.area);
    const float srcMax = maximumOf(src);
    const float dstMax = maximumOf(dst);
    const float scaleIn = kTop / srcMax;
    const Encoder encoder{&destinationSpace, dstMax,
                          dst.bytesPerSample == 1 && dstMax == 255.0f && destinationSpace.from_linear_8.size() == size_t(N)};
    // The emptiness test comes first because an empty area has no corner pixel whose address could
    // be compared.
    const bool inlineOpacity =
        !area.IsEmpty()
        && copies_opacity_inline(src(Vector2<int>(area.left, area.top), 0), src.organization.hasAlpha,
                                 dst(Vector2<int>(area.left, area.top), 0), dst.organization.hasAlpha);
    const int sAlpha = src.organization.hasAlpha ? src.organization.AlphaIndex() : -1;
    const int dAlpha = dst.organization.hasAlpha ? dst.organization.AlphaIndex() : -1;
    // The shared position is loaded once, so a setTracePixel call during the conversion doesn't
    // move the traced pixel halfway through.
    const int tracedRow = traceRow, tracedColumn = traceColumn;
    std::vector<float> opacity(size_t(std::max(area.Width(), 0)));
    for (int r = 0; r < area.Height(); ++r) {
        const int y = area.top + r;
        for (int k = 0; k < area.Width(); ++k) {
            const int x = area.left + k;
            // r and k are offsets within the area. With an area starting at (10, 20), the default
            // position traces the image pixel x = 11, y = 20.
            const bool traced = r == tracedRow && k == tracedColumn;
            if (inlineOpacity) {
                const float stored = sampleAt(src, x, y, sAlpha);
                // Opacity is held as a fraction of the source maximum, so source and destination
                // may differ in sample size: 128 of 255 is kept as about 0.502.
                opacity[size_t(k)] = stored / srcMax;
                if (traced) {
                    if (src.bytesPerSample == 4)
                        std::printf("opacity @ %d,%d  is %f,  line value is %f\n", k, r, double(stored),
                                    double(opacity[size_t(k)]));
                    else
                        std::printf("opacity @ %d,%d  is %d,  line value is %f\n", k, r, int(stored),
                                    double(opacity[size_t(k)]));
                }
            }
            const float input[3] = {sampleAt(src, x, y, 0), sampleAt(src, x, y, 1), sampleAt(src, x, y, 2)};
            float p[3], unit[3], decoded[3], q[3], unitOut[3], whole[3];
            int j[3];
            for (int c = 0; c < 3; ++c) {
                // p is the clamped table position and unit the same value brought back to 0..1,
                // kept only for printing.
                p[c] = toIndex(input[c] * scaleIn);
                unit[c] = p[c] / kTop;
                decoded[c] = interpolate(decodeTable, p[c]);
            }
            for (int c = 0; c < 3; ++c) {
                // q is the matrix result as a position before clamping, so the trace can show
                // values outside the table. whole is q after clamping, with its fraction still
                // there, and j is its integer part.
                q[c] = (matrix[c * 3] * decoded[0] + matrix[c * 3 + 1] * decoded[1] + matrix[c * 3 + 2] * decoded[2])
                       * kTop;
                unitOut[c] = q[c] / kTop;
                whole[c] = toIndex(q[c]);
                j[c] = int(whole[c]);
            }
            storeEncoded(dst, x, y, q, encoder);
            if (inlineOpacity) {
                const float o = opacity[size_t(k)];
                if (dst.bytesPerSample == 4)
                    *TypedSample<float>(dst, x, y, dAlpha) = o * dstMax;
                else if (dst.bytesPerSample == 2)
                    *TypedSample<uint16_t>(dst, x, y, dAlpha) = uint16_t(std::min(dstMax, o * dstMax) + 0.49f);
                else
                    *TypedSample<uint8_t>(dst, x, y, dAlpha) = uint8_t(std::min(dstMax, o * dstMax) + 0.49f);
            }
            if (!traced)
                continue;
            printTriplet(r, k, input, "input pixels");
            std::printf("%d,%d,   %f   %f  %f      pixels*Nm1\n", r, k, double(p[0]), double(p[1]), double(p[2]));
            std::putchar('\n');
            std::printf("%d,%d,   %f   %f  %f      pixels/Nm1\n", r, k, double(unit[0]), double(unit[1]),
                        double(unit[2]));
            std::putchar('\n');
            std::putchar('\n');
            std::printf("%d,%d,   %f   %f  %f    input to matrix\n", r, k, double(decoded[0]), double(decoded[1]),
                        double(decoded[2]));
            std::putchar('\n');
            for (int row = 0; row < 3; ++row)
                std::printf("%f   %f   %f     matrix row %d\n", double(matrix[row * 3]), double(matrix[row * 3 + 1]),
                            double(matrix[row * 3 + 2]), row);
            std::putchar('\n');
            std::printf("%d,%d,   %f   %f  %f    output from matrix\n", r, k, double(unitOut[0]), double(unitOut[1]),
                        double(unitOut[2]));
            std::putchar('\n');
            std::printf("%d,%d,   %f   %f  %f    output from matrix * Nm1\n", r, k, double(q[0]), double(q[1]),
                        double(q[2]));
            std::putchar('\n');
            std::printf("%d,%d,   %d   %d  %d    integer pixel parts\n", r, k, j[0], j[1], j[2]);
            std::putchar('\n');
            std::printf("%d,%d,   %f   %f  %f    whole pixel parts\n", r, k, double(whole[0]), double(whole[1]),
                        double(whole[2]));
            std::putchar('\n');
            // The samples are read back from the destination, so the trace shows what was really
            // stored, after rounding and clamping.
            const float out[3] = {sampleAt(dst, x, y, 0), sampleAt(dst, x, y, 1), sampleAt(dst, x, y, 2)};
            if (dst.bytesPerSample == 4)
                std::printf("%d,%d,   %f   %f  %f   output pixel values\n", r, k, double(out[0]), double(out[1]),
                            double(out[2]));
            else
                std::printf("%d,%d,   %d   %d   %d   output pixel values\n", r, k, int(out[0]), int(out[1]),
                            int(out[2]));
            std::putchar('\n');
            if (inlineOpacity) {
                const float stored = sampleAt(dst, x, y, dAlpha);
                if (dst.bytesPerSample == 4)
                    std::printf("opacity @ %d,%d  is %f,  line value is %f\n", k, r, double(stored),
                                double(opacity[size_t(k)]));
                else
                    std::printf("%d,%d,   %d   %f   output opacity value\n", r, k, int(stored),
                                double(opacity[size_t(k)]));
                std::putchar('\n');
            }
        }
    }
    return true;
}

// Turns one source row into linear light in out, three floats per pixel, and leaves the truncated
// table positions in indices. Both arrays need room for 3 * count entries. The row counts from
// areaStart, which must point at the first pixel of the area.
bool ColorSpaceConversion::decode_row(const BFImageBuffer& source, const void* areaStart, int row, float* out,
                                      int* indices, float* opacity, int count, bool interpolateIn, bool keepOpacity,
                                      const float* decodeTable)
{
    const int size = source.bytesPerSample;
    // An unsupported sample size ends here before anything is written, so the type choice below
    // only has to tell 1, 2 and 4 bytes apart.
    if (!load_row_float(out, areaStart, row, count, source.rowStep, source.pixelStep, size))
        return false;
    const float srcMax = maximumOf(source);
    // When this condition fails the opacity array is left as it was, not filled with a default.
    if (keepOpacity && opacity && source.organization.hasAlpha) {
        const int alpha = source.organization.AlphaIndex();
        for (int k = 0; k < count; ++k) {
            // The offset is in samples, since it is applied to typed pointers, and 64-bit so that
            // large images don't overflow it.
            const int64_t at = int64_t(row) * source.rowStep + int64_t(k) * source.pixelStep + alpha;
            const float v = size == 1   ? float(static_cast<const uint8_t*>(areaStart)[at])
                            : size == 2 ? float(static_cast<const uint16_t*>(areaStart)[at])
                                        : static_cast<const float*>(areaStart)[at];
            opacity[k] = v / srcMax;
        }
    }
    const float scaleIn = kTop / srcMax;
    for (int i = 0; i < 3 * count; ++i) {
        // out holds the raw samples at this point and is overwritten in place. Without
        // interpolation the lower neighbour is taken: position 10.7 reads entry 10.
        const float p = toIndex(out[i] * scaleIn);
        indices[i] = int(p);
        out[i] = interpolateIn ? interpolate(decodeTable, p) : decodeTable[indices[i]];
    }
    return true;
}

// Unpacks the first three samples of each pixel into consecutive floats, whatever the pixel
// stride. Values aren't scaled, so the caller divides by the maximum. Strides are in samples, and
// a row stride of 0 suits a caller that already points at the row.
bool ColorSpaceConversion::load_row_float(float* out, const void* areaStart, int row, int count, int64_t rowStride,
                                          int64_t pixelStride, int sampleSize)
{
    const auto load = [&](auto* start) {
        const auto* p = start + int64_t(row) * rowStride;
        for (int k = 0; k < count; ++k)
            for (int c = 0; c < 3; ++c)
                out[k * 3 + c] = float(p[k * pixelStride + c]);
    };
    switch (sampleSize) {
    case 1:
        load(static_cast<const uint8_t*>(areaStart));
        return true;
    case 2:
        load(static_cast<const uint16_t*>(areaStart));
        return true;
    case 4:
        load(static_cast<const float*>(areaStart));
        return true;
    default:
        return false;
    }
}

// Counterpart of load_row_float. The input must already be scaled to the destination's range:
// integer samples are rounded and clamped to their type (127.5 becomes 128, 300 becomes 255 in 8
// bits), while floats are stored unchanged.
bool ColorSpaceConversion::store_row_float(void* areaStart, const float* in, int row, int count, int64_t rowStride,
                                           int64_t pixelStride, int sampleSize)
{
    const auto store = [&](auto* start) {
        using T = std::remove_pointer_t<decltype(start)>;
        T* p = start + int64_t(row) * rowStride;
        for (int k = 0; k < count; ++k)
            for (int c = 0; c < 3; ++c) {
                const float v = in[k * 3 + c];
                if (std::is_floating_point<T>::value)
                    p[k * pixelStride + c] = T(v);
                else
                    p[k * pixelStride + c] = storeInteger<T>(v, 1.0f);
            }
    };
    switch (sampleSize) {
    case 1:
        store(static_cast<uint8_t*>(areaStart));
        return true;
    case 2:
        store(static_cast<uint16_t*>(areaStart));
        return true;
    case 4:
        store(static_cast<float*>(areaStart));
        return true;
    default:
        return false;
    }
}

void ColorSpaceConversion::convertSpaceRun(const float* in, float* out, int count, int inStep, int outStep,
                                           int sourceCode, int destinationCode) const
{
    // pairMatrix either returns a matrix or returns null, in which case the one in scratch is
    // used. The scratch array therefore has to live as long as m.
    float scratch[9];
    const float* stored = pairMatrix(sourceCode, destinationCode, scratch);
    const float* m = stored ? stored : scratch;
    const float* decode = spaceFor(sourceCode).to_linear.data();
    const float* encode = spaceFor(destinationCode).from_linear.data();
    for (int k = 0; k < count; ++k) {
        const float* s = in + int64_t(k) * inStep;
        // lookup takes the value itself rather than a table position, which is why nothing is
        // multiplied by kTop here, unlike in the image routines.
        const float r = lookup(decode, s[0]), g = lookup(decode, s[1]), b = lookup(decode, s[2]);
        float* d = out + int64_t(k) * outStep;
        d[0] = lookup(encode, m[0] * r + m[1] * g + m[2] * b);
        d[1] = lookup(encode, m[3] * r + m[4] * g + m[5] * b);
        d[2] = lookup(encode, m[6] * r + m[7] * g + m[8] * b);
    }
}

void ColorSpaceConversion::ProPhotoToSRGBRun(const float* in, float* out, int count, int inStep, int outStep) const
{
    convertSpaceRun(in, out, count, inStep, outStep, ColorManager::kProPhotoRGB, ColorManager::kSRGB);
}

void ColorSpaceConversion::sRGBToProPhotoRun(const float* in, float* out, int count, int inStep, int outStep) const
{
    convertSpaceRun(in, out, count, inStep, outStep, ColorManager::kSRGB, ColorManager::kProPhotoRGB);
}

// ---- Dispatcher

bool ColorSpaceConversion::convertImage(const BFImageBuffer& source, BFImageBuffer& destination,
                                        const MatrixShaperDescription& description, bool copyOpacity)
{
    const int s = description.sourceColorSpace;
    const int d = description.destinationColorSpace;
    // Known codes on both sides take the engine's own tables (false for a
    // pair it has none for); a profile opened from ICC data or any other
    // profile takes its recorded curves and matrix.
    if (isStandardPair(s, d))
        return convertImageSpace(source, s, destination, d, copyOpacity);
    // The copyOpacity flag reaches only the table route above. convertMatrixShaper has no such
    // parameter and finishes with copy_opacity for any non-empty area.
    return convertMatrixShaper(source, destination, description);
}

// Lists the pairs that convertImageSpace can handle, and must be kept in step with its branches. A
// tone-decoded source reaches Adobe RGB, ProPhoto, wide gamut, linear ROMM and itself, but not
// sRGB.
bool ColorSpaceConversion::handlesSpacePair(int s, int d)
{
    const bool rgbSource = hasSpaceTables(s);
    const bool rgbDestination = hasSpaceTables(d);
    if (rgbSource)
        return rgbDestination || d == ColorManager::kToneDecodedProPhotoRGB || d == ColorManager::kLinearRommRGB;
    if (s == ColorManager::kToneDecodedProPhotoRGB)
        return d == ColorManager::kAdobeRGB || d == ColorManager::kProPhotoRGB || d == ColorManager::kWideGamutRGB
               || d == ColorManager::kToneDecodedProPhotoRGB || d == ColorManager::kLinearRommRGB;
    return false;
}

// Picks the route for a pair of codes, using D as the working buffer when a route has several
// steps. The special pairs are tested before the general ones, so the order of the branches
// matters. Since a later step can fail after an earlier one has written, a false result does not
// mean that D is unchanged.
bool ColorSpaceConversion::convertImageSpace(const BFImageBuffer& S, int s, BFImageBuffer& D, int d, bool f)
{
    if (!handlesSpacePair(s, d))
        return false;
    // With equal spaces no curve or matrix applies; only sample size and maximum may differ. This
    // path does not look at f.
    if (s == d)
        return convertSampleType(S, D);
    if (s == ColorManager::kToneDecodedProPhotoRGB) {
        if (d == ColorManager::kLinearRommRGB) {
            // The caller's code s is not enough here: the label stored in the source must also say
            // tone-decoded, or the image is refused.
            if (S.organization.colorSpace != ColorManager::kToneDecodedProPhotoRGB || !applyToneCurve(S, D, f))
                return false;
            D.organization.SetColorSpace(ColorManager::kLinearRommRGB);
            return true;
        }
        // Every other tone-decoded route passes through ProPhoto. This step accepts only float
        // images, so that limit holds for Adobe RGB and wide gamut destinations too.
        if (!ToneDecoded_to_ProPhoto(S, D, f))
            return false;
        if (d == ColorManager::kProPhotoRGB)
            return true;
        float scratch[9];
        const float* m = pairMatrix(ColorManager::kProPhotoRGB, d, scratch);
        // Converts D onto itself, now that it holds ProPhoto values. This works because the row
        // routines read a whole pixel before they write it.
        return convert_space_image(D, D, ProPhoto_space.to_linear.data(), m ? m : scratch, spaceFor(d), f);
    }
    if (s == ColorManager::kProPhotoRGB && d == ColorManager::kToneDecodedProPhotoRGB) {
        // Goes through linear ROMM held in D. applyInverseToneCurve then reads D as its source, so
        // on entry D must be labelled ProPhoto or embedded profile. It leaves the label for linear
        // ProPhoto behind, which is why the final label is set afterwards.
        if (!ProPhoto_to_LinearROM(S, D, f) || !applyInverseToneCurve(D, D, f))
            return false;
        D.organization.SetColorSpace(ColorManager::kToneDecodedProPhotoRGB);
        return true;
    }
    if (s == ColorManager::kProPhotoRGB && d == ColorManager::kLinearRommRGB)
        return ProPhoto_to_LinearROM(S, D, f);
    // Taken ahead of the general route because ProPhoto_to_sRGB also checks the source label and
    // relabels the destination.
    if (s == ColorManager::kProPhotoRGB && d == ColorManager::kSRGB)
        return ProPhoto_to_sRGB(S, D, f);
    if (d == ColorManager::kToneDecodedProPhotoRGB || d == ColorManager::kLinearRommRGB) {
        // The remaining RGB sources are first converted to ProPhoto in D, and the second step then
        // works on D alone. That step needs float samples in D.
        if (!convertStandardSpaces(S, s, D, ColorManager::kProPhotoRGB, f))
            return false;
        if (d == ColorManager::kLinearRommRGB)
            return ProPhoto_to_LinearROM(D, D, f);
        // ProPhoto_to_ToneDecoded refuses a D with any other label. D does hold ProPhoto values at
        // this point, so the label is brought into line; an embedded-profile label is accepted as
        // it is and kept.
        if (D.organization.colorSpace != ColorManager::kProPhotoRGB
            && D.organization.colorSpace != PixelOrganization::kColorSpaceEmbeddedProfile)
            D.organization.SetColorSpace(ColorManager::kProPhotoRGB);
        return ProPhoto_to_ToneDecoded(D, D, f);
    }
    return convertStandardSpaces(S, s, D, d, f);
}

// General route between two spaces that both have tables. Neither image's label is checked or
// changed.
bool ColorSpaceConversion::convertStandardSpaces(const BFImageBuffer& S, int s, BFImageBuffer& D, int d, bool f)
{
    float scratch[9];
    const float* m = pairMatrix(s, d, scratch);
    return convert_space_image(S, D, spaceFor(s).to_linear.data(), m ? m : scratch, spaceFor(d), f);
}

// Like the Adobe and wide gamut wrappers below, this trusts the caller about the space of s and
// leaves the label of d alone. ProPhoto_to_sRGB differs on both points.
bool ColorSpaceConversion::sRGB_to_ProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return convert_space_image(s, d, sRGB_space.to_linear.data(), mat_sRGB_to_ProPhoto, ProPhoto_space, f);
}

bool ColorSpaceConversion::Adobe_to_ProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return convert_space_image(s, d, Adobe_space.to_linear.data(), mat_Adobe_to_ProPhoto, ProPhoto_space, f);
}

bool ColorSpaceConversion::Wide_to_ProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return convert_space_image(s, d, Wide_space.to_linear.data(), mat_Wide_to_ProPhoto, ProPhoto_space, f);
}

bool ColorSpaceConversion::ProPhoto_to_Adobe(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return convert_space_image(s, d, ProPhoto_space.to_linear.data(), mat_ProPhoto_to_Adobe, Adobe_space, f);
}

bool ColorSpaceConversion::ProPhoto_to_Wide(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return convert_space_image(s, d, ProPhoto_space.to_linear.data(), mat_ProPhoto_to_Wide, Wide_space, f);
}

bool ColorSpaceConversion::ProPhoto_to_sRGB(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    if (s.organization.colorSpace != ColorManager::kProPhotoRGB)
        return false;
    // convert_space_image makes these checks too, but only after the label has been set. Testing
    // sample sizes, channels and alpha here keeps an image refused on those grounds from being
    // relabelled.
    if (!can_convert_space_image(s.bytesPerSample, d.bytesPerSample, s.organization.colorChannels,
                                 d.organization.colorChannels)
        || s.organization.colorChannels != d.organization.colorChannels
        || (d.organization.hasAlpha && !s.organization.hasAlpha))
        return false;
    d.organization.SetColorSpace(ColorManager::kSRGB);
    return convert_space_image(s, d, ProPhoto_space.to_linear.data(), mat_ProPhoto_to_sRGB, sRGB_space, f);
}

// ---- Sample types

namespace {

// Rescales colour samples from one maximum to the other without touching the opacity. Both images
// may have their colour channels at different positions within the pixel.
template <typename S, typename D>
void copySamples(ColorSpaceConversion& engine, const BFImageBuffer& src, BFImageBuffer& dst, const IntRect& area)
{
    const float high = maximumOf(dst);
    const float scale = high / maximumOf(src);
    const int channels = dst.organization.colorChannels;
    const int sFirst = src.organization.ColorStart();
    const int dFirst = dst.organization.ColorStart();
    forRows(engine, area, 8, [&](int y) {
        const S* s = pixelAt<S>(src, area.left, y) + sFirst;
        D* d = pixelAt<D>(dst, area.left, y) + dFirst;
        for (int k = 0; k < area.Width(); ++k)
            for (int c = 0; c < channels; ++c) {
                float v = float(s[k * src.pixelStep + c]) * scale;
                // The comparison sends NaN and negative values to 0. Float destinations are
                // clamped to 0 .. high as well.
                v = v > 0.0f ? std::min(high, v) : 0.0f;
                // The cast drops the fraction instead of rounding. From 16 to 8 bits the scale is
                // 255 / 65535, so 256 gives 0.996 and is stored as 0, and half of a float range
                // gives 127.5 and is stored as 127.
                d[k * dst.pixelStep + c] = D(v);
            }
    });
}

template <typename S>
void copySamplesFrom(ColorSpaceConversion& engine, const BFImageBuffer& src, BFImageBuffer& dst, const IntRect& area)
{
    switch (dst.bytesPerSample) {
    case 1:
        copySamples<S, uint8_t>(engine, src, dst, area);
        break;
    case 2:
        copySamples<S, uint16_t>(engine, src, dst, area);
        break;
    default:
        copySamples<S, float>(engine, src, dst, area);
        break;
    }
}

} // namespace

bool ColorSpaceConversion::convertSampleType(const BFImageBuffer& source, BFImageBuffer& destination)
{
    const IntRect area = destination.area.Intersection(source.area);
    // Source and destination are the same memory with the same layout, so there is nothing to do.
    // This is decided before the layout checks, so a non-interleaved image passed as its own
    // destination succeeds.
    if (!area.IsEmpty() && source.bytesPerSample == destination.bytesPerSample && source.data
        && source(Vector2<int>(area.left, area.top), 0) == destination(Vector2<int>(area.left, area.top), 0)
        && source.pixelStride == destination.pixelStride && source.rowStride == destination.rowStride)
        return true;
    if (!isSampleSize(source.bytesPerSample) || !isSampleSize(destination.bytesPerSample) || !isInterleaved(source)
        || !isInterleaved(destination) || source.organization.colorChannels != destination.organization.colorChannels)
        return false;
    switch (source.bytesPerSample) {
    case 1:
        copySamplesFrom<uint8_t>(*this, source, destination, area);
        break;
    case 2:
        copySamplesFrom<uint16_t>(*this, source, destination, area);
        break;
    default:
        copySamplesFrom<float>(*this, source, destination, area);
        break;
    }
    return true;
}

// ---- Linear ROMM and the tone curve

namespace {

// Stricter than curveLayout: both images must be float and agree in alpha and in the number of
// colour channels.
bool sameFloatLayout(const BFImageBuffer& s, const BFImageBuffer& d)
{
    return isFloatImage(s) && isFloatImage(d) && s.organization.hasAlpha == d.organization.hasAlpha
           && s.organization.colorChannels == d.organization.colorChannels && s.organization.colorChannels >= 3;
}

// Each colour sample of the shared area through table at v × scale.
bool tableRows(ColorSpaceConversion& engine, const BFImageBuffer& s, BFImageBuffer& d, const float* table, float scale)
{
    // Results are written just as the table gives them, with no factor for the destination
    // maximum. s and d may be the same buffer, as each sample depends only on itself.
    const IntRect area = d.area.Intersection(s.area);
    forRows(engine, area, 8, [&](int y) {
        const float* in = pixelAt<float>(s, area.left, y);
        float* out = pixelAt<float>(d, area.left, y);
        for (int k = 0; k < area.Width(); ++k)
            for (int c = 0; c < 3; ++c)
                out[k * d.pixelStep + c] = ColorSpaceConversion::lookup(table, in[k * s.pixelStep + c] * scale);
    });
    return true;
}

// The tone curve's tables on float or 16-bit samples (16-bit samples index
// the 0..65535 tables directly).
bool curveRows(ColorSpaceConversion& engine, const BFImageBuffer& s, BFImageBuffer& d, const std::vector<float>& table,
               const std::vector<int16_t>& table16)
{
    // Only 2 and 4 byte samples are told apart here; callers rule out the rest through
    // curveLayout, which also makes the shared area equal to the whole destination.
    const IntRect area = d.area.Intersection(s.area);
    if (s.bytesPerSample == 4) {
        tableRows(engine, s, d, table.data(), 1.0f);
        return true;
    }
    forRows(engine, area, 8, [&](int y) {
        const uint16_t* in = pixelAt<uint16_t>(s, area.left, y);
        uint16_t* out = pixelAt<uint16_t>(d, area.left, y);
        for (int k = 0; k < area.Width(); ++k)
            for (int c = 0; c < 3; ++c)
                out[k * d.pixelStep + c] = uint16_t(table16[in[k * s.pixelStep + c]]);
    });
    return true;
}

bool curveLayout(const BFImageBuffer& s, const BFImageBuffer& d)
{
    // The destination must lie entirely inside the source, so no pixel of it is left without the
    // curve. Sample sizes must match because the curve step doesn't convert between types.
    return isInterleaved(s) && isInterleaved(d) && s.bytesPerSample == d.bytesPerSample
           && (s.bytesPerSample == 2 || s.bytesPerSample == 4) && d.area.EnclosedBy(s.area)
           && s.organization.colorChannels >= 3 && d.organization.colorChannels >= 3
           && s.organization.hasAlpha == d.organization.hasAlpha;
}

} // namespace

bool ColorSpaceConversion::ProPhoto_to_LinearROM(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    if (!sameFloatLayout(s, d))
        return false;
    // Dividing by the source maximum brings samples to the 0..1 that the table expects. The label
    // of d is not touched, so callers set it once the whole route has succeeded.
    tableRows(*this, s, d, ProPhoto_space.to_linear.data(), 1.0f / maximumOf(s));
    return f ? copy_opacity(s, d) : true;
}

bool ColorSpaceConversion::LinearROM_to_ProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    // The source label is a precondition here, unlike in ProPhoto_to_LinearROM.
    // ToneDecoded_to_ProPhoto relabels its buffer between its two steps for this reason.
    if (s.organization.colorSpace != ColorManager::kLinearRommRGB || !sameFloatLayout(s, d))
        return false;
    tableRows(*this, s, d, ProPhoto_space.from_linear.data(), 1.0f);
    return f ? copy_opacity(s, d) : true;
}

bool ColorSpaceConversion::applyInverseToneCurve(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    // Every check comes before the destination is relabelled.
    if ((s.organization.colorSpace != ColorManager::kProPhotoRGB
         && s.organization.colorSpace != PixelOrganization::kColorSpaceEmbeddedProfile)
        || !curveLayout(s, d))
        return false;
    curveRows(*this, s, d, curve_space.to_linear, curve_space.to_linear_16);
    if (f && s.organization.hasAlpha && !copy_opacity(s, d))
        return false;
    // Maximum and label are written last. When s and d are the same buffer they replace the
    // source's own values, which the steps above still rely on.
    d.maxValue = RLSE_code_max;
    d.organization.SetColorSpace(ColorManager::kLinearProPhotoRGB);
    return true;
}

bool ColorSpaceConversion::applyToneCurve(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    // The source label is not checked here, and the result is not labelled either; both are left
    // to the callers. Equal pixel strides are required in addition to the curve layout.
    if (!curveLayout(s, d) || s.pixelStride != d.pixelStride)
        return false;
    curveRows(*this, s, d, curve_space.from_linear, curve_space.from_linear_16);
    if (f && d.organization.hasAlpha && !copy_opacity(s, d))
        return false;
    d.maxValue = RLSE_code_max;
    return true;
}

bool ColorSpaceConversion::ProPhoto_to_ToneDecoded(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    // It is the destination's label that counts, because d becomes the source of
    // applyInverseToneCurve after the first step. Testing it up front avoids writing to an image
    // that the second step would refuse.
    if (d.organization.colorSpace != ColorManager::kProPhotoRGB
        && d.organization.colorSpace != PixelOrganization::kColorSpaceEmbeddedProfile)
        return false;
    if (!ProPhoto_to_LinearROM(s, d, f) || !applyInverseToneCurve(d, d, f))
        return false;
    d.organization.SetColorSpace(ColorManager::kToneDecodedProPhotoRGB);
    return true;
}

bool ColorSpaceConversion::ToneDecoded_to_LinearROM(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    if (s.organization.colorSpace != ColorManager::kToneDecodedProPhotoRGB || !applyToneCurve(s, d, f))
        return false;
    d.organization.SetColorSpace(ColorManager::kLinearRommRGB);
    return true;
}

bool ColorSpaceConversion::ToneDecoded_to_ProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    // applyToneCurve alone would accept 16-bit images, but the step after it works on floats only,
    // so the float layout is tested before anything is written.
    if (!sameFloatLayout(s, d) || !applyToneCurve(s, d, f))
        return false;
    // This intermediate label is needed: LinearROM_to_ProPhoto refuses a source that isn't marked
    // as linear ROMM.
    d.organization.SetColorSpace(ColorManager::kLinearRommRGB);
    if (!LinearROM_to_ProPhoto(d, d, f))
        return false;
    d.organization.SetColorSpace(ColorManager::kProPhotoRGB);
    return true;
}

// ---- Matrix-shaper images

namespace {

// A recorded 16-bit curve at u in 0..65535, interpolated between its entries.
inline float evalCurve(const uint16_t* table, int domain, float u)
{
    if (!(u > 0.0f))
        return table[0];
    if (u >= 65535.0f)
        return table[domain];
    // domain is the index of the last entry, so the table holds domain + 1 values. With a domain
    // of 255, u = 25700 falls on entry 100, and u = 25828.5 halfway between entries 100 and 101.
    const float p = u / 65535.0f * float(domain);
    const int lo = int(p);
    // Just below the end, p can round up to domain itself; the minimum then keeps hi from running
    // past the table.
    const int hi = std::min(domain, lo + 1);
    return float(table[lo]) + (float(table[hi]) - float(table[lo])) * (p - float(lo));
}

inline float interpolateTable(const float* table, int entries, float x)
{
    // Shares its arithmetic with MatrixShaperCodeRow, so the looked-up and the per-sample forms
    // evaluate a curve in the same way.
    return MatrixShaperCodeRow::curveAt(table, entries, x);
}

// The engine's own tables of a side without recorded curves: the four RGB
// spaces and RLSE, whose samples are codes rather than fractions of the maximum.
const ColorSpaceConversion::GenericSpace* engineSpace(const ColorSpaceConversion& engine, int code)
{
    // RLSE is asked for first and on its own; a code without engine tables gives null, which
    // convertMatrixShaper treats as a refusal.
    if (code == ColorManager::kRLSE)
        return &engine.rlseSpace();
    return ColorSpaceConversion::hasSpaceTables(code) ? &engine.spaceFor(code) : nullptr;
}

} // namespace

// Runs input curve, matrix with offset, then output curve on one row of floats at a time. Between
// the stages values are on a 0..65535 scale. Each side uses either its recorded curves or, without
// them, the engine's tables for its code.
bool ColorSpaceConversion::convertMatrixShaper(const BFImageBuffer& S, BFImageBuffer& D,
                                               const MatrixShaperDescription& description)
{
    // The flag of the first channel decides for all three.
    const bool inputCurves = description.inputCurveUsed[0] == 1;
    const bool outputCurves = description.outputCurveUsed[0] == 1;
    const GenericSpace* inSpace = inputCurves ? nullptr : engineSpace(*this, description.sourceColorSpace);
    const GenericSpace* outSpace = outputCurves ? nullptr : engineSpace(*this, description.destinationColorSpace);
    if ((!inputCurves && !inSpace) || (!outputCurves && !outSpace) || !description.matrix)
        return false;
    // The 16-bit curves are required on a side that uses recorded curves even if float curves are
    // present too. A domain of at least 1 means at least two entries to interpolate between.
    for (int c = 0; c < 3; ++c)
        if ((inputCurves && (!description.inputCurveTable[c] || description.inputCurveDomain[c] < 1))
            || (outputCurves && (!description.outputCurveTable[c] || description.outputCurveDomain[c] < 1)))
            return false;
    if (!isInterleaved(S) || !isInterleaved(D) || !isSampleSize(S.bytesPerSample) || !isSampleSize(D.bytesPerSample)
        || S.organization.colorChannels != D.organization.colorChannels || S.organization.colorChannels < 3
        || S.organization.hasAlpha != D.organization.hasAlpha)
        return false;

    float m[9];
    for (int i = 0; i < 9; ++i)
        m[i] = float(description.matrix[i]);
    float offset[3] = {0, 0, 0};
    // The offset is optional: a null pointer or three zeros leave it at 0. It is added after the
    // matrix, so it is on the 0..65535 scale too.
    const bool useOffset = description.offset
                           && (description.offset[0] != 0 || description.offset[1] != 0 || description.offset[2] != 0);
    if (useOffset)
        for (int c = 0; c < 3; ++c)
            offset[c] = float(description.offset[c]);

    // Float curves are preferred over the 16-bit ones, but only if all three channels have them;
    // one missing channel sends the whole side back to the 16-bit tables.
    const bool inputFloat = inputCurves && description.inputCurveFloat[0] && description.inputCurveFloat[1]
                            && description.inputCurveFloat[2] && description.inputCurveFloatEntries >= 2;
    const bool outputFloat = outputCurves && description.outputCurveFloat[0] && description.outputCurveFloat[1]
                             && description.outputCurveFloat[2] && description.outputCurveFloatEntries >= 2;
    const IntRect area = D.area.Intersection(S.area);
    const bool codesIn = inSpace == &RLSE_space;
    const bool codesOut = outSpace == &RLSE_space;
    // An 8-bit image with maximum 255 gets a factor of 257, so 200 becomes 51400. RLSE samples are
    // already codes and stay unscaled, both here and in the output factor below.
    const float inScale = codesIn ? 1.0f : 65535.0f / maximumOf(S);
    const float dMax = codesOut ? 1.0f : maximumOf(D);
    const int width = area.Width();
    // Integer samples of a large image look their source curve up once per
    // code, with the very arithmetic of the per-sample form.
    const int64_t pixels = int64_t(width) * int64_t(std::max(area.Height(), 0));
    // Zero for float samples, which have no small set of codes and so never use the table.
    const int codeCount = S.bytesPerSample == 1 ? 256 : S.bytesPerSample == 2 ? 65536 : 0;
    std::vector<float> decoded;
    // The table pays off from 16 pixels per code: 4096 pixels for 8-bit images, 1048576 for 16-bit
    // ones. Below that each sample is evaluated directly.
    if (inputFloat && codeCount > 0 && pixels >= 16 * int64_t(codeCount)) {
        decoded.resize(size_t(codeCount) * 3);
        for (int c = 0; c < 3; ++c)
            for (int code = 0; code < codeCount; ++code)
                decoded[size_t(c) * size_t(codeCount) + size_t(code)] =
                    interpolateTable(description.inputCurveFloat[c], description.inputCurveFloatEntries,
                                     float(code) * inScale / 65535.0f)
                    * 65535.0f;
    }
    // Codes looked up and float output curves: the common form of integer
    // images, in its own row routine.
    MatrixShaperCodeRow codeRow;
    const bool byCodeRow = !decoded.empty() && outputFloat;
    if (byCodeRow) {
        // codeRow borrows pointers to locals of this method and to the description's curves, so it
        // must not be used after the call returns.
        codeRow.decoded = decoded.data();
        codeRow.codeCount = codeCount;
        codeRow.matrix = m;
        codeRow.offset = offset;
        for (int c = 0; c < 3; ++c)
            codeRow.output[c] = description.outputCurveFloat[c];
        codeRow.outputEntries = description.outputCurveFloatEntries;
        codeRow.scale = dMax;
    }
    forRows(*this, area, 8, [&](int y) {
        // Each thread that runs this lambda has its own row buffer, kept between rows so that it
        // seldom reallocates. The minimum of one pixel keeps it from being empty.
        thread_local std::vector<float> row;
        row.resize(size_t(std::max(width, 1)) * 3);
        // Offsets from each buffer's first sample, counted in samples. They are multiplied by the
        // sample size afterwards because the data pointers are stepped in bytes.
        const int64_t sRow = int64_t(y - S.area.top) * S.rowStep + int64_t(area.left - S.area.left) * S.pixelStep;
        const int64_t dRow = int64_t(y - D.area.top) * D.rowStep + int64_t(area.left - D.area.left) * D.pixelStep;
        const int bytesIn = S.bytesPerSample;
        const void* in = static_cast<const char*>(S.data) + sRow * bytesIn;
        // The pointer already stands at the start of this row, hence row 0 and stride 0.
        load_row_float(row.data(), in, 0, width, 0, S.pixelStep, bytesIn);
        // run works on the raw codes in place, and the per-pixel loop below is then skipped by its
        // own condition. Both ways end in the same store_row_float call.
        if (byCodeRow)
            codeRow.run(row.data(), width);
        for (int k = 0; !byCodeRow && k < width; ++k) {
            float* v = &row[size_t(k) * 3];
            for (int c = 0; c < 3; ++c) {
                const float u = v[c] * inScale;
                // v[c] is still the unscaled sample here, so it serves directly as the code; the
                // scaled u would point at the wrong entry.
                if (!decoded.empty())
                    v[c] = decoded[size_t(c) * size_t(codeCount) + size_t(v[c])];
                else if (inputFloat)
                    v[c] = interpolateTable(description.inputCurveFloat[c], description.inputCurveFloatEntries,
                                            u / 65535.0f) * 65535.0f;
                else if (inputCurves)
                    v[c] = evalCurve(description.inputCurveTable[c], description.inputCurveDomain[c], u);
                else
                    v[c] = interpolate(inSpace->to_linear.data(), toIndex(u)) * 65535.0f;
            }
            // Copies are needed because v is overwritten by the matrix results while all three
            // inputs are still in use.
            const float r = v[0], g = v[1], b = v[2];
            v[0] = m[0] * r + m[1] * g + m[2] * b + offset[0];
            v[1] = m[3] * r + m[4] * g + m[5] * b + offset[1];
            v[2] = m[6] * r + m[7] * g + m[8] * b + offset[2];
            for (int c = 0; c < 3; ++c) {
                float e;
                if (outputFloat)
                    e = interpolateTable(description.outputCurveFloat[c], description.outputCurveFloatEntries,
                                         v[c] / 65535.0f);
                else if (outputCurves)
                    e = evalCurve(description.outputCurveTable[c], description.outputCurveDomain[c], v[c]) / 65535.0f;
                else
                    e = interpolate(outSpace->from_linear.data(), toIndex(v[c]));
                // Integer samples are rounded by the store.
                v[c] = e * dMax;
            }
        }
        void* out = static_cast<char*>(D.data) + dRow * D.bytesPerSample;
        store_row_float(out, row.data(), 0, width, 0, D.pixelStep, D.bytesPerSample);
    });
    // An empty overlap counts as success. Otherwise the opacity copy decides the result, with the
    // colours already written.
    return area.IsEmpty() ? true : copy_opacity(S, D);
}

// ---- Curves, matrix, curves

namespace {

// Rounds a 0..1 curve of N entries to finished samples once per image, so the pixel loop needs
// only a table read.
template <typename D>
std::vector<D> scaledTable(const float* table, float maximum)
{
    std::vector<D> out(static_cast<size_t>(N));
    for (int i = 0; i < N; ++i)
        out[size_t(i)] = storeInteger<D>(table[i], maximum);
    return out;
}

// The nearest lower table index of a position (NaN and below 0 at 0).
inline int indexOf(float p)
{
    return int(toIndex(p));
}

// Fast form without interpolation: positions are truncated on input and on output, so results can
// differ slightly from those of convertSpaceRow.
template <typename S, typename D>
void curvesMatrixRows(ColorSpaceConversion& engine, const BFImageBuffer& src, BFImageBuffer& dst,
                      const IntRect& area, const ColorSpaceConversion::CurvesMatrixCurves& curves,
                      const D* const* outputTables)
{
    const float scaleIn = kTop / maximumOf(src);
    const float* m = curves.matrix;
    forRows(engine, area, 8, [&](int y) {
        const S* in = pixelAt<S>(src, area.left, y);
        D* out = pixelAt<D>(dst, area.left, y);
        for (int k = 0; k < area.Width(); ++k) {
            const S* s = in + int64_t(k) * src.pixelStep;
            // The decoded pixel is held locally, so every output channel sees the original inputs
            // even when source and destination are the same buffer.
            float v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = curves.input[c][indexOf(float(s[c]) * scaleIn)];
            D* d = out + int64_t(k) * dst.pixelStep;
            for (int c = 0; c < 3; ++c) {
                const float q = (m[c * 3] * v[0] + m[c * 3 + 1] * v[1] + m[c * 3 + 2] * v[2]) * kTop;
                d[c] = outputTables[c][indexOf(q)];
            }
        }
    });
}

template <typename S>
void curvesMatrixFrom(ColorSpaceConversion& engine, const BFImageBuffer& src, BFImageBuffer& dst, const IntRect& area,
                      const ColorSpaceConversion::CurvesMatrixCurves& curves)
{
    const float dstMax = maximumOf(dst);
    if (dst.bytesPerSample == 1) {
        // The vectors own the rounded tables and the pointer array only refers to them, so they
        // have to stay in scope until all rows are done.
        const std::vector<uint8_t> t[3] = {scaledTable<uint8_t>(curves.output[0], dstMax),
                                           scaledTable<uint8_t>(curves.output[1], dstMax),
                                           scaledTable<uint8_t>(curves.output[2], dstMax)};
        const uint8_t* tables[3] = {t[0].data(), t[1].data(), t[2].data()};
        curvesMatrixRows<S, uint8_t>(engine, src, dst, area, curves, tables);
    } else if (dst.bytesPerSample == 2) {
        const std::vector<uint16_t> t[3] = {scaledTable<uint16_t>(curves.output[0], dstMax),
                                            scaledTable<uint16_t>(curves.output[1], dstMax),
                                            scaledTable<uint16_t>(curves.output[2], dstMax)};
        const uint16_t* tables[3] = {t[0].data(), t[1].data(), t[2].data()};
        curvesMatrixRows<S, uint16_t>(engine, src, dst, area, curves, tables);
    } else {
        // Float destinations need no rounded copies and read the caller's output curves directly.
        curvesMatrixRows<S, float>(engine, src, dst, area, curves, curves.output);
    }
}

} // namespace

bool ColorSpaceConversion::convertCurvesMatrixCurves(const BFImageBuffer& S, BFImageBuffer& D,
                                                     const CurvesMatrixCurves& curves, bool copyOpacity)
{
    // Only missing pointers can be detected here. The caller must supply curves of N entries each
    // and a matrix of nine values, as positions up to N-1 are read without a further check.
    if (!curves.matrix || !curves.input[0] || !curves.input[1] || !curves.input[2] || !curves.output[0]
        || !curves.output[1] || !curves.output[2])
        return false;
    if (!isInterleaved(S) || !isInterleaved(D) || !isSampleSize(S.bytesPerSample) || !isSampleSize(D.bytesPerSample)
        || S.organization.colorChannels < 3 || S.organization.colorChannels != D.organization.colorChannels
        || S.organization.hasAlpha != D.organization.hasAlpha)
        return false;
    const IntRect area = D.area.Intersection(S.area);
    switch (S.bytesPerSample) {
    case 1:
        curvesMatrixFrom<uint8_t>(*this, S, D, area, curves);
        break;
    case 2:
        curvesMatrixFrom<uint16_t>(*this, S, D, area, curves);
        break;
    default:
        curvesMatrixFrom<float>(*this, S, D, area, curves);
        break;
    }
    // Without copyOpacity the destination's alpha samples stay as they were, although both images
    // must still agree on having alpha.
    return copyOpacity ? copy_opacity(S, D) : true;
}
