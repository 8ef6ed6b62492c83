/*
 * Blurs a float plane in place, choosing the method by sigma. Small sigmas go through directBlur,
 * which convolves from a bordered copy; larger ones go through recursiveBlur, which sends every
 * row and then every column through filterLine with one set of coefficients. The cost per sample
 * of the recursive filter grows with sigma only through the line padding. An abort leaves by
 * exception between lines, with the plane partly blurred.
 */
#include "RecursiveGaussianBlur.h"

#include "AbortTester.h"
#include "ProgressUpdateSink.h"
#include "SingleChannelImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

void askAbort(AbortTester* abort)
{
    if (abort)
        abort->ThrowIfAbortRequested();
}

// The plane index a border offset t (from -2 to n + 1) reads.
int mirrored(int t, int n)
{
    const int period = 2 * n - 1;
    int m = t % period;
    if (m < 0)
        m += period;
    return m < n ? m : 2 * n - m - 2;
}

void directBlur(SingleChannelImage<float>& plane, AbortTester* abort, double sigma)
{
    double kernel[5][5];
    double sum = 0.0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            kernel[dy + 2][dx + 2] = std::exp(-double(dx * dx + dy * dy) / (2.0 * sigma * sigma));
            sum += kernel[dy + 2][dx + 2];
        }
    // Weights that add up to 1 keep the brightness of the plane.
    for (auto& row : kernel)
        for (double& k : row)
            k /= sum;

    const int w = plane.Width();
    const int h = plane.Height();
    const int sw = w + 4;
    // The copy is needed because the output overwrites the plane while later pixels still need the
    // unblurred samples.
    std::vector<float> scratch(size_t(sw) * size_t(h + 4));
    for (int y = -2; y < h + 2; ++y) {
        const float* row = plane.SampleAt(plane.area.left, plane.area.top + mirrored(y, h));
        for (int x = -2; x < w + 2; ++x)
            scratch[size_t(y + 2) * size_t(sw) + size_t(x + 2)] = row[int64_t(mirrored(x, w)) * plane.pixelStep];
    }
    for (int y = 0; y < h; ++y) {
        askAbort(abort);
        float* out = plane.SampleAt(plane.area.left, plane.area.top + y);
        for (int x = 0; x < w; ++x) {
            double v = 0.0;
            for (int dy = 0; dy < 5; ++dy) {
                // The border shifts scratch by 2 in both directions, so starting at (x, y) there
                // centres the 5 x 5 window on the plane's own (x, y).
                const float* s = &scratch[size_t(y + dy) * size_t(sw) + size_t(x)];
                for (int dx = 0; dx < 5; ++dx)
                    v += kernel[dy][dx] * double(s[dx]);
            }
            out[int64_t(x) * plane.pixelStep] = float(v);
        }
    }
}

// b1 to b3 weight the three previous outputs, newest first, and are divided by b0 when used; B
// weights the input.
struct RecursiveCoefficients
{
    float b0, b1, b2, b3, B;
};

RecursiveCoefficients coefficientsFor(double sigma)
{
    const float s = float(sigma);
    // q is the filter's internal width, for example about 0.427 for sigma 1. The square root form
    // serves only sigmas below 2.5, where its argument stays positive.
    const float q = s >= 2.5f ? 0.98711f * s - 0.96330f : 3.97156f - 4.14554f * std::sqrt(1.0f - 0.26891f * s);
    RecursiveCoefficients c;
    c.b0 = 1.57825f + 2.44413f * q + 1.4281f * q * q + 0.422205f * q * q * q;
    c.b1 = 2.44413f * q + 2.85619f * q * q + 1.26661f * q * q * q;
    c.b2 = -(1.4281f * q * q + 1.26661f * q * q * q);
    c.b3 = 0.422205f * q * q * q;
    // Makes the weights of input and past outputs add up to 1, so a constant signal passes with
    // its level unchanged.
    c.B = 1.0f - (c.b1 + c.b2 + c.b3) / c.b0;
    return c;
}

