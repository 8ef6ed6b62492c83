#pragma once

#include "BFImageBufferMetaType.h"

// The host-buffer check of the pedestal kernels' operations: both buffers
// present with float samples and no alpha, the output inside the input, and
// one channel each unless any count is allowed.
inline bool pedestalBuffersFit(BFImageBufferPtr const& input, BFImageBufferPtr const& output, bool anyChannels)
{
    return input && output && input->bytesPerSample == 4 && output->bytesPerSample == 4 &&
           !input->organization.hasAlpha && !output->organization.hasAlpha && output->area.EnclosedBy(input->area) &&
           (anyChannels || (input->organization.totalChannels == 1 && output->organization.totalChannels == 1));
}
