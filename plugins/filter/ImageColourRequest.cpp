/*
 * Checks and carries out two kinds of colour request on 8-bit pictures in shared buffers: a
 * conversion between colour models and a display correction. The check methods return an empty
 * string or the reason for refusal, and convert and correct rely on them, indexing by the
 * request's sizes without testing them again. Both gather the host's output in separate memory and
 * write the shared bytes only after the last host call has succeeded. Within a buffer the
 * rectangle gives a size, not an offset: pixels start at the first byte.
 */
#include "ImageColourRequest.h"

#include "IPCNameRules.h"
#include "MessageText.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace hostplugin {

namespace {

bool plainName(const char (&field)[32])
{
    const std::string name = MessageText::readName(field);
    // The limit of 31 leaves room for a closing zero in the 32-byte field.
    return name.size() <= ImageColourRequest::MaxBufferName && IPCNameRules::isValidObjectName(name);
}

// What both requests' pictures must be; nullptr when fine.
const char* pictureFault(const WireRect& rect, int32_t bytesPerChannel)
{
    if (rect.isEmpty())
        return "the picture is empty or inverted";
    // Keeps width * 4 within int32_t, which later casts need: 536870911 * 4 is 2147483644, just
    // below the largest value.
    if (rect.width() > ImageColourRequest::MaxWidth)
        return "the picture is wider than the host takes";
    if (bytesPerChannel != 1)
        return "the picture is not of 8-bit samples";
    return nullptr;
}

// Rounds up to a multiple of 4: 15 bytes (five RGB pixels) become 16, and 16 stays 16.
int64_t paddedRow(int64_t bytes)
{
    return (bytes + 3) / 4 * 4;
}

int32_t displayModeOf(int32_t colourModel)
{
    switch (colourModel)
    {
    case 2:
        return lvModeCMYK;
    case 3:
        return lvModeLab;
    case 4:
        return lvModeGrayscale;
    case 500:
        return 8;
    default:
        return lvModeRGB;
    }
}

} // namespace

// The 0 acts as a refusal in checkConversion, so Lab (3) can pass through the display correction
// but not through the conversion.
int ImageColourRequest::coloursOf(int32_t colourModel)
{
    switch (colourModel)
    {
    case 0:
        return 3;
    case 2:
        return 4;
    case 4:
        return 1;
    default:
        return 0;
    }
}

std::string ImageColourRequest::checkConversion(const msgConvertByteImageColorSpace& r, int64_t bufferSize)
{
    if (!plainName(r.bufferName))
        return "the buffer name is not a plain name";
    if (const char* why = pictureFault(r.rect, r.bytesPerChannel))
        return why;
    const int sourceColours = coloursOf(r.sourceModel);
    const int targetColours = coloursOf(r.targetModel);
    if (sourceColours == 0 || targetColours == 0)
        return "the host converts only between RGB, grey and CMYK";
    if (r.sourceChannels != sourceColours || r.targetChannels != targetColours || r.sourceAlpha > 1 ||
        r.targetAlpha > 1)
        return "the channel counts are not those of the colour models";
    const int64_t width = r.rect.width();
    const int64_t height = r.rect.height();
    if (r.rowBytes <= 0 || int64_t(r.rowBytes) < width * (sourceColours + r.sourceAlpha))
        return "the rows are shorter than the picture";
    // Source and target share one buffer, so it must hold the larger of the two: a grey picture of
    // 5 by 2 with 5-byte rows reads 10 bytes but needs 40 as CMYK. A negative bufferSize skips
    // this test alone.
    if (bufferSize >= 0 &&
        (int64_t(r.rowBytes) * height > bufferSize || paddedRow(width * targetColours) * height > bufferSize))
        return "the rows run past the shared buffer";
    return {};
}

