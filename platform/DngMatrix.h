#pragma once

#include <cstddef>
#include <vector>

using DngVector = std::vector<double>;

// A dense matrix of doubles, row after row, as the DNG colour model uses
// them (colour matrices are cameraChannels x 3, calibrations square). An
// empty matrix (0 x 0) stands for "not given".
class DngMatrix
{
public:
    DngMatrix() = default;
    // rows x columns of zeros; 0 x 0 when either is not positive.
    DngMatrix(int rows, int columns);
    // From row-major values; empty when their count is not rows x columns.
    DngMatrix(int rows, int columns, const std::vector<double>& values);

    static DngMatrix identity(int size);
    static DngMatrix diagonal(const DngVector& values);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    bool isEmpty() const { return m_rows == 0; }

    double operator()(int row, int column) const { return m_values[std::size_t(row * m_columns + column)]; }
    double& operator()(int row, int column) { return m_values[std::size_t(row * m_columns + column)]; }
    const std::vector<double>& values() const { return m_values; }

    // Products; empty when the sizes do not fit.
    DngMatrix operator*(const DngMatrix& other) const;
    DngVector operator*(const DngVector& vector) const;
    // Weighted sum w * this + (1 - w) * other; empty when the sizes differ.
    DngMatrix blend(const DngMatrix& other, double w) const;

    // The inverse of a square matrix, or for a matrix with more rows than
    // columns its pseudo-inverse (A^T A)^-1 A^T. Empty when singular, not
    // finite or wider than tall.
    DngMatrix inverted() const;
    DngMatrix transposed() const;

private:
    DngMatrix invertedSquare() const;

    int m_rows = 0;
    int m_columns = 0;
    std::vector<double> m_values;
};
