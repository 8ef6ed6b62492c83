/*
 * Lays out, allocates and shares image rasters, maps coordinates to samples, and converts samples
 * between bytes, 16-bit values and floats. A new buffer works out its strides, takes a block from
 * Allocate and wraps it with Hold; copies and views pass that holder on, so the block lives until
 * the last of them is gone. Byte strides are the primary layout, and SetupStrides must run after
 * they change, because the index methods use the sample steps it derives. The type conversions
 * create a target over the same area and hand both buffers to Convert, the standardising and byte
 * versions doing so through views of 32-row bands.
 */
#include "BFImageBuffer.h"

#include "HugePageMemory.h"
#include "RasterBlockPool.h"
#include "RasterFileMemory.h"
#include "RasterResidencyTrimmer.h"
#include "RasterSpaceExhausted.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace {

// Rows converted between two looks at the resident memory of file-mapped rasters.
constexpr int kConvertBandRows = 32;

constexpr uint64_t kPageSize = 4096;
// Largest byte count a layout may span, so that every offset fits a signed
// 64-bit stride with room to spare.
constexpr uint64_t kMaxLayoutBytes = uint64_t(1) << 62;

// The builtin catches products that wrap past 64 bits; the limit catches those that fit but are
// too large for a layout. Results therefore stay positive when callers cast them to int64_t.
uint64_t CheckedMultiply(uint64_t a, uint64_t b)
{
    uint64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result) || result > kMaxLayoutBytes)
        throw std::length_error("BFImageBuffer: image layout too large");
    return result;
}

uint64_t CheckedAdd(uint64_t a, uint64_t b)
{
    uint64_t result = 0;
    if (__builtin_add_overflow(a, b, &result) || result > kMaxLayoutBytes)
        throw std::length_error("BFImageBuffer: image layout too large");
    return result;
}

// Widened before subtracting: left -2000000000 and right 2000000000 give 4000000000 instead of
// overflowing an int. An inverted area counts as width 0.
uint64_t ClampedWidth(IntRect const& area)
{
    int64_t const w = int64_t(area.right) - area.left;
    return w > 0 ? uint64_t(w) : 0;
}

uint64_t ClampedHeight(IntRect const& area)
{
    int64_t const h = int64_t(area.bottom) - area.top;
    return h > 0 ? uint64_t(h) : 0;
}

uint64_t ClampedChannels(PixelOrganization const& org)
{
    return org.totalChannels > 0 ? uint64_t(org.totalChannels) : 0;
}

// Samples per pixel within one row: 1 in a plane, all channels interleaved.
uint64_t SamplesPerRowPixel(PixelOrganization const& org)
{
    return org.IsPlanar() ? 1 : ClampedChannels(org);
}

// Counterpart of SamplesPerRowPixel: the product of the two is the channel count in either layout.
// Four channels give 4 planes of 1 sample when planar, and 1 plane of 4 samples when interleaved.
uint64_t PlaneCount(PixelOrganization const& org)
{
    return org.IsPlanar() ? ClampedChannels(org) : 1;
}

// Must run before any stride is computed: SetupStrides divides by this number, and a negative one
// would turn huge when cast to unsigned.
void CheckSampleSize(int bytesPerSample)
{
    if (bytesPerSample < 1)
        throw std::invalid_argument("BFImageBuffer: bytes per sample must be at least 1");
}

// Widths and heights are ints wherever images are walked.
void CheckAreaSize(IntRect const& area)
{
    uint64_t const limit = uint64_t(std::numeric_limits<int>::max());
    if (ClampedWidth(area) > limit || ClampedHeight(area) > limit)
        throw std::length_error("BFImageBuffer: area too large");
}

// These are the sizes the conversion switches have a case for: unsigned char, unsigned short and
// float. Callers test here first, because Convert passes over other sizes silently and would leave
// the target without samples.
bool IsSupportedSampleSize(int n)
{
    return n == 1 || n == 2 || n == 4;
}

// ---- Sample conversion

// f is the source sample divided by its full scale. Integer targets truncate and
// are clamped to 0 .. full scale (not-a-number gives 0); float targets keep f.
template <typename D>
inline D ScaledSample(float f, float fullScale)
{
    if constexpr (std::is_floating_point_v<D>)
    {
        (void)fullScale;
        // Floats are not clamped, so values below 0 or above 1 survive the conversion.
        return D(f);
    }
    else
    {
        // Written as selects so that runs vectorise; the first also maps NaN to 0.
        float const low = f > 0.0f ? f : 0.0f;
        float const clamped = low < 1.0f ? low : 1.0f;
        // The cast truncates: 0.5 becomes 127 as a byte (from 127.5) and exactly 16384 as a 16-bit
        // sample.
        return D(clamped * fullScale);
    }
}

