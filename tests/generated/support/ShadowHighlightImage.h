#pragma once

#include <HalideRuntime.h>

#include <cstdint>
#include <vector>

// Interleaved float image with a global origin, viewable as a halide_buffer_t.
class ShadowHighlightImage {
public:
    ShadowHighlightImage(int x0, int y0, int width, int height, int channels, int c0 = 0)
        : x0(x0), y0(y0), c0(c0), width(width), height(height), channels(channels),
          data(size_t(width) * height * channels, 0.0f) {}

    float &at(int x, int y, int c) {
        return data[(size_t(y - y0) * width + (x - x0)) * channels + (c - c0)];
    }
    float at(int x, int y, int c) const {
        return data[(size_t(y - y0) * width + (x - x0)) * channels + (c - c0)];
    }

    // Valid while this image lives and is not resized.
    halide_buffer_t *buffer() {
        dims[0] = {x0, width, channels, 0};
        dims[1] = {y0, height, channels * width, 0};
        dims[2] = {c0, channels, 1, 0};
        buf = halide_buffer_t();
        buf.host = reinterpret_cast<uint8_t *>(data.data());
        buf.type = halide_type_t(halide_type_float, 32, 1);
        buf.dimensions = 3;
        buf.dim = dims;
        return &buf;
    }

    int x0, y0, c0, width, height, channels;
    std::vector<float> data;

private:
    halide_dimension_t dims[3];
    halide_buffer_t buf;
};

// The filter's arguments with the render stage's values (s = 0.5, h = -0.5,
// so that the first chain runs).
struct ShadowHighlightArguments {
    int32_t p0 = 6, p1 = 4;
    float p2 = 50.0f, p3 = 1.0f, p5 = 4.5f, p9 = 0.775f, p6 = -1.0f, p7 = 0.127f, p8 = 0.31f, p10 = 0.38f,
          p11 = 0.47f, p12 = 0.39f;
    bool p13 = false;
};
