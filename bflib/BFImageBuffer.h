#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "IntRect.h"
#include "PixelOrganization.h"
#include "Vector2.h"

class BFImageBuffer;
using BFImageBufferPtr = std::shared_ptr<BFImageBuffer>;

// n rounded up to the next multiple of 4. Throws std::length_error on overflow.
unsigned long CalcPaddedRowSize(unsigned long n);

// Full-scale sample value: 1 byte 255, 2 bytes 32768, 4 bytes (float) 1; other
// sizes n give the low 8n bits set, the shift taken modulo 32.
int GetDefaultMaxChannelValue(int bytesPerSample);

// An untyped image: an area of pixels in image coordinates, their organisation,
// the sample size and the memory layout.
//
// Layout. Interleaved (every model but ColorModelPlanar): pixelStride =
// totalChannels * bytesPerSample, channelStride = bytesPerSample, rows padded to
// multiples of 4 bytes. Planar: pixelStride = bytesPerSample, one plane per
// channel, channelStride = rowStride * height.
// Sample (x, y, c) lies at data + c * channelStride + (y - top) * rowStride
// + (x - left) * pixelStride bytes.
//
// Strides, steps and indices are 64-bit so that offsets of large images never
// overflow; sizes are checked, and oversize layouts throw std::length_error.
//
// Memory. Every buffer header holds a share of the memory it addresses when that
// memory belongs to a buffer: copies, area views and typed images keep it alive.
// Caller memory wrapped by a buffer stays the caller's (or the keep-alive
// object's, for the checked wrapping constructor).
//
// The header is fixed after construction; samples may be written from several
// threads as long as they write disjoint pixels.
class BFImageBuffer
{
public:
    // Owned memory for the area, 4096-byte aligned and page-rounded, samples not
    // initialised. Throws std::bad_alloc when no memory can be had,
    // std::length_error for layouts too large to address (or an area wider or
    // taller than the largest int) and
    // std::invalid_argument for a sample size below 1.
    BFImageBuffer(PixelOrganization const& org, IntRect const& area, int bytesPerSample, bool userFlag = false);

    // A second header on the same memory.
    BFImageBuffer(BFImageBuffer const& other);
    // A view of area of other, clipped to other's area unless it is empty or
    // already inside.
    BFImageBuffer(BFImageBuffer const& other, IntRect const& area);
    // The whole of other under another organisation, keeping other's strides;
    // other is kept alive. Throws std::invalid_argument for a null buffer or an
    // organisation whose samples do not fit other's strides.
    BFImageBuffer(BFImageBufferPtr other, PixelOrganization const& org);
    // Wraps caller memory. rowBytes below the natural row length (0 included)
    // means tightly packed rows. bufferSize records the extent actually addressed.
    BFImageBuffer(void* memory, IntRect const& area, int rowBytes, int bytesPerSample, PixelOrganization const& org);
    // As above, but throws std::length_error when the layout addresses more than
    // memorySize bytes; keepAlive (may be null) is held as long as any header
    // on this memory lives.
    BFImageBuffer(void* memory,
                  uint64_t memorySize,
                  IntRect const& area,
                  int rowBytes,
                  int bytesPerSample,
                  PixelOrganization const& org,
                  std::shared_ptr<void> keepAlive = nullptr);

    // Becomes a header on other's memory (not owned, sharing its keep-alive).
    BFImageBuffer& operator=(BFImageBuffer const& other);
    virtual ~BFImageBuffer();

    // ---- Layout
    static int64_t calculateRowStride(PixelOrganization const& org, IntRect const& area, int bytesPerSample);
    // Page-rounded size of the owned layout; at least 4096.
    static uint64_t CalculateBufferSize(PixelOrganization const& org, IntRect const& area, int bytesPerSample);
    // size bytes aligned to 4096, or null; given back with Release(memory, size).
    static void* Allocate(uint64_t size);
    static void Release(void* memory, uint64_t size);
    // A holder of Allocate(size)'s memory that releases it; it releases the
    // memory itself should it fail to allocate.
    static std::shared_ptr<void> Hold(void* memory, uint64_t size);
    void SetupStrides();

