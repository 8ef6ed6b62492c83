#include "MatrixShaperCodeRow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

// Eight pixels at a time against one at a time, bit for bit: every code of
// a channel, colours the matrix takes below black and above white, and a
// row length that is no multiple of eight.
TEST(MatrixShaperCodeRow, TheWideFormGivesThePlainFormsFloats)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 on this processor";
    const int codes = 65536;
    std::vector<float> decoded(size_t(codes) * 3);
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < codes; ++k)
            decoded[size_t(c) * codes + size_t(k)] = float(std::pow(k / 32768.0, 1.8 + 0.1 * c)) * 65535.0f;
    const int entries = 4097;
    std::vector<float> curves[3];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < entries; ++i)
            curves[c].push_back(float(std::pow(double(i) / (entries - 1), 1.0 / (2.2 + 0.2 * c))));
    // ProPhoto to sRGB-like: strong negative terms.
    const float matrix[9] = {2.03f, -0.73f, -0.30f, -0.23f, 1.23f, -0.00f, -0.01f, -0.11f, 1.12f};
    for (const float shift : {0.0f, 120.5f}) {
        SCOPED_TRACE(shift);
        const float offset[3] = {shift, -shift, 0.0f};
        MatrixShaperCodeRow row;
        row.decoded = decoded.data();
        row.codeCount = codes;
        row.matrix = matrix;
        row.offset = offset;
        for (int c = 0; c < 3; ++c)
            row.output[c] = curves[c].data();
        row.outputEntries = entries;
        row.scale = 255.0f;

        std::mt19937 random(5);
        std::uniform_int_distribution<int> code(0, codes - 1);
        const int width = 8 * 9000 + 5;
        std::vector<float> codesRow(size_t(width) * 3);
        for (int k = 0; k < width; ++k)
            for (int c = 0; c < 3; ++c)
                codesRow[size_t(k) * 3 + c] = float(k < codes ? (c == k % 3 ? k : 0) : code(random));
        std::vector<float> plain = codesRow, wide = codesRow;
        row.runPlain(plain.data(), width);
        const int done = row.runWide(wide.data(), width);
        EXPECT_EQ(done, width - 5);
        row.runPlain(wide.data() + size_t(done) * 3, width - done);
        EXPECT_EQ(0, std::memcmp(wide.data(), plain.data(), wide.size() * sizeof(float)));
        // Both ends of the curves are reached.
        int black = 0, white = 0;
        for (const float v : plain) {
            black += v == curves[0][0] * 255.0f ? 1 : 0;
            white += v >= 255.0f * curves[2].back() ? 1 : 0;
        }
        EXPECT_GT(black, 0);
        EXPECT_GT(white, 0);
        std::vector<float> dispatched = codesRow;
        row.run(dispatched.data(), width);
        EXPECT_EQ(0, std::memcmp(dispatched.data(), plain.data(), plain.size() * sizeof(float)));
    }
}
