/*
 * Moves, converts, fills and blends pixel samples between image buffers whose memory layouts may
 * differ. The operations reduce their work to a rectangle inside the images involved, return early
 * when it is empty or no channel is usable, and then go row by row, stepping with each image's own
 * pixelStep and channelStep. The 8-bit conversions pick ToByte or FromByte by sample type and use
 * a run converter when rows are tightly packed. ShiftImageData instead moves whole rows within one
 * image, so there the row order matters. No state survives a call, and the explicit instances at
 * the end fix the sample types callers can link against.
 */
#include "BFImageUtilsChannels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace BFImageUtils
{

namespace {

// Samples of a pixel follow one another with nothing between pixels.
bool IsPacked(BFImageBuffer const& image, int samplesPerPixel)
{
    // Three channels stored with a pixelStep of 4 fail the test, since a run over them would
    // convert the spare samples too. Padding at the end of rows is not examined, so a run must
    // stop at its row's end.
    return image.channelStep == 1 && image.pixelStep == samplesPerPixel;
}

// The identity overload lets the conversion loops compile unchanged when the source already has
// 8-bit samples.
unsigned char ToByte(unsigned char v) { return v; }

unsigned char ToByte(unsigned short v)
{
    // Samples above full scale (0 .. 65535 data) saturate instead of wrapping.
    unsigned int const limited = v > 32768u ? 32768u : v;
    // Adding half of 32768 before the shift rounds to nearest: 16384 gives 4194304 >> 15 = 128,
    // and 32768 gives 255. Without the limit above, 65535 would reach 510 and lose its upper bits
    // in the cast.
    return static_cast<unsigned char>((limited * 255u + 16384u) >> 15);
}

unsigned char ToByte(float v)
{
    // 0.5 becomes floor(128.0) = 128. The range is checked on the rounded float because casting an
    // out-of-range float to unsigned char is undefined.
    float const r = std::floor(v * 255.0f + 0.5f);
    // The negated comparison is deliberate: any comparison with NaN is false, so r <= 0 would let
    // NaN through to the cast.
    if (!(r > 0.0f))
        return 0;  // negative values and NaN
    return r >= 255.0f ? 255 : static_cast<unsigned char>(r);
}

// The primary template has no body, so a sample type without a specialisation below fails to link
// rather than being converted by some default.
template <typename T>
T FromByte(unsigned char v);

template <>
unsigned char FromByte<unsigned char>(unsigned char v) { return v; }

template <>
unsigned short FromByte<unsigned short>(unsigned char v)
{
    // 255 maps to exactly 32768 and 128 to 4194432 / 255 = 16448, which ToByte turns back into
    // 128. The largest product, 255 * 32768, fits easily in 32 bits.
    return static_cast<unsigned short>((unsigned(v) * 32768u + 128u) / 255u);
}

template <>
float FromByte<float>(unsigned char v) { return float(v) / 255.0f; }

// One run of samples; the two runs never overlap.
template <typename T>
void ConvertRunToByte(T const* __restrict from, unsigned char* __restrict to, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        to[i] = ToByte(from[i]);
}

#if defined(__SSE2__)
// Sixteen samples a step, with the same result as ToByte:
// (min(v, 32768) * 255 + 16384) >> 15 == (v' * 510 + 32768) >> 16, that is
// the high half of v' * 510 plus the top bit of its low half.
template <>
void ConvertRunToByte<unsigned short>(unsigned short const* __restrict from, unsigned char* __restrict to,
                                      int64_t count)
{
    // 32768 does not fit a signed short, so the constant is given as -32768, which has the same
    // bit pattern; the operations in convert treat it as unsigned.
    __m128i const fullScale = _mm_set1_epi16(short(-32768));  // 0x8000
    __m128i const factor = _mm_set1_epi16(510);
    auto convert = [&](__m128i v) {
        // SSE2 has no minimum for unsigned 16-bit lanes. The saturating difference is the excess
        // over 32768, or 0: for 40000 it is 7232, and 40000 - 7232 = 32768.
        v = _mm_sub_epi16(v, _mm_subs_epu16(v, fullScale));  // min(v, 32768)
        __m128i const high = _mm_mulhi_epu16(v, factor);
        __m128i const low = _mm_mullo_epi16(v, factor);
        // For 16384 the product 8355840 splits into high 127 and low 32768; the low half's top bit
        // adds 1 and gives 128, as the scalar form does.
        return _mm_add_epi16(high, _mm_srli_epi16(low, 15));
    };
    int64_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i const a = convert(_mm_loadu_si128(reinterpret_cast<__m128i const*>(from + i)));
        __m128i const b = convert(_mm_loadu_si128(reinterpret_cast<__m128i const*>(from + i + 8)));
        // Each lane already lies in 0 .. 255, so the saturating pack only narrows and changes no
        // value.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(a, b));
    }
    // The last count % 16 samples go through the scalar form, so nothing is read or written past
    // the run; 20 samples are one vector step and four single ones.
    for (; i < count; ++i)
        to[i] = ToByte(from[i]);
}
#endif

template <typename T>
T SaturateFromDouble(double v)
{
    if (!(v > 0.0))
        return T(0);  // NaN included
    double const top = double(std::numeric_limits<T>::max());
    // The limit is the maximum of the type, 65535 for unsigned short and not the full scale of
    // 32768. Testing before the cast matters because converting a double outside the range of T is
    // undefined.
    return v >= top ? std::numeric_limits<T>::max() : static_cast<T>(v);
}

} // namespace

