#include "DemosaicOnGPU.h"

int DemosaicOnGPU(EarlyRawStage&, RenderParameters&)
{
    // No compute device exists in this build.
    return 1;
}
