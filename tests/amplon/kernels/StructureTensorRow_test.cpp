#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "StructureTensorRow.h"

using namespace amplon;

// A row worked out eight pixels at a time gives, pixel by pixel, the bits
// of the same pixels worked out one at a time, and the same largest
// response, over gradients from flat to steep, for rows of every length
// round a multiple of eight.
TEST(StructureTensorRow, EightPixelsAtATimeGiveTheBitsOfOneAtATime)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> gradient(-1.0f, 1.0f);
    for (int count : {1, 7, 8, 9, 31, 64, 203})
        for (float k : {0.25f, 0.01f})
        {
            std::vector<float> rows[6];
            for (int r = 0; r < 6; ++r)
            {
                rows[r].resize(size_t(count + 2));
                for (size_t i = 0; i < rows[r].size(); ++i)
                    rows[r][i] = i % 5 == 0 ? 0.0f : gradient(random) * (r % 2 == 0 ? 1.0f : 0.01f);
            }
            float const* const gx[3] = {rows[0].data(), rows[1].data(), rows[2].data()};
            float const* const gy[3] = {rows[3].data(), rows[4].data(), rows[5].data()};
            std::vector<float> row(size_t(count + 1), -7.0f);
            float const largest = StructureTensorRow::Responses(gx, gy, count, k, row.data(), 0.05f);
            EXPECT_EQ(row[size_t(count)], -7.0f) << "written past the row";
            float oneByOne = 0.05f;
            for (int i = 0; i < count; ++i)
            {
                float const* const x[3] = {gx[0] + i, gx[1] + i, gx[2] + i};
                float const* const y[3] = {gy[0] + i, gy[1] + i, gy[2] + i};
                float v = 0.0f;
                oneByOne = StructureTensorRow::Responses(x, y, 1, k, &v, oneByOne);
                ASSERT_EQ(row[size_t(i)], v) << "pixel " << i << " of " << count;
            }
            EXPECT_EQ(largest, oneByOne) << count;
        }
}
