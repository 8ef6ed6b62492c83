/*
 * Keeps one process-wide factory slot, empty until a caller assigns it.
 */
#include "PreviewPane.h"

namespace amplon {

PreviewPane::Factory& PreviewPane::factory()
{
    static Factory made;
    return made;
}

} // namespace amplon
