#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "MappedAllocator.h"

namespace amplon {

// N indices per element, kept as 16-bit offsets from a base the owner names
// for each of them (an index close to the element's own), or as plain 32-bit
// indices. Narrow until one offset does not fit; then the owner widens the
// whole table (Widen) and writes again. -1 stands for "none" in both forms
// where kMayBeNone (a table that never holds it skips the test).
// A mesh's tables hold a few indices per source pixel, each pointing at a
// near neighbour: the offsets halve the memory of every mesh in flight.
template <int N, bool kMayBeNone = true>
class RelativeIndices
{
public:
    // count elements of N indices each, narrow unless wide is asked for (a
    // table whose offsets would not fit from the start).
    void Assign(size_t count, bool wide)
    {
        isWide = wide;
        narrowData.clear();
        narrowData.shrink_to_fit();
        wideData.clear();
        wideData.shrink_to_fit();
        if (wide)
            wideData.assign(count * N, -1);
        else
            narrowData.assign(count * N, kNone);
    }

    bool IsWide() const { return isWide; }

    // Index j of element i, whose base is base.
    // (Narrow is the rule: the hint keeps the plain form off the hot path.)
    [[gnu::always_inline]] int32_t At(size_t i, int j, int32_t base) const
    {
        if (__builtin_expect(isWide, 0))
            return wideData[i * N + size_t(j)];
        int16_t const c = narrowData[i * N + size_t(j)];
        if constexpr (kMayBeNone)
            return c == kNone ? -1 : base + c;
        return base + c;
    }

    // Whether index j of element i is value at base, without working it
    // out: the offset is compared.
    [[gnu::always_inline]] bool Holds(size_t i, int j, int32_t value, int32_t base) const
    {
        if (__builtin_expect(isWide, 0))
            return wideData[i * N + size_t(j)] == value;
        return int32_t(narrowData[i * N + size_t(j)]) == value - base;
    }

    // Whether value fits as an index at base; a wide table takes any.
    bool Fits(int32_t value, int32_t base) const
    {
        if (isWide || value < 0)
            return true;
        int64_t const offset = int64_t(value) - base;
        return offset >= -limit && offset <= limit;
    }

    // Sets index j of element i at base; the value must fit (Fits).
    [[gnu::always_inline]] void Put(size_t i, int j, int32_t value, int32_t base)
    {
        if (__builtin_expect(isWide, 0))
            wideData[i * N + size_t(j)] = value;
        else
            narrowData[i * N + size_t(j)] = value < 0 ? kNone : int16_t(value - base);
    }

    // To plain indices: baseOf(i, j) is the base of index j of element i.
    template <typename BaseOf>
    void Widen(BaseOf baseOf)
    {
        if (isWide)
            return;
        size_t const count = narrowData.size() / N;
        std::vector<int32_t, MappedAllocator<int32_t>> wide(narrowData.size());
        for (size_t i = 0; i < count; ++i)
            for (int j = 0; j < N; ++j)
                wide[i * N + size_t(j)] = At(i, j, baseOf(i, j));
        narrowData.clear();
        narrowData.shrink_to_fit();
        wideData.swap(wide);
        isWide = true;
    }

    // The largest offset a narrow table takes; a smaller one (down to 0)
    // sends every write beyond it to the wide form.
    void SetLimit(int32_t largest) { limit = largest; }
    static constexpr int32_t kLargestOffset = std::numeric_limits<int16_t>::max();

private:
    static constexpr int16_t kNone = std::numeric_limits<int16_t>::min();
    bool isWide = false;
    int32_t limit = kLargestOffset;
    std::vector<int16_t, MappedAllocator<int16_t>> narrowData;
    std::vector<int32_t, MappedAllocator<int32_t>> wideData;
};

} // namespace amplon
