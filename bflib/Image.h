#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "BFImageBuffer.h"
#include "IntRect.h"
#include "Pixel.h"
#include "PixelOrganization.h"
#include "ProgressUpdateSink.h"
#include "Vector2.h"

// Typed view of a buffer with samples of type T (unsigned char, unsigned short,
// float). Built from a buffer it is a second header on the same memory (which it
// keeps alive); built from an organisation and an area it owns new memory with
// sizeof(T) bytes per sample.
template <typename T>
class Image : public BFImageBuffer
{
public:
    // Throws std::invalid_argument when the buffer's samples are not of size sizeof(T).
    Image(BFImageBuffer const& buffer) : BFImageBuffer(buffer)
    {
        if (bytesPerSample != int(sizeof(T)))
            throw std::invalid_argument("typed image over a buffer of another sample size");
    }
    // An image of another sample type is no image of this one.
    template <typename U, typename = std::enable_if_t<!std::is_same_v<U, T>>>
    Image(Image<U> const&) = delete;
    Image(PixelOrganization const& org, IntRect const& area) : BFImageBuffer(org, area, int(sizeof(T)), false) {}

    // Channel c of the area's top-left pixel.
    T* Values(int channel) const { return static_cast<T*>(BFImageBuffer::Values(channel)); }
    T* operator()(Vector2<int> const& p, int channel) const
    {
        return static_cast<T*>(BFImageBuffer::operator()(p, channel));
    }
    // First sample of pixel (x, y).
    T* PixelAt(int x, int y) const
    {
        return Values(0) + (int64_t(y) - area.top) * rowStep + (int64_t(x) - area.left) * pixelStep;
    }

    // Every sample of every pixel of area (clipped to the image) becomes value.
    void Fill(T const& value, IntRect const& fillArea);
    // Every pixel of area (clipped to the image) takes the colour samples of the
    // pixel value, and its alpha when both have alpha; otherwise alpha is kept.
    void Fill(Pixel<T> const& value, IntRect const& fillArea);
    // Copies source pixels over area ∩ both areas, rearranging alpha where needed.
    // Between different arrangements only the colour samples both have are
    // copied, raw, and the destination's alpha is kept.
    void CopyFrom(Image<T> const& source, IntRect const& copyArea);
    using BFImageBuffer::CopyFrom;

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

    // The mutable walks; Major is the axis walked first (0 rows, 1 columns), and
    // progress is reported once per row or column. The image must outlive the
    // iterator. The current pixel is read and written through pixel.values.
    template <int Major>
    class Walker : public IteratorInterface
    {
    public:
        explicit Walker(Image<T> const& img) : image(&img), pixel(img.organization, nullptr)
        {
            pixel.values = pixel.storage;
        }
        // The iterator keeps a pointer to the image: no temporaries.
        explicit Walker(Image<T> const&&) = delete;

        void Start(IntRect const& walkArea, ProgressUpdateSink* progressSink = nullptr, double from = 0.0, double to = 1.0) override
        {
            area = walkArea;
            if (walkArea.IsEmpty())
            {
                position = Major == 0 ? Vector2<int>(walkArea.left, walkArea.bottom)
                                      : Vector2<int>(walkArea.right, walkArea.top);
                return;
            }
            position = Vector2<int>(walkArea.left, walkArea.top);
            pixel.values = image->PixelAt(walkArea.left, walkArea.top);
            int64_t const width = int64_t(walkArea.right) - walkArea.left;
            int64_t const height = int64_t(walkArea.bottom) - walkArea.top;
            if (Major == 0)
            {
                step = image->pixelStep;
                skip = image->rowStep - image->pixelStep * width;
            }
            else
            {
                step = image->rowStep;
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
                pixel.values += step;
                return;
            }
            minor = minorStart;
            ++major;
            if (major < majorEnd)
                pixel.values += step + skip;
            if (sink)
                sink->UpdateProgress(progressFrom + (progressTo - progressFrom) * (double(visited) / double(total)));
        }
        bool Iterating() const override { return Major == 0 ? position.y < area.bottom : position.x < area.right; }
        bool AtRowStart() const override { return Major == 0 ? position.x == area.left : position.y == area.top; }

