#pragma once

#include <cstdint>
#include <vector>

// Fills a colour-filter pattern of P rows of P entries (P = 2, 4 or 8; the
// caller sizes it) from LibRaw's packed filter word: sixteen 2-bit colour
// codes. Words up to 999 other than 1 and 9 describe no usable pattern and
// give code 4 everywhere. keepFourthColour 0 folds code 3 (second green) into
// code 1 in the 2- and 4-row layouts. Other sizes are left unchanged.
void FillCfaPatternFromFilters(uint32_t filters, int keepFourthColour, std::vector<std::vector<int>>& pattern);