// ---- Channel copies

template <typename T>
void CopyArbitraryChannel(Image<T> const& source, int sourceChannel, Image<T>& destination, int destinationChannel)
{
    if (sourceChannel < 0 || sourceChannel >= source.organization.totalChannels || destinationChannel < 0 ||
        destinationChannel >= destination.organization.totalChannels)
        return;
    // Both areas are in the same coordinate system, so a sample keeps its (x, y) even when the
    // buffers start elsewhere: columns 0 .. 100 and 50 .. 200 share 50 .. 100.
    IntRect const r = source.area.Intersection(destination.area);
    if (r.IsEmpty())
        return;
    int64_t const width = r.Width();
    for (int y = r.top; y < r.bottom; ++y) {
        T const* from = TypedSample<T>(source, r.left, y, sourceChannel);
        T* to = TypedSample<T>(destination, r.left, y, destinationChannel);
        for (int64_t x = 0; x < width; ++x, from += source.pixelStep, to += destination.pixelStep)
            std::memcpy(to, from, sizeof(T));
    }
}

template <typename T>
void CopyOpacityChannel(Image<T> const& source, Image<T>& destination)
{
    if (!source.organization.hasAlpha || !destination.organization.hasAlpha)
        return;
    CopyArbitraryChannel(source, source.organization.AlphaIndex(), destination, destination.organization.AlphaIndex());
}

template <typename T>
void CopyImage1ToOpacity(SingleChannelImage<T> const& source, Image<T>& destination)
{
    if (!destination.organization.hasAlpha)
        return;
    IntRect const r = source.area.Intersection(destination.area);
    if (r.IsEmpty())
        return;
    int const alpha = destination.organization.AlphaIndex();
    int64_t const width = r.Width();
    for (int y = r.top; y < r.bottom; ++y) {
        T const* from = source.SampleAt(r.left, y);
        T* to = TypedSample<T>(destination, r.left, y, alpha);
        for (int64_t x = 0; x < width; ++x, from += source.pixelStep, to += destination.pixelStep)
            *to = *from;
    }
}

// ---- Conversions to and from 8 bits

template <typename T>
void CopyRegionToByte(Image<T> const& source, Image<unsigned char>& destination, IntRect const& area)
{
    IntRect const r = area.Intersection(source.area).Intersection(destination.area);
    int const n = source.organization.totalChannels;
    int const channels = std::min(n, destination.organization.totalChannels);
    if (r.IsEmpty() || channels < 1)
        return;
    int64_t const width = r.Width();
    // The packed test with n on the destination also rules out extra destination channels, which a
    // single run would overwrite. ConvertRunToByte takes __restrict pointers, so the two images
    // must not share memory here.
    if (channels == n && IsPacked(source, n) && IsPacked(destination, n)) {
        // Whole rows as one run of samples.
        int64_t const count = width * n;
        for (int y = r.top; y < r.bottom; ++y) {
            ConvertRunToByte(TypedSample<T>(source, r.left, y, 0), TypedSample<unsigned char>(destination, r.left, y, 0), count);
        }
        return;
    }
    for (int y = r.top; y < r.bottom; ++y) {
        T const* from = TypedSample<T>(source, r.left, y, 0);
        unsigned char* to = TypedSample<unsigned char>(destination, r.left, y, 0);
        // Samples are paired by index, not by meaning: alpha is not moved to another position, and
        // destination channels beyond the source's count keep their values.
        for (int64_t x = 0; x < width; ++x, from += source.pixelStep, to += destination.pixelStep)
            for (int c = 0; c < channels; ++c)
                to[c * destination.channelStep] = ToByte(from[c * source.channelStep]);
    }
}

