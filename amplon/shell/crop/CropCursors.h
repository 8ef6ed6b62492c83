#pragma once

#include <QCursor>

#include "CropHandle.h"

namespace amplon {

// The pointer over each part of the crop rectangle: the desktop's own move
// and resize shapes, which follow its theme and scale.
class CropCursors
{
public:
    static QCursor For(CropHandle handle);
};

} // namespace amplon