    int Width() const { return area.IsEmpty() ? 0 : area.right - area.left; }
    int Height() const { return area.IsEmpty() ? 0 : area.bottom - area.top; }
    bool IsPlanar() const { return organization.IsPlanar(); }

    // ---- Sample access (no bounds checks)
    // Channel c of the area's top-left pixel.
    void* Values(int channel) const;
    void* operator()(Vector2<int> const& p, int channel) const;

    // ---- Indices, counted in samples from data; virtual indices from (0, 0)
    int64_t relative_coord_to_index(int row, int column) const;
    int64_t coord_to_index(int y, int x) const;
    bool isValidCoords(int y, int x) const;
    void index_to_relative_coord(long long index, int& row, int& column) const;
    void index_to_coord(long long index, int& y, int& x) const;
    bool isValidMemoryIndex(long long index) const;
    bool isValidVirtualIndex(long long index) const;

    // Copies whole pixels of source over area ∩ source area ∩ this area. Both
    // buffers must have the same sample size and pixel stride
    // (std::invalid_argument otherwise); planar buffers copy every plane.
    void CopyFrom(IntRect const& area, BFImageBuffer const& source);

    // ---- Sample-type conversions
    // The same organisation and area with another sample size (1, 2 or 4); the
    // source itself when the size is unchanged, empty for other sizes.
    static BFImageBufferPtr changeType(BFImageBufferPtr source, int bytesPerSample);
    // 16-bit samples and at least three colour channels (grey becomes RGB); the
    // source itself when already so; empty for an empty or unsupported source.
    // Three or more colour channels of 16 bits: what toStandarizedImage
    // hands back as it is.
    bool isStandardized() const { return organization.colorChannels != 1 && bytesPerSample == 2; }
    static BFImageBufferPtr toStandarizedImage(BFImageBufferPtr source);
    // Hands work row ranges [top, bottom) of 0..rows that together cover
    // them once, in any order, at the same time if it likes.
    using RowRunner = std::function<void(int rows, std::function<void(int top, int bottom)> const& work)>;
    // The same, with the conversion done over the row ranges runRows gives.
    static BFImageBufferPtr toStandarizedImage(BFImageBufferPtr source, RowRunner const& runRows);
    // An 8-bit copy, grey expanded to RGB; empty for an unsupported sample size.
    static BFImageBufferPtr toByteImage(BFImageBuffer const& source);

    // ---- Fields (read-only after construction)
    uint64_t bufferSize = 0;
    void* data = nullptr;
    int64_t rowStride = 0;
    int64_t pixelStride = 0;
    int bytesPerSample = 0;
    int64_t channelStride = 0;
    IntRect area;
    bool ownsMemory = false;
    int64_t pixelStep = 0;
    int64_t rowStep = 0;
    int64_t diagonalStep = 0;
    int64_t channelStep = 0;
    PixelOrganization organization;
    int maxValue = 0;
    bool userFlag = false;
    BFImageBufferPtr parent;

    // True for a buffer that allocated its memory and has no other header
    // (view or copy) on it: writing its samples touches no other image.
    bool HoldsItsMemoryAlone() const { return ownsMemory && memoryHolder && memoryHolder.use_count() == 1; }

private:
    // Keeps the addressed memory alive: the allocation, the parent buffer or the
    // caller's keep-alive object.
    std::shared_ptr<void> memoryHolder;
};

// Sample (x, y, channel) of image as a T, addressed with the buffer's steps in
// samples; T must be the buffer's sample type. No bounds checks.
template <typename T>
T* TypedSample(BFImageBuffer const& image, int x, int y, int channel)
{
    return static_cast<T*>(image.data) + (int64_t(y) - image.area.top) * image.rowStep +
           (int64_t(x) - image.area.left) * image.pixelStep + int64_t(channel) * image.channelStep;
}