// Converts count consecutive samples, dividing each by the source maximum m. The two runs must not
// overlap, as __restrict promises the compiler.
template <typename S, typename D>
void ConvertRun(S const* __restrict from, D* __restrict to, int64_t count, float m, float fullScale)
{
    // Blocks of fixed length, which the compiler turns into vector operations.
    constexpr int kBlock = 8;
    int64_t i = 0;
    for (; i + kBlock <= count; i += kBlock)
        for (int k = 0; k < kBlock; ++k)
            to[i + k] = ScaledSample<D>(float(from[i + k]) / m, fullScale);
    // Handles what the blocks of eight leave over: with count 19 the loop above stops at 16 and
    // samples 16 to 18 are done here.
    for (; i < count; ++i)
        to[i] = ScaledSample<D>(float(from[i]) / m, fullScale);
}

// Must agree with GetDefaultMaxChannelValue, which sets the target's maxValue: a later conversion
// divides by that value, so a different scale here would shift brightness.
template <typename D>
float FullScaleOf()
{
    if constexpr (std::is_same_v<D, unsigned char>)
        return 255.0f;
    else if constexpr (std::is_same_v<D, unsigned short>)
        return 32768.0f;
    else
        return 1.0f;
}

// True when the samples of a row lie side by side, so the row can be treated as one run. A view
// showing 3 channels of 4-channel pixels fails the last test, since its pixelStep is still 4.
// Padding at the row's end does not matter, as rows are addressed one by one.
bool IsPackedInterleaved(BFImageBuffer const& b)
{
    return !b.IsPlanar() && b.channelStep == 1 && b.pixelStep == b.organization.totalChannels;
}

// Zeroes the bytes between the last pixel of each row and the next row of a
// buffer this code allocated, so no result carries stale memory.
void ClearRowPadding(BFImageBuffer& target)
{
    if (target.IsPlanar() || target.area.IsEmpty())
        return;
    // Three pixels of three byte channels use 9 bytes of a 12-byte row, so 3 bytes are cleared.
    // The target has to span the full width of its raster: in a narrower view the bytes after the
    // last pixel belong to neighbouring pixels. The band views used by the conversions keep the
    // full width for this reason.
    int64_t const used = int64_t(target.Width()) * target.pixelStride;
    int64_t const padding = target.rowStride - used;
    if (padding <= 0)
        return;
    unsigned char* row = static_cast<unsigned char*>(target.data);
    for (int y = 0; y < target.Height(); ++y, row += target.rowStride)
        std::memset(row + used, 0, size_t(padding));
}

// Every sample of every pixel, channel for channel, row by row.
template <typename S, typename D>
void ConvertSamples(BFImageBuffer const& source, BFImageBuffer& target, bool identity)
{
    IntRect const& a = source.area;
    if (a.IsEmpty())
        return;
    // The source's own maxValue is the divisor, so a buffer whose maximum was set to something
    // other than the default still maps that maximum to full scale.
    float const m = float(source.maxValue);
    float const fullScale = FullScaleOf<D>();
    int64_t const width = source.Width();
    int const channels = std::min(source.organization.totalChannels, target.organization.totalChannels);
    // The channel totals must match as well, because a single run has no room to skip a channel on
    // one side.
    bool const packed = IsPackedInterleaved(source) && IsPackedInterleaved(target) &&
                        source.organization.totalChannels == target.organization.totalChannels;
    for (int y = a.top; y < a.bottom; ++y)
    {
        S const* from = static_cast<S const*>(source(Vector2<int>(a.left, y), 0));
        D* to = static_cast<D*>(target(Vector2<int>(a.left, y), 0));
        if (packed)
        {
            int64_t const count = width * channels;
            // The copy is compiled just for equal sample types; for other pairs the byte count and
            // the meaning of the samples would differ.
            if constexpr (std::is_same_v<S, D>)
            {
                if (identity)
                {
                    std::memcpy(to, from, size_t(count) * sizeof(S));
                    continue;
                }
            }
            ConvertRun(from, to, count, m, fullScale);
            continue;
        }
        for (int64_t x = 0; x < width; ++x)
        {
            // In a planar buffer pixelStep is 1 and channelStep jumps a whole plane, while in an
            // interleaved one channelStep is normally 1. The same indexing therefore serves both
            // layouts, and also a source and target that differ in layout.
            S const* s = from + x * source.pixelStep;
            D* d = to + x * target.pixelStep;
            for (int c = 0; c < channels; ++c)
            {
                S const v = s[c * source.channelStep];
                d[c * target.channelStep] = identity ? D(v) : ScaledSample<D>(float(v) / m, fullScale);
            }
        }
    }
}

