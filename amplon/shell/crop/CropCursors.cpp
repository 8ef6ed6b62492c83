#include "CropCursors.h"

namespace amplon {

QCursor CropCursors::For(CropHandle handle)
{
    switch (handle)
    {
    case CropHandle::Inside:
        return QCursor(Qt::SizeAllCursor);
    case CropHandle::TopLeft:
    case CropHandle::BottomRight:
        return QCursor(Qt::SizeFDiagCursor);
    case CropHandle::TopRight:
    case CropHandle::BottomLeft:
        return QCursor(Qt::SizeBDiagCursor);
    case CropHandle::Left:
    case CropHandle::Right:
        return QCursor(Qt::SizeHorCursor);
    case CropHandle::Top:
    case CropHandle::Bottom:
        return QCursor(Qt::SizeVerCursor);
    case CropHandle::None:
        break;
    }
    return QCursor(Qt::ArrowCursor);
}

} // namespace amplon
