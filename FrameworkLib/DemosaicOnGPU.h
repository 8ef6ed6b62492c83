#pragma once

class EarlyRawStage;
class RenderParameters;

// Offers the early raw demosaic to the compute engine: 0 when it filled the
// parameters' current output from the current input mosaic, any other value
// when it did not (the caller then demosaics on the CPU). This build has no
// compute device, so it always answers 1 and writes nothing.
int DemosaicOnGPU(EarlyRawStage& stage, RenderParameters& parameters);
