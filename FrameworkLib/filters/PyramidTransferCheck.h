#pragma once

#include "BFImageBufferMetaType.h"

// The host-buffer check of the pyramid's device operations: both buffers
// present, with the given sample sizes and no alpha, and, where asked, the
// output inside the input.
inline bool pyramidBuffersFit(BFImageBufferPtr const& input, BFImageBufferPtr const& output, int inputBytes,
                              int outputBytes, bool outputInsideInput)
{
    return input && output && input->bytesPerSample == inputBytes && output->bytesPerSample == outputBytes &&
           !input->organization.hasAlpha && !output->organization.hasAlpha &&
           (!outputInsideInput || output->area.EnclosedBy(input->area));
}
