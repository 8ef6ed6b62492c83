#pragma once

#include <cstdint>

namespace automation {

// The one table of the document modes the enlargement takes: each mode's
// colour channels (the document's other channels are its extra channels)
// and the channel selection that makes its colour channels the active set.
// A mode not in it is refused.
struct DocumentMode
{
    uint32_t mode;
    int colourChannels;
    uint32_t composite;
};

class DocumentModes
{
public:
    // Null for a mode the enlargement does not take.
    static const DocumentMode* find(uint32_t mode);
};

} // namespace automation