template <typename T>
void CopyRegionToByte(Image<T> const& source, Image<unsigned char>& destination)
{
    CopyRegionToByte(source, destination, source.area.Intersection(destination.area));
}

template <typename T>
void CopyRegion(Image<T> const& source, Image<T>& destination, IntRect const& area)
{
    IntRect const r = area.Intersection(source.area).Intersection(destination.area);
    int const channels = std::min(source.organization.totalChannels, destination.organization.totalChannels);
    if (r.IsEmpty() || channels < 1)
        return;
    int64_t const width = r.Width();
    for (int y = r.top; y < r.bottom; ++y) {
        T const* from = TypedSample<T>(source, r.left, y, 0);
        T* to = TypedSample<T>(destination, r.left, y, 0);
        // Multiplying c by each image's own channelStep lets the two images arrange their channels
        // differently in memory.
        for (int64_t x = 0; x < width; ++x, from += source.pixelStep, to += destination.pixelStep)
            for (int c = 0; c < channels; ++c)
                to[c * destination.channelStep] = from[c * source.channelStep];
    }
}

template <typename T>
void CopyFromByteImage(Image<unsigned char> const& source, Image<T>& destination, IntRect const& area)
{
    IntRect const r = area.Intersection(source.area).Intersection(destination.area);
    int const channels = std::min(source.organization.totalChannels, destination.organization.totalChannels);
    if (r.IsEmpty() || channels < 1)
        return;
    int64_t const width = r.Width();
    for (int y = r.top; y < r.bottom; ++y) {
        unsigned char const* from = TypedSample<unsigned char>(source, r.left, y, 0);
        T* to = TypedSample<T>(destination, r.left, y, 0);
        for (int64_t x = 0; x < width; ++x, from += source.pixelStep, to += destination.pixelStep)
            for (int c = 0; c < channels; ++c)
                to[c * destination.channelStep] = FromByte<T>(from[c * source.channelStep]);
    }
}

template <typename T>
void CopyFromByteImage(Image<unsigned char> const& source, Image<T>& destination)
{
    CopyFromByteImage(source, destination, source.area.Intersection(destination.area));
}

// ---- Fills

template <typename T>
void FillColors(Image<T>& image, Pixel<T> const& colour, IntRect const& area)
{
    IntRect const r = area.Intersection(image.area);
    // With start 1, three colour channels and a colour of four samples, count is min(3, 4 - 1) =
    // 3. A colour of only three samples gives 2, and the image's last colour channel stays as it
    // was.
    int const start = image.organization.ColorStart();
    // The colour is read at the image's indices; never past its own samples.
    int const count = std::min(image.organization.colorChannels, colour.organization.totalChannels - start);
    if (r.IsEmpty() || count < 1)
        return;
    int64_t const width = r.Width();
    for (int y = r.top; y < r.bottom; ++y) {
        T* pixel = TypedSample<T>(image, r.left, y, start);
        for (int64_t x = 0; x < width; ++x, pixel += image.pixelStep)
            for (int c = 0; c < count; ++c)
                pixel[c * image.channelStep] = colour.values[start + c];
    }
}

template <typename T>
void FillColors(Image<T>& image, Pixel<T> const& colour)
{
    FillColors(image, colour, image.area);
}

// NonDeduced leaves the image alone to decide T, so an int literal such as 32768 can be passed for
// an unsigned short image without a deduction conflict. The value is converted to T but not
// rescaled, so it must be in the image's own scale.
template <typename T>
void FillOpacity(Image<T>& image, typename NonDeduced<T>::type value, IntRect const& area)
{
    if (!image.organization.hasAlpha)
        return;
    IntRect const r = area.Intersection(image.area);
    if (r.IsEmpty())
        return;
    int const alpha = image.organization.AlphaIndex();
    int64_t const width = r.Width();
    for (int y = r.top; y < r.bottom; ++y) {
        T* sample = TypedSample<T>(image, r.left, y, alpha);
        for (int64_t x = 0; x < width; ++x, sample += image.pixelStep)
            *sample = value;
    }
}

