#pragma once

#include "EdgeStrengthFields.h"

#include <vector>

class AbortTester;

// Edge-aware recursive smoothing of a w x h grid: per iteration i (of L),
// eight passes forward and back along rows, columns and both diagonals, each
// step target = (neighbour x a + target) / (a + 1) with the already updated
// neighbour and a = exp(-k (i + 1)^0.3 g), g the link's edge strength from P
// and Q. The last row and column are never changed. Abort tests at the start
// of every iteration and half-way through it. Each pair of passes along a
// direction takes its link coefficients from one scratch plane of w x h
// floats, made at entry (std::bad_alloc when it cannot be).

// Three interleaved floats per pixel, in place; k = max(0.1, 500 / (5 s + 1)).
// links (may be null) lends the scratch plane: sized here, its earlier
// contents not read.
void GradPyrDenoise(std::vector<EdgePair> const& P, std::vector<EdgePair> const& Q, float* pixels, int w, float s,
                    int h, int L, AbortTester& abort, std::vector<float>* links = nullptr);
// One float per pixel from source into result; k = max(1, 1001 - 10 x).
// source receives the result of the first iteration and halfway that of
// iteration L / 2; with L <= 0 only result is written (a copy of source).
// links is the scratch plane of coefficients: sized here, its earlier
// contents not read.
void GradPyrDenoiseLuma(std::vector<float>& source, std::vector<EdgePair> const& P, std::vector<EdgePair> const& Q,
                        std::vector<float>& result, std::vector<float>& halfway, std::vector<float>& links, int w,
                        float x, int h, int L, AbortTester& abort);
