#pragma once

#include <vector>

class AbortTester;
class BFImageBuffer;

// The plain scalar form of LSLCDFastFloat, kept as its reference: the same
// contract and bit-identical output. Builds its tone tables on every call and
// returns false when any of its arrays cannot be allocated.
bool LSLCDReference(BFImageBuffer* source,
                    BFImageBuffer* output,
                    const std::vector<std::vector<int>>& pattern,
                    AbortTester& abort);
