#pragma once

#include "SpatialFilterRB.h"

// A 3 x 3 edge filter over a ring of three rows: Gv applies the kernel whose
// top row is the first three coefficients, middle row zero and bottom row
// the last three, Gh its transpose; the result is sqrt(Gv^2 + Gh^2).
class EdgeFilterRB : public SpatialFilterRB
{
public:
    EdgeFilterRB() = default;

    // coefficients = first then second; a 3 x 3 ring.
    void setCoefficients(float const first[3], float const second[3]);
    // (-1, -2, -1) and (1, 2, 1): Gv is the vertical, Gh the horizontal Sobel
    // response, each as bottom minus top and right minus left.
    void setSobel();
    float const* coefficients() const { return m_coefficients; }

    void filterRow() override;

protected:
    // Gv^2 + Gh^2 of every output column into out; zeros unless the ring is
    // 3 x 3.
    void squaredMagnitudes(float* out) const;

private:
    float m_coefficients[6] = {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
};
