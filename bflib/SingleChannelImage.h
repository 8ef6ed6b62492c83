/*
 * Gives typed access to a one-channel image buffer and walks its samples in row or column order.
 * SampleAt turns image coordinates into a pointer through the area's origin and the row and pixel
 * steps, both counted in samples of T. Walker starts from such a pointer and then moves only by
 * adding precomputed steps, while its position decides when a line or the whole walk ends.
 * IsUniform uses that walk; CopyFrom goes row by row through SampleAt instead.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "BFImageBuffer.h"
#include "IntRect.h"
#include "PixelOrganization.h"
#include "ProgressUpdateSink.h"
#include "Vector2.h"

// One sample per pixel: masks, weights, maps (T = unsigned char, unsigned short,
// int, float, double). outsideValue stands for every sample outside the area
// when an operation reads beyond it.
template <typename T>
class SingleChannelImage : public BFImageBuffer
{
public:
    // Throws std::invalid_argument when the buffer's samples are not of size sizeof(T).
    SingleChannelImage(BFImageBuffer const& buffer) : BFImageBuffer(buffer)
    {
        // Only the size is compared: a float image over a buffer of 4-byte integers passes, so the
        // caller must know the sample type.
        if (bytesPerSample != int(sizeof(T)))
            throw std::invalid_argument("typed image over a buffer of another sample size");
    }
    // An image of another sample type is no image of this one.
    template <typename U, typename = std::enable_if_t<!std::is_same_v<U, T>>>
    SingleChannelImage(SingleChannelImage<U> const&) = delete;
    // New owned memory; samples not initialised.
    explicit SingleChannelImage(IntRect const& area)
        : BFImageBuffer(PixelOrganization::SingleChannel(), area, int(sizeof(T)), false)
    {
    }

    T* Values(int channel) const { return static_cast<T*>(BFImageBuffer::Values(channel)); }
    T* operator()(Vector2<int> const& p, int channel) const
    {
        return static_cast<T*>(BFImageBuffer::operator()(p, channel));
    }
    // Sample (x, y).
    T* SampleAt(int x, int y) const
    {
        // Widened to 64 bits before subtracting, so neither the differences nor the products
        // overflow int. With area.left = 10 and pixelStep = 1, x = 12 lies two samples into the
        // row.
        return Values(0) + (int64_t(y) - area.top) * rowStep + (int64_t(x) - area.left) * pixelStep;
    }

    // Copies the samples of the overlap of both areas.
    void CopyFrom(SingleChannelImage<T> const& source);
    using BFImageBuffer::CopyFrom;
    // True when every sample of the area equals value (also for an empty area).
    bool IsUniform(T value) const;

    // The contract of a walk: call Start, then loop while Iterating() holds, advancing with it++.
    // The current sample is not part of the interface; it is Walker's public value.
    class IteratorInterface
    {
    public:
        virtual ~IteratorInterface() = default;
        virtual void Start(IntRect const& area, ProgressUpdateSink* sink = nullptr, double from = 0.0, double to = 1.0) = 0;
        virtual void Start(ProgressUpdateSink* sink = nullptr, double from = 0.0, double to = 1.0) = 0;
        virtual void operator++(int) = 0;
        virtual bool Iterating() const = 0;
        virtual bool AtRowStart() const = 0;
    };

    // Same operations as IteratorInterface but an unrelated type, so a function taking one does
    // not accept the other.
    class ConstIteratorInterface
    {
    public:
        virtual ~ConstIteratorInterface() = default;
        virtual void Start(IntRect const& area, ProgressUpdateSink* sink = nullptr, double from = 0.0, double to = 1.0) = 0;
        virtual void Start(ProgressUpdateSink* sink = nullptr, double from = 0.0, double to = 1.0) = 0;
        virtual void operator++(int) = 0;
        virtual bool Iterating() const = 0;
        virtual bool AtRowStart() const = 0;
    };

    // Common walking state; Major is the axis walked first (0 rows, 1 columns).
    template <typename Interface, int Major>
    class Walker : public Interface
    {
    public:
        explicit Walker(SingleChannelImage<T> const& img) : image(&img) {}
        // The iterator keeps a pointer to the image: no temporaries.
        explicit Walker(SingleChannelImage<T> const&&) = delete;

        void Start(IntRect const& walkArea, ProgressUpdateSink* progressSink = nullptr, double from = 0.0, double to = 1.0) override
        {
            area = walkArea;
            // The position goes straight to the end of the major axis, so Iterating() is false at
            // once even if only the other dimension is empty. The sample pointer and the progress
            // fields keep what they held before, and nothing is reported.
            if (walkArea.IsEmpty())
            {
                position = Major == 0 ? Vector2<int>(walkArea.left, walkArea.bottom)
                                      : Vector2<int>(walkArea.right, walkArea.top);
                return;
            }
            position = Vector2<int>(walkArea.left, walkArea.top);
            value = image->SampleAt(walkArea.left, walkArea.top);
            int64_t const width = int64_t(walkArea.right) - walkArea.left;
            int64_t const height = int64_t(walkArea.bottom) - walkArea.top;
            if (Major == 0)
            {
                step = image->pixelStep;
                // Distance from one past a row's end to the start of the next row. With width 4,
                // pixelStep 1 and rowStep 6 it is 2.
                skip = image->rowStep - image->pixelStep * width;
            }
            else
            {
                step = image->rowStep;
                // Negative in the usual layout, as it leads from below a column back to the top of
                // the next. With height 3, rowStep 6 and pixelStep 1 it is -17.
                skip = image->pixelStep - image->rowStep * height;
            }
            visited = 0;
            total = uint64_t(width) * uint64_t(height);
            sink = progressSink;
            progressFrom = from;
            progressTo = to;
        }
        void Start(ProgressUpdateSink* progressSink = nullptr, double from = 0.0, double to = 1.0) override
        {
            // Reads the image's area now, so a later change to it does not affect a walk under
            // way.
            Start(image->area, progressSink, from, to);
        }
        void operator++(int) override
        {
            ++visited;
            int& minor = Major == 0 ? position.x : position.y;
            int& major = Major == 0 ? position.y : position.x;
            int const minorStart = Major == 0 ? area.left : area.top;
            int const minorEnd = Major == 0 ? area.right : area.bottom;
            int const majorEnd = Major == 0 ? area.bottom : area.right;
            ++minor;
            if (minor < minorEnd)
            {
                value += step;
                return;
            }
            minor = minorStart;
            ++major;
            // The pointer still stands on the line's last sample, hence step as well as skip: in
            // the row example above, 3 + 1 + 2 = 6, the next row's first sample. After the last
            // line it stays put, so it is never moved outside the walked area.
            if (major < majorEnd)
                value += step + skip;
            // Reported once per finished line, not per sample. Walking 3 rows of 4 samples from
            // 0.5 to 1.0, the first report is 0.5 + 0.5 * 4 / 12, about 0.667. total is not 0 here
            // because an empty area has no lines to finish.
            if (sink)
                sink->UpdateProgress(progressFrom + (progressTo - progressFrom) * (double(visited) / double(total)));
        }
        bool Iterating() const override { return Major == 0 ? position.y < area.bottom : position.x < area.right; }
        // For Major 1 a "row" is a column, so this is true at its top sample.
        bool AtRowStart() const override { return Major == 0 ? position.x == area.left : position.y == area.top; }

        // Not owned: the image must outlive the walker.
        SingleChannelImage<T> const* image;
        IntRect area;
        Vector2<int> position;
        // The current sample.
        T* value = nullptr;
        uint64_t visited = 0;
        uint64_t total = 0;
        ProgressUpdateSink* sink = nullptr;
        double progressFrom = 0.0;
        double progressTo = 1.0;
        int64_t step = 0;
        int64_t skip = 0;
    };

    class LeftToRightTopToBottomIterator : public Walker<IteratorInterface, 0>
    {
    public:
        using Walker<IteratorInterface, 0>::Walker;
    };

    class LeftToRightTopToBottomConstIterator : public Walker<ConstIteratorInterface, 0>
    {
    public:
        using Walker<ConstIteratorInterface, 0>::Walker;
    };

    class TopToBottomLeftToRightIterator : public Walker<IteratorInterface, 1>
    {
    public:
        using Walker<IteratorInterface, 1>::Walker;
    };

    T outsideValue = T(0);
};

template <typename T>
void SingleChannelImage<T>::CopyFrom(SingleChannelImage<T> const& source)
{
    // Clipping to both areas keeps SampleAt within each image; samples of this image outside the
    // overlap keep their values.
    IntRect const r = area.Intersection(source.area);
    if (r.IsEmpty())
        return;
    int64_t const width = r.Width();
    for (int y = r.top; y < r.bottom; ++y)
    {
        T* to = SampleAt(r.left, y);
        T const* from = source.SampleAt(r.left, y);
        if (pixelStep == 1 && source.pixelStep == 1)
        {
            // memmove allows the two rows to overlap in memory, which memcpy would not.
            std::memmove(to, from, size_t(width) * sizeof(T));
            continue;
        }
        for (int64_t x = 0; x < width; ++x)
            to[x * pixelStep] = from[x * source.pixelStep];
    }
}

template <typename T>
bool SingleChannelImage<T>::IsUniform(T value) const
{
    LeftToRightTopToBottomConstIterator it(*this);
    for (it.Start(nullptr, 0.0, 1.0); it.Iterating(); it++)
    {
        // Uses T's own ==, so 0.0 matches -0.0, while a NaN value makes every non-empty image
        // non-uniform.
        if (!(*it.value == value))
            return false;
    }
    return true;
}
