/*
 * Manages an evenly spaced float table: allocation, interpolated reading, fills, smoothing and a
 * text dump. Init must succeed before Lookup, which does not test data, while the fills, smooth
 * and dump do. release drops only the array, so size, range and step keep their last values.
 */
#include "RangeTable.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

RangeTable::~RangeTable()
{
    release();
}

bool RangeTable::Init(int newSize, float newMin, float newMax)
{
    // The negated comparison also refuses NaN bounds.
    if (!(newMin < newMax) || newSize < minimumSize || newSize < 2)
        return false;
    min = newMin;
    max = newMax;
    step = (newMax - newMin) / float(newSize - 1);
    size = newSize;
    lastIndex = newSize - 2;
    delete[] data;
    data = new float[size_t(newSize)];
    return true;
}

void RangeTable::release()
{
    delete[] data;
    data = nullptr;
}

float RangeTable::Lookup(float x) const
{
    float const p = (x - min) / step;
    // NaN takes the first entry.
    float const position = p == p ? p : 0.0f;
    // Comparing as float first keeps a position far above the table out of the int conversion.
    int i = position > float(size - 2) ? size - 2 : int(position);
    if (i < 0)
        i = 0;
    // f is not held at 0: at position -0.5 it is -0.5 and gives 1.5 * data[0] - 0.5 * data[1].
    float f = position - float(i);
    if (f > 1.0f)
        f = 1.0f;
    return (1 - f) * data[i] + f * data[i + 1];
}

bool RangeTable::fillIdentity()
{
    if (!data)
        return false;
    for (int i = 0; i < size; ++i)
        data[i] = xForIndex(i);
    return true;
}

bool RangeTable::fillConstant(float v)
{
    if (!data)
        return false;
    for (int i = 0; i < size; ++i)
        data[i] = v;
    return true;
}

bool RangeTable::smooth(int width)
{
    if (!data)
        return true;
    if (size / 2 < width)
        return false;
    if (width < 1)
        return true;
    // An even width takes the window i - width/2 .. i + width/2, one entry
    // more than the width; the mean divides by what was summed.
    int const half = width / 2;
    int const count = 2 * half + 1;
    std::vector<float> smoothed(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
    {
        double sum = 0.0;
        for (int j = i - half; j <= i + half; ++j)
        {
            int const a = std::abs(j);
            // With 10 entries, -1 reads entry 1 and 10 reads entry 8.
            sum += data[a < size ? a : 2 * size - 2 - a];
        }
        smoothed[size_t(i)] = float(sum / count);
    }
    // Copied back only now, since each window must read unsmoothed entries.
    for (int i = 0; i < size; ++i)
        data[i] = smoothed[size_t(i)];
    return true;
}

bool RangeTable::dump(const char* path, int stride) const
{
    if (!data || stride < 1)
        return false;
    std::FILE* file = std::fopen(path, "w");
    if (!file)
        return false;
    for (int i = 0; i < size; i += stride)
        std::fprintf(file, "\t%12.4f\t%12.4f\t%12.4f\n", double(xForIndex(i)), double(xForIndex(i)), double(data[i]));
    std::fclose(file);
    return true;
}
