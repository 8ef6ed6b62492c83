/*
 * Replaces each sample of a row by its window's lower median, copying the members to scratch first
 * because the selection reorders them.
 */
#include "MedianFilterRB.h"

#include <utility>

float MedianFilterRB::select(float* a, int n, int k)
{
    int l = 0;
    int m = n - 1;
    while (l < m) {
        const float x = a[k];
        int i = l;
        int j = m;
        do {
            while (a[i] < x)
                ++i;
            while (x < a[j])
                --j;
            if (i <= j) {
                std::swap(a[i], a[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        // Now l to j holds nothing above x and i to m nothing below it, so only the side with k is
        // kept. If k lies between, both ends move and the loop stops.
        if (j < k)
            l = i;
        if (k < i)
            m = j;
    }
    return a[k];
}

void MedianFilterRB::filterRow()
{
    buildOffsets();
    float const* storage = rowStorage();
    int32_t const* offsets = this->offsets();
    const int n = offsetCount();
    float* line = outputLine();
    if (n == 0) {
        float const* centre = centreRow();
        for (int i = 0; i < m_width; ++i)
            line[i] = centre[i];
        return;
    }
    // Sized by the members, which a mask other than a disc may make more
    // than rows x rows.
    m_scratch.resize(size_t(n));
    float* a = m_scratch.data();
    // Five members give k = 2, four give k = 1, the lower middle one.
    const int k = (n % 2) != 0 ? n / 2 : n / 2 - 1;
    for (int i = 0; i < m_width; ++i) {
        for (int j = 0; j < n; ++j)
            a[j] = storage[offsets[j] + i];
        line[i] = n == 1 ? a[0] : select(a, n, k);
    }
}
