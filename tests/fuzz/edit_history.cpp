// Stored edit histories (catalog and sidecars): the input is the stored
// history document, read plain and as a compressed one, then walked step by step.
#include "FuzzSupport.h"
#include "MediaParamsHistory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool compressed : {false, true}) {
        MediaParamsHistoryRecord record;
        record.history = FuzzSupport::bytesOf(data, size);
        record.compressed = compressed;
        MediaParamsHistory history;
        if (!history.deserialize(record))
            continue;
        history.entries();
        for (int i = 0; i < history.stepCount() && i < 64; ++i)
            history.stepParams(i);
    }
    return 0;
}
