#pragma once

class EarlyRawStage;
class RenderParameters;

// Offers the early raw demosaic to the compute engine: 0 when the
// parameters' current output holds the demosaiced current input, -1 when the
// caller must demosaic on the CPU (no pattern, a reduced development, sample
// sizes that differ, a pattern of other than 2 or 6 rows, no device that
// allows the demosaic, or a device demosaic that failed). Throws only the
// abort tester's exception.
int DemosaicOnGPU(EarlyRawStage& stage, RenderParameters& parameters);
