#pragma once

#include <QMetaType>

#include <cstdint>
#include <memory>

// A 1-D curve or 3-D colour lookup table of 1, 2 or 4 byte samples, laid out
// as interleaved channels: entry (i, j, k) of a 3-D table sits at
// i * pixelStride + j * rowStride + k * planeStride samples.
class ColorTable
{
public:
    // Blend and maximums 1, minimums 0. bytesPerChannel must be 1, 2 or 4,
    // dimension 1 or 3, length 3 .. 65536 (1-D) or 3 .. 256 (3-D); channels
    // other than 1 become 3 (a 3-D table always has 3). Given data is adopted,
    // never freed; without it the table allocates zeroed values. A table that
    // fails the checks has no values (isValid false).
    ColorTable(int bytesPerChannel, int dimension, int length, void* data = nullptr, int channels = 3);
    ~ColorTable();
    ColorTable(ColorTable const&) = delete;
    ColorTable& operator=(ColorTable const&) = delete;

    // Bytes of values: bytes per channel x channels x L x (1 or L x L), L the
    // length or 2 when below 3; 0 for a sample size other than 1, 2 or 4.
    static uint64_t dataSize(int bytesPerChannel, int dimension, int length, int channels);

    // Takes other's shape, ranges and blend and copies its values into this
    // table's value memory; false when the shape fails the checks or this
    // table's memory is too small for it.
    bool copyFrom(ColorTable const& other);

    bool isValid() const { return data != nullptr; }
    uint64_t byteCount() const { return dataSize(bytesPerChannel, dimension, length, channels); }

    int bytesPerChannel = 0;
    int length = 0;
    int dimension = 0;
    int channels = 0;
    void* data = nullptr;
    bool ownsData = false;
    int pixelStride = 0;
    int rowStride = 0;
    int planeStride = 0;
    float increment = 0.0f;  // input step between 1-D entries
    float minimum[3] = {0.0f, 0.0f, 0.0f};
    float maximum[3] = {1.0f, 1.0f, 1.0f};
    float blend = 1.0f;

private:
    bool layOut();
    uint64_t capacity_ = 0;  // bytes of value memory, for adopted memory the size it was made for
};

using ColorTablePtr = std::shared_ptr<ColorTable>;
Q_DECLARE_METATYPE(ColorTablePtr)
