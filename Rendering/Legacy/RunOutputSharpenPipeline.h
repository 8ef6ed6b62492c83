#pragma once

#include "IntRect.h"

#include <memory>

class BFImageBuffer;
class MediaParams;
class ProgressAbortDelegate;

// Sharpens a finished render for output by the output-sharpening settings of
// the edit's display parameters: a level (1 low, 2 medium, 3 high) and a
// radius relative to a 7000 pixel long side. Returns the sharpened image,
// the image itself when the level asks for no sharpening, or an empty
// pointer when the run failed or was aborted.
std::shared_ptr<BFImageBuffer> RunOutputSharpenPipeline(std::shared_ptr<BFImageBuffer> const& image,
                                                        IntRect const& area, int taskCount,
                                                        MediaParams const& parameters,
                                                        std::shared_ptr<ProgressAbortDelegate> progressAbort);
