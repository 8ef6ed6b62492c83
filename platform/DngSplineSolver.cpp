/*
 * Fits a natural cubic spline and evaluates it. Points go in through add, solve derives the second
 * derivatives, and evaluate and isIdentity combine both; add and reset drop the solved state, so
 * solve must run again after them.
 */
#include "DngSplineSolver.h"

#include <algorithm>

void DngSplineSolver::reset()
{
    m_x.clear();
    m_y.clear();
    m_s.clear();
    m_solved = false;
}

void DngSplineSolver::add(double x, double y)
{
    m_x.push_back(x);
    m_y.push_back(y);
    m_solved = false;
}

bool DngSplineSolver::solve()
{
    m_solved = false;
    const size_t n = m_x.size();
    if (n < 2)
        return false;
    for (size_t i = 1; i < n; ++i) {
        // Equal x values would give an interval of 0, by which the code below divides; the
        // negation rejects NaN too.
        if (!(m_x[i] > m_x[i - 1]))
            return false;
    }
    // Tridiagonal system for the inner second derivatives, ends held at 0
    // (natural spline), solved by forward elimination and back substitution.
    m_s.assign(n, 0.0);
    std::vector<double> diagonal(n, 1.0);
    std::vector<double> rhs(n, 0.0);
    for (size_t i = 1; i + 1 < n; ++i) {
        const double h0 = m_x[i] - m_x[i - 1];
        const double h1 = m_x[i + 1] - m_x[i];
        double d = 2.0 * (h0 + h1);
        double r = 6.0 * ((m_y[i + 1] - m_y[i]) / h1 - (m_y[i] - m_y[i - 1]) / h0);
        // The first inner row has nothing to eliminate, since the derivative at point 0 is fixed
        // at 0.
        if (i > 1) {
            const double factor = h0 / diagonal[i - 1];
            d -= factor * h0;
            r -= factor * rhs[i - 1];
        }
        diagonal[i] = d;
        rhs[i] = r;
    }
    // With two points i starts at 0 and the loop is skipped, leaving a straight line.
    for (size_t i = n - 2; i >= 1; --i) {
        const double h1 = m_x[i + 1] - m_x[i];
        m_s[i] = (rhs[i] - h1 * m_s[i + 1]) / diagonal[i];
        if (i == 1)
            break;
    }
    m_solved = true;
    return true;
}

bool DngSplineSolver::isIdentity() const
{
    if (!m_solved)
        return false;
    for (size_t i = 0; i < m_x.size(); ++i) {
        if (m_x[i] != m_y[i] || m_s[i] != 0.0)
            return false;
    }
    return m_x.front() == 0.0 && m_x.back() == 1.0;
}

double DngSplineSolver::evaluate(double x) const
{
    if (!m_solved)
        return 0.0;
    if (x <= m_x.front())
        return m_y.front();
    if (x >= m_x.back())
        return m_y.back();
    // The first point above x ends the interval. With points 0, 0.5 and 1, x = 0.5 gives j = 2 and
    // i = 1.
    const size_t j = size_t(std::upper_bound(m_x.begin(), m_x.end(), x) - m_x.begin());
    const size_t i = j - 1;
    const double h = m_x[j] - m_x[i];
    const double a = (m_x[j] - x) / h;
    const double b = (x - m_x[i]) / h;
    return a * m_y[i] + b * m_y[j] + ((a * a * a - a) * m_s[i] + (b * b * b - b) * m_s[j]) * h * h / 6.0;
}
