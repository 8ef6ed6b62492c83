// The application's picture conversion and display correction requests as a
// filter plug-in receives them, over a buffer of the input's remaining
// bytes: whatever the checks let through is converted or corrected within
// that buffer (AddressSanitizer sees any byte outside).
#include "ColourServices.h"
#include "ImageColourRequest.h"

#include <cstring>
#include <vector>

namespace {

int16_t convertColours8(void*, int32_t, int32_t, uint8_t* colours, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        colours[4 * i + 3] ^= colours[4 * i];
    return 0;
}

int16_t displayPixels(void*, const LvPixelMap* map, uint8_t* bitmap, int32_t rowBytes)
{
    const int32_t width = map->bounds.right - map->bounds.left;
    for (int32_t y = 0; y < map->bounds.bottom - map->bounds.top; ++y)
        for (int32_t x = 0; x < width; ++x)
            std::memcpy(bitmap + y * rowBytes + 4 * x,
                        static_cast<const uint8_t*>(map->baseAddr) + y * map->rowBytes + x * map->colBytes, 1);
    return 0;
}

template <class T>
std::vector<uint8_t> split(const uint8_t*& data, size_t& size, T& message)
{
    message = T{};
    const size_t head = size < sizeof message ? size : sizeof message;
    std::memcpy(&message, data, head);
    data += head;
    size -= head;
    return std::vector<uint8_t>(data, data + size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    LvFilterRecord record{};
    record.abiVersion = LV_HOST_ABI_VERSION;
    record.recordSize = sizeof record;
    // Rectangles at 32 bits, as the plug-in switches them on.
    record.bigDocument = record.using32BitCoordinates = 1;
    record.convertColors8 = convertColours8;
    record.displayPixels = displayPixels;
    record.hostVersion = 12;
    const hostplugin::ColourServices services(&record);
    const bool correction = data[0] & 1;
    ++data;
    --size;
    if (!correction)
    {
        hostplugin::msgConvertByteImageColorSpace request;
        std::vector<uint8_t> buffer = split(data, size, request);
        if (hostplugin::ImageColourRequest::checkConversion(request, int64_t(buffer.size())).empty())
            hostplugin::ImageColourRequest::convert(services, request, buffer.data());
        return 0;
    }
    hostplugin::OlderColorCorrect request;
    std::vector<uint8_t> source = split(data, size, request);
    // The result buffer is the source's second half, or none in place.
    std::vector<uint8_t> result(source.begin() + long(source.size() / 2), source.end());
    source.resize(source.size() / 2);
    if (!hostplugin::ImageColourRequest::checkCorrection(request, int64_t(source.size()), int64_t(result.size()))
             .empty())
        return 0;
    std::vector<uint8_t> bitmap;
    hostplugin::ImageColourRequest::correct(services, request, source.data(), result.data(), bitmap);
    return 0;
}
