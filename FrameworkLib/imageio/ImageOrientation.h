#pragma once

#include <memory>

#include "BFImageBuffer.h"

class ProgressAbortDelegate;

// The orientation code a buffer carries (kept in its organisation's reserved value).
int imageOrientationCode(const PixelOrganization& organization);
void setImageOrientationCode(PixelOrganization& organization, int code);

// An upright copy of source: the orientation stored in its organisation
// applied (codes 5 to 8 exchange width and height), orientation 1, the same
// layout, maximum value and thumbnail flag. Codes 0 and 1 give source itself
// relabelled as 1. Empty when progress asks for an abort or the source is
// empty; throws std::bad_alloc when no memory can be had.
BFImageBufferPtr orientImageBuffer(const BFImageBufferPtr& source, const std::shared_ptr<ProgressAbortDelegate>& progress);
