/*
 * Runs a neighbourhood filter over an image one row at a time, holding just the rows the kernel
 * covers as floats on the scale 0..1. A set-up call binds images or an area and sizes the row
 * buffers from the kernel's dimensions, so the kernel has to be set first. filterImage then takes
 * one colour channel after another: prime fills the window, and each output row is loaded,
 * filtered into m_line, written and followed by a rotation. Rows near the input's bottom are also
 * kept as copies, because the mirrored rows below it need them after an output sharing the input's
 * memory has overwritten them. Filters can be chained by letting one write straight into the row
 * slot of the next.
 */
#include "SpatialFilterRB.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// i mirrored into [low, high] about the outermost index (not repeated), then
// clamped for ranges too short to hold the mirror image.
int mirrored(int i, int low, int high)
{
    // With low 0 and high 9, -2 becomes 2 and 11 becomes 7. In a range of two, 0..1, the index -3
    // becomes 3, then -1, and the clamp makes it 0.
    if (i < low)
        i = 2 * low - i;
    if (i > high)
        i = 2 * high - i;
    return std::min(std::max(i, low), high);
}

// Positions of row outside [offset, offset + count) from the mirror images
// of those inside.
void mirrorOutside(float* row, int length, int offset, int count)
{
    // Mirrored positions always fall inside the loaded part, so the loops read only loaded values
    // and may overwrite the rest in any order. count must be at least 1.
    const int last = offset + count - 1;
    for (int i = 0; i < offset; ++i)
        row[i] = row[mirrored(i, offset, last)];
    for (int i = last + 1; i < length; ++i)
        row[i] = row[mirrored(i, offset, last)];
}

bool supportedSampleSize(BFImageBuffer const& image)
{
    return image.bytesPerSample == 1 || image.bytesPerSample == 2 || image.bytesPerSample == 4;
}

float maximumOf(BFImageBuffer const& image)
{
    // A maxValue of zero or less counts as 1, so scaling to 0..1 never divides by zero.
    return float(image.maxValue > 0 ? image.maxValue : 1);
}

// Sample (x, y, channel) of image on the scale 0..1.
float scaledSample(BFImageBuffer const& image, int x, int y, int channel)
{
    const float maximum = maximumOf(image);
    switch (image.bytesPerSample) {
    case 1:
        return float(*TypedSample<uint8_t>(image, x, y, channel)) / maximum;
    case 2:
        return float(*TypedSample<uint16_t>(image, x, y, channel)) / maximum;
    default:
        return *TypedSample<float>(image, x, y, channel) / maximum;
    }
}

// Cuts the fraction off instead of rounding: 127.9 is stored as 127. The negated test also sends
// NaN to 0, which a plain v <= 0 would let through to the conversion.
template <typename T>
T clampedTruncated(float v, float maximum)
{
    if (!(v > 0.0f))
        return T(0);
    return v > maximum ? T(maximum) : T(v);
}

// value (already at the image's scale) into sample (x, y, channel).
void storeSample(BFImageBuffer const& image, int x, int y, int channel, float value)
{
    const float maximum = maximumOf(image);
    switch (image.bytesPerSample) {
    case 1:
        *TypedSample<uint8_t>(image, x, y, channel) = clampedTruncated<uint8_t>(value, maximum);
        break;
    case 2:
        *TypedSample<uint16_t>(image, x, y, channel) = clampedTruncated<uint16_t>(value, maximum);
        break;
    // Float samples are stored as they come, without the clamping of the integer types, so values
    // below 0 or above the maximum survive.
    default:
        *TypedSample<float>(image, x, y, channel) = value;
    }
}

bool usable(BFImageBuffer const& image)
{
    return image.data && !image.area.IsEmpty() && supportedSampleSize(image);
}

} // namespace

SpatialFilterRB::~SpatialFilterRB()
{
    freeBuffers();
}

// ---- Kernels

