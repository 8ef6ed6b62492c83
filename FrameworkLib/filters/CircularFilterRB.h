#pragma once

#include "SpatialFilterRB.h"

// The frame of the filters over a membership mask (a disc by default): only
// kernel positions whose value is above 0 are visited, through the offset
// table, which filterRow rebuilds for each row since the ring has rotated.
class CircularFilterRB : public SpatialFilterRB
{
public:
    CircularFilterRB() = default;

    // A disc of diameter d on an (int(d) | 1)-sided kernel: 1 where
    // (x - n/2)^2 + (y - n/2)^2 <= (d/2)^2, else 0.
    void setDiameter(float d);
    float diameter() const { return m_diameter; }

    // Positions with a kernel value above 0, row-major.
    void buildOffsets() override;

protected:
    // Rebuilds the offsets, then line[i] = reduce(window, offsets, n) for
    // every output column i, the members being window[offsets[k]].
    template <class Reduce>
    void reduceWindows(Reduce reduce)
    {
        buildOffsets();
        float const* storage = rowStorage();
        int32_t const* table = offsets();
        const int n = offsetCount();
        float* line = outputLine();
        for (int i = 0; i < m_width; ++i)
            line[i] = reduce(storage + i, table, n);
    }
    // S2/n - (S1/n)^2 of the members, 0 where rounding takes a flat window
    // below zero; NaN without members.
    static float populationVariance(float const* window, int32_t const* offsets, int n);

private:
    float m_diameter = 0.0f;
};