        Image<T> const* image;
        IntRect area;
        Vector2<int> position;
        Pixel<T> pixel;
        uint64_t visited = 0;
        uint64_t total = 0;
        ProgressUpdateSink* sink = nullptr;
        double progressFrom = 0.0;
        double progressTo = 1.0;
        int64_t step = 0;
        int64_t skip = 0;
    };

    // Rows top to bottom, each left to right.
    class LeftToRightTopToBottomIterator : public Walker<0>
    {
    public:
        using Walker<0>::Walker;
    };

    // Read-only walk in the same order.
    class LeftToRightTopToBottomConstIterator : public ConstIteratorInterface
    {
    public:
        explicit LeftToRightTopToBottomConstIterator(Image<T> const& img) : image(&img), pixel(img.organization, nullptr)
        {
            pixel.values = pixel.storage;
        }
        // The iterator keeps a pointer to the image: no temporaries.
        explicit LeftToRightTopToBottomConstIterator(Image<T> const&&) = delete;

        void Start(IntRect const& walkArea, ProgressUpdateSink* progressSink = nullptr, double from = 0.0, double to = 1.0) override
        {
            iterating = true;
            if (walkArea.IsEmpty())
            {
                position = Vector2<int>(walkArea.left, walkArea.bottom);
                iterating = false;
                return;
            }
            area = walkArea;
            position = Vector2<int>(walkArea.left, walkArea.top);
            pixel.values = image->PixelAt(walkArea.left, walkArea.top);
            int64_t const width = int64_t(walkArea.right) - walkArea.left;
            step = image->pixelStep;
            skip = image->rowStep - image->pixelStep * width;
            visited = 0;
            total = uint64_t(width) * uint64_t(int64_t(walkArea.bottom) - walkArea.top);
            sink = progressSink;
            progressFrom = from;
            progressTo = to;
        }
        void Start(ProgressUpdateSink* progressSink = nullptr, double from = 0.0, double to = 1.0) override
        {
            Start(image->area, progressSink, from, to);
        }
        void operator++(int) override
        {
            ++visited;
            ++position.x;
            if (position.x < area.right)
            {
                pixel.values += step;
                return;
            }
            position.x = area.left;
            ++position.y;
            if (position.y < area.bottom)
                pixel.values += step + skip;
            else
                iterating = false;
            if (sink)
                sink->UpdateProgress(progressFrom + (progressTo - progressFrom) * (double(visited) / double(total)));
        }
        bool Iterating() const override { return iterating; }
        bool AtRowStart() const override { return position.x == area.left; }

        Image<T> const* image;
        IntRect area;
        Vector2<int> position;
        Pixel<T> pixel;
        uint64_t visited = 0;
        uint64_t total = 0;
        ProgressUpdateSink* sink = nullptr;
        double progressFrom = 0.0;
        double progressTo = 1.0;
        int64_t step = 0;
        int64_t skip = 0;
        bool iterating = false;
    };

    // Columns left to right, each top to bottom.
    class TopToBottomLeftToRightIterator : public Walker<1>
    {
    public:
        using Walker<1>::Walker;
    };

private:
    bool IsPacked() const
    {
        return !IsPlanar() && channelStep == 1 && pixelStep == organization.totalChannels;
    }
    T* SampleAt(int x, int y, int channel) const { return PixelAt(x, y) + int64_t(channel) * channelStep; }
};

template <typename T>
void Image<T>::Fill(T const& value, IntRect const& fillArea)
{
    IntRect const r = fillArea.Intersection(area);
    int const channels = organization.totalChannels;
    if (r.IsEmpty() || channels <= 0)
        return;
    int64_t const width = r.Width();
    int64_t const height = r.Height();
    if (IsPacked())
    {
        // One row by value, the others copied from it.
        T* first = PixelAt(r.left, r.top);
        int64_t const count = width * channels;
        std::fill(first, first + count, value);
        for (int64_t y = 1; y < height; ++y)
            std::memcpy(first + y * rowStep, first, size_t(count) * sizeof(T));
        return;
    }
    for (int c = 0; c < channels; ++c)
    {
        for (int y = r.top; y < r.bottom; ++y)
        {
            T* sample = SampleAt(r.left, y, c);
            for (int64_t x = 0; x < width; ++x, sample += pixelStep)
                *sample = value;
        }
    }
}

