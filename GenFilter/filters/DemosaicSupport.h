#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <vector>

#include "CfaPattern.h"
#include "IntRect.h"

class BFImageBuffer;

// Helpers the demosaic methods share.

// Resizes curve to 65536 entries, entry i = f(i / 65535) with the CIE L*a*b*
// companding f(t) = t^(1/3) for t > 0.008856, else 7.787 t + 16/116.
void FillLabCurve(std::vector<float>& curve);

// Copies whole pixels of 16-bit samples from source into destination over
// the intersection of their areas, further limited to area when it holds
// more than one pixel. Nothing unless both have 2-byte samples.
void CopyArea16(BFImageBuffer const& source, BFImageBuffer& destination, IntRect const& area);

// Makes every one of planes size zeros. False when the memory cannot be had;
// the planes may then be partly made.
bool AssignZeroedPlanes(size_t size, std::initializer_list<std::vector<float>*> planes);

// Runs process on every block of side `side` of buffer's area
// (IntRect::DivideIntoBlocks), each grown by growth and clipped to the area,
// in a 16-bit copy made from the buffer as it came in; then writes the block
// itself back. Because no block reads what another has written, the result
// does not depend on the split. False, and the blocks after it not run, when
// process returns false. Throws std::bad_alloc when a copy cannot be had.
bool ProcessBlocksOfMosaic(BFImageBuffer& buffer, int side, int growth,
                           std::function<bool(BFImageBuffer& block)> const& process);

// Checks a Bayer pattern as every Bayer method needs it, and normalises it:
// 2 or 4 rows, each with at least as many entries as rows, the second green
// (3) turned into 1 among those entries, and exactly two greens in the
// top-left 2 x 2 cell. False, pattern untouched, when a check fails.
bool NormaliseBayerPattern(CfaPattern& pattern);

// Checks an X-Trans pattern before any method indexes with it: 6 rows of 6
// entries, codes 0-2 (3 taken as 1, which the pattern then holds), greens
// repeating every 3 rows and columns so that every non-green pixel has green
// neighbours in all four directions, and a solitary green in every 3 x 3
// cell. False, pattern untouched, otherwise.
bool NormaliseXTransPattern(CfaPattern& pattern);