// Grey (and alpha) source into a three-colour target: (g, g, g) or (g, g, g, a).
template <typename S, typename D>
void ExpandGray(BFImageBuffer const& source, BFImageBuffer& target)
{
    IntRect const& a = source.area;
    if (a.IsEmpty())
        return;
    float const m = float(source.maxValue);
    float const fullScale = FullScaleOf<D>();
    PixelOrganization const& so = source.organization;
    PixelOrganization const& to = target.organization;
    // Alpha is carried over only when both sides have it. The two alpha offsets below are used
    // under this flag alone.
    bool const withAlpha = so.hasAlpha && to.hasAlpha;
    // Offsets are in samples from channel 0 of a pixel, worked out once because they are the same
    // for each pixel of the buffer.
    int64_t const grayOffset = so.ColorStart() * source.channelStep;
    int64_t const alphaOffset = so.AlphaIndex() * source.channelStep;
    int64_t const colorOffset = to.ColorStart() * target.channelStep;
    int64_t const targetAlphaOffset = to.AlphaIndex() * target.channelStep;
    int64_t const width = source.Width();
    for (int y = a.top; y < a.bottom; ++y)
    {
        S const* s = static_cast<S const*>(source(Vector2<int>(a.left, y), 0));
        D* d = static_cast<D*>(target(Vector2<int>(a.left, y), 0));
        for (int64_t x = 0; x < width; ++x, s += source.pixelStep, d += target.pixelStep)
        {
            // Scaled once and stored three times, so the three colour channels are exactly equal.
            D const g = ScaledSample<D>(float(s[grayOffset]) / m, fullScale);
            for (int c = 0; c < 3; ++c)
                d[colorOffset + c * target.channelStep] = g;
            if (withAlpha)
                d[targetAlphaOffset] = ScaledSample<D>(float(s[alphaOffset]) / m, fullScale);
        }
    }
}

// Picks the source sample type once Convert has fixed the target type D. Only byte to byte counts
// as identity; a 16-bit source going to 16 bits is still scaled and clamped, so with maxValue
// 32768 a sample of 40000 comes out as 32768.
template <typename D>
void ConvertFrom(BFImageBuffer const& source, BFImageBuffer& target, bool expandGray)
{
    switch (source.bytesPerSample)
    {
    case 1:
        expandGray ? ExpandGray<unsigned char, D>(source, target)
                   : ConvertSamples<unsigned char, D>(source, target, std::is_same_v<D, unsigned char>);
        break;
    case 2:
        expandGray ? ExpandGray<unsigned short, D>(source, target)
                   : ConvertSamples<unsigned short, D>(source, target, false);
        break;
    case 4:
        expandGray ? ExpandGray<float, D>(source, target) : ConvertSamples<float, D>(source, target, false);
        break;
    default:
        break;
    }
}

// Both buffers must cover the same area: the loops walk source.area and address the target with
// the same coordinates.
void Convert(BFImageBuffer const& source, BFImageBuffer& target, bool expandGray)
{
    switch (target.bytesPerSample)
    {
    case 1:
        ConvertFrom<unsigned char>(source, target, expandGray);
        break;
    case 2:
        ConvertFrom<unsigned short>(source, target, expandGray);
        break;
    case 4:
        ConvertFrom<float>(source, target, expandGray);
        break;
    default:
        break;
    }
    ClearRowPadding(target);
}

} // namespace

// Rounds up to a multiple of 4: 9 becomes 12, while 12 and 0 stay as they are. The three largest
// values are refused because adding 3 would wrap them round to small numbers.
unsigned long CalcPaddedRowSize(unsigned long n)
{
    if (n > std::numeric_limits<unsigned long>::max() - 3)
        throw std::length_error("CalcPaddedRowSize: row too long");
    return (n + 3) & ~3ul;
}

