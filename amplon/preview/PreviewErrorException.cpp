/*
 * Picks the user-visible text for a preview error code once, while the exception object is
 * constructed.
 */
#include "PreviewErrorException.h"

#include <QCoreApplication>

namespace amplon {

PreviewErrorException::PreviewErrorException(int errorCode) : code(errorCode)
{
    // The text is translated here and stored, so a later language change does not alter an
    // existing object's message.
    if (errorCode == -108)
        message = QCoreApplication::translate(
            "QObject", "The filter ran out of available memory while rendering the preview image.");
    else if (errorCode == -1)
        message = QCoreApplication::translate(
            "QObject", "A general error occurred during previewing.  Restarting the application may fix the problem.");
}

} // namespace amplon
