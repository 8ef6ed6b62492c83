#pragma once

#include <cstdint>
#include <memory>

// A ring of image rows as 32-bit floats, as many rows as a kernel is tall,
// for filters that compute one output row at a time. Each row holds width
// samples plus cols/2 border samples on either side. The row table orders
// the rows: entry 0 is the oldest, entry rows - 1 the newest; rotating moves
// references only. Beside the ring lie the saved rows (copies of input rows
// that are needed again as mirror images below an input's bottom) and the
// offset table, which addresses each visited kernel position from the start
// of the row storage, so a window sample is one addition away.
class RollingBuffer
{
public:
    RollingBuffer() = default;
    virtual ~RollingBuffer() = default;
    RollingBuffer(RollingBuffer const&) = delete;
    RollingBuffer& operator=(RollingBuffer const&) = delete;

    // Frees every array, then, for a positive width, rows and cols, lays out
    // rows rows of width + cols - 1 samples, rows/2 + extraSavedRows saved
    // rows and a full offset table. Samples are not cleared. False, with
    // nothing allocated, otherwise.
    bool allocate(int width, int extraSavedRows);
    void freeBuffers();

    // n | 1 for a positive n (no reallocation); false and unchanged otherwise.
    bool setRows(int n);
    bool setCols(int n);

    // The row of table entry index, or null outside 0 .. rows - 1.
    float* row(int index) const;
    float* savedRow(int index) const;
    int rowLength() const { return m_width + m_cols - 1; }

    // Every kernel position, row-major, for the current order of the table.
    virtual void buildOffsets();
    void allocateOffsets();
    // The oldest row becomes the newest; the others move one entry down.
    void rotate();

    void setCurrentSlot(int i);
    void resetCurrentSlot() { m_currentSlot = m_rows - 1; }
    void advanceCurrentSlot() { m_currentSlot = m_currentSlot + 1 >= m_rows ? 0 : m_currentSlot + 1; }

    int width() const { return m_width; }
    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    int currentSlot() const { return m_currentSlot; }
    int savedRows() const { return m_savedRows; }
    int offsetCount() const { return m_offsetCount; }
    int32_t const* offsets() const { return m_offsets.get(); }
    float const* rowStorage() const { return m_storage.get(); }
    int channel() const { return m_channel; }
    void setChannel(int channel) { m_channel = channel; }

protected:
    // Distance of sample column of the row in table entry tableEntry from the
    // start of the row storage.
    int32_t offsetOf(int tableEntry, int column) const;
    void setOffsetCount(int n) { m_offsetCount = n; }
    int32_t* offsetTable() { return m_offsets.get(); }

    int m_width = 0;
    int m_rows = 1;
    int m_cols = 1;
    int m_currentSlot = 0;

private:
    std::unique_ptr<float[]> m_storage;
    std::unique_ptr<float*[]> m_table;
    std::unique_ptr<float[]> m_savedStorage;
    std::unique_ptr<float*[]> m_savedTable;
    std::unique_ptr<int32_t[]> m_offsets;
    int m_savedRows = 0;
    int m_offsetCount = 0;
    int m_channel = 0;
};
