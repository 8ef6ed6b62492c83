// The flattened parameter bytes a filter plug-in reads from the host's store
// and from the enlargement application: both text forms, and what was read
// must flatten and read back to the same map.
#include "ParameterBytes.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using hostplugin::ParameterBytes;
    for (bool older : {false, true})
    {
        const ParameterBytes::Result read = ParameterBytes::unflatten(data, size, older);
        const std::vector<uint8_t> again = ParameterBytes::flatten(read.parameters);
        const ParameterBytes::Result back = ParameterBytes::unflatten(again.data(), again.size(), older);
        // Compared as bytes: a NaN equals no value, its bytes do.
        if (!back.complete || ParameterBytes::flatten(back.parameters) != again)
            std::abort();
    }
    return 0;
}