template <typename T>
void FillOpacity(Image<T>& image, typename NonDeduced<T>::type value)
{
    FillOpacity(image, value, image.area);
}

// ---- Scalar arithmetic

template <typename T>
void ImageScalarMultiply(SingleChannelImage<T>& image, double factor)
{
    IntRect const& r = image.area;
    if (r.IsEmpty())
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        T* sample = image.SampleAt(r.left, y);
        // Results are not limited to full scale: 0.75 times 2 is stored as 1.5.
        for (int x = r.left; x < r.right; ++x, sample += image.pixelStep)
            *sample = T(double(*sample) * factor);
    }
}

template <typename T>
void ImageScalarAdd(SingleChannelImage<T>& image, double addend)
{
    IntRect const& r = image.area;
    if (r.IsEmpty())
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        T* sample = image.SampleAt(r.left, y);
        for (int x = r.left; x < r.right; ++x, sample += image.pixelStep)
            *sample = T(double(*sample) + addend);
    }
}

// ---- Interpolation between images

template <typename F, typename T>
void LerpColors(F t, Image<T> const& start, Image<T> const& end, Image<T>& destination)
{
    IntRect const r = start.area.Intersection(end.area).Intersection(destination.area);
    // The smallest colour count of the three images bounds the loop, so further destination colour
    // channels are left alone.
    int const count = std::min({start.organization.colorChannels, end.organization.colorChannels,
                                destination.organization.colorChannels});
    if (r.IsEmpty() || count < 1)
        return;
    int64_t const width = r.Width();
    for (int y = r.top; y < r.bottom; ++y) {
        T const* a = TypedSample<T>(start, r.left, y, start.organization.ColorStart());
        T const* b = TypedSample<T>(end, r.left, y, end.organization.ColorStart());
        T* d = TypedSample<T>(destination, r.left, y, destination.organization.ColorStart());
        for (int64_t x = 0; x < width; ++x, a += start.pixelStep, b += end.pixelStep, d += destination.pixelStep) {
            for (int c = 0; c < count; ++c) {
                double const sa = a[c * start.channelStep];
                double const sb = b[c * end.channelStep];
                // Truncation makes the result depend on direction: 10 to 13 at t = 0.5 gives 10 +
                // 1 = 11, while 13 to 10 gives 13 - 1 = 12. At t = 1 the end sample is reached
                // exactly.
                double const q = std::trunc((sb - sa) * double(t));
                // Only a t outside 0 .. 1 can leave the range: 200 to 250 at t = 2 gives 300,
                // stored as 255 for unsigned char. A NaN t stores 0.
                d[c * destination.channelStep] = SaturateFromDouble<T>(sa + q);
            }
        }
    }
}

// ---- Shifting

template <typename T>
void ShiftImageData(Image<T>& image, Vector2<int> const& offset)
{
    IntRect const& area = image.area;
    if (area.IsEmpty())
        return;
    // Widening to 64 bits first keeps the absolute values below defined even for the most negative
    // int.
    int64_t const dx = offset.x, dy = offset.y;
    // Nothing moves for a zero offset; nothing stays for one of a full size.
    if ((dx == 0 && dy == 0) || std::llabs(dx) >= area.Width() || std::llabs(dy) >= area.Height())
        return;
    // r holds the target pixels. In a width of 10, dx = 3 gives columns 3 .. 10, read from 0 .. 7,
    // and columns 0 .. 3 are not written.
    IntRect const r = area.Shifted(offset).Intersection(area);
    if (r.IsEmpty() || r == area)
        return;
    size_t const rowBytes = size_t(r.Width()) * size_t(image.pixelStride);
    // A planar image moves every plane; an interleaved one has a single run.
    int const planes = image.IsPlanar() ? image.organization.totalChannels : 1;
    // With dy = 0 the source and target runs overlap inside one row, which memmove handles and
    // memcpy does not.
    auto moveRow = [&](int y) {
        for (int c = 0; c < planes; ++c)
            std::memmove(TypedSample<T>(image, r.left, y, c), TypedSample<T>(image, int(r.left - dx), int(y - dy), c), rowBytes);
    };
    // Rows are moved in the order that reads every source row before it is
    // overwritten.
    if (dy > 0) {
        // Moving down by 2, row y takes row y - 2; starting at the top would overwrite row y
        // before row y + 2 had read it.
        for (int y = r.bottom - 1; y >= r.top; --y)
            moveRow(y);
    } else {
        for (int y = r.top; y < r.bottom; ++y)
            moveRow(y);
    }
}

