/*
 * Folds the host's codes into four values: -12100 gives -108, for instance, and -50 gives -1.
 */
#include "HostResult.h"

namespace hostplugin {

int16_t HostResult::mapped(int32_t hostResult)
{
    switch (hostResult)
    {
    case 0:
    case 1:
        return int16_t(hostResult);
    case -128:
        return 1;
    case -108:
    case -12100:
        return -108;
    default:
        return -1;
    }
}

} // namespace hostplugin