bool SpatialFilterRB::normalize(float* values, int n)
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += values[i];
    // Kernels whose weights cancel, such as -1, 0, 1, cannot be scaled to a sum of 1; they are
    // refused with the values untouched. 1, 2, 1 becomes 0.25, 0.5, 0.25.
    if (sum == 0.0f || !std::isfinite(sum))
        return false;
    for (int i = 0; i < n; ++i)
        values[i] /= sum;
    return true;
}

void SpatialFilterRB::copyValues(float* dst, float const* src, int n)
{
    if (n > 0)
        std::memcpy(dst, src, size_t(n) * sizeof(float));
}

namespace {

// values[0 .. rows x cols - 1] as a kernel of odd sizes (1 below 2),
// normalised on request; false for even sizes or a sum of zero.
bool readKernel(float const* values, int& rows, int& cols, bool normalizeValues, std::vector<float>& kernel)
{
    // rows and cols are references, so the caller goes on with the corrected sizes: 0 x 5 is read
    // as 1 x 5. An even size from 2 up is refused, since it has no centre entry.
    rows = rows < 2 ? 1 : rows;
    cols = cols < 2 ? 1 : cols;
    if (!values || (rows % 2) == 0 || (cols % 2) == 0)
        return false;
    kernel.assign(values, values + size_t(rows) * size_t(cols));
    return !normalizeValues || SpatialFilterRB::normalize(kernel.data(), rows * cols);
}

} // namespace

bool SpatialFilterRB::replaceKernel(float const* values, int rows, int cols, bool normalizeValues)
{
    // Read into a local first, so a refused kernel leaves the current one and its sizes in place.
    std::vector<float> kernel;
    if (!readKernel(values, rows, cols, normalizeValues, kernel))
        return false;
    m_kernel = std::move(kernel);
    m_rows = rows;
    m_cols = cols;
    // New rows enter at the last slot of the window. The row buffers and the expanded area still
    // follow the old sizes until the next set-up call.
    m_currentSlot = rows - 1;
    return true;
}

bool SpatialFilterRB::setKernel(float const* values, int rows, int cols, bool normalizeValues)
{
    return replaceKernel(values, rows, cols, normalizeValues);
}

// Sets the row count alone; m_cols stays what the horizontal kernel or the 2-D kernel made it. The
// two one-dimensional kernels can therefore be set in either order.
bool SpatialFilterRB::setVerticalKernel(float const* values, int n, bool normalizeValues)
{
    std::vector<float> kernel;
    int one = 1;
    if (!readKernel(values, n, one, normalizeValues, kernel))
        return false;
    m_vertical = std::move(kernel);
    m_rows = n;
    m_currentSlot = n - 1;
    return true;
}

bool SpatialFilterRB::setHorizontalKernel(float const* values, int n, bool normalizeValues)
{
    std::vector<float> kernel;
    int one = 1;
    // n is passed as the column count here. The newest slot depends on the number of rows, so
    // m_currentSlot needs no change.
    if (!readKernel(values, one, n, normalizeValues, kernel))
        return false;
    m_horizontal = std::move(kernel);
    m_cols = n;
    return true;
}

// ---- Set-ups

void SpatialFilterRB::updateExpandedArea()
{
    m_expandedArea = IntRect(m_area.left - m_cols / 2, m_area.top - m_rows / 2, m_area.right + m_cols / 2,
                             m_area.bottom + m_rows / 2);
}

void SpatialFilterRB::setArea(IntRect const& area)
{
    m_area = area;
    updateExpandedArea();
}

// With an input ending at row 10 and an expanded area ending at 12, two rows are needed. The limit
// is Height() - 1 because the last row is the mirror axis and is never its own mirror image.
int SpatialFilterRB::savedRowsNeeded(BFImageBuffer const& input) const
{
    const int below = m_expandedArea.bottom - input.area.bottom;
    return below > 0 ? std::min(below, input.Height() - 1) : 0;
}

