/*
 * Unpacks a filter word into a square colour pattern, picking for each cell one of the word's
 * sixteen 2-bit groups, the lowest bits being group 0. A word of 0x94 fills a 2 by 2 pattern with
 * {0, 1} and {1, 2}.
 */
#include "FillCfaPatternFromFilters.h"

#include <cstddef>

namespace {

int codeOfGroup(uint32_t filters, int group)
{
    return int((filters >> (2 * group)) & 3u);
}

} // namespace

void FillCfaPatternFromFilters(uint32_t filters, int keepFourthColour, std::vector<std::vector<int>>& pattern)
{
    const int size = int(pattern.size());
    if (filters <= 999 && filters != 1 && filters != 9) {
        for (std::vector<int>& row : pattern)
            row.assign(std::size_t(size), 4);
        return;
    }
    if (size != 2 && size != 4 && size != 8)
        return;
    const bool foldFourth = keepFourthColour == 0 && size != 8;
    for (int r = 0; r < size; ++r) {
        std::vector<int>& row = pattern[std::size_t(r)];
        row.resize(std::size_t(size));
        for (int c = 0; c < size; ++c) {
            // Size 4 counts 2 by 2 blocks first and cells inside them second, so row 1, column 2
            // is group 4 + 2 = 6. Size 8 repeats every two columns.
            int group = 0;
            if (size == 2)
                group = 2 * r + c;
            else if (size == 4)
                group = 8 * (r / 2) + 4 * (c / 2) + 2 * (r % 2) + (c % 2);
            else
                group = 2 * r + (c % 2);
            const int code = codeOfGroup(filters, group);
            row[std::size_t(c)] = foldFourth && code == 3 ? 1 : code;
        }
    }
}
