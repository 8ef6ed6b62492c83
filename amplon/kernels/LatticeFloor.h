#pragma once

namespace amplon {

// floor for positions well inside the int range, without a library call.
// The grain's field and its row sums take their lattice cells from it, so
// both ways of evaluating the field land on the same cells.
template <typename T>
inline int LatticeFloor(T v)
{
    int const i = int(v);
    return v < T(i) ? i - 1 : i;
}

} // namespace amplon
