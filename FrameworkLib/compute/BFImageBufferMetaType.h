#pragma once

#include "BFImageBuffer.h"

#include <QMetaType>

// Shared image buffers travel in QVariants under the type name
// "BFImageBufferPtr", registered on first use. Include this header rather than
// declaring the type again.
Q_DECLARE_METATYPE(BFImageBufferPtr)
