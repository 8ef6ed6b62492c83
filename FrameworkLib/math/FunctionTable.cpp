/*
 * Fills, smooths and writes out a uniformly sampled function table. init sizes the vector and sets
 * the range and step that valueAt uses; the fills, smooth and dump test hasData first, so they do
 * no work before init or after release.
 */
#include "FunctionTable.h"

#include <QSaveFile>

#include <cstdio>
#include <cstdlib>

bool FunctionTable::init(int length_, float minimum, float maximum)
{
    if (!(minimum < maximum) || length_ < kMinimumSize)
        return false;
    length = length_;
    lengthLessTwo = length_ - 2;
    inputMinimum = minimum;
    inputMaximum = maximum;
    step = (maximum - minimum) / float(length_ - 1);
    values.assign(size_t(length_), 0.0f);
    return true;
}

void FunctionTable::release()
{
    // Swapping with an empty vector gives the memory back, which clear would not; length and range
    // stay as they were.
    std::vector<float>().swap(values);
}

bool FunctionTable::fillIdentity()
{
    if (!hasData())
        return false;
    for (int i = 0; i < length; ++i)
        values[size_t(i)] = valueAt(i);
    return true;
}

bool FunctionTable::fill(float value)
{
    if (!hasData())
        return false;
    values.assign(values.size(), value);
    return true;
}

bool FunctionTable::smooth(int window)
{
    if (!hasData())
        return true;
    // This limit keeps every mirrored index within one reflection of the table.
    if (length / 2 < window || window < 1)
        return false;
    std::vector<float> const copy = values;
    int const half = window / 2;
    auto mirrored = [this](int j) {
        if (j < 0)
            j = -j;
        // With 1001 entries, index 1001 becomes 999; the end entry is not repeated.
        if (j >= length)
            j = 2 * length - 2 - j;
        return j;
    };
    // A running sum over the window, in double so long tables keep their
    // precision.
    double sum = 0.0;
    for (int j = -half; j <= half; ++j)
        sum += copy[size_t(mirrored(j))];
    for (int i = 0; i < length; ++i)
    {
        values[size_t(i)] = float(sum / double(window));
        // Slides the window one entry on, reading the copy because values already holds smoothed
        // entries.
        sum += copy[size_t(mirrored(i + half + 1))] - copy[size_t(mirrored(i - half))];
    }
    return true;
}

bool FunctionTable::dump(QString const& path, int stride) const
{
    if (!hasData() || stride < 1)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    char line[96];
    for (int i = 0; i < length; i += stride)
    {
        float const x = valueAt(i);
        int const n = std::snprintf(line, sizeof line, "\t%12.4f\t%12.4f\t%12.4f\n", x, x, values[size_t(i)]);
        if (file.write(line, n) != n)
            return false;
    }
    // QSaveFile's commit passes over a failed last flush.
    return file.flush() && file.commit();
}
