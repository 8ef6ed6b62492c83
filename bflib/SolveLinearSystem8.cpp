/*
 * Reduces the matrix to upper triangular form with ones on the diagonal, then clears the rest from
 * the last column backwards, so the ninth column becomes the solution.
 */
#include "SolveLinearSystem8.h"

#include <cmath>
#include <utility>

bool SolveLinearSystem8(double (&m)[8][9])
{
    constexpr int kSize = 8;
    constexpr int kColumns = 9;

    for (int i = 0; i < kSize; ++i)
    {
        int pivotRow = i;
        double largest = std::fabs(m[i][i]);
        for (int k = i + 1; k < kSize; ++k)
        {
            double const candidate = std::fabs(m[k][i]);
            if (candidate > largest)
            {
                largest = candidate;
                pivotRow = k;
            }
        }
        // Written as a negation so that a NaN on the diagonal fails too, since comparisons with
        // NaN are false.
        if (!(largest >= 1e-10))
            return false;

        if (pivotRow != i)
            std::swap(m[i], m[pivotRow]);

        double const inverse = 1.0 / m[i][i];
        for (int c = i + 1; c < kColumns; ++c)
            m[i][c] *= inverse;
        m[i][i] = 1.0;

        for (int k = i + 1; k < kSize; ++k)
        {
            double const factor = m[k][i];
            for (int c = i + 1; c < kColumns; ++c)
                m[k][c] -= factor * m[i][c];
            m[k][i] = 0.0;
        }
    }

    for (int j = kSize - 1; j > 0; --j)
    {
        for (int r = j - 1; r >= 0; --r)
        {
            // Row j is already zero apart from its 1 and its right-hand side, so only the ninth
            // column needs arithmetic.
            m[r][kColumns - 1] -= m[r][j] * m[j][kColumns - 1];
            m[r][j] = 0.0;
        }
    }
    return true;
}
