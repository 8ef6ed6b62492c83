#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"

// Copies the samples of source inside copyArea (limited to both images) into
// target, as BFImageBuffer::CopyFrom does, with the rows shared among all the
// cores. A whole-image copy into fresh memory spends most of its time having
// the pages mapped; one thread alone takes that in series. Throws
// std::invalid_argument when the layouts differ. The two must not share
// memory: rows are copied in no set order.
void CopyImageRows(BFImageBuffer& target, const BFImageBuffer& source, const IntRect& copyArea);
