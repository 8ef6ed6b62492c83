/*
 * Computes a gradient magnitude for each output column from a top, middle and bottom row. The
 * setters store six coefficients and hand the matching 3 x 3 kernel to the base class; filterRow
 * then has squaredMagnitudes fill the output line and takes the roots in place.
 */
#include "EdgeFilterRB.h"

#include <cmath>

void EdgeFilterRB::setCoefficients(float const first[3], float const second[3])
{
    const float kernel[9] = {first[0], first[1], first[2], 0.0f, 0.0f, 0.0f, second[0], second[1], second[2]};
    for (int i = 0; i < 3; ++i) {
        m_coefficients[i] = first[i];
        m_coefficients[3 + i] = second[i];
    }
    replaceKernel(kernel, 3, 3, false);
}

void EdgeFilterRB::setSobel()
{
    const float first[3] = {-1.0f, -2.0f, -1.0f};
    const float second[3] = {1.0f, 2.0f, 1.0f};
    setCoefficients(first, second);
}

void EdgeFilterRB::squaredMagnitudes(float* out) const
{
    if (m_rows != 3 || m_cols != 3) {
        for (int i = 0; i < m_width; ++i)
            out[i] = 0.0f;
        return;
    }
    float const* t = row(0);
    float const* m = row(1);
    float const* b = row(2);
    float const* c = m_coefficients;
    // The highest index read is i + 2, so a row needs m_width + 2 samples. With the Sobel weights
    // and three rows of 0, 0, 1, gv is -1 + 1 = 0, gh is 1 + 2 + 1 = 4 and out[i] is 16.
    for (int i = 0; i < m_width; ++i) {
        const float gv = c[0] * t[i] + c[1] * t[i + 1] + c[2] * t[i + 2] + c[3] * b[i] + c[4] * b[i + 1] +
                         c[5] * b[i + 2];
        const float gh = c[0] * t[i] + c[1] * m[i] + c[2] * b[i] + c[3] * t[i + 2] + c[4] * m[i + 2] +
                         c[5] * b[i + 2];
        out[i] = gv * gv + gh * gh;
    }
}

void EdgeFilterRB::filterRow()
{
    float* line = outputLine();
    squaredMagnitudes(line);
    for (int i = 0; i < m_width; ++i)
        line[i] = std::sqrt(line[i]);
}