bool SpatialFilterRB::allocateFor(BFImageBuffer const* input, int width, int extraSavedRows)
{
    // The saved rows grow to what the input needs below its bottom, so an
    // area reaching further down never reads past the saved copies.
    const int needed = input ? savedRowsNeeded(*input) - m_rows / 2 : 0;
    // needed is negative when fewer than m_rows / 2 rows are wanted, and the maximum then falls
    // back to what the caller asked for.
    if (!allocate(width, std::max(extraSavedRows, needed)))
        return false;
    // Fresh buffers hold no copies yet; a flag left set would make loadRow take a row that was
    // never saved.
    m_savedValid.assign(size_t(savedRows()), false);
    return true;
}

// Keeps pointers to both images, so they must outlive the filtering. The output's area decides
// what is computed, and input pixels outside the expanded area are not read for filtering.
bool SpatialFilterRB::setImages(BFImageBuffer const& input, BFImageBuffer const& output)
{
    m_input = nullptr;
    m_output = nullptr;
    freeRowBuffers();
    if (!usable(input) || !usable(output))
        return false;
    m_input = &input;
    m_output = &output;
    // Must come before allocateFor, which reads the expanded area to count the saved rows.
    setArea(output.area);
    if (!allocateFor(&input, m_area.Width(), 0) || !allocateOutputLine(m_area.Width())) {
        freeRowBuffers();
        return false;
    }
    m_outputRows = output.Height();
    return true;
}

// Filters the input's whole area without an output image: results are fetched row by row from the
// output line, and filterImage refuses to run.
bool SpatialFilterRB::setInput(BFImageBuffer const& input)
{
    m_input = nullptr;
    m_output = nullptr;
    freeRowBuffers();
    if (!usable(input))
        return false;
    m_input = &input;
    setArea(input.area);
    if (!allocateFor(&input, m_area.Width(), 0) || !allocateOutputLine(m_area.Width())) {
        freeRowBuffers();
        return false;
    }
    return true;
}

// For rows handed in through putRow, with no image bound. The kernel must be set and narrower than
// the area; the old area stays if the checks or the allocation fail.
bool SpatialFilterRB::setupForArea(IntRect const& area)
{
    m_input = nullptr;
    m_output = nullptr;
    freeRowBuffers();
    if (m_rows <= 0 || m_cols <= 0 || area.IsEmpty() || m_cols >= area.Width())
        return false;
    if (!allocate(area.Width(), 0) || !allocateOutputLine(area.Width())) {
        freeRowBuffers();
        return false;
    }
    setArea(area);
    m_currentRow = m_expandedArea.top;
    return true;
}

bool SpatialFilterRB::setDownstream(SpatialFilterRB const& next)
{
    m_input = nullptr;
    m_output = nullptr;
    freeRowBuffers();
    if (next.width() <= 0)
        return false;
    // This filter's output must cover everything next reads, so the halves of both kernels add up:
    // for a final width of 100, a 5-wide next takes 104 columns and a 3-wide filter here loads
    // 106. No output line is allocated, so setOutputLine has to follow.
    setArea(next.expandedArea());
    return allocate(next.rowLength(), next.rows());
}

bool SpatialFilterRB::setInputAndDownstream(BFImageBuffer const& input, SpatialFilterRB const& next)
{
    m_input = nullptr;
    m_output = nullptr;
    freeRowBuffers();
    // next must be fully set up before this call, since its area, row length and current slot are
    // all taken from it.
    if (!usable(input) || next.width() <= 0 || !next.row(next.currentSlot()))
        return false;
    m_input = &input;
    setArea(next.expandedArea());
    if (!allocateFor(&input, next.rowLength(), next.savedRows())) {
        m_input = nullptr;
        return false;
    }
    // Results land in next's slot without a copy. The pointer is borrowed and taken once: it is
    // void when next frees or re-sizes its buffers, and setOutputLine can point it to another
    // slot.
    m_line = next.row(next.currentSlot());
    m_currentRow = m_expandedArea.top;
    return true;
}