int GetDefaultMaxChannelValue(int bytesPerSample)
{
    switch (bytesPerSample)
    {
    case 1:
        return 255;
    case 2:
        // The 16-bit full scale is 32768, not 65535, which makes one half exactly 16384.
        return 32768;
    case 4:
        return 1;
    default:
        // Three bytes give 16777215. The modulo keeps the shift below 32, where it would otherwise
        // be undefined; 8 bytes therefore shift by 0 and give 0.
        return int((uint32_t(1) << ((8u * uint32_t(bytesPerSample)) % 32u)) - 1u);
    }
}

// ---- Layout

int64_t BFImageBuffer::calculateRowStride(PixelOrganization const& org, IntRect const& area, int bytesPerSample)
{
    CheckSampleSize(bytesPerSample);
    // Five pixels of three interleaved byte channels need 15 bytes and get a 16-byte row; as
    // separate planes each row needs 5 and gets 8.
    uint64_t const natural = CheckedMultiply(CheckedMultiply(ClampedWidth(area), uint64_t(bytesPerSample)),
                                             SamplesPerRowPixel(org));
    return int64_t(CalcPaddedRowSize(natural));
}

uint64_t BFImageBuffer::CalculateBufferSize(PixelOrganization const& org, IntRect const& area, int bytesPerSample)
{
    uint64_t const rowBytes = uint64_t(calculateRowStride(org, area, bytesPerSample));
    uint64_t size = CheckedMultiply(CheckedMultiply(rowBytes, PlaneCount(org)), ClampedHeight(area));
    // Rounds up to whole pages: 100 by 100 pixels of three byte channels take 30000 bytes, which
    // become 32768.
    size = CheckedAdd(size, kPageSize - 1) & ~(kPageSize - 1);
    // An empty area still gets one page, because Allocate refuses size 0 and the constructor would
    // then throw.
    return size == 0 ? kPageSize : size;
}

namespace {

// A sanitizer's allocator checks every raster only if it serves them all.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

} // namespace

// Tries the block pool, then a file mapping, then anonymous memory, and returns null on failure
// instead of throwing. The block has to go back through Release with the same size, since that
// size decides whether it belongs to the pool.
void* BFImageBuffer::Allocate(uint64_t size)
{
    if (size == 0 || size > kMaxLayoutBytes)
        return nullptr;
    if (kPooled && RasterBlockPool::serves(size))
        return RasterBlockPool::instance().take(size);
    // Whole rasters of very large images are mapped from files, which the
    // process need not keep resident.
    if (RasterFileMemory::wanted(size))
    {
        if (void* mapped = RasterFileMemory::allocate(size))
            return mapped;
        // A failure text ends the attempt here; the allocating constructor reads the same text to
        // throw RasterSpaceExhausted instead of bad_alloc.
        if (!RasterFileMemory::failure().empty())
            return nullptr;
        // No temporary folder to map from: anonymous memory rather than none.
    }
    // Whole images are asked for in huge pages as far as they are free.
    void* memory = HugePageMemory::allocate(size);
    // Counted with true here and with false in Release, so each anonymous block is noted once on
    // the way in and once on the way out.
    if (memory)
        RasterFileMemory::noteAnonymous(size, true);
    return memory;
}

// Repeats the choice made by Allocate. Pool blocks are recognised by size alone, file mappings by
// RasterFileMemory accepting the block, and whatever remains must have come from HugePageMemory
// and goes to free.
void BFImageBuffer::Release(void* memory, uint64_t size)
{
    if (kPooled && RasterBlockPool::serves(size))
        RasterBlockPool::instance().give(memory, size);
    else if (!RasterFileMemory::release(memory, size))
    {
        RasterFileMemory::noteAnonymous(size, false);
        std::free(memory);
    }
}

std::shared_ptr<void> BFImageBuffer::Hold(void* memory, uint64_t size)
{
    // The deleter keeps the size, because Release cannot tell from the pointer alone where the
    // block came from.
    return std::shared_ptr<void>(memory, [size](void* block) { Release(block, size); });
}

// Turns byte strides into steps for typed pointers; diagonalStep is one pixel right and one row
// down. Five RGB pixels of 16 bits have pixelStride 6 and rowStride 32, hence pixelStep 3, rowStep
// 16 and diagonalStep 19. The division truncates, so a row stride must be a multiple of the sample
// size for indices to agree with operator().
void BFImageBuffer::SetupStrides()
{
    pixelStep = pixelStride / bytesPerSample;
    rowStep = rowStride / bytesPerSample;
    diagonalStep = pixelStep + rowStep;
    channelStep = channelStride / bytesPerSample;
}

// ---- Construction

