/*
 * Hands out image buffers for pipeline stages, reusing memory that earlier images have let go of.
 * A request takes the tightest fitting idle block, or allocates one after dropping the idle ones.
 * The reference count of each block's shared pointer tells whether it is idle, so images return
 * memory simply by being destroyed.
 */
#include "StageImagePool.h"

#include "BFImageBuffer.h"
#include "RenderParameters.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace {

std::shared_ptr<BFImageBuffer> FreshImage(const PixelOrganization& organization, const IntRect& area,
                                          int bytesPerSample, bool userFlag)
{
    return std::make_shared<BFImageBuffer>(organization, area, bytesPerSample, userFlag);
}

}  // namespace

std::shared_ptr<BFImageBuffer> StageImagePool::Take(const PixelOrganization& organization, const IntRect& area,
                                                    int bytesPerSample, bool userFlag)
{
    // An empty area has no samples to store, so it bypasses the pool.
    if (area.IsEmpty())
        return FreshImage(organization, area, bytesPerSample, userFlag);
    uint64_t const size = BFImageBuffer::CalculateBufferSize(organization, area, bytesPerSample);
    int64_t const rowStride = BFImageBuffer::calculateRowStride(organization, area, bytesPerSample);
    // The stride is narrowed to int when the image is built below, so a wider one must not get
    // that far.
    if (rowStride > std::numeric_limits<int>::max())
        return FreshImage(organization, area, bytesPerSample, userFlag);

    std::shared_ptr<void> memory;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The smallest unused block that is large enough.
        Block* best = nullptr;
        // A count of 1 means that only the pool holds the block. With idle blocks of 4, 8 and 16
        // MB, a 6 MB request takes the 8 MB one.
        for (Block& block : blocks)
            if (block.memory.use_count() == 1 && block.size >= size && (!best || block.size < best->size))
                best = &block;
        if (!best)
        {
            // Unused blocks are all too small: give them back before asking
            // for more, so the pool never holds more than the run's peak.
            for (size_t i = blocks.size(); i-- > 0;)
                if (blocks[i].memory.use_count() == 1)
                    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i));
            void* const raw = BFImageBuffer::Allocate(size);
            if (!raw)
                throw std::bad_alloc();
            Block block;
            block.memory = BFImageBuffer::Hold(raw, size);
            block.size = size;
            blocks.push_back(block);
            // Taken after push_back, which may move the vector's elements.
            best = &blocks.back();
        }
        // Copied under the lock: the count rises to 2, so a concurrent call can't pick the same
        // block.
        memory = best->memory;
    }

    auto image = std::make_shared<BFImageBuffer>(memory.get(), size, area, static_cast<int>(rowStride),
                                                 bytesPerSample, organization, memory);
    // Field for field what the allocating constructor gives.
    image->ownsMemory = true;
    // The size asked for, which may be less than the reused block's.
    image->bufferSize = size;
    image->userFlag = userFlag;
    return image;
}

std::shared_ptr<BFImageBuffer> StageImagePool::MakeImage(const RenderParameters& parameters,
                                                         const PixelOrganization& organization, const IntRect& area,
                                                         int bytesPerSample, bool userFlag)
{
    if (parameters.imagePool)
        return parameters.imagePool->Take(organization, area, bytesPerSample, userFlag);
    return FreshImage(organization, area, bytesPerSample, userFlag);
}
