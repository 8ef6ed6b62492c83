#pragma once

#include "BFImageBufferMetaType.h"

#include <QMap>
#include <QMetaType>

// Layer masks by layer index, as a render hands them to the caller that
// asked for them (result entry 1 of the render cache interface).
using LayerMaskMap = QMap<int, BFImageBufferPtr>;

Q_DECLARE_METATYPE(LayerMaskMap)