BFImageBuffer::BFImageBuffer(PixelOrganization const& org, IntRect const& a, int bps, bool flag)
    : bytesPerSample(bps), area(a), ownsMemory(true), organization(org), userFlag(flag)
{
    // Both checks precede the size calculation, which relies on a positive sample size.
    CheckSampleSize(bps);
    CheckAreaSize(area);
    bufferSize = CalculateBufferSize(organization, area, bytesPerSample);
    rowStride = calculateRowStride(organization, area, bytesPerSample);
    if (organization.IsPlanar())
    {
        pixelStride = bytesPerSample;
        // The next channel starts one whole plane further on: 5 by 4 byte samples have 8-byte rows
        // and a channelStride of 32.
        channelStride = rowStride * int64_t(ClampedHeight(area));
    }
    else
    {
        pixelStride = int64_t(ClampedChannels(organization)) * bytesPerSample;
        channelStride = bytesPerSample;
    }
    maxValue = GetDefaultMaxChannelValue(bytesPerSample);

    void* memory = Allocate(bufferSize);
    if (!memory)
    {
        std::string const why = RasterFileMemory::failure();
        if (!why.empty())
            throw RasterSpaceExhausted(why);
        throw std::bad_alloc();
    }
    // Should the holder itself fail to allocate, it frees the memory.
    memoryHolder = Hold(memory, bufferSize);
    data = memory;
    SetupStrides();
}

// Makes another view, not a copy of the pixels: writes through either buffer show in both.
// ownsMemory is false, yet the shared memoryHolder still keeps the block alive after the original
// has gone.
BFImageBuffer::BFImageBuffer(BFImageBuffer const& other)
    : bufferSize(other.bufferSize),
      data(other.data),
      rowStride(other.rowStride),
      pixelStride(other.pixelStride),
      bytesPerSample(other.bytesPerSample),
      channelStride(other.channelStride),
      area(other.area),
      ownsMemory(false),
      organization(other.organization),
      maxValue(other.maxValue),
      userFlag(other.userFlag),
      memoryHolder(other.memoryHolder)
{
    SetupStrides();
}

BFImageBuffer::BFImageBuffer(BFImageBuffer const& other, IntRect const& requested) : BFImageBuffer(other)
{
    // A request reaching outside the viewed area is clipped to it, so the view may be smaller than
    // asked for; callers should read its area back.
    area = (requested.IsEmpty() || requested.EnclosedBy(other.area)) ? requested : requested.Intersection(other.area);
    // Only a corner on the viewed area's edges or inside it addresses its memory;
    // an empty view elsewhere keeps the viewed buffer's start.
    IntRect const& o = other.area;
    if (area.left >= o.left && area.left <= o.right && area.top >= o.top && area.top <= o.bottom)
    {
        // In a buffer that starts at the origin with 32-byte rows and 3-byte pixels, a view from
        // left 4, top 2 starts 2 * 32 + 4 * 3 = 76 bytes in. The strides remain those of the whole
        // buffer, so the same shift is right in each plane.
        data = static_cast<unsigned char*>(other.data) + (int64_t(area.top) - o.top) * rowStride +
               (int64_t(area.left) - o.left) * pixelStride;
    }
    SetupStrides();
}

namespace {

// The new organisation must address only samples inside the old pixels.
void CheckReinterpretation(BFImageBuffer const& other, PixelOrganization const& org)
{
    // One channel fits either layout, as it reads the first sample of each pixel. Several planes
    // need a planar buffer with at least as many; several interleaved channels need adjacent
    // samples that fit within the pixel stride, so 3 byte channels fit a 4-byte pixel and 5 do
    // not.
    int const channels = org.totalChannels;
    bool fits = false;
    if (channels <= 1)
        fits = true;
    else if (org.IsPlanar())
        fits = other.IsPlanar() && channels <= other.organization.totalChannels;
    else
        fits = !other.IsPlanar() && other.channelStride == other.bytesPerSample &&
               int64_t(channels) * other.bytesPerSample <= other.pixelStride;
    if (!fits)
        throw std::invalid_argument("BFImageBuffer: organisation does not fit the buffer's layout");
}

} // namespace

