#pragma once

#include "SpatialFilterRB.h"

// The frame of the row-buffer erosion and dilation: builders of their
// structuring elements (two-dimensional kernels).
class MorphologyFilterRB : public SpatialFilterRB
{
public:
    // An unnormalised Gaussian of int(6 sigma) | 1 taps a side, 1 at the
    // centre; 1 x 1 for a sigma that is not positive.
    void setGaussian(float sigma);
    // The same size, normalised to sum 1.
    void setNormalizedGaussian(float sigma, float length);
    // A soft line through the centre at angle degrees (0 horizontal, 90
    // vertical), length long, normalised to sum 1. Angles outside 0 to 90
    // degrees size the kernel by the magnitudes of their sine and cosine.
    // False, with the kernel unchanged, for a length that is not positive.
    bool setLine(float angle, float length);
    // (width | 1) x (height | 1), at least 1, every weight 1 / (rows x cols).
    void setBox(int width, int height);

    float shapeParameter() const { return m_shapeParameter; }
    float lengthParameter() const { return m_lengthParameter; }

protected:
    MorphologyFilterRB() = default;

private:
    std::vector<float> gaussian(float sigma, int& n) const;

    float m_shapeParameter = 0.0f;
    float m_lengthParameter = 0.01f;
};
