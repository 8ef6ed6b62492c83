/*
 * Dumps the samples of an image buffer to headerless files and converts buffers between 1, 2 and 4
 * byte samples. The dump calls first take width, height and channel count from the buffer into the
 * helper's own fields, then build the file name from them, so each dump changes the size the
 * helper reports. Conversion leaves the helper untouched and returns a new buffer. The templates
 * at the top do the work per sample type, chosen by sample size at run time.
 */
#include "ImageDebugHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

constexpr int kNameCapacity = 2048;

struct SizePreset
{
    int width;
    int height;
};

// Preset 0 is the custom square.
constexpr SizePreset kPresets[] = {{0, 0},       {1024, 768},  {1000, 1000}, {1500, 1000}, {3840, 2160},
                                   {5000, 3000}, {5120, 2880}, {5616, 3744}, {6720, 4480}, {8688, 4480}};

// Samples go out one by one in the machine's byte order, without row padding. A 2x1 RGB image is
// written R R G G B B when channelMajor, R G B R G B otherwise. An empty image writes nothing and
// counts as success.
template <typename T>
bool writeSamples(std::FILE* file, BFImageBuffer const& buffer, int channel, bool channelMajor, int channels)
{
    int const w = buffer.Width();
    int const h = buffer.Height();
    if (w <= 0 || h <= 0)
        return true;
    T const* first = static_cast<T const*>(buffer.Values(0));
    int64_t const row = buffer.rowStep;
    int64_t const pixel = buffer.pixelStep;
    bool ok = true;
    auto put = [&](int x, int y, int c) {
        // The steps count samples, not bytes, since first is typed. Widening before the
        // multiplication keeps large images from overflowing int.
        T const value = first[int64_t(y) * row + int64_t(x) * pixel + c];
        if (std::fwrite(&value, sizeof(T), 1, file) != 1)
            ok = false;
    };
    if (channel >= 0 || channelMajor)
    {
        int const begin = channel >= 0 ? channel : 0;
        int const end = channel >= 0 ? channel + 1 : channels;
        for (int c = begin; c < end; ++c)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    put(x, y, c);
    }
    else
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < channels; ++c)
                    put(x, y, c);
    }
    return ok;
}

// clamp(v, 0, bound) with NaN read as 0.
float clampSample(float v, float bound)
{
    if (!(v == v))
        return 0.0f;
    return std::min(bound, std::max(0.0f, v));
}

// Both buffers are addressed by the same image coordinates, so the result's area has to lie inside
// the source's. All channels are scaled, alpha included.
template <typename S, typename D>
void convertSamples(BFImageBuffer const& source, BFImageBuffer& result, float factor, float bound, bool truncate)
{
    IntRect const a = result.area;
    int const channels = source.organization.totalChannels;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
        {
            S const* in = TypedSample<S>(source, x, y, 0);
            D* out = TypedSample<D>(result, x, y, 0);
            for (int c = 0; c < channels; ++c)
            {
                float const v = clampSample(float(in[c]) * factor, bound);
                // The fraction is dropped, not rounded: 16-bit 32768 scaled from 65535 to 255 is
                // about 127.5 and becomes 127. The clamp beforehand keeps the cast within the
                // range bound allows.
                out[c] = truncate ? D(int64_t(v)) : D(v);
            }
        }
}

// T only sets the number of bytes moved. Four-byte samples pass as uint32_t, so floats arrive bit
// for bit, NaN included.
template <typename T>
void copySamples(BFImageBuffer const& source, BFImageBuffer& result)
{
    IntRect const a = result.area;
    int const channels = source.organization.totalChannels;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
            std::memcpy(TypedSample<T>(result, x, y, 0), TypedSample<T>(source, x, y, 0), sizeof(T) * channels);
}

}  // namespace

// sizePreset starts at 5, so a new helper is 5000x3000; the 32x32 of the field initialisers is
// replaced here.
ImageDebugHelper::ImageDebugHelper()
{
    applySizePreset();
}

void ImageDebugHelper::applySizePreset()
{
    if (sizePreset == 0)
    {
        width = height = customSize;
    }
    else if (sizePreset > 0 && sizePreset < 10)
    {
        // The limit of 10 above has to match the number of entries in kPresets.
        width = kPresets[sizePreset].width;
        height = kPresets[sizePreset].height;
    }
}

// customSize acts as a lower limit for each side: with 32, a request for 16x100 gives 32x100.
// Preset 10 is outside the table, so a later applySizePreset keeps this size.
void ImageDebugHelper::setCustomSize(int w, int h)
{
    width = std::max(w, customSize);
    height = std::max(h, customSize);
    sizePreset = 10;
}

