#pragma once

#include "BFImageBuffer.h"
#include "GPBuffer.h"
#include "GPImage.h"
#include "IntRect.h"
#include "SharedDefinitions.h"
#include "Demosaic_XTrans.cl"

#include <cstdint>
#include <memory>
#include <vector>

class AbortTester;
class GPDevice;

// The working object of one X-Trans demosaic on a compute device: the work
// area (the output grown by 6 pixels, clipped to the input), its host copy,
// the device work image and the tile buffers. Everything it holds is released
// when it goes, on every way out.
class FujiDemosaicGPU
{
public:
    explicit FujiDemosaicGPU(int patternSize = 6) : n_(patternSize) {}

    // Builds every kernel of the demosaic in one program for the device, once
    // per process; a failure is remembered too.
    static bool prepareDevice(std::shared_ptr<GPDevice> const& device);

    // Loads the work area of input onto the device on the working scale, with
    // the pattern re-anchored at the work area's first pixel.
    bool intakeData(std::shared_ptr<GPDevice> const& device, BFImageBufferPtr const& input,
                    BFImageBufferPtr const& output, std::vector<std::vector<int>> const& pattern);
    // The band along the work area's edges from each pixel's 3 x 3 neighbours.
    bool fillBorders(std::shared_ptr<GPDevice> const& device);
    // The tiles, then the way back to the raw scale and to host memory. mode
    // must be 1. Throws the abort tester's exception between tiles.
    bool interpolate(std::shared_ptr<GPDevice> const& device, AbortTester& abort, int mode);
    // Channels 0..2 of the work area's pixels into output.
    bool copyResult(BFImageBufferPtr const& output) const;

    void fillPatternBits(FujiDemosaic_Struct& record) const;
    IntRect workArea() const { return area_; }

    // The hexagon tables of the pattern: eight neighbour offsets by position
    // modulo 3, in pixels of a row of the given length; false when the
    // pattern is not X-Trans-like (greens repeating every 3 rows and columns,
    // codes 0 to 2, a solitary green).
    bool hexTables(int rowLength, int16_t table[72], int& sgrow, int& sgcol) const;

    // Whose hexagon gives each work pixel its green range, as the processor
    // demosaic's walk along the pattern's runs of non-green pixels assigns
    // them: per pixel 0 its own, 1 the left neighbour's, 2 the one above's,
    // 255 none.
    std::vector<uint8_t> greenRangeSources(int sgrow) const;

private:
    int colour(int row, int col) const;
    // The layout of the work image on the device: four 16-bit samples a pixel.
    imgDesc workDesc() const;
    bool run(class FujiTransferBase& step, QList<QVariant> const& arguments, std::shared_ptr<GPDevice> device,
             unsigned long gx, unsigned long gy);

    int n_ = 6;
    std::vector<uint16_t> host_;
    std::vector<std::vector<int>> pattern_;
    int width_ = 0;
    int height_ = 0;
    IntRect area_;
    GPImagePtr input_;
    GPImagePtr work_;
    GPBufferPtr lab_;
    GPBufferPtr derivatives_;
    GPBufferPtr homogeneity_;
};