int32_t ImageColourRequest::convert(const ColourServices& services, const msgConvertByteImageColorSpace& r,
                                    uint8_t* buffer)
{
    if (!services.convertsImages())
        return -1;
    const int64_t width = r.rect.width();
    const int64_t height = r.rect.height();
    const int sourceColours = coloursOf(r.sourceModel);
    const int targetColours = coloursOf(r.targetModel);
    // Steps over a source alpha sample, which is not carried into the target.
    const int64_t sourceStep = sourceColours + r.sourceAlpha;
    const int64_t targetRow = paddedRow(width * targetColours);
    try
    {
        // The whole result first: it may be larger than the source it
        // replaces in the same buffer.
        std::vector<uint8_t> converted(std::size_t(targetRow * height), 0);
        // One row of four-byte slots, the form handed to the host: CMYK fills the slot, RGB sits
        // in bytes 1 to 3 and grey in byte 3.
        std::vector<uint8_t> row(std::size_t(width) * 4);
        for (int64_t y = 0; y < height; ++y)
        {
            const uint8_t* from = buffer + y * r.rowBytes;
            for (int64_t x = 0; x < width; ++x, from += sourceStep)
            {
                uint8_t* c = &row[std::size_t(x) * 4];
                if (r.sourceModel == 2)
                    std::memcpy(c, from, 4);
                else if (r.sourceModel == 4)
                    c[0] = c[1] = c[2] = 0, c[3] = from[0];
                else
                    c[0] = 0, c[1] = from[0], c[2] = from[1], c[3] = from[2];
            }
            // The row is converted in place, so the same slots are read back below. A failure on a
            // later row still leaves the shared buffer untouched, as it is written only after the
            // loop.
            if (services.convertColors8(r.sourceModel, r.targetModel, row.data(), int32_t(width)) != 0)
                return -1;
            uint8_t* to = &converted[std::size_t(y * targetRow)];
            for (int64_t x = 0; x < width; ++x, to += targetColours)
            {
                const uint8_t* c = &row[std::size_t(x) * 4];
                if (r.targetModel == 2)
                    std::memcpy(to, c, 4);
                else if (r.targetModel == 4)
                    to[0] = c[3];
                else
                    std::memcpy(to, c + 1, 3);
            }
        }
        std::memcpy(buffer, converted.data(), converted.size());
    }
    catch (const std::bad_alloc&)
    {
        return -108;
    }
    return 0;
}

std::string ImageColourRequest::checkCorrection(const OlderColorCorrect& r, int64_t sourceSize, int64_t resultSize)
{
    if (!plainName(r.sourceName) || (!r.inPlace && !plainName(r.resultName)))
        return "the buffer name is not a plain name";
    if (const char* why = pictureFault(r.rect, r.bytesPerChannel))
        return why;
    if (r.colourChannels < 1 || r.colourChannels > 4 || r.alpha > 1 ||
        r.totalChannels != r.colourChannels + r.alpha)
        return "the channel counts do not agree";
    const int64_t width = r.rect.width();
    const int64_t height = r.rect.height();
    const int64_t pixel = r.totalChannels;
    // In place, three bytes per pixel go back into the source rows, so a grey picture 100 wide
    // needs rows of 300 bytes, not 100.
    if (r.rowBytes <= 0 || int64_t(r.rowBytes) < width * (r.inPlace ? std::max<int64_t>(pixel, 3) : pixel))
        return "the rows are shorter than the picture";
    if (sourceSize >= 0 && int64_t(r.rowBytes) * height > sourceSize)
        return "the rows run past the shared buffer";
    if (!r.inPlace && resultSize >= 0 && width * 4 * height > resultSize)
        return "the result runs past its shared buffer";
    return {};
}

bool ImageColourRequest::correct(const ColourServices& services, const OlderColorCorrect& r, uint8_t* source,
                                 uint8_t* result, std::vector<uint8_t>& bitmap)
{
    const int64_t width = r.rect.width();
    const int64_t height = r.rect.height();
    const std::size_t bitmapBytes = std::size_t(width * height * 4);
    if (bitmap.size() != bitmapBytes)
        bitmap.assign(bitmapBytes, 0);
    LvPixelMap map{};
    map.imageMode = displayModeOf(r.colourModel);
    map.bounds = LvRect32{r.rect.left, r.rect.top, r.rect.right, r.rect.bottom};
    map.rowBytes = r.rowBytes;
    map.colBytes = r.totalChannels;
    map.baseAddr = source;
    if (services.displayPixels(map, bitmap.data(), int32_t(width * 4)) != 0)
        return false;
    for (int64_t y = 0; y < height; ++y)
    {
        const uint8_t* from = &bitmap[std::size_t(y * width * 4)];
        if (r.inPlace)
        {
            // Rows keep the source stride while pixels become three bytes: with four channels and
            // 10 pixels in a 40-byte row, the first 30 bytes are replaced and the last 10 stay.
            uint8_t* to = source + y * r.rowBytes;
            for (int64_t x = 0; x < width; ++x, from += 4, to += 3)
                std::memcpy(to, from + 1, 3);
            continue;
        }
        const uint8_t* pixel = source + y * r.rowBytes;
        uint8_t* to = result + y * width * 4;
        for (int64_t x = 0; x < width; ++x, from += 4, to += 4, pixel += r.totalChannels)
        {
            to[0] = from[3];
            to[1] = from[2];
            to[2] = from[1];
            // Alpha follows the colour samples, so its index equals the colour count;
            // checkCorrection has made sure that the sample exists.
            to[3] = r.alpha ? pixel[r.colourChannels] : 255;
        }
    }
    return true;
}

} // namespace hostplugin
