#pragma once

#include "BFImageBuffer.h"

#include <vector>

// The Gaussian blur of the row-buffer filters: a separable Gaussian computed
// one output row at a time from a ring of as many input rows as the kernel
// is tall, with borders mirrored about the input's outermost row and column
// (which are not repeated). The output may be a view of the input over the
// same pixels: every input row is read before the output row at its place is
// written, and the rows later needed as mirror images below the input's
// bottom are kept aside when read. Samples are worked on as floats on the
// scale 0..1 of the input's maximum value; integer outputs are clamped and
// truncated. One object per thread.
class GaussianFilterRB
{
public:
    GaussianFilterRB();

    // Both kernels: each sigma clamped into [minSigma, maxSigma], int(
    // sizeFactor x sigma) taps made odd and capped at maxSize (made odd),
    // normalised to sum 1. cols() is the horizontal size, rows() the
    // vertical one.
    void setSigma(int maxSize, float sigmaX, float sigmaY);
    // values[i] = exp(-(i - n/2)^2 / (2 sigma^2)), not normalised.
    static void fillGaussian(float* values, int n, float sigma);

    // The output's area is the area filtered; its pixels are read from input
    // with the kernels' neighbourhood around them. False without kernels or
    // for an empty output.
    bool setImages(const BFImageBuffer& input, const BFImageBuffer& output);
    // Blurs one channel of the input into one channel of the output.
    bool filterChannel(int inputChannel, int outputChannel);
    // Every colour channel into the same channel, then the output's alpha
    // from the input's (full opacity when the input has none).
    bool filterImage();

    int rows() const { return int(m_vertical.size()); }
    int cols() const { return int(m_horizontal.size()); }
    const std::vector<float>& verticalKernel() const { return m_vertical; }
    const std::vector<float>& horizontalKernel() const { return m_horizontal; }

    const float minSigma = 0.5f;
    const float maxSigma = 9.0f;
    const float sizeFactor = 6.0f;

private:
    static std::vector<float> kernelFor(int maxSize, float sigma, float minSigma, float maxSigma, float sizeFactor);
    // Input row y (mirrored into the input), horizontally filtered, into row.
    bool readFilteredRow(int y, int channel, std::vector<float>& row);
    bool writeRow(int y, int channel, const std::vector<float>& values);
    bool copyAlpha();

    std::vector<float> m_vertical;
    std::vector<float> m_horizontal;
    const BFImageBuffer* m_input = nullptr;
    const BFImageBuffer* m_output = nullptr;
    IntRect m_area;
    std::vector<float> m_padded;
};