// Filters the n samples of line (step apart) through a padded work buffer.
void filterLine(float* line, int64_t step, int n, int extension, bool replicateEdges,
                const RecursiveCoefficients& c, std::vector<float>& x, std::vector<float>& w)
{
    // x and w must hold at least n + 2 * extension samples. The line is read completely before it
    // is written back, which makes filtering in place possible.
    const int total = n + 2 * extension;
    const float first = replicateEdges ? line[0] : 0.0f;
    const float last = replicateEdges ? line[int64_t(n - 1) * step] : 0.0f;
    for (int i = 0; i < extension; ++i) {
        x[size_t(i)] = first;
        x[size_t(extension + n + i)] = last;
    }
    for (int i = 0; i < n; ++i)
        x[size_t(extension + i)] = line[int64_t(i) * step];

    // Started in the steady state of the first sample, so that a constant
    // line comes out constant.
    float w1 = x[0], w2 = x[0], w3 = x[0];
    for (int i = 0; i < total; ++i) {
        const float v = c.B * x[size_t(i)] + (c.b1 * w1 + c.b2 * w2 + c.b3 * w3) / c.b0;
        w[size_t(i)] = v;
        w3 = w2;
        w2 = w1;
        w1 = v;
    }
    // The backward pass runs over the forward output and overwrites x. It cancels the one-sided
    // shift of the first pass and starts as if the last forward value continued forever.
    float y1 = w[size_t(total - 1)], y2 = y1, y3 = y1;
    for (int i = total - 1; i >= 0; --i) {
        const float v = c.B * w[size_t(i)] + (c.b1 * y1 + c.b2 * y2 + c.b3 * y3) / c.b0;
        x[size_t(i)] = v;
        y3 = y2;
        y2 = y1;
        y1 = v;
    }
    for (int i = 0; i < n; ++i)
        line[int64_t(i) * step] = x[size_t(extension + i)];
}

void recursiveBlur(SingleChannelImage<float>& plane, AbortTester* abort, bool replicateEdges,
                   ProgressUpdateSink* progress, double sigma, double from, double to)
{
    const int w = plane.Width();
    const int h = plane.Height();
    if (w < 4 || h < 4)
        return;
    const RecursiveCoefficients c = coefficientsFor(sigma);
    // Padding gives the filter room to settle before the real samples. Sigma 2 gets 12 samples a
    // side with replicated edges and 6 with zeros; sigma 1 gets the minimum of 10, or 3.
    const int extension = replicateEdges ? std::max(int(std::floor(6.0 * sigma + 0.5)), 10)
                                         : std::max(int(std::floor(3.0 * sigma + 0.5)), 3);
    // Sized for the longer direction so that rows and columns can share both buffers.
    const size_t length = size_t(std::max(w, h) + 2 * extension);
    std::vector<float> x(length);
    std::vector<float> work(length);
    // Rows report the first half of the progress range and columns the second: from 0 to 1, row 50
    // of 100 reports 0.25.
    const double middle = (from + to) / 2.0;
    for (int y = 0; y < h; ++y) {
        askAbort(abort);
        filterLine(plane.SampleAt(plane.area.left, plane.area.top + y), plane.pixelStep, w, extension,
                   replicateEdges, c, x, work);
        if (progress)
            progress->UpdateProgress(from + (middle - from) * double(y + 1) / double(h));
    }
    for (int col = 0; col < w; ++col) {
        askAbort(abort);
        filterLine(plane.SampleAt(plane.area.left + col, plane.area.top), plane.rowStep, h, extension,
                   replicateEdges, c, x, work);
        if (progress)
            progress->UpdateProgress(middle + (to - middle) * double(col + 1) / double(w));
    }
}

} // namespace

int RecursiveGaussianBlur(SingleChannelImage<float>& plane, AbortTester* abort, bool replicateEdges,
                          ProgressUpdateSink* progress, double sigma, double progressFrom, double progressTo)
{
    // Written as a negated comparison so that a NaN sigma also leaves the plane alone.
    if (!(sigma >= 0.01) || plane.area.IsEmpty())
        return 0;
    if (sigma < 0.5)
        directBlur(plane, abort, sigma);
    else
        recursiveBlur(plane, abort, replicateEdges, progress, sigma, progressFrom, progressTo);
    return 0;
}
