#pragma once

#include "BFImageBuffer.h"
#include "Computational.h"
#include "PixelRepairSettings.h"

#include "GPImage.h"

#include <cstdint>
#include <memory>

class GPDevice;
struct CDN_HotPixelFix_struct_;

// Finds pixels of a three-channel RLSE image that stand out from their 3x3
// neighbourhood, and 3x3 clusters that stand out from the ring around them,
// bright or dark, into a one-byte defect map, then rebuilds them from their
// surroundings, on the processor.
class HotPixelRepair : public Computational
{
public:
    // Defect map entries.
    static constexpr uint8_t kClean = 0;
    static constexpr uint8_t kSinglePixel = 1;
    static constexpr uint8_t kBlockCentre = 3;

    // Repairs image in place; the image changes only when the whole repair
    // succeeds. False for a missing or unsupported image (16-bit or float,
    // interleaved, three channels or more).
    bool repair_hot_pixels_cpu(BFImageBufferPtr image);
    // Detection on input, then the repair written into output (input unchanged).
    bool repair_hot_pixels(BFImageBufferPtr input, BFImageBufferPtr output);
    // Marks 1 where a channel's centre exceeds its eight neighbours by more
    // than tau1, or falls below them by more than tau1 / blackPixelAlpha;
    // with reset every other entry becomes 0.
    bool find_hot_pixels_3x3(BFImageBufferPtr input, BFImageBufferPtr map, bool reset);
    // Marks 3 where a channel's centre exceeds the ring of its 5x5 window by
    // more than tau3, or falls below it by more than tau3 / blackPixelAlpha.
    bool find_hot_pixels_5x5(BFImageBufferPtr input, BFImageBufferPtr map, bool reset);
    // The input copied into output, every pixel marked 1 replaced by its eight
    // neighbours' mean, then every 3x3 block around a 3 rebuilt from its ring.
    bool fix_hot_pixels(BFImageBufferPtr input, BFImageBufferPtr map, BFImageBufferPtr output);
    // Channels 0..2 of the source's area into destination, on this thread.
    static bool copy_rgb_pixels(BFImageBufferPtr source, BFImageBufferPtr destination);

    // ---- On device images of three float channels (RLSE codes), with the
    // processor's results. device empty: the engine's choice, kept there.
    bool repair_hot_pixels_gpu(std::shared_ptr<GPDevice>& device, GPImagePtr image);
    bool find_and_fix_hot_pixels_gpu(std::shared_ptr<GPDevice>& device, GPImagePtr source, GPImagePtr destination);
    // Samples at or below zeroPixelThreshold become their window's median
    // (NaN ranked first), as fix_zero_pixels computes them, into output.
    bool fix_zero_pixels_gpu(std::shared_ptr<GPDevice>& device, GPImagePtr input, GPImagePtr output);
    // The black-pixel repair of ZeroBlackPixelRepair, with the same tables.
    bool fix_black_pixels_gpu(std::shared_ptr<GPDevice>& device, GPImagePtr input, GPImagePtr output);

    // A one-channel byte map of image's area, all clean; empty without memory.
    static BFImageBufferPtr createDefectMap(BFImageBuffer const& image);
    // The bright thresholds of the single-pixel and the cluster test, in code values.
    float singlePixelThreshold() const;
    float blockThreshold() const;

    PixelRepairSettings settings;

private:
    void fillDeviceRecord(CDN_HotPixelFix_struct_& record) const;
    bool mapFits(BFImageBuffer const& input, BFImageBuffer const* map) const;
    template <typename T>
    void find3x3(BFImageBuffer const& input, BFImageBuffer const& map, bool reset, int threads) const;
    template <typename T>
    void find5x5(BFImageBuffer const& input, BFImageBuffer const& map, bool reset, int threads) const;
    template <typename T>
    void fix(BFImageBuffer const& input, BFImageBuffer const& map, BFImageBuffer const& output, int threads) const;
    template <typename T>
    void rebuildBlock(BFImageBuffer const& input, BFImageBuffer const& output, int x, int y) const;
};
