/*
 * Keeps a sliding window of float rows in one block, reached through a table of row pointers, so
 * moving down a row reorders pointers and copies no samples. Row and column counts are set first,
 * since allocate sizes the storage, the saved rows and the offsets from them. The offsets index
 * the block in table order, so buildOffsets has to run after allocate, and again after a rotate,
 * to match the rows.
 */
#include "RollingBuffer.h"

#include <algorithm>

bool RollingBuffer::allocate(int width, int extraSavedRows)
{
    freeBuffers();
    if (width <= 0 || m_rows <= 0 || m_cols <= 0) {
        m_width = 0;
        return false;
    }
    m_width = width;
    const size_t length = size_t(rowLength());
    m_storage.reset(new float[size_t(m_rows) * length]);
    m_table.reset(new float*[size_t(m_rows)]);
    for (int i = 0; i < m_rows; ++i)
        m_table[size_t(i)] = m_storage.get() + size_t(i) * length;
    // Half the window plus the extra rows: 5 rows and 1 extra give 3; a negative extra counts as
    // none.
    m_savedRows = m_rows / 2 + std::max(0, extraSavedRows);
    m_savedStorage.reset(new float[std::max<size_t>(1, size_t(m_savedRows) * length)]);
    m_savedTable.reset(new float*[std::max<size_t>(1, size_t(m_savedRows))]);
    for (int i = 0; i < m_savedRows; ++i)
        m_savedTable[size_t(i)] = m_savedStorage.get() + size_t(i) * length;
    allocateOffsets();
    return true;
}

void RollingBuffer::freeBuffers()
{
    m_storage.reset();
    m_table.reset();
    m_savedStorage.reset();
    m_savedTable.reset();
    m_offsets.reset();
    m_savedRows = 0;
    m_offsetCount = 0;
}

bool RollingBuffer::setRows(int n)
{
    if (n <= 0)
        return false;
    // Setting the lowest bit keeps the count odd, so the window has a centre row: 4 becomes 5, 5
    // stays.
    m_rows = n | 1;
    return true;
}

bool RollingBuffer::setCols(int n)
{
    if (n <= 0)
        return false;
    m_cols = n | 1;
    return true;
}

float* RollingBuffer::row(int index) const
{
    if (!m_table || index < 0 || index >= m_rows)
        return nullptr;
    return m_table[size_t(index)];
}

float* RollingBuffer::savedRow(int index) const
{
    if (!m_savedTable || index < 0 || index >= m_savedRows)
        return nullptr;
    return m_savedTable[size_t(index)];
}

int32_t RollingBuffer::offsetOf(int tableEntry, int column) const
{
    return int32_t(m_table[size_t(tableEntry)] - m_storage.get()) + column;
}

void RollingBuffer::buildOffsets()
{
    if (!m_offsets || !m_table)
        return;
    int n = 0;
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_cols; ++c)
            m_offsets[size_t(n++)] = offsetOf(r, c);
    m_offsetCount = n;
}

void RollingBuffer::allocateOffsets()
{
    m_offsetCount = m_rows * m_cols;
    m_offsets.reset(new int32_t[size_t(std::max(1, m_offsetCount))]);
}

void RollingBuffer::rotate()
{
    if (!m_table || m_rows < 2)
        return;
    // The oldest row's memory is reused as the last row and holds its old samples until
    // overwritten: A B C becomes B C A.
    float* oldest = m_table[0];
    std::move(m_table.get() + 1, m_table.get() + m_rows, m_table.get());
    m_table[size_t(m_rows - 1)] = oldest;
}

void RollingBuffer::setCurrentSlot(int i)
{
    m_currentSlot = std::min(std::max(i, 0), std::max(0, m_rows - 1));
}
