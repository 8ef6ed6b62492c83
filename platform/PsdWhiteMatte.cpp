/*
 * Converts colour planes between straight colour and colour blended with white, using the plane
 * after them as alpha. The public functions check the planes, then choose the template for one- or
 * two-byte samples. unmatte and matte are inverses up to rounding and clamping, except where alpha
 * is 0 and the colour cannot be recovered.
 */
#include "PsdWhiteMatte.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
template <typename T>
T sampleAt(const std::vector<uint8_t>& plane, size_t index)
{
    T value;
    std::memcpy(&value, plane.data() + index * sizeof(T), sizeof(T));
    return value;
}

template <typename T>
void setSample(std::vector<uint8_t>& plane, size_t index, T value)
{
    std::memcpy(plane.data() + index * sizeof(T), &value, sizeof(T));
}

template <typename T>
void unmatte(std::vector<std::vector<uint8_t>>& planes, int colors)
{
    // ~ works on a promoted int, so the cast back to T is what gives 255 or 65535.
    const double full = double(T(~T(0)));
    const std::vector<uint8_t>& alpha = planes[size_t(colors)];
    const size_t count = alpha.size() / sizeof(T);
    for (size_t i = 0; i < count; ++i) {
        const T a = sampleAt<T>(alpha, i);
        // Alpha 0 would divide by zero below, and at full alpha the stored colour is already
        // straight.
        if (a == 0 || double(a) == full)
            continue;
        const double opacity = double(a) / full;
        for (int c = 0; c < colors; ++c) {
            const double matted = double(sampleAt<T>(planes[size_t(c)], i));
            // With alpha 51 of 255 the opacity is 0.2: a stored 214 gives (214 - 204) / 0.2 = 50.
            // A stored 200 would give -20, which the clamp turns into 0.
            const double straight = (matted - (1.0 - opacity) * full) / opacity;
            setSample<T>(planes[size_t(c)], i, T(std::lround(std::clamp(straight, 0.0, full))));
        }
    }
}

template <typename T>
void matte(std::vector<std::vector<uint8_t>>& planes, int colors)
{
    const double full = double(T(~T(0)));
    const std::vector<uint8_t>& alpha = planes[size_t(colors)];
    const size_t count = alpha.size() / sizeof(T);
    for (size_t i = 0; i < count; ++i) {
        const double opacity = double(sampleAt<T>(alpha, i)) / full;
        if (opacity == 1.0)
            continue;
        for (int c = 0; c < colors; ++c) {
            const double straight = double(sampleAt<T>(planes[size_t(c)], i));
            const double matted = opacity * straight + (1.0 - opacity) * full;
            setSample<T>(planes[size_t(c)], i, T(std::lround(std::clamp(matted, 0.0, full))));
        }
    }
}

bool hasAlphaPlane(const std::vector<std::vector<uint8_t>>& planes, int colors)
{
    if (colors < 1 || planes.size() <= size_t(colors))
        return false;
    // Equal sizes let the loops use one index for all the planes without further checks.
    const size_t size = planes[size_t(colors)].size();
    for (int c = 0; c < colors; ++c) {
        if (planes[size_t(c)].size() != size)
            return false;
    }
    return true;
}
}  // namespace

void PsdWhiteMatte::remove(std::vector<std::vector<uint8_t>>& planes, int colorChannels, int bytesPerSample)
{
    if (!hasAlphaPlane(planes, colorChannels))
        return;
    if (bytesPerSample == 2)
        unmatte<uint16_t>(planes, colorChannels);
    else
        unmatte<uint8_t>(planes, colorChannels);
}

std::vector<std::vector<uint8_t>> PsdWhiteMatte::applied(const std::vector<std::vector<uint8_t>>& planes,
                                                         int colorChannels, int bytesPerSample)
{
    std::vector<std::vector<uint8_t>> matted(planes);
    if (!hasAlphaPlane(matted, colorChannels))
        return matted;
    if (bytesPerSample == 2)
        matte<uint16_t>(matted, colorChannels);
    else
        matte<uint8_t>(matted, colorChannels);
    return matted;
}