// Re-sizes the buffers alone; bound images and the area stay as they are.
bool SpatialFilterRB::setWidth(int width)
{
    if (m_rows <= 0 || m_cols <= 0 || m_cols >= width)
        return false;
    freeRowBuffers();
    if (!allocate(width, 0) || !allocateOutputLine(width)) {
        freeRowBuffers();
        return false;
    }
    return true;
}

// line belongs to the caller and must hold at least width floats for as long as rows are filtered.
// It is set last because freeRowBuffers clears m_line.
bool SpatialFilterRB::setWidthAndOutputLine(float* line, int width)
{
    if (width <= 0 || !line)
        return false;
    freeRowBuffers();
    if (!allocate(width, 0))
        return false;
    m_line = line;
    return true;
}

bool SpatialFilterRB::setOutputLine(float* line)
{
    if (!line)
        return false;
    m_line = line;
    return true;
}

bool SpatialFilterRB::allocateOutputLine(int n)
{
    freeOutputLine();
    if (n <= 0)
        return false;
    // The nothrow form turns a lack of memory into a false return. m_line is only an alias of the
    // owned array here, which is why freeOutputLine clears both.
    m_ownedLine.reset(new (std::nothrow) float[size_t(n)]);
    m_line = m_ownedLine.get();
    return m_line != nullptr;
}

void SpatialFilterRB::freeOutputLine()
{
    m_ownedLine.reset();
    m_line = nullptr;
}

bool SpatialFilterRB::setCurrentRow(int y)
{
    // Rows above 0 in an expanded area have negative numbers and are refused here; prime assigns
    // m_currentRow directly to reach them.
    if (y < 0)
        return false;
    m_currentRow = y;
    return true;
}

bool SpatialFilterRB::isInputChannel(int c) const
{
    return m_input && c >= 0 && c < m_input->organization.totalChannels;
}

bool SpatialFilterRB::isOutputChannel(int c) const
{
    return m_output && c >= 0 && c < m_output->organization.totalChannels;
}

void SpatialFilterRB::freeRowBuffers()
{
    // The qualified name is needed: this class's own freeBuffers calls freeRowBuffers and would
    // recurse without end. The kernels survive, so every set-up can start here.
    RollingBuffer::freeBuffers();
    m_savedValid.clear();
    freeOutputLine();
}

void SpatialFilterRB::freeBuffers()
{
    freeRowBuffers();
    freeKernel();
    freeVerticalKernel();
    freeHorizontalKernel();
}

// ---- Rows

bool SpatialFilterRB::rowSource(int y, RowSource& source)
{
    m_currentRow = y;
    if (!m_input || y < m_expandedArea.top || y >= m_expandedArea.bottom)
        return false;
    IntRect const& in = m_input->area;
    const int x0 = m_expandedArea.left;
    const int length = rowLength();
    source = RowSource();
    // Expanded columns -2..102 over an input of 0..100 give borders of 2 on both sides,
    // firstColumn 0 and count 100. Where the input reaches beyond the expanded area, the border is
    // 0.
    source.leftBorder = std::max(0, in.left - x0);
    source.rightBorder = std::max(0, x0 + length - in.right);
    source.firstColumn = std::max(in.left, x0);
    source.count = length - source.leftBorder - source.rightBorder;
    const int bottom = in.bottom;
    const int below = m_expandedArea.bottom - bottom;
    source.sourceRow = mirrored(y, in.top, bottom - 1);
    // Saved rows are numbered upwards from the last but one. With 10 input rows and two rows
    // below, rows 8 and 7 are saved as 0 and 1 when first loaded; row 10 mirrors to 8 and takes
    // copy 0, row 11 mirrors to 7 and takes copy 1.
    if (y >= bottom) {
        if (source.sourceRow <= bottom - 2 && bottom - 2 - source.sourceRow < savedRows())
            source.takenFrom = bottom - 2 - source.sourceRow;
    } else if (y >= in.top && below > 0 && y >= bottom - 1 - below && y <= bottom - 2 &&
               bottom - 2 - y < savedRows()) {
        source.savedTo = bottom - 2 - y;
    }
    return true;
}