// ---- Instances

template void CopyArbitraryChannel<unsigned char>(Image<unsigned char> const&, int, Image<unsigned char>&, int);
// The template bodies are visible only in this .cpp, so supporting another sample type means
// adding an instance here and, for the conversions, a ToByte overload or FromByte specialisation.
template void CopyArbitraryChannel<unsigned short>(Image<unsigned short> const&, int, Image<unsigned short>&, int);
template void CopyArbitraryChannel<float>(Image<float> const&, int, Image<float>&, int);

template void CopyOpacityChannel<unsigned char>(Image<unsigned char> const&, Image<unsigned char>&);
template void CopyOpacityChannel<unsigned short>(Image<unsigned short> const&, Image<unsigned short>&);

template void CopyImage1ToOpacity<unsigned char>(SingleChannelImage<unsigned char> const&, Image<unsigned char>&);
template void CopyImage1ToOpacity<unsigned short>(SingleChannelImage<unsigned short> const&, Image<unsigned short>&);

template void CopyRegionToByte<unsigned char>(Image<unsigned char> const&, Image<unsigned char>&, IntRect const&);
template void CopyRegionToByte<unsigned short>(Image<unsigned short> const&, Image<unsigned char>&, IntRect const&);
template void CopyRegionToByte<float>(Image<float> const&, Image<unsigned char>&, IntRect const&);
// The overloads without an area are templates of their own and need separate instances.
template void CopyRegionToByte<unsigned char>(Image<unsigned char> const&, Image<unsigned char>&);
template void CopyRegionToByte<unsigned short>(Image<unsigned short> const&, Image<unsigned char>&);
template void CopyRegionToByte<float>(Image<float> const&, Image<unsigned char>&);

template void CopyRegion<unsigned char>(Image<unsigned char> const&, Image<unsigned char>&, IntRect const&);
template void CopyRegion<unsigned short>(Image<unsigned short> const&, Image<unsigned short>&, IntRect const&);

template void CopyFromByteImage<unsigned char>(Image<unsigned char> const&, Image<unsigned char>&, IntRect const&);
template void CopyFromByteImage<unsigned short>(Image<unsigned char> const&, Image<unsigned short>&, IntRect const&);
template void CopyFromByteImage<float>(Image<unsigned char> const&, Image<float>&, IntRect const&);
template void CopyFromByteImage<unsigned char>(Image<unsigned char> const&, Image<unsigned char>&);
template void CopyFromByteImage<unsigned short>(Image<unsigned char> const&, Image<unsigned short>&);
template void CopyFromByteImage<float>(Image<unsigned char> const&, Image<float>&);

template void FillColors<unsigned char>(Image<unsigned char>&, Pixel<unsigned char> const&, IntRect const&);
template void FillColors<unsigned short>(Image<unsigned short>&, Pixel<unsigned short> const&, IntRect const&);
template void FillColors<unsigned char>(Image<unsigned char>&, Pixel<unsigned char> const&);
template void FillColors<unsigned short>(Image<unsigned short>&, Pixel<unsigned short> const&);

template void FillOpacity<unsigned short>(Image<unsigned short>&, unsigned short, IntRect const&);
template void FillOpacity<float>(Image<float>&, float, IntRect const&);
template void FillOpacity<unsigned short>(Image<unsigned short>&, unsigned short);
template void FillOpacity<float>(Image<float>&, float);

// The scalar operations cast without saturating, which suits floating-point samples; an integer
// instance would first need a range check.
template void ImageScalarMultiply<float>(SingleChannelImage<float>&, double);
template void ImageScalarMultiply<double>(SingleChannelImage<double>&, double);
template void ImageScalarAdd<float>(SingleChannelImage<float>&, double);
template void ImageScalarAdd<double>(SingleChannelImage<double>&, double);

// F is deduced from t, so callers must pass a double; a float argument would ask for an instance
// that is not listed.
template void LerpColors<double, unsigned char>(double, Image<unsigned char> const&, Image<unsigned char> const&,
                                                Image<unsigned char>&);
template void LerpColors<double, unsigned short>(double, Image<unsigned short> const&, Image<unsigned short> const&,
                                                 Image<unsigned short>&);

template void ShiftImageData<unsigned char>(Image<unsigned char>&, Vector2<int> const&);
template void ShiftImageData<unsigned short>(Image<unsigned short>&, Vector2<int> const&);

} // namespace BFImageUtils
