/*
 * Maps a document's mode code to its row in a fixed table by linear search.
 */
#include "DocumentModes.h"

#include "ActionCodes.h"

namespace automation {

const DocumentMode* DocumentModes::find(uint32_t mode)
{
    // Static, so the row pointer handed out stays valid after the call.
    static const DocumentMode modes[] = {
        {code("RGBC"), 3, code("RGB ")}, {code("RGBF"), 3, code("RGB ")}, {code("ECMY"), 4, code("CMYK")},
        {code("CMSF"), 4, code("CMYK")}, {code("LbCl"), 3, code("Lab ")}, {code("LbCF"), 3, code("Lab ")},
        {code("Grys"), 1, code("Gry ")}, {code("Gryc"), 1, code("Gry ")}, {code("GryX"), 1, code("Gry ")},
        {code("Dtn "), 1, code("RGB ")},
    };
    for (const DocumentMode& m : modes)
        if (m.mode == mode)
            return &m;
    // EnlargementRun::execute answers null with an alert and '!BUM', before the document is
    // touched.
    return nullptr;
}

} // namespace automation