void SpatialFilterRB::readSamples(RowSource const& source, float* slot, int channel) const
{
    BFImageBuffer const& input = *m_input;
    IntRect const& in = input.area;
    const int length = rowLength();
    // A border of 3 needs the loaded position 3 steps inside, which 3 loaded columns do not have.
    // The slow path mirrors within the input's full width instead and clamps what still falls
    // outside.
    if (source.count <= 0 || source.leftBorder >= source.count || source.rightBorder >= source.count) {
        // Too narrow an input for one mirror image: each column on its own.
        for (int i = 0; i < length; ++i)
            slot[i] =
                scaledSample(input, mirrored(m_expandedArea.left + i, in.left, in.right - 1), source.sourceRow, channel);
        return;
    }
    float* out = slot + source.leftBorder;
    const float maximum = maximumOf(input);
    // pixelStep counts samples, as it advances a typed pointer; pixelStride in copyAlphaRow counts
    // bytes.
    const int64_t step = input.pixelStep;
    switch (input.bytesPerSample) {
    case 1: {
        uint8_t const* p = TypedSample<uint8_t>(input, source.firstColumn, source.sourceRow, channel);
        for (int i = 0; i < source.count; ++i, p += step)
            out[i] = float(*p) / maximum;
        break;
    }
    case 2: {
        uint16_t const* p = TypedSample<uint16_t>(input, source.firstColumn, source.sourceRow, channel);
        for (int i = 0; i < source.count; ++i, p += step)
            out[i] = float(*p) / maximum;
        break;
    }
    default: {
        float const* p = TypedSample<float>(input, source.firstColumn, source.sourceRow, channel);
        for (int i = 0; i < source.count; ++i, p += step)
            out[i] = *p / maximum;
    }
    }
    mirrorOutside(slot, length, source.leftBorder, source.count);
}

// Fills the current slot with row y of one channel. A row outside the expanded area succeeds and
// leaves the slot as it was.
bool SpatialFilterRB::loadRow(int y, int channel)
{
    if (!isInputChannel(channel) || !supportedSampleSize(*m_input))
        return false;
    m_currentRow = y;
    if (y < m_expandedArea.top || y >= m_expandedArea.bottom)
        return true;
    float* slot = row(m_currentSlot);
    if (!slot)
        return false;
    RowSource source;
    rowSource(y, source);
    const size_t bytes = size_t(rowLength()) * sizeof(float);
    // If the copy was not made in this run, the row is read from the input at its mirrored
    // position instead.
    if (source.takenFrom >= 0 && m_savedValid[size_t(source.takenFrom)]) {
        std::memcpy(slot, savedRow(source.takenFrom), bytes);
        return true;
    }
    readSamples(source, slot, channel);
    // Saved after the side borders are filled, so the copy can later replace a whole row with one
    // memcpy.
    if (source.savedTo >= 0) {
        std::memcpy(savedRow(source.savedTo), slot, bytes);
        m_savedValid[size_t(source.savedTo)] = true;
    }
    return true;
}

// left and right are the numbers of positions to refill at each end; negative numbers count as 0,
// and nothing happens when no position would be left between them.
void SpatialFilterRB::mirrorBorders(int left, int right)
{
    float* slot = row(m_currentSlot);
    const int count = rowLength() - std::max(0, left) - std::max(0, right);
    if (slot && count > 0)
        mirrorOutside(slot, rowLength(), std::max(0, left), count);
}

