/*
 * Adds the frame on both sides to the content's hint; without a widget the standard hint applies.
 */
#include "ContentSizedScrollArea.h"

QSize ContentSizedScrollArea::sizeHint() const
{
    const QWidget* content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    return content->sizeHint() + QSize(frame, frame);
}
