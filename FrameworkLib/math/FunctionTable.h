#pragma once

#include <QString>

#include <vector>

// A float table sampling a function over [minimum, maximum]: entry i belongs
// to the input minimum + i * step, step = (maximum - minimum) / (length - 1).
// A new table has no data and stands for 4096 entries over [0, 1].
class FunctionTable
{
public:
    static constexpr int kMinimumSize = 1001;

    // Refuses (table unchanged) minimum >= maximum or a length below
    // kMinimumSize; otherwise a table of length entries, values undefined.
    bool init(int length, float minimum, float maximum);
    void release();
    bool hasData() const { return !values.empty(); }

    float valueAt(int index) const { return inputMinimum + float(index) * step; }
    float indexOf(float value) const { return (value - inputMinimum) / step; }
    // Linear interpolation between neighbouring entries; inputs outside the
    // range take the first or the last entry. The table must have data.
    float lookup(float value) const
    {
        float x = (value - inputMinimum) / step;
        if (!(x > 0.0f))
            x = 0.0f;
        int q = x < float(lengthLessTwo) ? int(x) : lengthLessTwo;
        float const f = min(x - float(q), 1.0f);
        return (1.0f - f) * values[q] + f * values[q + 1];
    }

    bool fillIdentity();
    bool fill(float value);
    // Box average over the entries i - w/2 .. i + w/2 divided by w, mirrored
    // about both ends (so an even window gains (w + 1) / w). True without
    // data; false when the window exceeds half the length.
    bool smooth(int window);
    // One line of input, input, entry for every stride-th entry, written
    // whole or not at all.
    bool dump(QString const& path, int stride) const;

    std::vector<float> values;
    int length = 4096;
    int lengthLessTwo = 4094;
    float inputMinimum = 0.0f;
    float inputMaximum = 1.0f;
    float step = 1.0f / 4095.0f;

private:
    static float min(float a, float b) { return a < b ? a : b; }
};
