#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

// A small interleaved 16-bit picture whose samples differ everywhere, so a
// read of the wrong neighbour, channel or half of a word shows.
struct NoisyInterleavedImage {
    int width, height, channels;
    std::vector<uint16_t> samples;

    NoisyInterleavedImage(int w, int h, int c, unsigned seed = 7)
        : width(w), height(h), channels(c), samples(size_t(w) * size_t(h) * size_t(c))
    {
        std::mt19937 random(seed);
        for (uint16_t& s : samples)
            s = uint16_t(random());
    }
    int64_t rowStep() const { return int64_t(width) * channels; }
    uint16_t at(int x, int y, int c) const { return samples[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels) + size_t(c)]; }
};
