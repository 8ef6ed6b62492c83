/*
 * Checks the memory layout of image buffers, their index arithmetic, and what keeps the pixel
 * memory alive. A buffer either allocates its memory, with padded rows and a size rounded up to
 * 4096-byte pages, or lies over memory it is given, where a row stride of 0 means packed rows.
 * Views, copies and assigned headers report ownsMemory as false, yet they share the hold on memory
 * that a buffer allocated or was given a keep-alive for. Layouts that can't be computed or don't
 * fit the memory are refused with exceptions.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "BFImageBuffer.h"
#include "Image.h"
#include "PixelOrganization.h"

namespace {

PixelOrganization Rgb() { return PixelOrganization(ColorModelRGB, 3, false); }
PixelOrganization Rgba() { return PixelOrganization(ColorModelRGB, 3, true); }
PixelOrganization Gray() { return PixelOrganization(ColorModelGray, 1, false); }
PixelOrganization Planar(int channels) { return PixelOrganization(ColorModelPlanar, channels, false); }

// Lets the tests subtract addresses in bytes, which standard C++ doesn't allow on void pointers.
unsigned char* Bytes(void* p) { return static_cast<unsigned char*>(p); }

struct LayoutCase
{
    const char* name;
    PixelOrganization org;
    IntRect area;
    int bytesPerSample;
    int64_t rowStride;
    int64_t pixelStride;
    int64_t channelStride;
    uint64_t bufferSize;
};

class BufferLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(BufferLayout, StridesAndSize)
{
    LayoutCase const& c = GetParam();
    BFImageBuffer b(c.org, c.area, c.bytesPerSample, false);
    EXPECT_EQ(b.rowStride, c.rowStride);
    EXPECT_EQ(b.pixelStride, c.pixelStride);
    EXPECT_EQ(b.channelStride, c.channelStride);
    EXPECT_EQ(b.bufferSize, c.bufferSize);
    // The static functions must agree with the constructor, so that a layout can be asked for
    // without allocating.
    EXPECT_EQ(BFImageBuffer::CalculateBufferSize(c.org, c.area, c.bytesPerSample), c.bufferSize);
    EXPECT_EQ(BFImageBuffer::calculateRowStride(c.org, c.area, c.bytesPerSample), c.rowStride);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data) % 4096, 0u);
    EXPECT_TRUE(b.ownsMemory);
    // Steps count samples where strides count bytes: for Rgba16TwoPages a pixelStride of 8 is a
    // pixelStep of 4.
    EXPECT_EQ(b.pixelStep, c.pixelStride / c.bytesPerSample);
    EXPECT_EQ(b.rowStep, c.rowStride / c.bytesPerSample);
    EXPECT_EQ(b.channelStep, c.channelStride / c.bytesPerSample);
    EXPECT_EQ(b.diagonalStep, b.pixelStep + b.rowStep);
}

// Three RGB byte pixels take 9 bytes, padded to 12. Rgba16TwoPages is 54 by 16 pixels, so 432 * 16
// = 6912 bytes need two pages, while an empty area still gets one. Planes follow one another: 2
// rows of 12 bytes put the next channel 24 bytes on. The names become part of the test names, so
// they have to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    BufferLayout,
    ::testing::Values(LayoutCase{"Rgb8Width3", Rgb(), IntRect(0, 0, 3, 1), 1, 12, 3, 1, 4096},
                      LayoutCase{"Rgb8Width5", Rgb(), IntRect(0, 0, 5, 1), 1, 16, 3, 1, 4096},
                      LayoutCase{"Gray8TenByTen", Gray(), IntRect(0, 0, 10, 10), 1, 12, 1, 1, 4096},
                      LayoutCase{"Empty", Rgb(), IntRect(0, 0, 0, 0), 1, 0, 3, 1, 4096},
                      LayoutCase{"PlanarFloat3x2", Planar(3), IntRect(0, 0, 3, 2), 4, 12, 4, 24, 4096},
                      LayoutCase{"Rgba16TwoPages", Rgba(), IntRect(10, 20, 64, 36), 2, 432, 8, 2, 8192},
                      LayoutCase{"Rgb8PageRounded", Rgb(), IntRect(0, 0, 100, 100), 1, 300, 3, 1, 32768}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(BFImageBuffer, PlanarChannelsArePlanes)
{
    BFImageBuffer b(Planar(3), IntRect(0, 0, 3, 2), 4, false);
    EXPECT_EQ(Bytes(b.Values(2)) - Bytes(b.Values(0)), 48);
    // Plane 1 starts at byte 24, its row 1 lies 12 further and pixel 2 another 8.
    EXPECT_EQ(Bytes(b(Vector2<int>(2, 1), 1)) - Bytes(b.data), 24 + 12 + 8);
}

TEST(BFImageBuffer, MaxValueBySampleSize)
{
    EXPECT_EQ(BFImageBuffer(Rgb(), IntRect(0, 0, 2, 2), 1).maxValue, 255);
    EXPECT_EQ(BFImageBuffer(Rgb(), IntRect(0, 0, 2, 2), 2).maxValue, 32768);
    EXPECT_EQ(BFImageBuffer(Rgb(), IntRect(0, 0, 2, 2), 4).maxValue, 1);
    // Two-byte samples have a full scale of 32768, not 65535, but a size of 3 gets its integer
    // maximum, 2^24 - 1.
    EXPECT_EQ(GetDefaultMaxChannelValue(3), 16777215);
}

TEST(BFImageBuffer, PaddedRowSize)
{
    EXPECT_EQ(CalcPaddedRowSize(0), 0ul);
    EXPECT_EQ(CalcPaddedRowSize(15), 16ul);
    EXPECT_EQ(CalcPaddedRowSize(16), 16ul);
    // Rounding this length up would pass the largest unsigned long; it has to throw, not wrap to a
    // small size.
    EXPECT_THROW(CalcPaddedRowSize(ULONG_MAX - 1), std::length_error);
}

TEST(BFImageBuffer, OversizeLayoutsAreRejected)
{
    // The exception type tells the cases apart: length_error for sizes that can't be represented,
    // bad_alloc for 2^61 bytes that can't be had, and invalid_argument for a sample size of 0.
    PixelOrganization rgba = Rgba();
    // width x 16 bytes x height does not fit 64 bits.
    IntRect huge(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_THROW(BFImageBuffer::CalculateBufferSize(rgba, huge, 4), std::length_error);
    EXPECT_THROW(BFImageBuffer(rgba, huge, 4, false), std::length_error);
    // Addressable but not obtainable.
    EXPECT_THROW(BFImageBuffer(Gray(), IntRect(0, 0, 1 << 30, 1 << 29), 4, false), std::bad_alloc);
    EXPECT_THROW(BFImageBuffer(Gray(), IntRect(0, 0, 4, 4), 0, false), std::invalid_argument);
    // Wider than any int, though small enough to wrap.
    static unsigned char anchor[16];
    // The width is 2^32 - 1, which would wrap to -1 in a 32-bit int.
    EXPECT_THROW(BFImageBuffer(anchor, IntRect(INT_MIN, 0, INT_MAX, 1), 0, 1, Gray()), std::length_error);
}

TEST(BFImageBuffer, OffsetsAreSixtyFourBit)
{
    // Header only: the memory is never touched.
    static unsigned char anchor[16];
    BFImageBuffer b(anchor, IntRect(0, 0, 100000, 100000), 0, 4, Rgba());
    // A row has 100000 * 4 = 400000 samples, or 1600000 bytes, so the last row starts at sample
    // 39999600000, far beyond 32 bits.
    EXPECT_EQ(b.coord_to_index(99999, 99999), int64_t(99999) * 400000 + int64_t(99999) * 4);
    EXPECT_EQ(Bytes(b(Vector2<int>(99999, 99999), 0)) - anchor, int64_t(99999) * 1600000 + int64_t(99999) * 16);
    EXPECT_TRUE(b.isValidMemoryIndex(int64_t(99999) * 400000));
    int y = 0;
    int x = 0;
    // 8 samples into the row, at 4 per pixel, is column 2. The row is returned before the column.
    b.index_to_coord(int64_t(99999) * 400000 + 8, y, x);
    EXPECT_EQ(y, 99999);
    EXPECT_EQ(x, 2);
}

TEST(BFImageBuffer, ViewsAreClippedToTheViewedArea)
{
    BFImageBuffer b(Rgb(), IntRect(0, 0, 10, 10), 1, false);

    BFImageBuffer inside(b, IntRect(5, 5, 20, 20));
    EXPECT_EQ(inside.area, IntRect(5, 5, 10, 10));
    EXPECT_EQ(inside.Values(0), b(Vector2<int>(5, 5), 0));
    EXPECT_FALSE(inside.ownsMemory);
    EXPECT_EQ(inside.rowStride, b.rowStride);

    // Clipping the left and top edges has to move the start along, or the data pointer would lie
    // before the source's memory.
    BFImageBuffer corner(b, IntRect(-5, -5, 5, 5));
    EXPECT_EQ(corner.area, IntRect(0, 0, 5, 5));
    EXPECT_EQ(corner.Values(0), b.data);

    // With no overlap the view is empty, and its pointer stays at the source's start, not at an
    // address outside it.
    BFImageBuffer empty(b, IntRect(-50, -50, -50, -50));
    EXPECT_TRUE(empty.area.IsEmpty());
    EXPECT_EQ(empty.data, b.data);
}

TEST(BFImageBuffer, IndexOperations)
{
    BFImageBuffer b(Rgb(), IntRect(2, 3, 7, 6), 1, false);  // rowStep 16, pixelStep 3
    // Row comes before column, and relative coordinates count from the area's corner: (1, 2) is 16
    // + 2 * 3 = 22. The absolute (4, 4), less top 3 and left 2, is the same pixel.
    EXPECT_EQ(b.relative_coord_to_index(1, 2), 16 + 6);
    EXPECT_EQ(b.coord_to_index(4, 4), 16 + 6);
    EXPECT_TRUE(b.isValidCoords(3, 2));
    EXPECT_FALSE(b.isValidCoords(6, 2));
    EXPECT_FALSE(b.isValidCoords(3, 7));

    int row = -1;
    int column = -1;
    // 23 is the second sample of the pixel at 22; the position within the pixel is dropped.
    b.index_to_relative_coord(16 + 7, row, column);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 2);
    int y = 0;
    int x = 0;
    b.index_to_coord(16 + 7, y, x);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(x, 4);

    EXPECT_TRUE(b.isValidMemoryIndex(14));   // last sample of the first row's last pixel
    EXPECT_FALSE(b.isValidMemoryIndex(15));  // row padding
    EXPECT_FALSE(b.isValidMemoryIndex(48));  // below the last row
    EXPECT_FALSE(b.isValidMemoryIndex(-1));

    // Virtual indices are built from absolute coordinates, without taking off the area's corner:
    // 54 for x 2, y 3 and 98 for x 6, y 5. The range ends at the last pixel's first sample, so 99
    // is refused.
    int64_t const first = 3 * 16 + 2 * 3;
    int64_t const last = 5 * 16 + 6 * 3;
    EXPECT_TRUE(b.isValidVirtualIndex(first));
    EXPECT_TRUE(b.isValidVirtualIndex(last));
    EXPECT_FALSE(b.isValidVirtualIndex(first - 1));
    EXPECT_FALSE(b.isValidVirtualIndex(last + 1));
}

TEST(BFImageBuffer, WrappingWithPackedRows)
{
    std::vector<unsigned char> memory(64 * 4);
    BFImageBuffer narrow(memory.data(), IntRect(0, 0, 3, 4), 0, 1, Rgba());
    EXPECT_EQ(narrow.rowStride, 12);
    EXPECT_EQ(narrow.pixelStride, 4);
    EXPECT_EQ(narrow.bufferSize, 48u);  // what the layout addresses, not a page
    EXPECT_FALSE(narrow.ownsMemory);
    EXPECT_FALSE(narrow.userFlag);
    EXPECT_EQ(narrow.data, memory.data());

    BFImageBuffer wide(memory.data(), IntRect(0, 0, 5, 4), 0, 1, Rgba());
    EXPECT_EQ(wide.rowStride, 20);

    BFImageBuffer padded(memory.data(), IntRect(0, 0, 3, 4), 64, 1, Rgba());
    EXPECT_EQ(padded.rowStride, 64);
    // The last row counts for its 12 bytes of pixels, not a full stride, which makes 204 in total.
    EXPECT_EQ(padded.bufferSize, 3u * 64 + 12);
    EXPECT_EQ(Bytes(padded(Vector2<int>(1, 2), 3)) - memory.data(), 2 * 64 + 4 + 3);
}

TEST(BFImageBuffer, WrappingPlanarMemory)
{
    std::vector<float> memory(3 * 2 * 3);
    BFImageBuffer b(memory.data(), IntRect(0, 0, 3, 2), 0, 4, Planar(3));
    EXPECT_EQ(b.rowStride, 12);
    EXPECT_EQ(b.pixelStride, 4);
    EXPECT_EQ(b.channelStride, 24);
    EXPECT_EQ(b.bufferSize, 72u);
}

TEST(BFImageBuffer, CheckedWrappingValidatesTheExtent)
{
    // Exactly what 4 rows of 12 bytes at stride 64 need, so one byte less or one row more has to
    // fail.
    std::vector<unsigned char> memory(3 * 64 + 12);
    EXPECT_NO_THROW(BFImageBuffer(memory.data(), memory.size(), IntRect(0, 0, 3, 4), 64, 1, Rgba()));
    EXPECT_THROW(BFImageBuffer(memory.data(), memory.size() - 1, IntRect(0, 0, 3, 4), 64, 1, Rgba()),
                 std::length_error);
    EXPECT_THROW(BFImageBuffer(memory.data(), memory.size(), IntRect(0, 0, 3, 5), 64, 1, Rgba()), std::length_error);
    // A short length takes precedence over a null pointer: null with 0 bytes is a length_error,
    // null with enough bytes an invalid_argument. An empty area needs no memory, so null is
    // accepted there.
    EXPECT_THROW(BFImageBuffer(nullptr, 0, IntRect(0, 0, 1, 1), 0, 1, Rgba()), std::length_error);
    EXPECT_THROW(BFImageBuffer(nullptr, 100, IntRect(0, 0, 1, 1), 0, 1, Rgba()), std::invalid_argument);
    EXPECT_NO_THROW(BFImageBuffer(nullptr, 0, IntRect(), 0, 1, Rgba()));
}

TEST(BFImageBuffer, CheckedWrappingHoldsTheKeepAlive)
{
    auto memory = std::make_shared<std::vector<unsigned char>>(16);
    std::weak_ptr<std::vector<unsigned char>> watch = memory;
    auto wrapped = std::make_shared<BFImageBuffer>(memory->data(), memory->size(), IntRect(0, 0, 2, 2), 0, 1,
                                                   Rgba(), memory);
    // The view has to take its own share in the keep-alive, since both memory and wrapped are
    // released next.
    BFImageBuffer view(*wrapped, IntRect(1, 1, 2, 2));
    memory.reset();
    wrapped.reset();
    EXPECT_FALSE(watch.expired());
    *Bytes(view.Values(0)) = 7;
    BFImageBuffer copy(view);
    (void)copy;
}

// Frees a buffer and then allocates and scribbles over same-sized blocks, which
// the allocator hands out from the memory just freed when nothing holds it.
void ReuseFreedMemory(uint64_t size)
{
    // Holding the blocks until the end makes the allocator hand out different ones, which gives
    // four chances to hit the freed memory. size becomes a width, so it has to fit an int.
    std::vector<std::unique_ptr<BFImageBuffer>> scribbles;
    for (int i = 0; i < 4; ++i)
    {
        scribbles.push_back(std::make_unique<BFImageBuffer>(Gray(), IntRect(0, 0, int(size), 1), 1, false));
        std::memset(scribbles.back()->data, 0xEE, size);
    }
}

TEST(BFImageBuffer, ViewOutlivesItsSourceBuffer)
{
    auto source = std::make_unique<BFImageBuffer>(Gray(), IntRect(0, 0, 64, 64), 1, false);
    std::memset(source->data, 0x42, source->bufferSize);
    BFImageBuffer view(*source, IntRect(8, 8, 16, 16));
    BFImageBuffer copy(*source);
    Image<unsigned char> typed(*source);
    // Saved now because source is gone by the time the size is needed.
    uint64_t const size = source->bufferSize;
    source.reset();
    ReuseFreedMemory(size);

    // Still 0x42 and not the 0xEE of the scribbled blocks, so the memory wasn't handed out again.
    EXPECT_EQ(*static_cast<unsigned char*>(view.Values(0)), 0x42);
    EXPECT_EQ(*static_cast<unsigned char*>(copy(Vector2<int>(63, 63), 0)), 0x42);
    EXPECT_EQ(*typed.PixelAt(0, 0), 0x42);
}

TEST(BFImageBuffer, AssignedHeaderSharesTheMemory)
{
    auto source = std::make_unique<BFImageBuffer>(Gray(), IntRect(0, 0, 64, 64), 1, false);
    std::memset(source->data, 0x24, source->bufferSize);
    BFImageBuffer header(Gray(), IntRect(0, 0, 1, 1), 1, false);
    // The header gives up its own 1 by 1 memory for a share in the source's. ownsMemory is false
    // afterwards, yet the header alone keeps that memory alive once source is reset.
    header = *source;
    EXPECT_FALSE(header.ownsMemory);
    EXPECT_EQ(header.area, IntRect(0, 0, 64, 64));
    source.reset();
    ReuseFreedMemory(4096);
    EXPECT_EQ(*static_cast<unsigned char*>(header.Values(0)), 0x24);
}

TEST(BFImageBuffer, SharedPointerConstructorKeepsTheParent)
{
    auto original = std::make_shared<BFImageBuffer>(Rgba(), IntRect(0, 0, 4, 4), 2, false);
    std::weak_ptr<BFImageBuffer> watch = original;
    PixelOrganization relabelled = Rgba();
    relabelled.SetColorSpace(1003);
    // The view puts another organization over the same memory and keeps the original's strides: 4
    // pixels * 4 samples * 2 bytes = 32 per row.
    auto view = std::make_shared<BFImageBuffer>(original, relabelled);
    original.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(view->parent, watch.lock());
    EXPECT_EQ(view->organization.colorSpace, 1003);
    EXPECT_EQ(view->rowStride, 32);
    EXPECT_EQ(view->maxValue, 32768);
    EXPECT_FALSE(view->ownsMemory);

    BFImageBuffer copyOfView(*view);
    view.reset();
    EXPECT_FALSE(watch.expired());  // the copy holds the memory too
    BFImageBuffer* dummy = &copyOfView;
    (void)dummy;
}

TEST(BFImageBuffer, SharedPointerConstructorReleasesTheParentWithTheLastReference)
{
    auto original = std::make_shared<BFImageBuffer>(Rgba(), IntRect(0, 0, 4, 4), 1, false);
    std::weak_ptr<BFImageBuffer> watch = original;
    // Moving the pointer in leaves the view as the sole holder, so a hidden second reference would
    // keep watch from expiring below.
    auto view = std::make_shared<BFImageBuffer>(std::move(original), Rgb());
    EXPECT_FALSE(watch.expired());
    view.reset();
    EXPECT_TRUE(watch.expired());
}

// A new organization may use fewer samples or planes than the memory holds, but not more, and
// planar and interleaved layouts can't stand in for each other.
TEST(BFImageBuffer, SharedPointerConstructorChecksTheLayout)
{
    auto rgb = std::make_shared<BFImageBuffer>(Rgb(), IntRect(0, 0, 4, 4), 1, false);
    EXPECT_THROW(BFImageBuffer(rgb, Rgba()), std::invalid_argument);         // 4 samples in a 3-sample pixel
    EXPECT_THROW(BFImageBuffer(rgb, Planar(3)), std::invalid_argument);      // planes over interleaved rows
    EXPECT_NO_THROW(BFImageBuffer(rgb, Gray()));
    EXPECT_THROW(BFImageBuffer(BFImageBufferPtr(), Rgb()), std::invalid_argument);

    auto planar = std::make_shared<BFImageBuffer>(Planar(3), IntRect(0, 0, 4, 4), 4, false);
    EXPECT_NO_THROW(BFImageBuffer(planar, Planar(2)));
    EXPECT_THROW(BFImageBuffer(planar, Planar(4)), std::invalid_argument);
    EXPECT_THROW(BFImageBuffer(planar, Rgb()), std::invalid_argument);
}

TEST(BFImageBuffer, CopyFromCopiesWholePixelsOfTheOverlap)
{
    BFImageBuffer source(Rgba(), IntRect(0, 0, 4, 4), 1, false);
    BFImageBuffer target(Rgba(), IntRect(2, 2, 6, 6), 1, false);
    std::memset(source.data, 0x11, source.bufferSize);
    std::memset(target.data, 0x00, target.bufferSize);
    // The request is cut to both areas: 0 to 4 in the source and 2 to 6 in the target leave 2 to
    // 4, so 4 of the 16 target pixels change.
    target.CopyFrom(IntRect(0, 0, 100, 100), source);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(*Bytes(target(Vector2<int>(x, y), c)), (x < 4 && y < 4) ? 0x11 : 0x00)
                    << x << "," << y << "," << c;
}

TEST(BFImageBuffer, CopyFromPlanarCopiesEveryPlane)
{
    BFImageBuffer source(Planar(3), IntRect(0, 0, 3, 3), 2, false);
    BFImageBuffer target(Planar(3), IntRect(0, 0, 3, 3), 2, false);
    std::memset(source.data, 0x22, source.bufferSize);
    std::memset(target.data, 0x00, target.bufferSize);
    target.CopyFrom(IntRect(1, 1, 2, 2), source);
    // Both bytes of a copied sample are 0x22, so it reads 0x2222 in either byte order. Pixel (0,
    // 1) lies outside the copied region and keeps its 0.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(*static_cast<unsigned short*>(target(Vector2<int>(1, 1), c)), 0x2222);
    EXPECT_EQ(*static_cast<unsigned short*>(target(Vector2<int>(0, 1), 2)), 0);
}

TEST(BFImageBuffer, CopyFromRejectsDifferentLayouts)
{
    BFImageBuffer rgb(Rgb(), IntRect(0, 0, 2, 2), 1, false);
    BFImageBuffer rgba(Rgba(), IntRect(0, 0, 2, 2), 1, false);
    BFImageBuffer rgb16(Rgb(), IntRect(0, 0, 2, 2), 2, false);
    // Copying needs the same channels and the same sample size, as samples aren't converted on the
    // way. With an empty overlap, as in the last call, a mismatch does no harm and isn't reported.
    EXPECT_THROW(rgba.CopyFrom(rgba.area, rgb), std::invalid_argument);
    EXPECT_THROW(rgb.CopyFrom(rgb.area, rgb16), std::invalid_argument);
    EXPECT_NO_THROW(rgb.CopyFrom(IntRect(5, 5, 6, 6), rgb16));  // nothing to copy
}

} // namespace