// Stands in for loadRow when the rows do not come from a bound image. values go to positions
// offset to offset + count - 1 and the rest is mirrored from them; a range that does not fit is
// refused before anything is written.
bool SpatialFilterRB::putRow(float const* values, int offset, int count)
{
    float* slot = row(m_currentSlot);
    if (!slot || !values || offset < 0 || count <= 0 || offset + count > rowLength())
        return false;
    copyValues(slot + offset, values, count);
    mirrorOutside(slot, rowLength(), offset, count);
    return true;
}

// rowIndex counts from the top of the output's area, not in image coordinates. The line is scaled
// back from 0..1, so 0.5 in an 8-bit image with maximum 255 is 127.5 and stored as 127.
bool SpatialFilterRB::writeRow(int rowIndex, int channel)
{
    if (!isOutputChannel(channel) || !m_line || !supportedSampleSize(*m_output) || rowIndex < 0 ||
        rowIndex >= m_output->Height() || m_width > m_output->Width())
        return false;
    BFImageBuffer const& output = *m_output;
    const float maximum = maximumOf(output);
    const int y = output.area.top + rowIndex;
    const int64_t step = output.pixelStep;
    switch (output.bytesPerSample) {
    case 1: {
        uint8_t* p = TypedSample<uint8_t>(output, output.area.left, y, channel);
        for (int i = 0; i < m_width; ++i, p += step)
            *p = clampedTruncated<uint8_t>(m_line[i] * maximum, maximum);
        break;
    }
    case 2: {
        uint16_t* p = TypedSample<uint16_t>(output, output.area.left, y, channel);
        for (int i = 0; i < m_width; ++i, p += step)
            *p = clampedTruncated<uint16_t>(m_line[i] * maximum, maximum);
        break;
    }
    default: {
        float* p = TypedSample<float>(output, output.area.left, y, channel);
        for (int i = 0; i < m_width; ++i, p += step)
            *p = m_line[i] * maximum;
    }
    }
    // filterImage relies on this and copies alpha itself only for other channel counts.
    if (output.organization.colorChannels == 1)
        return copyAlphaRow(rowIndex);
    return true;
}

bool SpatialFilterRB::copyOutputLine(float* dst, int n) const
{
    if (!dst || !m_line || n <= 0 || n > m_width)
        return false;
    copyValues(dst, m_line, n);
    return true;
}

bool SpatialFilterRB::copyAlphaRow(int rowIndex)
{
    if (!m_output || !supportedSampleSize(*m_output))
        return false;
    BFImageBuffer const& output = *m_output;
    if (!output.organization.hasAlpha)
        return true;
    if (rowIndex < 0 || rowIndex >= output.Height())
        return false;
    const int alpha = output.organization.AlphaIndex();
    const int y = output.area.top + rowIndex;
    BFImageBuffer const* input = m_input;
    if (input && input->organization.hasAlpha) {
        // A view of the input in place already holds its alpha.
        char const* inputAtOutput = static_cast<char const*>(input->data) +
                                    (int64_t(output.area.top) - input->area.top) * input->rowStride +
                                    (int64_t(output.area.left) - input->area.left) * input->pixelStride;
        // Same address for the same pixel and equal strides mean both images share these samples,
        // so there is nothing to copy.
        if (output.data == inputAtOutput && output.rowStride == input->rowStride &&
            output.pixelStride == input->pixelStride)
            return true;
        if (!supportedSampleSize(*input))
            return false;
    }
    const bool fromInput = input && input->organization.hasAlpha && y >= input->area.top && y < input->area.bottom;
    const float maximum = maximumOf(output);
    for (int x = output.area.left; x < output.area.right; ++x) {
        // Pixels the input does not cover are opaque.
        const bool inside = fromInput && x >= input->area.left && x < input->area.right;
        const float value = inside ? scaledSample(*input, x, y, input->organization.AlphaIndex()) : 1.0f;
        // Equal sample sizes are copied bit for bit, without regard to differing maxima. The way
        // through 0..1 could land just below an integer and lose a level when truncated.
        if (inside && input->bytesPerSample == output.bytesPerSample)
            std::memcpy(static_cast<char*>(output(Vector2<int>(x, y), alpha)),
                        (*input)(Vector2<int>(x, y), input->organization.AlphaIndex()), size_t(output.bytesPerSample));
        else
            storeSample(output, x, y, alpha, value * maximum);
    }
    return true;
}

