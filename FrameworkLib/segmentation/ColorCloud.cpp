/*
 * Fills a coarse colour grid from the labelled pixels, grows the marked cells and then looks up
 * each pixel's colour in that grid to write the mask. The member grid carries the result from one
 * step to the next, while sourceGrid is a second buffer for dilation. The scan and the mask both
 * find their cell through cellOf, so a colour lands in the same cell in both as long as grid_size,
 * scale and offset stay unchanged in between.
 */
#include "ColorCloud.h"

#include "ColorManager.h"
#include "ColorSpaceConversion.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{

constexpr int kMinimumPixelsPerThread = 25000;

bool isFloatColour(BFImageBufferPtr const& image)
{
    // The planar test matters because the pixel loops reach the second and third channel by
    // stepping channelStep samples on from the first.
    return image && image->bytesPerSample == 4 && image->organization.colorChannels >= 3 && !image->IsPlanar();
}

bool isPlane16(BFImageBufferPtr const& image)
{
    return image && image->bytesPerSample == 2;
}

float const* colourAt(BFImageBuffer const& image, int x, int y)
{
    return TypedSample<float>(image, x, y, 0);
}

}  // namespace

ColorCloud::ColorCloud() : conversion(&ColorSpaceConversion::instance()) {}

ColorCloud::~ColorCloud()
{
    ColorCloud::prepare();
}

bool ColorCloud::prepare()
{
    // clear alone would keep the capacity, so shrink_to_fit asks for the memory back. sourceGrid
    // is left alone on purpose: dilate has already moved the cloud there when it calls prepare.
    grid.clear();
    grid.shrink_to_fit();
    return true;
}

bool ColorCloud::set_images(BFImageBufferPtr colour, BFImageBufferPtr mask, BFImageBufferPtr labels)
{
    if (!colour || !mask || !labels)
        return false;
    if (!setSharedImagesAndMask(colour, labels, mask, IntRect()))
        return false;
    // The members are assigned only after the shared setup has accepted the images, so a failed
    // call leaves these three as they were.
    colourImage = colour;
    targetMask = mask;
    labelImage = labels;
    return true;
}

bool ColorCloud::convert_colours()
{
    if (deviceMode || !isFloatColour(colourImage))
        return false;
    int const space = colourImage->organization.colorSpace;
    // Colours in either of these two codes are used as they are, ProPhoto RGB is converted, and
    // any other space fails.
    if (space != kCloudColorSpace && space != ColorManager::kCIELAB) {
        if (space != ColorManager::kProPhotoRGB)
            return false;
        // The caller's image (often the layer's base) keeps its colours.
        try {
            auto copy = std::make_shared<BFImageBuffer>(colourImage->organization, colourImage->area, 4);
            if (!conversion->ProPhoto_to_LAB(*colourImage, *copy, false))
                return false;
            // The copy was created with the source's organization, so its colour space code has to
            // be set here. A second call then finds nothing left to convert.
            copy->organization.SetColorSpace(kCloudColorSpace);
            colourImage = copy;
        } catch (std::bad_alloc const&) {
            return false;
        }
    }
    setGridMapping();
    return true;
}

void ColorCloud::setGridMapping()
{
    // With grid_size 65, steps is 64. The first axis maps 0..1 to 0..64; a signed axis gets scale
    // 32 and offset -1, so -1, 0 and 1 map to 0, 32 and 64.
    float const steps = float(grid_size - 1);
    scale[0] = steps;
    offset[0] = 0.0f;
    for (int axis = 1; axis < 3; ++axis) {
        scale[axis] = signed_chroma ? 0.5f * steps : steps;
        offset[axis] = signed_chroma ? -1.0f : 0.0f;
    }
}

bool ColorCloud::allocateGrid()
{
    // At 1024 the cube has 2^30 cells, which still fits the 32-bit cell_count.
    if (grid_size < 1 || grid_size > 1024)
        return false;
    plane_size = grid_size * grid_size;
    cell_count = plane_size * grid_size;
    try {
        grid.assign(size_t(cell_count), 0);
    } catch (std::bad_alloc const&) {
        return false;
    }
    // The mapping depends on grid_size, so it is computed again in case the size changed after
    // convert_colours.
    setGridMapping();
    return true;
}

void ColorCloud::clearGrid()
{
    int const threads = std::min(2, threadsForPixels(cell_count, 0, kMinimumPixelsPerThread));
    uint16_t* cells = grid.data();
    int const n = grid_size;
    int const plane = plane_size;
#pragma omp parallel for num_threads(threads) schedule(static)
    // Each k0 plane is one contiguous block, so the threads fill separate ranges.
    for (int k0 = 0; k0 < n; ++k0)
        std::fill(cells + size_t(k0) * size_t(plane), cells + size_t(k0 + 1) * size_t(plane), uint16_t(0));
}

int ColorCloud::coordinate(int axis, float value) const
{
    // With 65 cells, 0.26 on a signed axis gives (0.26 + 1) * 32 = 40.32 and so cell 40. Because
    // of the truncation, the last cell is reached only from 1.0 upwards.
    double const v = (double(value) - double(offset[axis])) * double(scale[axis]);
    // NaN and values beyond the grid go to its nearest edge before the cast.
    if (!(v > 0.0))
        return 0;
    return int(std::min(std::trunc(v), double(grid_size - 1)));
}

