#include "DngOpcodeList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

void put(std::vector<uint8_t>& bytes, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(v >> shift));
}

// A stored list: the count, then per opcode (id, parameter byte count) the
// id, DNG version 1.3.0.0, flags 1 and that many parameter bytes of 0xAB.
std::vector<uint8_t> list(uint32_t count, const std::vector<std::pair<uint32_t, uint32_t>>& opcodes)
{
    std::vector<uint8_t> bytes;
    put(bytes, count);
    for (const auto& [id, parameterBytes] : opcodes) {
        put(bytes, id);
        put(bytes, 0x01030000);
        put(bytes, 1);
        put(bytes, parameterBytes);
        bytes.insert(bytes.end(), parameterBytes, 0xAB);
    }
    return bytes;
}

TEST(DngOpcodeList, ReadsTheIdsAndFindsTheWarps)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool complete;
        std::vector<uint32_t> ids;
        bool warps;
    };
    std::vector<uint8_t> cut = list(2, {{4, 8}, {1, 68}});
    cut.resize(cut.size() - 1);
    std::vector<uint8_t> oneOfTwo = list(2, {{9, 12}});
    const std::vector<Case> cases = {
        {"empty list", list(0, {}), true, {}, false},
        {"bad pixels, then the rectilinear warp", list(2, {{4, 8}, {1, 68}}), true, {4, 1}, true},
        {"fisheye warp", list(1, {{2, 60}}), true, {2}, true},
        {"second rectilinear warp", list(1, {{14, 100}}), true, {14}, true},
        {"vignette and gain map only", list(2, {{3, 40}, {9, 0}}), true, {3, 9}, false},
        // Damaged lists keep what was read before the break.
        {"parameters cut short", cut, false, {4}, false},
        {"count larger than the list", oneOfTwo, false, {9}, false},
        {"warp without parameters", list(1, {{1, 0}}), true, {1}, true},
        {"shorter than a count", {0, 0, 1}, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DngOpcodeList opcodes;
        EXPECT_EQ(opcodes.read(c.bytes.data(), c.bytes.size()), c.complete);
        EXPECT_EQ(opcodes.ids(), c.ids);
        EXPECT_EQ(opcodes.warpsGeometry(), c.warps);
    }

    // A parameter size that runs past the bytes is not followed.
    std::vector<uint8_t> huge = list(1, {{1, 0}});
    huge[16] = 0xFF;
    huge[19] = 0xF0;
    DngOpcodeList opcodes;
    EXPECT_FALSE(opcodes.read(huge.data(), huge.size()));
    EXPECT_TRUE(opcodes.ids().empty());
}

}  // namespace