template <typename T>
void Image<T>::Fill(Pixel<T> const& value, IntRect const& fillArea)
{
    IntRect const r = fillArea.Intersection(area);
    if (r.IsEmpty())
        return;
    PixelOrganization const& from = value.organization;
    PixelOrganization const& to = organization;
    int const colors = std::min(from.colorChannels, to.colorChannels);
    bool const withAlpha = from.hasAlpha && to.hasAlpha;
    int64_t const width = r.Width();

    auto writeRow = [&](int y) {
        T* pixel = PixelAt(r.left, y);
        for (int64_t x = 0; x < width; ++x, pixel += pixelStep)
        {
            for (int i = 0; i < colors; ++i)
                pixel[int64_t(to.ColorStart() + i) * channelStep] = value.values[from.ColorStart() + i];
            if (withAlpha)
                pixel[int64_t(to.AlphaIndex()) * channelStep] = value.values[from.AlphaIndex()];
        }
    };

    if (IsPacked())
    {
        // First row pixel by pixel, the others copied from it. Only the pixels
        // are copied: the bytes between rows may belong to a larger buffer.
        writeRow(r.top);
        T* first = PixelAt(r.left, r.top);
        size_t const bytes = size_t(width * pixelStep) * sizeof(T);
        for (int y = r.top + 1; y < r.bottom; ++y)
            std::memcpy(PixelAt(r.left, y), first, bytes);
        return;
    }
    for (int y = r.top; y < r.bottom; ++y)
        writeRow(y);
}

template <typename T>
void Image<T>::CopyFrom(Image<T> const& source, IntRect const& copyArea)
{
    IntRect const r = copyArea.Intersection(area).Intersection(source.area);
    if (r.IsEmpty())
        return;
    PixelOrganization const& s = source.organization;
    PixelOrganization const& d = organization;
    bool const compatible = s.colorModel == ColorModelSingleChannel || d.colorModel == ColorModelSingleChannel ||
                            s.colorModel == d.colorModel;
    bool const sameChannels = s.colorChannels == d.colorChannels;
    int64_t const width = r.Width();

    if (compatible && sameChannels && s.hasAlpha == d.hasAlpha &&
        (!d.hasAlpha || (s.alphaMode == d.alphaMode && s.alphaLast == d.alphaLast)))
    {
        if (IsPacked() && source.IsPacked())
        {
            size_t const bytes = size_t(width * d.totalChannels) * sizeof(T);
            for (int y = r.top; y < r.bottom; ++y)
                std::memmove(PixelAt(r.left, y), source.PixelAt(r.left, y), bytes);
            return;
        }
        int const channels = std::min(s.totalChannels, d.totalChannels);
        for (int y = r.top; y < r.bottom; ++y)
        {
            T* to = PixelAt(r.left, y);
            T const* from = source.PixelAt(r.left, y);
            for (int64_t x = 0; x < width; ++x, to += pixelStep, from += source.pixelStep)
                for (int c = 0; c < channels; ++c)
                    to[c * channelStep] = from[c * source.channelStep];
        }
        return;
    }

    // Alpha moves between first and last, or only colours are copied.
    bool const swapAlpha = compatible && sameChannels && s.hasAlpha && d.hasAlpha && s.alphaMode == d.alphaMode;
    int const colors = std::min(s.colorChannels, d.colorChannels);
    for (int y = r.top; y < r.bottom; ++y)
    {
        T* to = PixelAt(r.left, y);
        T const* from = source.PixelAt(r.left, y);
        for (int64_t x = 0; x < width; ++x, to += pixelStep, from += source.pixelStep)
        {
            for (int i = 0; i < colors; ++i)
                to[(d.ColorStart() + i) * channelStep] = from[(s.ColorStart() + i) * source.channelStep];
            if (swapAlpha)
                to[d.AlphaIndex() * channelStep] = from[s.AlphaIndex() * source.channelStep];
        }
    }
}
