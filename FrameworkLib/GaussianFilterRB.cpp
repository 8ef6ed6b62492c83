/*
 * Blurs images with a horizontal pass per input row and a vertical pass over a ring of those
 * filtered rows. Kernels must be set before the images, because the padded row buffer is sized
 * from the horizontal kernel; filtering then reads, combines and writes row by row. The object
 * holds pointers to both images, so they must outlive the filtering.
 */
#include "GaussianFilterRB.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace {

// y mirrored into [low, high) about the outermost index, then clamped for
// inputs too small to hold the mirror image.
int mirrored(int y, int low, int high)
{
    // For the range 0 to 5 (exclusive), -2 becomes 2 and 6 becomes 2. With a single row, -1 goes
    // to 1, then to -1, and the final clamp brings it to 0.
    if (y < low)
        y = 2 * low - y;
    if (y >= high)
        y = 2 * (high - 1) - y;
    return std::min(std::max(y, low), high - 1);
}

float readSample(const BFImageBuffer& image, int x, int y, int channel)
{
    // Float samples are scaled too, and a maximum value of zero or less counts as 1 to avoid
    // dividing by zero.
    const float scale = 1.0f / float(image.maxValue > 0 ? image.maxValue : 1);
    switch (image.bytesPerSample) {
    case 1:
        return float(*TypedSample<uint8_t>(image, x, y, channel)) * scale;
    case 2:
        return float(*TypedSample<uint16_t>(image, x, y, channel)) * scale;
    default:
        return *TypedSample<float>(image, x, y, channel) * scale;
    }
}

template <typename T>
T clampedTruncated(float v, float maximum)
{
    // Written as a negated test so that NaN also gives 0; converting NaN to an integer is
    // undefined.
    if (!(v > 0.0f))
        return T(0);
    return v > maximum ? T(maximum) : T(v);
}

bool supportedSampleSize(const BFImageBuffer& image)
{
    return image.bytesPerSample == 1 || image.bytesPerSample == 2 || image.bytesPerSample == 4;
}

} // namespace

GaussianFilterRB::GaussianFilterRB() = default;

void GaussianFilterRB::fillGaussian(float* values, int n, float sigma)
{
    const double m = 2.0 * double(sigma * sigma);
    for (int i = 0; i < n; ++i) {
        const double d = double(i - n / 2);
        values[i] = float(std::exp(-(d * d) / m));
    }
}

std::vector<float> GaussianFilterRB::kernelFor(int maxSize, float sigma, float minSigma, float maxSigma,
                                               float sizeFactor)
{
    // NaN goes to the smallest sigma.
    const float s = sigma > minSigma ? std::min(sigma, maxSigma) : minSigma;
    // Setting the lowest bit makes the size odd, so the kernel has a centre tap: sigma 1 gives 6,
    // then 7; sigma 9 gives 54, then 55.
    int n = int(sizeFactor * s) | 1;
    const int cap = std::max(1, (maxSize % 2) != 0 ? maxSize : maxSize - 1);
    n = std::min(n, cap);
    std::vector<float> kernel(static_cast<size_t>(n));
    fillGaussian(kernel.data(), n, s);
    // The centre value is exp(0) = 1, so the sum cannot be zero.
    float sum = 0.0f;
    for (float v : kernel)
        sum += v;
    for (float& v : kernel)
        v /= sum;
    return kernel;
}

void GaussianFilterRB::setSigma(int maxSize, float sigmaX, float sigmaY)
{
    m_horizontal = kernelFor(maxSize, sigmaX, minSigma, maxSigma, sizeFactor);
    m_vertical = kernelFor(maxSize, sigmaY, minSigma, maxSigma, sizeFactor);
}

bool GaussianFilterRB::setImages(const BFImageBuffer& input, const BFImageBuffer& output)
{
    // Cleared first, so that after a refused call filterChannel and filterImage return false
    // instead of using the previous images.
    m_input = nullptr;
    m_output = nullptr;
    if (m_vertical.empty() || m_horizontal.empty() || output.area.IsEmpty() || input.area.IsEmpty() ||
        !input.data || !output.data)
        return false;
    m_input = &input;
    m_output = &output;
    m_area = output.area;
    // The output width plus half a kernel on either side: 100 columns with 7 taps need 106
    // samples.
    m_padded.assign(size_t(m_area.Width() + cols() - 1), 0.0f);
    return true;
}

bool GaussianFilterRB::readFilteredRow(int y, int channel, std::vector<float>& row)
{
    const BFImageBuffer& input = *m_input;
    const int halfCols = cols() / 2;
    // Sample i + c of the padded row falls under tap c for output column i, which puts the centre
    // tap on the column itself.
    const int x0 = m_area.left - halfCols;
    const int source = mirrored(y, input.area.top, input.area.bottom);
    for (size_t i = 0; i < m_padded.size(); ++i)
        m_padded[i] = readSample(input, mirrored(x0 + int(i), input.area.left, input.area.right), source, channel);
    const int width = m_area.Width();
    row.resize(size_t(width));
    for (int i = 0; i < width; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < cols(); ++c)
            sum += m_padded[size_t(i + c)] * m_horizontal[size_t(c)];
        row[size_t(i)] = sum;
    }
    return true;
}

