#pragma once

#include <QCursor>
#include <QString>

#include "CropHandle.h"

namespace amplon {

// The pointer over each part of the crop rectangle: the program's own move
// and resize pictures (at twice the size on a dense screen). The resize and
// move pointers point with their centre, the arrow with its tip.
class CropCursors
{
public:
    static QCursor For(CropHandle handle);
    // The resource of the picture at the normal density.
    static QString ResourceOf(CropHandle handle);
};

} // namespace amplon
