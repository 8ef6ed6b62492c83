#pragma once

#include "GPBuffer.h"
#include "GPImage.h"

#include <memory>

class GPDevice;

// The working scale of the device demosaics on one device: the forward table
// (65536 floats, a raw sample to its working value) and the inverse table
// (65536 16-bit samples, back to the raw scale). They are the tables the
// processor demosaics use, so both paths interpolate on the same scale and
// give the same image.
struct DemosaicScaleForDevice
{
    GPBufferPtr forward;
    GPImagePtr inverse;

    bool isValid() const { return forward && inverse && inverse->buffer(); }

    // The device's pair, uploaded at the first call for it and kept for the
    // process; an invalid pair when it cannot be had (a later call tries
    // again).
    static DemosaicScaleForDevice forDevice(std::shared_ptr<GPDevice> const& device);
};