bool GaussianFilterRB::writeRow(int y, int channel, const std::vector<float>& values)
{
    const BFImageBuffer& output = *m_output;
    const float maximum = float(output.maxValue);
    for (int i = 0; i < m_area.Width(); ++i) {
        const int x = m_area.left + i;
        // Back from the 0..1 scale to the output's own maximum, which may differ from the input's.
        // Float outputs are not clamped.
        const float v = values[size_t(i)] * maximum;
        switch (output.bytesPerSample) {
        case 1:
            *TypedSample<uint8_t>(output, x, y, channel) = clampedTruncated<uint8_t>(v, maximum);
            break;
        case 2:
            *TypedSample<uint16_t>(output, x, y, channel) = clampedTruncated<uint16_t>(v, maximum);
            break;
        default:
            *TypedSample<float>(output, x, y, channel) = v;
        }
    }
    return true;
}

bool GaussianFilterRB::filterChannel(int inputChannel, int outputChannel)
{
    if (!m_input || !m_output || inputChannel < 0 || outputChannel < 0 ||
        inputChannel >= m_input->organization.totalChannels ||
        outputChannel >= m_output->organization.totalChannels || !supportedSampleSize(*m_input) ||
        !supportedSampleSize(*m_output))
        return false;
    const int rowCount = rows();
    const int halfRows = rowCount / 2;
    const int top = m_area.top - halfRows;
    const int bottom = m_area.bottom + halfRows;
    const IntRect& in = m_input->area;
    // Input rows that serve again as mirror images below the input's bottom
    // are kept as read, since writing in place may overwrite them.
    const int firstKept = std::max(in.top, in.bottom - 1 - std::max(0, bottom - in.bottom));
    // Holds rows already filtered horizontally, by source row. With input and output both 100 rows
    // high and 7 vertical taps, rows 100, 101 and 102 mirror to 98, 97 and 96, and keeping starts
    // at row 96.
    std::map<int, std::vector<float>> kept;

    std::vector<std::vector<float>> ring(static_cast<size_t>(rowCount));
    std::vector<float> result(static_cast<size_t>(m_area.Width()));
    int filled = 0;
    for (int y = top; y < bottom; ++y) {
        // The slot of the row that has just left the kernel's reach is reused for the new one.
        std::vector<float>& slot = ring[size_t((y - top) % rowCount)];
        const int source = mirrored(y, in.top, in.bottom);
        const auto found = y >= in.bottom ? kept.find(source) : kept.end();
        if (found != kept.end()) {
            slot = found->second;
        } else {
            readFilteredRow(y, inputChannel, slot);
            if (y < in.bottom && source >= firstKept)
                kept[source] = slot;
        }
        // The first rowCount - 1 rows only fill the ring. The next one completes it, and its
        // output row, half a kernel higher, is exactly the area's top.
        if (++filled < rowCount)
            continue;
        // The oldest ring row is the one after the newest.
        const int oldest = (y - top + 1) % rowCount;
        for (int i = 0; i < m_area.Width(); ++i) {
            float sum = 0.0f;
            // With 7 rows and the newest in slot 1, the sum starts at slot 2 and wraps round, so
            // tap 0 meets the topmost row.
            for (int r = 0; r < rowCount; ++r)
                sum += ring[size_t((oldest + r) % rowCount)][size_t(i)] * m_vertical[size_t(r)];
            result[size_t(i)] = sum;
        }
        writeRow(y - halfRows, outputChannel, result);
    }
    return true;
}

bool GaussianFilterRB::copyAlpha()
{
    const BFImageBuffer& output = *m_output;
    const BFImageBuffer& input = *m_input;
    if (!output.organization.hasAlpha)
        return true;
    // Alpha is copied without blurring or mirroring, so the output area must lie within the input
    // when the input has alpha.
    const int alpha = output.organization.AlphaIndex();
    // A view of the input in place already holds its alpha.
    const char* inputAtOutput = static_cast<const char*>(input.data) +
                                (int64_t(output.area.top) - input.area.top) * input.rowStride +
                                (int64_t(output.area.left) - input.area.left) * input.pixelStride;
    // Equal strides are needed as well as an equal start, or later pixels would not coincide.
    if (output.data == inputAtOutput && output.rowStride == input.rowStride &&
        output.pixelStride == input.pixelStride)
        return true;
    std::vector<float> values(static_cast<size_t>(m_area.Width()));
    for (int y = m_area.top; y < m_area.bottom; ++y) {
        for (int i = 0; i < m_area.Width(); ++i)
            values[size_t(i)] = input.organization.hasAlpha
                                    ? readSample(input, m_area.left + i, y, input.organization.AlphaIndex())
                                    : 1.0f;
        writeRow(y, alpha, values);
    }
    return true;
}

bool GaussianFilterRB::filterImage()
{
    if (!m_input || !m_output)
        return false;
    const int start = m_input->organization.ColorStart();
    // Stops at the first channel refused; channels before it have already been written.
    for (int c = 0; c < m_input->organization.colorChannels; ++c)
        if (!filterChannel(start + c, m_output->organization.ColorStart() + c))
            return false;
    return copyAlpha();
}
