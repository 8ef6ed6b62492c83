#pragma once

#include "BFImageBuffer.h"
#include "RollingBuffer.h"

#include <memory>
#include <vector>

// The frame of the row-buffer filters: kernels, the bound input and output,
// the area of output pixels, reading input rows into the ring with mirrored
// borders, writing result rows, and the drivers that run a filter over every
// row of a channel. A subclass computes one output row from the ring in
// filterRow.
//
// Ring samples are floats on the scale 0..1 of the input's maximum value;
// result rows are scaled back by the output's. Borders mirror about the
// input's outermost row and column, which are not repeated, and clamp into
// inputs too small to hold the mirror image.
//
// Three ways of use: whole images (setImages, then filterImage or
// filterChannel); in place, with the output a view of the input over the
// area, since every input row is read before the output row at its place is
// written and the rows needed again as mirror images below the input's
// bottom are kept aside when read; chained, one filter writing its result
// rows straight into the ring of the next (setInputAndDownstream). Images
// are bound, not owned. One object per thread.
class SpatialFilterRB : public RollingBuffer
{
public:
    // Where loadRow takes a row from, without reading it.
    struct RowSource {
        int sourceRow = 0;
        int firstColumn = 0;
        int leftBorder = 0;
        int rightBorder = 0;
        int count = 0;
        int savedTo = -1;    // saved row that keeps a copy, or -1
        int takenFrom = -1;  // saved row the row is copied from, or -1
    };

    SpatialFilterRB() = default;
    ~SpatialFilterRB() override;

    // ---- Kernels. Sizes must be odd (1 for sizes below 2); normalising
    // divides by the sum of the values, and a sum of zero is refused. False
    // leaves the kernel as it was.
    bool setKernel(float const* values, int rows, int cols, bool normalize);
    bool setVerticalKernel(float const* values, int n, bool normalize);
    bool setHorizontalKernel(float const* values, int n, bool normalize);
    void freeKernel() { m_kernel.clear(); }
    void freeVerticalKernel() { m_vertical.clear(); }
    void freeHorizontalKernel() { m_horizontal.clear(); }
    // Divides by the sum (single precision, index order); false, unchanged,
    // when the sum is zero or not finite.
    static bool normalize(float* values, int n);
    static void copyValues(float* dst, float const* src, int n);

    float const* kernel() const { return m_kernel.empty() ? nullptr : m_kernel.data(); }
    float const* verticalKernel() const { return m_vertical.empty() ? nullptr : m_vertical.data(); }
    float const* horizontalKernel() const { return m_horizontal.empty() ? nullptr : m_horizontal.data(); }

    // ---- Set-ups; each sizes the ring from the kernel of that moment.
    // The output's area is the area filtered, read from input with the
    // kernel's neighbourhood around it.
    bool setImages(BFImageBuffer const& input, BFImageBuffer const& output);
    // Rows of the input's whole area, consumed by the caller.
    bool setInput(BFImageBuffer const& input);
    // Rows fed by the caller or by another filter; false when the kernel is
    // at least as wide as the area.
    bool setupForArea(IntRect const& area);
    // This filter produces next's rows, next's expanded area being its area;
    // the caller points the output line at next's ring.
    bool setDownstream(SpatialFilterRB const& next);
    // The same, reading input, with the output line at next's current slot.
    bool setInputAndDownstream(BFImageBuffer const& input, SpatialFilterRB const& next);
    void setArea(IntRect const& area);
    bool setWidth(int width);
    bool setWidthAndOutputLine(float* line, int width);
    bool setOutputLine(float* line);
    bool allocateOutputLine(int n);
    void freeOutputLine();
    bool setCurrentRow(int y);
    // The next row down, also above the input (chained rows start there).
    void advanceCurrentRow() { ++m_currentRow; }
    bool isInputChannel(int c) const;
    bool isOutputChannel(int c) const;
    void freeRowBuffers();
    void freeBuffers();

    // ---- Rows
    // Input row y of channel into the row at the current slot; true without
    // reading for rows outside the expanded area.
    bool loadRow(int y, int channel);
    bool loadCurrentRow(int channel) { return loadRow(m_currentRow, channel); }
    bool rowSource(int y, RowSource& source);
    void mirrorBorders(int left, int right);
    // count caller values at offset of the current slot's row, the positions
    // on either side mirrored about the first and last of them.
    bool putRow(float const* values, int offset, int count);
    // The output line into output row row (from the output's top), channel.
    bool writeRow(int row, int channel);
    bool copyOutputLine(float* dst, int n) const;
    bool copyAlphaRow(int row);

    // ---- Drivers
    // Fills the ring with the first rows - 1 rows of the expanded area.
    virtual bool prime(int channel);
    // width results into the output line.
    virtual void filterRow() = 0;
    bool filterChannel(int inputChannel, int outputChannel);
    // Every colour channel into the same channel, then the output's alpha.
    bool filterImage();

    IntRect const& area() const { return m_area; }
    IntRect const& expandedArea() const { return m_expandedArea; }
    int outputRows() const { return m_outputRows; }
    int currentRow() const { return m_currentRow; }
    float* outputLine() const { return m_line; }

protected:
    // The centre sample of the window of output column i.
    float const* centreRow() const { return row(m_rows / 2) + m_cols / 2; }
    // Iterated mean of the window values within sigma of the estimate,
    // which starts at the centre sample; over the offset table.
    void sigmaMeanRow(float sigma, int iterations);
    bool replaceKernel(float const* values, int rows, int cols, bool normalize);
    // For every ring row r and output column i: fold(line[i], window,
    // weights) with window the ring row from column i and weights row r of
    // the two-dimensional kernel, rows outer. The line is left as it is
    // without a full kernel.
    template <class Fold>
    void foldKernelRows(Fold fold)
    {
        if (m_kernel.size() < size_t(m_rows) * size_t(m_cols))
            return;
        float* line = outputLine();
        for (int r = 0; r < m_rows; ++r) {
            float const* ring = row(r);
            float const* weights = m_kernel.data() + size_t(r) * size_t(m_cols);
            for (int i = 0; i < m_width; ++i)
                fold(line[i], ring + i, weights);
        }
    }

    std::vector<float> m_kernel;
    std::vector<float> m_vertical;
    std::vector<float> m_horizontal;

private:
    void updateExpandedArea();
    // Saved rows an input needs below its bottom for the expanded area.
    int savedRowsNeeded(BFImageBuffer const& input) const;
    bool allocateFor(BFImageBuffer const* input, int width, int extraSavedRows);
    void readSamples(RowSource const& source, float* slot, int channel) const;

    BFImageBuffer const* m_input = nullptr;
    BFImageBuffer const* m_output = nullptr;
    IntRect m_area;
    IntRect m_expandedArea;
    int m_outputRows = 0;
    int m_currentRow = 0;
    std::unique_ptr<float[]> m_ownedLine;
    float* m_line = nullptr;
    std::vector<bool> m_savedValid;
};