BFImageBuffer::BFImageBuffer(BFImageBufferPtr other, PixelOrganization const& org)
{
    if (!other)
        throw std::invalid_argument("BFImageBuffer: null buffer");
    CheckReinterpretation(*other, org);
    bufferSize = other->bufferSize;
    data = other->data;
    rowStride = other->rowStride;
    // The old strides are kept whatever the new channel count, so a 3-channel view of 4-channel
    // pixels still steps over the fourth sample.
    pixelStride = other->pixelStride;
    bytesPerSample = other->bytesPerSample;
    channelStride = other->channelStride;
    area = other->area;
    ownsMemory = false;
    organization = org;
    // Assignment keeps totalChannels as given; a buffer's organisation follows
    // the invariant.
    organization.totalChannels = PixelOrganization::TotalChannelsOf(org.colorChannels, org.hasAlpha);
    maxValue = other->maxValue;
    userFlag = other->userFlag;
    parent = other;
    // Here the holder is the other buffer itself, which in turn holds the block. The move comes
    // last because it empties the argument that the lines above read.
    memoryHolder = std::move(other);
    SetupStrides();
}

// Wraps memory of unknown size and lifetime: the largest possible size lets any accepted layout
// pass the extent check, and nothing is held. The caller must supply enough bytes and keep them
// alive as long as this buffer or a view of it is used.
BFImageBuffer::BFImageBuffer(void* memory, IntRect const& a, int rowBytes, int bps, PixelOrganization const& org)
    : BFImageBuffer(memory, std::numeric_limits<uint64_t>::max(), a, rowBytes, bps, org, nullptr)
{
}

BFImageBuffer::BFImageBuffer(void* memory,
                             uint64_t memorySize,
                             IntRect const& a,
                             int rowBytes,
                             int bps,
                             PixelOrganization const& org,
                             std::shared_ptr<void> keepAlive)
    : data(memory), bytesPerSample(bps), area(a), ownsMemory(false), organization(org), userFlag(false)
{
    CheckSampleSize(bps);
    CheckAreaSize(area);
    uint64_t const width = ClampedWidth(area);
    uint64_t const height = ClampedHeight(area);
    uint64_t const planes = PlaneCount(organization);
    uint64_t const natural =
        CheckedMultiply(CheckedMultiply(width, uint64_t(bytesPerSample)), SamplesPerRowPixel(organization));
    // rowBytes can lengthen a row but not shorten it. For 15 bytes of pixels, 20 gives a stride of
    // 20, while 10, 0 or a negative value gives 15; no padding to 4 bytes is added, unlike in
    // allocated buffers.
    rowStride = int64_t(std::max<uint64_t>(natural, rowBytes > 0 ? uint64_t(rowBytes) : 0));
    if (organization.IsPlanar())
    {
        pixelStride = bytesPerSample;
        channelStride = int64_t(CheckedMultiply(uint64_t(rowStride), height));
    }
    else
    {
        pixelStride = int64_t(ClampedChannels(organization)) * bytesPerSample;
        channelStride = bytesPerSample;
    }

    // The bytes the layout actually addresses: the last row of the last plane
    // ends after its pixels, whatever the row stride.
    uint64_t extent = 0;
    if (width > 0 && height > 0 && planes > 0)
    {
        // Four interleaved rows of 15 pixel bytes with stride 20 need 3 * 20 + 15 = 75 bytes, so a
        // block that ends right after the last pixel is accepted although it is shorter than 80.
        extent = CheckedMultiply(planes - 1, uint64_t(channelStride));
        extent = CheckedAdd(extent, CheckedMultiply(height - 1, uint64_t(rowStride)));
        extent = CheckedAdd(extent, natural);
    }
    if (extent > memorySize)
        throw std::length_error("BFImageBuffer: layout exceeds the wrapped memory");
    // Null memory is accepted for an empty layout, since no sample can be addressed in it.
    if (extent > 0 && memory == nullptr)
        throw std::invalid_argument("BFImageBuffer: null memory for a non-empty area");
    // For wrapped memory this is the extent in use, not a page-rounded size as in allocated
    // buffers.
    bufferSize = extent;
    maxValue = GetDefaultMaxChannelValue(bytesPerSample);
    memoryHolder = std::move(keepAlive);
    SetupStrides();
}

// Rebinds this buffer to the other's memory without copying pixels. The block held before is
// released if no other holder remains.
BFImageBuffer& BFImageBuffer::operator=(BFImageBuffer const& other)
{
    // Without this test, assigning a buffer to itself would clear its ownsMemory flag and drop its
    // parent.
    if (this == &other)
        return *this;
    bufferSize = other.bufferSize;
    data = other.data;
    rowStride = other.rowStride;
    pixelStride = other.pixelStride;
    bytesPerSample = other.bytesPerSample;
    channelStride = other.channelStride;
    area = other.area;
    ownsMemory = false;
    organization = other.organization;
    maxValue = other.maxValue;
    userFlag = other.userFlag;
    parent.reset();
    memoryHolder = other.memoryHolder;
    SetupStrides();
    return *this;
}

