// The stored crop adjustments of the print dialog (a settings value that
// may be edited by hand): every value read is within [-1, 1], at most 100
// per image, under a real image id.
#include "FuzzSupport.h"
#include "PrintCropAdjustments.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto read = PrintCropAdjustments::read(FuzzSupport::bytesOf(data, size));
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        if (it.key().isNull() || it.value().size() > 100)
            std::abort();
        for (double value : it.value()) {
            if (!(value >= -1.0 && value <= 1.0))
                std::abort();
        }
    }
    return 0;
}
