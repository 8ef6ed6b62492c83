#include "DngMosaicStorage.h"

#include "DngTiffDirectory.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int kPhotometricCfa = 32803;

} // namespace

bool DngMosaicStorage::describesMosaic(const DngTiffDirectory& directory, int width, int height, int compression)
{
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
    const auto readInTurn = [&] {
        for (size_t i = next++; i < count; i = next++)
            read(i);
    };
    const int helpers = int(std::min<size_t>(size_t(std::max(1, threadCount)), count)) - 1;
    std::vector<std::thread> threads;
    for (int i = 0; i < helpers; ++i)
        threads.emplace_back(readInTurn);
    readInTurn();
    for (std::thread& thread : threads)
        thread.join();
}
