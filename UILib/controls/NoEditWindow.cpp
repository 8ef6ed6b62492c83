/*
 * Answers with a default-constructed MediaParams, since no window state is kept.
 */
#include "NoEditWindow.h"

MediaParams NoEditWindow::currentParameters() const
{
    return MediaParams();
}
