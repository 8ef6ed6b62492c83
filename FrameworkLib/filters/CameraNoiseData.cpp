/*
 * Fills fixed-size name fields; clearing first guarantees the closing zero byte.
 */
#include "CameraNoiseData.h"

#include <cstring>

void CameraNoiseData::copyName(char (&field)[256], char const* text)
{
    std::memset(field, 0, sizeof field);
    if (text)
        std::memcpy(field, text, strnlen(text, sizeof field - 1));
}
