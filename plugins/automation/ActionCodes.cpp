/*
 * Translates a failure number into the result code the host is given.
 */
#include "ActionCodes.h"

namespace automation {

int32_t ActionCodes::resultOf(int32_t failure)
{
    if (failure < -32768 || failure > 32767)
        return failure; // a four-character result
    switch (failure)
    {
    case 0:
        return 0;
    case -128:
        return int32_t(code("STOP"));
    case -30901:
        return int32_t(code("CANT"));
    case -30900:
        return int32_t(code("!IMP"));
    case -108:
        return int32_t(code("!MEM"));
    case -1:
        return int32_t(code("!Hlp"));
    // Any other 16-bit value, positive ones such as 5 included, counts as a bad parameter.
    default:
        return int32_t(code("PARM"));
    }
}

} // namespace automation
