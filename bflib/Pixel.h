#pragma once

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "PixelOrganization.h"

// One pixel value (T = unsigned char, unsigned short, float, double, int).
// values addresses the samples: a free-standing pixel points at its own storage;
// the image iterators point it into an image, so that reading and writing through
// values reads and writes the image. Destroying a pixel never frees what values
// points at.
//
// Copies are free-standing snapshots: they take the organisation and the samples
// values points at, and then point at their own storage.
template <typename T>
class Pixel
{
public:
    static constexpr int kMaxSamples = 6;

    Pixel() : values(storage) {}

    // Free-standing pixel of the organisation; throws std::length_error when it
    // has more samples than a pixel value can hold. The samples are not cleared.
    explicit Pixel(PixelOrganization const& org) : organization(org), values(storage)
    {
        CheckFits(organization.totalChannels);
    }

    // A pixel whose samples live elsewhere (inside an image, for the iterators).
    Pixel(PixelOrganization const& org, T* external) : organization(org), values(external) {}

    Pixel(Pixel const& other) : organization(other.organization), values(storage)
    {
        CopySamplesFrom(other);
    }

    Pixel& operator=(Pixel const& other)
    {
        if (this != &other)
        {
            organization = other.organization;
            values = storage;
            CopySamplesFrom(other);
        }
        return *this;
    }

    ~Pixel() = default;

    // Sets the first totalChannels samples to 0 (accumulators).
    void Clear() { std::fill(values, values + std::max(0, organization.totalChannels), T(0)); }

    // Composites top over bottom (both read) into this pixel; 8- and 16-bit only.
    void CompositeFramebuffer(Pixel const& top, Pixel const& bottom);

    T& operator[](int i) { return values[i]; }
    T const& operator[](int i) const { return values[i]; }

    PixelOrganization organization;
    T storage[kMaxSamples] = {};
    T* values;

private:
    static void CheckFits(int n)
    {
        if (n > kMaxSamples)
            throw std::length_error("Pixel: more samples than a pixel value holds");
    }

    void CopySamplesFrom(Pixel const& other)
    {
        int const n = std::clamp(other.organization.totalChannels, 0, int(kMaxSamples));
        CheckFits(organization.totalChannels);
        std::copy(other.values, other.values + n, storage);
    }
};

namespace BFImageUtils {
void CompositeFramebuffer(Pixel<unsigned char>& result, Pixel<unsigned char> const& top, Pixel<unsigned char> const& bottom);
void CompositeFramebuffer(Pixel<unsigned short>& result, Pixel<unsigned short> const& top, Pixel<unsigned short> const& bottom);
}

template <typename T>
void Pixel<T>::CompositeFramebuffer(Pixel const& top, Pixel const& bottom)
{
    static_assert(std::is_same_v<T, unsigned char> || std::is_same_v<T, unsigned short>,
                  "the pixel composite exists for 8- and 16-bit samples");
    BFImageUtils::CompositeFramebuffer(*this, top, bottom);
}
