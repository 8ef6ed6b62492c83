#pragma once

#include <cstdint>
#include <memory>

// Host-side description of a colour lookup table for the compute kernels:
// tone curves (dimension 1, one or three channels) or a colour cube
// (dimension 3, three channels) with 1-, 2- or 4-byte (float) entries.
// Strides count entries of the element type; a cube entry for red r, green g
// and blue b starts at b * planeStride + g * rowStride + r * pixelStride.
//
// Storage handed to setup is adopted and never released by the table;
// storage the table allocates itself is released by the next setup, by
// copyFrom when it must grow, and by the destructor. Tables are not copied:
// share one through a shared pointer, or fill another with copyFrom.
class ColorTable
{
public:
    static constexpr int kMaxCurveLength = 65536;
    static constexpr int kMaxCubeLength = 256;

    ColorTable() = default;
    // Sets the defaults, then runs setup with these arguments; isValid tells
    // whether the setup succeeded.
    ColorTable(int bytesPerChannel, int dimension, int length, void* data, int channels);
    ~ColorTable();
    ColorTable(const ColorTable&) = delete;
    ColorTable& operator=(const ColorTable&) = delete;

    // Validates and lays out the table, then adopts data or allocates the
    // storage (uninitialised). A rejected channel count, dimension or length
    // may leave the nearest accepted value stored; false then. capacityBytes
    // is the size of adopted storage when the caller knows it (0: exactly
    // dataSize), which copyFrom checks before writing into it.
    bool setup(int bytesPerChannel, int dimension, int length, void* data, int channels,
               int64_t capacityBytes = 0);

    // Strides from dimension, length and channels; false for a one-channel
    // cube (the strides are still set) and for a dimension other than 1 or 3.
    bool computeStrides();
    // For curve and one-channel tables: increment = (maxX - minX) / (length - 1);
    // false when minX equals maxX or the length is below 2. Other tables:
    // true, nothing changed.
    bool computeIncrement();

    void setMinimums(float x, float y, float z);
    void getMinimums(float& x, float& y, float& z) const;
    void setMaximums(float x, float y, float z);
    void getMaximums(float& x, float& y, float& z) const;

    // Bytes of storage: bytes x channels x L for a curve, x L^3 for a cube;
    // a length below 3 counts as 2; 0 for an unsupported entry size.
    static int64_t dataSize(int bytesPerChannel, int dimension, int length, int channels);

    // Takes the source's settings and entries into this table's storage.
    // Adopted storage must hold the source's dataSize bytes (its known
    // capacity), else false and nothing is written; owned storage is kept
    // when large enough and reallocated otherwise. False also when the
    // source's settings fail the setup rules or it has no entries.
    bool copyFrom(const ColorTable& source);

    // The last setup or copyFrom succeeded and the table has storage.
    bool isValid() const { return m_valid && data != nullptr; }

    int bytesPerChannel = 1;
    int length = 1;
    int dimension = 3;
    int channels = 3;
    void* data = nullptr;
    bool ownsData = false;
    int pixelStride = 0;
    int rowStride = 0;
    int planeStride = 0;
    float increment = 0.0f;
    float minX = 0.0f, minY = 0.0f, minZ = 0.0f;
    float maxX = 1.0f, maxY = 1.0f, maxZ = 1.0f;
    float blend = 1.0f;

private:
    // Steps shared by setup and copyFrom: channels, entry size, dimension and
    // length under the setup rules.
    bool takeLayout(int bytes, int dims, int len, int chans);
    bool allocate(int64_t bytes);
    void releaseOwned();

    std::unique_ptr<unsigned char[]> m_owned;
    int64_t m_capacity = 0;
    bool m_valid = false;
};
