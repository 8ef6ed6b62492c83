#pragma once

#include "MaskingTransfer.h"

#include <QList>
#include <QVariant>

#include <memory>
#include <vector>

class GPDevice;

// Runs one masking operation with the calling thread's DrawMarkerStruct and
// the arguments in kernel order (device buffers as GPBufferPtr, device images
// as GPImagePtr). An empty device is taken from the engine for the
// operation's algorithm. release rebuilds the operation for the device first.
// sizes: {local x, local y, global x, global y}, {local x, local y} or {}
// (the operation's own); any other count fails. Launches of all masking
// operations in the process are serialised.
bool RunMaskingKernel(MaskingTransfer& operation, QList<QVariant> const& arguments, bool release,
                      std::vector<unsigned long> const& sizes, std::shared_ptr<GPDevice>& device);