int ColorCloud::cellOf(float c0, float c1, float c2) const
{
    // The third axis varies fastest. With grid_size 65, coordinates (1, 2, 3) give 4225 + 130 + 3
    // = 4358.
    return coordinate(0, c0) * plane_size + coordinate(1, c1) * grid_size + coordinate(2, c2);
}

bool ColorCloud::isMarked(int k0, int k1, int k2) const
{
    if (grid.empty() || std::min({k0, k1, k2}) < 0 || std::max({k0, k1, k2}) >= grid_size)
        return false;
    return grid[size_t(k0 * plane_size + k1 * grid_size + k2)] != 0;
}

int ColorCloud::markedCells() const
{
    return int(std::count_if(grid.begin(), grid.end(), [](uint16_t c) { return c != 0; }));
}

bool ColorCloud::initialize_the_cloud()
{
    if (grid.empty())
        return false;
    clearGrid();
    return true;
}

bool ColorCloud::initialize()
{
    if (!prepare() || !allocateGrid())
        return false;
    initialize_the_cloud();
    return scan_the_image();
}

bool ColorCloud::scan_the_image()
{
    if (grid.empty() || !isFloatColour(colourImage) || !isPlane16(labelImage))
        return false;
    // processingArea is not applied here, so labelled pixels outside it add their colours to the
    // cloud too.
    IntRect const area = labelImage->area.Intersection(colourImage->area);
    // No overlap counts as success: the cloud stays empty and build_the_mask then writes 0.
    if (area.IsEmpty())
        return true;
    int const threads = threadsForArea(area, 0, kMinimumPixelsPerThread);
    uint16_t* cells = grid.data();
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (*TypedSample<uint16_t>(*labelImage, x, y, 0) != label_value)
                continue;
            float const* c = colourAt(*colourImage, x, y);
            int const step = int(colourImage->channelStep);
            // Threads may mark one cell at once; they only ever store 1.
            __atomic_store_n(cells + cellOf(c[0], c[step], c[2 * step]), uint16_t(1), __ATOMIC_RELAXED);
        }
    }
    return true;
}

bool ColorCloud::dilate()
{
    if (dilation_count < 1)
        return true;
    if (grid.empty())
        return false;
    // The cloud becomes the source of the first step, and allocateGrid provides a new zeroed grid
    // for the output. If grid_size changed since initialize, the two sizes differ and
    // dilate_the_cloud returns false.
    sourceGrid = std::move(grid);
    if (!prepare() || !allocateGrid())
        return false;
    for (int step = 0; step < dilation_count; ++step) {
        // From the second step on, the last result becomes the source and the older buffer is
        // reused for output, so the final result is in grid after the loop.
        if (step > 0)
            std::swap(grid, sourceGrid);
        if (!dilate_the_cloud())
            return false;
    }
    sourceGrid.clear();
    sourceGrid.shrink_to_fit();
    return true;
}

bool ColorCloud::dilate_the_cloud()
{
    if (grid.empty() || sourceGrid.size() != grid.size())
        return false;
    // Only marked cells are written below, so marks left in a reused buffer would otherwise
    // survive.
    clearGrid();
    int const n = grid_size;
    int const plane = plane_size;
    uint16_t const* source = sourceGrid.data();
    uint16_t* cells = grid.data();
    int const threads = threadsForPixels(cell_count, 0, kMinimumPixelsPerThread);
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int k0 = 0; k0 < n; ++k0)
        for (int k1 = 0; k1 < n; ++k1)
            for (int k2 = 0; k2 < n; ++k2) {
                // A cell is marked if it or any of its neighbours, diagonals included, is marked
                // in the source. A lone mark away from the edges grows to 27 cells, then to 125
                // after a second step. Each thread writes only its own k0 planes and just reads
                // the source, so plain stores are enough here, unlike in the scan.
                bool any = false;
                for (int a = std::max(0, k0 - 1); a <= std::min(n - 1, k0 + 1) && !any; ++a)
                    for (int b = std::max(0, k1 - 1); b <= std::min(n - 1, k1 + 1) && !any; ++b)
                        for (int c = std::max(0, k2 - 1); c <= std::min(n - 1, k2 + 1) && !any; ++c)
                            any = source[size_t(a * plane + b * n + c)] != 0;
                if (any)
                    cells[size_t(k0 * plane + k1 * n + k2)] = 1;
            }
    return true;
}

bool ColorCloud::build_the_mask()
{
    if (grid.empty() || !isFloatColour(colourImage) || !isPlane16(targetMask))
        return false;
    // Mask pixels outside this area keep their previous values.
    IntRect const area = processingArea.Intersection(targetMask->area).Intersection(colourImage->area);
    if (area.IsEmpty())
        return true;
    uint16_t const full = uint16_t(std::clamp(targetMask->maxValue, 0, 65535));
    int const threads = threadsForArea(area, 0, kMinimumPixelsPerThread);
    int const step = int(colourImage->channelStep);
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            float const* c = colourAt(*colourImage, x, y);
            *TypedSample<uint16_t>(*targetMask, x, y, 0) =
                grid[size_t(cellOf(c[0], c[step], c[2 * step]))] ? full : uint16_t(0);
        }
    }
    return true;
}