BFImageBuffer::~BFImageBuffer() = default;

// ---- Sample access

void* BFImageBuffer::Values(int channel) const
{
    // Address of the channel's sample for the top left pixel of the area, from which the relative
    // indices count.
    return static_cast<unsigned char*>(data) + int64_t(channel) * channelStride;
}

void* BFImageBuffer::operator()(Vector2<int> const& p, int channel) const
{
    // p is in the area's own coordinates: with the area starting at x 10, y 20, the point (12, 21)
    // lies one row and two pixels from data. Nothing is checked against the area, so callers must
    // keep p and channel in range. The arithmetic is 64-bit because offsets in large rasters
    // exceed an int.
    return static_cast<unsigned char*>(data) + int64_t(channel) * channelStride +
           (int64_t(p.y) - area.top) * rowStride + (int64_t(p.x) - area.left) * pixelStride;
}

// ---- Indices

int64_t BFImageBuffer::relative_coord_to_index(int row, int column) const
{
    // The result counts samples, not bytes, and is meant for a typed pointer to the area's first
    // pixel.
    return int64_t(row) * rowStep + int64_t(column) * pixelStep;
}

int64_t BFImageBuffer::coord_to_index(int y, int x) const
{
    return (int64_t(y) - area.top) * rowStep + (int64_t(x) - area.left) * pixelStep;
}

bool BFImageBuffer::isValidCoords(int y, int x) const
{
    // The right and bottom edges are exclusive: an area from 0 to 10 accepts 9 but not 10.
    return area.top <= y && y < area.bottom && area.left <= x && x < area.right;
}

