#pragma once

#include "IntRect.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class BFImageBuffer;
class PixelOrganization;
class RenderParameters;

// Memory for the images that a run's stages make, block after block. An
// image made here is laid out exactly like a freshly allocated one, but its
// memory comes from an earlier image of the same run that nothing holds any
// more (no image, view or cache entry), which saves the operating system
// mapping and clearing new pages for every block and stage. Its samples are
// left as they are, as a fresh buffer's are undefined: a stage writes every
// sample of its output.
class StageImagePool
{
public:
    // Throws std::bad_alloc when memory runs out.
    std::shared_ptr<BFImageBuffer> Take(const PixelOrganization& organization, const IntRect& area,
                                        int bytesPerSample, bool userFlag = false);

    // From the run's pool when the parameters carry one, else a fresh image.
    static std::shared_ptr<BFImageBuffer> MakeImage(const RenderParameters& parameters,
                                                    const PixelOrganization& organization, const IntRect& area,
                                                    int bytesPerSample, bool userFlag = false);

private:
    struct Block
    {
        std::shared_ptr<void> memory;  // one reference here, one per image or view on it
        uint64_t size = 0;
    };

    std::mutex mutex;
    std::vector<Block> blocks;  // guarded by mutex
};
