#pragma once

// Solves eight linear equations in eight variables in place by Gaussian
// elimination with partial pivoting. Each row holds the eight coefficients and
// then the right-hand side. On success the first eight columns end as the
// identity and the ninth holds the solution. Returns false, leaving the system
// partly reduced, when a pivot's absolute value is below 1e-10 (or not a
// number).
bool SolveLinearSystem8(double (&system)[8][9]);
