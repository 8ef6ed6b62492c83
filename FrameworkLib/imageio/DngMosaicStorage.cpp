/*
 * Checks a directory's tags against the one mosaic layout its callers decode, and shares piece
 * numbers among threads through a common counter, so a slow piece holds up only its own thread.
 */
#include "DngMosaicStorage.h"

#include "DngTiffDirectory.h"
#include "ParallelTasks.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

constexpr int kPhotometricCfa = 32803;

} // namespace

bool DngMosaicStorage::describesMosaic(const DngTiffDirectory& directory, int width, int height, int compression)
{
    // The last argument stands in for a missing tag: 0 refuses the mosaic, 1 accepts TIFF's
    // default.
    return directory.data() && width > 0 && height > 0
        && directory.wholeNumber(ImageWidth, 1, 1 << 30, 0) == width
        && directory.wholeNumber(ImageLength, 1, 1 << 30, 0) == height
        && directory.wholeNumber(Compression, 0, 65535, 1) == compression
        && directory.wholeNumber(PhotometricInterpretation, 0, 65535, 0) == kPhotometricCfa
        && directory.wholeNumber(SamplesPerPixel, 0, 65535, 1) == 1
        && directory.wholeNumber(PlanarConfiguration, 0, 65535, 1) == 1
        && directory.wholeNumber(SampleFormat, 0, 65535, 1) == 1 && !directory.mentions(LinearizationTable);
}

void DngMosaicStorage::readPieces(size_t count, int threadCount, const std::function<void(size_t)>& read)
{
    std::atomic<size_t> next{0};
    std::atomic<bool> stopped{false};
    const auto readInTurn = [&] {
        try {
            // The atomic increment gives each index to one thread; with 5 pieces and two threads,
            // 5 and 6 end the loops.
            for (size_t i = next++; i < count && !stopped; i = next++)
                read(i);
        } catch (...) {
            // The others stop at their next piece; the run rethrows.
            stopped = true;
            throw;
        }
    };
    ParallelTasks runs;
    // Zero or negative threadCount still gives one run; 8 threads for 3 pieces give 3, and no
    // pieces give none.
    const size_t runCount = std::min<size_t>(size_t(std::max(1, threadCount)), count);
    for (size_t i = 0; i < runCount; ++i)
        runs.add(readInTurn);
    runs.run();
}
