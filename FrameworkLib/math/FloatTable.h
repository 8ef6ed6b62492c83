#pragma once

// A bare table of floats over 0 .. range: entry i stands for
// i * range / (size - 1). Owners compute indices themselves.
class FloatTable
{
public:
    FloatTable() = default;
    virtual ~FloatTable();
    FloatTable(FloatTable const&) = delete;
    FloatTable& operator=(FloatTable const&) = delete;

    // A table of size entries (at least two) with undefined contents.
    bool Init(int size, float range);

    float* data = nullptr;
    int size = 0;
    float range = 0.0f;
};
