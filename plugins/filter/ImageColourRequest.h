#pragma once

#include "ColourMessages.h"
#include "ColourServices.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace hostplugin {

// The application's colour requests over whole pictures in a shared
// buffer. Each is checked against the buffer it names before a byte moves:
// a plain buffer name, 8-bit samples, colour models the host converts with
// their own channel counts, rows at least as long as the pixels and every
// row, read or written, inside the mapped size.
class ImageColourRequest
{
public:
    static constexpr std::size_t MaxBufferName = 31;
    // The host takes a row of four-byte colours in one 32-bit length.
    static constexpr int64_t MaxWidth = INT32_MAX / 4;

    // Samples per pixel of a colour model the conversion serves (RGB 3, CMYK
    // 4, grey 1); 0 for any other.
    static int coloursOf(int32_t colourModel);

    // 8-bit conversion between colour models, in the buffer. Empty when the
    // request fits a buffer of bufferSize bytes (not checked while it is
    // -1); else why not.
    static std::string checkConversion(const msgConvertByteImageColorSpace& request, int64_t bufferSize);
    // Converts the source pixels at buffer's start row by row through the
    // host and writes the target pixels there: target colours only, rows
    // padded to 4 bytes. 0; -1 when the host cannot convert (the buffer is
    // then as it was); -108 without memory.
    static int32_t convert(const ColourServices& services, const msgConvertByteImageColorSpace& request,
                           uint8_t* buffer);

    // The display correction of the enlargement pair. resultSize is not
    // looked at for an in-place request.
    static std::string checkCorrection(const OlderColorCorrect& request, int64_t sourceSize, int64_t resultSize);
    // Draws the source through the host's display correction into bitmap
    // (kept by the caller across requests, A R G B) and copies it out: in
    // place as packed R G B rows at the request's stride, else as packed rows
    // of B G R and the source's alpha (255 without). A host failure leaves
    // both buffers as they were (false).
    static bool correct(const ColourServices& services, const OlderColorCorrect& request, uint8_t* source,
                        uint8_t* result, std::vector<uint8_t>& bitmap);
};

} // namespace hostplugin
