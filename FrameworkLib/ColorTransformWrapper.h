#pragma once

#include "ColorManager.h"

// A colour transform between two profiles and pixel formats. The colour
// itself is converted in single-precision floats; the pixel formats say how
// the buffers' samples are scaled. Without a handle (one side has no
// profile) only the sample format changes. Immutable once made, so several
// tasks may run it at once.
class ColorManager::ColorTransformWrapper
{
public:
    struct Format
    {
        int bytesPerSample = 2;
        int maxValue = -1; // -1: the buffer's own maximum
        bool hasAlpha = false;
    };

    // Takes over the handle (may be null).
    ColorTransformWrapper(void* handle, ColorProfilePtr source, ColorProfilePtr destination,
                          Format sourceFormat, Format destinationFormat, int sourceChannels,
                          int destinationChannels);
    ~ColorTransformWrapper();

    ColorTransformWrapper(const ColorTransformWrapper&) = delete;
    ColorTransformWrapper& operator=(const ColorTransformWrapper&) = delete;

    void* handle() const { return m_handle; }
    const ColorProfilePtr& source() const { return m_source; }
    const ColorProfilePtr& destination() const { return m_destination; }
    const Format& sourceFormat() const { return m_sourceFormat; }
    const Format& destinationFormat() const { return m_destinationFormat; }
    // Colour channels on each side; 0 means any (a format-only transform
    // keeps the count).
    int sourceChannels() const { return m_sourceChannels; }
    int destinationChannels() const { return m_destinationChannels; }

    // Converts `count` pixels of packed float colour samples (0..1); nothing
    // without a handle.
    void run(const float* source, float* destination, int count) const;

private:
    void* m_handle;
    ColorProfilePtr m_source;
    ColorProfilePtr m_destination;
    Format m_sourceFormat;
    Format m_destinationFormat;
    int m_sourceChannels;
    int m_destinationChannels;
};
