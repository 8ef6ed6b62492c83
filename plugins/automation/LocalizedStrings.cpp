/*
 * Looks up fixed English alert text by number; the parameter is a plain int, so a number outside
 * the enumeration reaches the default text instead of failing.
 */
#include "LocalizedStrings.h"

namespace automation {

std::string LocalizedStrings::text(int number)
{
    switch (number)
    {
    case AlertMessage:
        return "Amplon 3 could not enlarge this document.";
    case SmartObjects:
        return "Smart objects cannot be enlarged. Please rasterize them first.";
    case UnsupportedMode:
        return "Documents of this colour mode cannot be enlarged.";
    case CanvasNotEnlarged:
        return "The canvas could not be enlarged.";
    default:
        return "can't find";
    }
}

} // namespace automation