// sizePreset stays as it was, so calling applySizePreset afterwards brings the preset's size back.
void ImageDebugHelper::setSizeFromBuffer(BFImageBuffer const& buffer)
{
    width = buffer.area.right - buffer.area.left;
    height = buffer.area.bottom - buffer.area.top;
    channelCount = buffer.organization.colorChannels;
}

// Base name "dump" at 640x480 with 3 channels gives dump_640x480x3.raw, or dump_640x480.raw for a
// single channel, whose index is not part of the name.
bool ImageDebugHelper::formatName(char const* baseName, int channel, char* name, int capacity) const
{
    int const n = channel >= 0 ? std::snprintf(name, size_t(capacity), "%s_%dx%d.raw", baseName, width, height)
                               : std::snprintf(name, size_t(capacity), "%s_%dx%dx%d.raw", baseName, width, height,
                                               channelCount);
    // snprintf returns the length it needed, so a value of capacity or more means the name was
    // cut; a negative one means formatting failed.
    return n >= 0 && n < capacity;
}

bool ImageDebugHelper::rawFileName(char const* baseName, BFImageBuffer const& buffer, int channel, char* name,
                                   int capacity)
{
    setSizeFromBuffer(buffer);
    // Has to follow setSizeFromBuffer, which sets the channelCount tested here.
    if (!baseName || channel >= channelCount)
        return false;
    // Formatting into a local array leaves the caller's name untouched when the result does not
    // fit.
    char formatted[kNameCapacity];
    if (!formatName(baseName, channel, formatted, kNameCapacity))
        return false;
    size_t const length = std::strlen(formatted);
    if (!name || capacity <= 0 || length + 1 > size_t(capacity))
        return false;
    std::memcpy(name, formatted, length + 1);
    return true;
}

bool ImageDebugHelper::writeRaw(char const* baseName, BFImageBuffer const& buffer, int channel, bool channelMajor)
{
    setSizeFromBuffer(buffer);
    if (!baseName || channel >= channelCount)
        return false;
    char name[kNameCapacity];
    if (!formatName(baseName, channel, name, kNameCapacity))
        return false;
    std::FILE* file = std::fopen(name, "wb");
    if (!file)
        return false;
    bool ok = false;
    // Any other sample size leaves ok false, with the empty file already created.
    switch (buffer.bytesPerSample)
    {
    case 1:
        ok = writeSamples<uint8_t>(file, buffer, channel, channelMajor, channelCount);
        break;
    case 2:
        ok = writeSamples<uint16_t>(file, buffer, channel, channelMajor, channelCount);
        break;
    case 4:
        ok = writeSamples<float>(file, buffer, channel, channelMajor, channelCount);
        break;
    default:
        break;
    }
    // fclose comes first so that the file is closed even after a failed write. Its result counts
    // because buffered data may reach the disk only then.
    return std::fclose(file) == 0 && ok;
}

BFImageBufferPtr ImageDebugHelper::convertImage(BFImageBuffer const& source, int bytesPerChannel, IntRect const& area,
                                                float maxValue) const
{
    static IntRect const kWhole;
    IntRect chosen = source.area;
    if (!(area == kWhole) && area.EnclosedBy(source.area))
        chosen = area;
    PixelOrganization const org(source.organization.colorModel, source.organization.colorChannels,
                                source.organization.hasAlpha);
    auto result = std::make_shared<BFImageBuffer>(org, chosen, bytesPerChannel, false);
    if (maxValue != 0.0f)
        result->maxValue = int(maxValue);
    if (chosen.IsEmpty())
        return result;
    int const from = source.bytesPerSample;
    int const to = bytesPerChannel;
    int const r = result->maxValue;
    // From a maximum of 255 to 65535 the factor is 257, so 128 becomes 32896 and 255 becomes
    // exactly 65535.
    float const factor = float(r) / float(source.maxValue);
    float const whole = float(r);
    float const short16 = float(r % 65536);
    if (from == to)
    {
        if (to == 1)
            copySamples<uint8_t>(source, *result);
        else if (to == 2)
            copySamples<uint16_t>(source, *result);
        else if (to == 4)
            copySamples<uint32_t>(source, *result);
        return result;
    }
    if (from == 1 && to == 2)
        convertSamples<uint8_t, uint16_t>(source, *result, factor, short16, true);
    else if (from == 1 && to == 4)
        convertSamples<uint8_t, float>(source, *result, factor, whole, false);
    else if (from == 2 && to == 1)
        convertSamples<uint16_t, uint8_t>(source, *result, factor, 255.0f, true);
    else if (from == 2 && to == 4)
        convertSamples<uint16_t, float>(source, *result, factor, whole, false);
    else if (from == 4 && to == 1)
        convertSamples<float, uint8_t>(source, *result, factor, 255.0f, true);
    else if (from == 4 && to == 2)
        convertSamples<float, uint16_t>(source, *result, factor, short16, true);
    return result;
}