void BFImageBuffer::index_to_relative_coord(long long index, int& row, int& column) const
{
    // A buffer without rows or pixels has no coordinates but the origin.
    int64_t const r = rowStep != 0 ? index / rowStep : 0;
    // With rowStep 16 and pixelStep 3, index 38 gives row 2, rest 6 and column 2. Index 39, the
    // next channel of that pixel, gives the same column because the division truncates.
    int64_t const rest = index - r * rowStep;
    int64_t const c = pixelStep != 0 ? rest / pixelStep : 0;
    // A 64-bit index may lead to a row or column beyond an int; clamping keeps the sign and order
    // that a plain cast could lose.
    row = int(std::clamp<int64_t>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    column = int(std::clamp<int64_t>(c, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void BFImageBuffer::index_to_coord(long long index, int& y, int& x) const
{
    int row = 0;
    int column = 0;
    index_to_relative_coord(index, row, column);
    y = int(int64_t(row) + area.top);
    x = int(int64_t(column) + area.left);
}

bool BFImageBuffer::isValidMemoryIndex(long long index) const
{
    // Steps of zero are refused here because the divisions below would fail on them.
    if (index < 0 || rowStep <= 0 || pixelStep <= 0)
        return false;
    int64_t const row = index / rowStep;
    int64_t const column = (index - row * rowStep) / pixelStep;
    // Indices in row padding are rejected: with 5 pixels, rowStep 16 and pixelStep 3, index 15
    // gives column 5. In an allocated planar buffer just the first plane passes, since the second
    // begins at row Height().
    return row < Height() && column < Width();
}

bool BFImageBuffer::isValidVirtualIndex(long long index) const
{
    // A virtual index is counted from coordinate (0, 0) rather than from the area's corner. This
    // is purely a range test between the first samples of the first and last pixels, so an index
    // in the padding between rows passes, unlike in isValidMemoryIndex.
    int64_t const first = int64_t(area.top) * rowStep + int64_t(area.left) * pixelStep;
    int64_t const last = (int64_t(area.bottom) - 1) * rowStep + (int64_t(area.right) - 1) * pixelStep;
    return first <= index && index <= last;
}

// ---- Area copy

void BFImageBuffer::CopyFrom(IntRect const& copyArea, BFImageBuffer const& source)
{
    IntRect const r = copyArea.Intersection(source.area).Intersection(area);
    if (r.IsEmpty())
        return;
    // Checked after the empty test, so buffers of different layouts that do not overlap return
    // quietly instead of throwing.
    if (source.bytesPerSample != bytesPerSample || source.pixelStride != pixelStride)
        throw std::invalid_argument("BFImageBuffer::CopyFrom: buffers of different layouts");
    int const planes = (IsPlanar() && source.IsPlanar())
                           ? std::min(organization.totalChannels, source.organization.totalChannels)
                           : 1;
    // pixelStride spans all channels of an interleaved pixel, so one pass copies them together;
    // planar buffers repeat the pass for each plane both sides have. memmove is used because two
    // views may share the same raster.
    size_t const bytes = size_t(int64_t(r.Width()) * pixelStride);
    for (int c = 0; c < planes; ++c)
        for (int y = r.top; y < r.bottom; ++y)
            std::memmove((*this)(Vector2<int>(r.left, y), c), source(Vector2<int>(r.left, y), c), bytes);
}

// ---- Sample-type conversions

BFImageBufferPtr BFImageBuffer::changeType(BFImageBufferPtr source, int bps)
{
    if (!source)
        return nullptr;
    // The same object comes back when the size already matches, so the caller may be sharing
    // pixels with the source. This comes before the support test, so a matching but unsupported
    // size is also returned.
    if (bps == source->bytesPerSample)
        return source;
    if (!IsSupportedSampleSize(bps) || !IsSupportedSampleSize(source->bytesPerSample))
        return nullptr;
    auto target = std::make_shared<BFImageBuffer>(source->organization, source->area, bps, source->userFlag);
    // Grey stays grey here: the target keeps the source's organisation and just the sample type
    // changes.
    Convert(*source, *target, false);
    return target;
}

BFImageBufferPtr BFImageBuffer::toStandarizedImage(BFImageBufferPtr source)
{
    // Runs the whole row range in one call on the calling thread.
    return toStandarizedImage(std::move(source), [](int rows, std::function<void(int, int)> const& work) {
        work(0, rows);
    });
}

// runRows must cover rows 0 to Height() in ranges that do not overlap, and return only after each
// range is finished: the work refers to local variables, and the target is handed out right
// afterwards.
BFImageBufferPtr BFImageBuffer::toStandarizedImage(BFImageBufferPtr source, RowRunner const& runRows)
{
    if (!source)
        return nullptr;
    if (source->isStandardized())
        return source;
    bool const gray = source->organization.colorChannels == 1;
    if (!IsSupportedSampleSize(source->bytesPerSample))
        return nullptr;
    PixelOrganization org = gray ? PixelOrganization(source->organization, 3, ColorModelRGB) : source->organization;
    auto target = std::make_shared<BFImageBuffer>(org, source->area, 2, source->userFlag);
    IntRect const& a = source->area;
    // Rows convert on their own: views of a range of rows convert as the whole would.
    runRows(source->Height(), [&](int top, int bottom) {
        // In bands, after each of which file-mapped rasters may leave residency.
        for (int band = top; band < bottom; band += kConvertBandRows)
        {
            // Ranges count from 0, so the area's top is added. Rows 0 to 70 are converted as 0 to
            // 32, 32 to 64 and 64 to 70.
            IntRect const rows(a.left, a.top + band, a.right, a.top + std::min(bottom, band + kConvertBandRows));
            if (rows.IsEmpty())
                return;
            // The views share pixels with the full buffers and keep the source's maxValue, so
            // writing to the band fills the target directly.
            BFImageBuffer const from(*source, rows);
            BFImageBuffer to(*target, rows);
            Convert(from, to, gray);
            RasterResidencyTrimmer::checkpoint();
        }
    });
    return target;
}

// Unlike the shared-pointer conversions this creates a new buffer even for a byte source, so the
// result can be changed without touching the source.
BFImageBufferPtr BFImageBuffer::toByteImage(BFImageBuffer const& source)
{
    if (!IsSupportedSampleSize(source.bytesPerSample))
        return nullptr;
    bool const gray = source.organization.colorChannels == 1;
    PixelOrganization org = gray ? PixelOrganization(source.organization, 3, ColorModelRGB) : source.organization;
    auto target = std::make_shared<BFImageBuffer>(org, source.area, 1, source.userFlag);
    IntRect const& a = source.area;
    for (int band = a.top; band < a.bottom; band += kConvertBandRows)
    {
        // Here band is already an absolute coordinate: an area from 10 to 50 is converted as 10 to
        // 42 and 42 to 50.
        IntRect const rows(a.left, band, a.right, std::min(a.bottom, band + kConvertBandRows));
        BFImageBuffer const from(source, rows);
        BFImageBuffer to(*target, rows);
        Convert(from, to, gray);
        RasterResidencyTrimmer::checkpoint();
    }
    return target;
}
