/*
 * Dense matrix arithmetic with the empty matrix as the sign of failure. Operations return it when
 * sizes do not fit or an inverse does not exist, and an empty operand makes a product empty again,
 * so a chain of calls can be checked once at its end. Inversion goes through invertedSquare,
 * directly for square matrices and by way of the normal equations for tall ones.
 */
#include "DngMatrix.h"

#include <cmath>
#include <utility>

DngMatrix::DngMatrix(int rows, int columns)
{
    // Returning early leaves the members at their defaults, which is the 0 x 0 matrix.
    if (rows <= 0 || columns <= 0)
        return;
    m_rows = rows;
    m_columns = columns;
    m_values.assign(size_t(rows) * size_t(columns), 0.0);
}

DngMatrix::DngMatrix(int rows, int columns, const std::vector<double>& values)
{
    if (rows <= 0 || columns <= 0 || values.size() != size_t(rows) * size_t(columns))
        return;
    m_rows = rows;
    m_columns = columns;
    m_values = values;
}

DngMatrix DngMatrix::identity(int size)
{
    DngMatrix m(size, size);
    for (int i = 0; i < m.m_rows; ++i)
        m(i, i) = 1.0;
    return m;
}

DngMatrix DngMatrix::diagonal(const DngVector& values)
{
    DngMatrix m(int(values.size()), int(values.size()));
    for (int i = 0; i < m.m_rows; ++i)
        m(i, i) = values[size_t(i)];
    return m;
}

DngMatrix DngMatrix::operator*(const DngMatrix& other) const
{
    if (isEmpty() || other.isEmpty() || m_columns != other.m_rows)
        return DngMatrix();
    DngMatrix result(m_rows, other.m_columns);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < other.m_columns; ++c) {
            double sum = 0.0;
            for (int k = 0; k < m_columns; ++k)
                sum += (*this)(r, k) * other(k, c);
            result(r, c) = sum;
        }
    return result;
}

DngVector DngMatrix::operator*(const DngVector& vector) const
{
    if (isEmpty() || size_t(m_columns) != vector.size())
        return DngVector();
    DngVector result(size_t(m_rows), 0.0);
    for (int r = 0; r < m_rows; ++r) {
        double sum = 0.0;
        for (int k = 0; k < m_columns; ++k)
            sum += (*this)(r, k) * vector[size_t(k)];
        result[size_t(r)] = sum;
    }
    return result;
}

DngMatrix DngMatrix::blend(const DngMatrix& other, double w) const
{
    if (m_rows != other.m_rows || m_columns != other.m_columns)
        return DngMatrix();
    DngMatrix result(m_rows, m_columns);
    // The weight is not clamped, so w outside 0 to 1 extrapolates. With w = 0.25, entries 4 and 8
    // give 1 + 6 = 7.
    for (size_t i = 0; i < m_values.size(); ++i)
        result.m_values[i] = w * m_values[i] + (1.0 - w) * other.m_values[i];
    return result;
}

DngMatrix DngMatrix::transposed() const
{
    DngMatrix result(m_columns, m_rows);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c)
            result(c, r) = (*this)(r, c);
    return result;
}

DngMatrix DngMatrix::inverted() const
{
    if (isEmpty() || m_rows < m_columns)
        return DngMatrix();
    if (m_rows == m_columns)
        return invertedSquare();
    // For a 4 x 3 matrix A, t * A is 3 x 3 and the result 3 x 4, a left inverse: result * A is the
    // identity. Linearly dependent columns make the 3 x 3 product singular and the result empty.
    const DngMatrix t = transposed();
    const DngMatrix square = (t * *this).invertedSquare();
    return square.isEmpty() ? DngMatrix() : square * t;
}

DngMatrix DngMatrix::invertedSquare() const
{
    // Gauss-Jordan elimination with partial pivoting.
    const int n = m_rows;
    // Every row operation is done on both matrices; once a has become the identity, inverse holds
    // the answer. {{0, 2}, {4, 0}} needs a row swap first and gives {{0, 0.25}, {0.5, 0}}.
    DngMatrix a = *this;
    DngMatrix inverse = identity(n);
    for (int column = 0; column < n; ++column) {
        // Taking the largest entry at or below the diagonal avoids dividing by a 0 that a swap can
        // move away, and limits the growth of rounding errors.
        int pivot = column;
        for (int r = column + 1; r < n; ++r)
            if (std::fabs(a(r, column)) > std::fabs(a(pivot, column)))
                pivot = r;
        const double p = a(pivot, column);
        // The limit is absolute, so a matrix whose entries are all tiny counts as singular
        // whatever its shape.
        if (!std::isfinite(p) || std::fabs(p) < 1e-12)
            return DngMatrix();
        if (pivot != column)
            for (int c = 0; c < n; ++c) {
                std::swap(a(pivot, c), a(column, c));
                std::swap(inverse(pivot, c), inverse(column, c));
            }
        for (int c = 0; c < n; ++c) {
            a(column, c) /= p;
            inverse(column, c) /= p;
        }
        for (int r = 0; r < n; ++r) {
            if (r == column)
                continue;
            // Copied before the loop, which sets a(r, column) itself to 0 on the way.
            const double f = a(r, column);
            if (f == 0.0)
                continue;
            for (int c = 0; c < n; ++c) {
                a(r, c) -= f * a(column, c);
                inverse(r, c) -= f * inverse(column, c);
            }
        }
    }
    // Catches overflow and NaN that the pivot tests did not meet.
    for (double v : inverse.m_values)
        if (!std::isfinite(v))
            return DngMatrix();
    return inverse;
}
