#pragma once

// A table of size entries over [min, max] (entry i at min + i * step) with
// fills, a mirrored box smoothing and a text dump; tone curves of the image
// analysis live in one.
class RangeTable
{
public:
    RangeTable() = default;
    ~RangeTable();
    RangeTable(RangeTable const&) = delete;
    RangeTable& operator=(RangeTable const&) = delete;

    // False for min >= max or a size below minimumSize, nothing changed;
    // otherwise a new table with undefined contents.
    bool Init(int size, float min, float max);
    void release();

    float xForIndex(int i) const { return min + float(i) * step; }
    float positionOf(float x) const { return (x - min) / step; }
    // Linear interpolation; the last entry above max, the first segment
    // continued below min.
    float Lookup(float x) const;

    bool fillIdentity();
    bool fillConstant(float v);
    // The mean over width entries around each entry, indices mirrored at the
    // ends. False for a width above half the size.
    bool smooth(int width);
    // "\t%12.4f\t%12.4f\t%12.4f\n" lines of every stride-th entry.
    bool dump(const char* path, int stride) const;

    float* data = nullptr;
    int minimumSize = 2;
    int size = 0;
    int lastIndex = 0;
    float min = 0.0f;
    float max = 0.0f;
    float step = 0.0f;
};
