#pragma once

#include "EasyTransfer.h"
#include "SharedDefinitions.h"
#include "Demosaic.cl"

// The Bayer demosaic kernel of ":kernels/Demosaic.cl", whose 16 x 16 work
// groups each load a 32 x 32 region of the mosaic.
class BayerTransfer : public EasyTransfer<BayerDemosaic_Struct>
{
public:
    BayerTransfer() : EasyTransfer<BayerDemosaic_Struct>(QStringLiteral(":kernels/Demosaic.cl"), QStringLiteral("DemosaicBayer")) {}
};
