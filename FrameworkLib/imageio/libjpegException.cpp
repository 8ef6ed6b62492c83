/*
 * Gives every libjpegException one fixed text, without libjpeg's own message.
 */
#include "libjpegException.h"

const char* libjpegException::what() const noexcept
{
    return "libjpeg error";
}
