#pragma once

// Real roots of a x^3 + b x^2 + c x + d = 0.
//
// Returns the number of roots reported:
//   3  three real roots in r0, r1, r2 (in no particular order; a triple root
//      is reported once, as count 1);
//   2  a simple root in r0 and a double root in r1 (r2 = 0);
//   1  one real root in r0;
// and, when the cubic term vanishes (|a| <= 1e-16), the count of
// SolveQuadratic(b, c, d) with its roots in r0 and r1 (r2 = 0): 2, 1, 0 or -1.
// Outputs that carry no root are 0.
int SolveCubic(double a, double b, double c, double d, double& r0, double& r1, double& r2);
