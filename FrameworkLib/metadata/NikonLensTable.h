#pragma once

#include "NikonLensRecord.h"

#include <QString>

#include <cstddef>
#include <vector>

// The Nikon lens table: constant rows compiled into the program, in
// matching order, shared by every lookup (nothing is built per lookup).
struct NikonLensTable
{
    static const NikonLensRecord* rows();
    static std::size_t rowCount();

    // The name of the first row whose eight values equal lensData position
    // by position; empty when no row does, or lensData does not hold exactly
    // eight values (a value outside 0..255 matches nothing).
    static QString match(const std::vector<long long>& lensData);
};