// ---- Drivers

bool SpatialFilterRB::prime(int channel)
{
    m_currentSlot = m_rows - 1;
    // The copies hold one channel's samples, so those of the previous channel must not be reused.
    std::fill(m_savedValid.begin(), m_savedValid.end(), false);
    m_currentRow = m_expandedArea.top;
    for (int y = m_expandedArea.top; y < m_expandedArea.top + m_rows - 1; ++y) {
        if (!loadRow(y, channel))
            return false;
        rotate();
        m_currentRow = y + 1;
    }
    return true;
}

bool SpatialFilterRB::filterChannel(int inputChannel, int outputChannel)
{
    // Everything a run needs is checked before the first sample is written.
    if (!isInputChannel(inputChannel) || !isOutputChannel(outputChannel) || !m_line || !row(0) ||
        !supportedSampleSize(*m_input) || !supportedSampleSize(*m_output) || m_width > m_output->Width() ||
        m_outputRows > m_output->Height())
        return false;
    setChannel(inputChannel);
    if (!prime(inputChannel))
        return false;
    for (int i = 0; i < m_outputRows; ++i) {
        // Loading comes before writing, so the input rows this output row needs are in the window
        // before an output sharing their memory changes them.
        if (!loadCurrentRow(inputChannel))
            return false;
        filterRow();
        if (!writeRow(i, outputChannel))
            return false;
        rotate();
        ++m_currentRow;
    }
    return true;
}

bool SpatialFilterRB::filterImage()
{
    if (!m_input || !m_output)
        return false;
    PixelOrganization const& in = m_input->organization;
    PixelOrganization const& out = m_output->organization;
    // Spare output colour channels are left unwritten: one input channel into three fills just the
    // first. A failure in a later channel leaves the earlier ones already written.
    if (out.colorChannels < in.colorChannels)
        return false;
    for (int c = 0; c < in.colorChannels; ++c)
        if (!filterChannel(in.ColorStart() + c, out.ColorStart() + c))
            return false;
    // With one colour channel writeRow has copied alpha row by row.
    if (out.hasAlpha && out.colorChannels != 1)
        for (int n = 0; n < m_outputRows; ++n)
            if (!copyAlphaRow(n))
                return false;
    return true;
}

// Replaces each pixel by the mean of the window samples closer than sigma to the current estimate,
// repeated iterations times; with 0 iterations the centre is copied.
void SpatialFilterRB::sigmaMeanRow(float sigma, int iterations)
{
    float const* centre = centreRow();
    float const* storage = rowStorage();
    int32_t const* offsets = this->offsets();
    const int n = offsetCount();
    for (int i = 0; i < m_width; ++i) {
        float estimate = centre[i];
        for (int it = 0; it < iterations; ++it) {
            float sum = 0.0f;
            int count = 0;
            for (int k = 0; k < n; ++k) {
                const float x = storage[offsets[k] + i];
                const float d = x - estimate;
                // With centre 0.5, sigma 0.1 and samples 0.45, 0.5, 0.58 and 0.9, the first round
                // leaves out 0.9 and gives 0.51.
                if (-sigma < d && d < sigma) {
                    sum += x;
                    ++count;
                }
            }
            // count must not be 0, which takes a positive sigma and the centre among the offsets.
            // Later rounds then also find a sample, as those averaged lie less than 2 sigma apart
            // and one is within sigma of their mean.
            estimate = sum / float(count);
        }
        outputLine()[i] = estimate;
    }
}
