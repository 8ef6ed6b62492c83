/*
 * Checks how InitChromaFilterBank fills a bank for kinds 0, 1 and 2 and for a kind it does not
 * know. One bank is filled with kind 1 and then with kind 0, and that mixed state is the reference
 * for the refused requests, so the order of the calls matters.
 */
#include "ChromaFilterBank.h"

#include <gtest/gtest.h>

TEST(ChromaFilterBank, InitialiserKinds)
{
    float const f1[] = {-0.25f, 0.5f, -0.25f};
    float const f2[] = {0.125f, -0.25f, 0.25f, -0.25f, 0.125f};
    float const f3[] = {0.25f, 0.5f, 0.25f};
    ChromaFilterBank const production = ChromaFilterBank::production();

    // Kind 2 with the production filters gives the production bank.
    ChromaFilterBank two;
    InitChromaFilterBank(two, 2, 3, 5, 3, f1, f2, f3);
    EXPECT_EQ(two.taps, production.taps);
    EXPECT_EQ(two.counts, production.counts);

    // Kind 0 over kind 1: the words past 5, 9 and 3 taps keep the kind-1 values.
    ChromaFilterBank bank;
    InitChromaFilterBank(bank, 1, 0, 0, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(bank.counts, (std::array<int32_t, 4>{11, 11, 11, 1}));
    // Read before the kind-0 call, which has to leave this word as it is while it rewrites word 0
    // of the same slot.
    float const kindOneTail = bank.slot(1)[7];
    InitChromaFilterBank(bank, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(bank.counts, (std::array<int32_t, 4>{5, 9, 3, 0}));
    EXPECT_FLOAT_EQ(bank.slot(1)[0], 0.119798727f);
    EXPECT_EQ(bank.slot(1)[7], kindOneTail);
    EXPECT_FLOAT_EQ(bank.slot(5)[2], 0.266713858f);

    // Incomplete kind-2 requests and unknown kinds change only the leading sets.
    float const eleven[12] = {};
    // The first request has a middle count of 0. The second asks for 12 taps there, and its array
    // really holds 12 floats.
    for (auto request : {std::array<int32_t, 3>{3, 0, 3}, std::array<int32_t, 3>{3, 12, 3}})
    {
        ChromaFilterBank kept = bank;
        InitChromaFilterBank(kept, 2, request[0], request[1], request[2], f1, eleven, f3);
        EXPECT_EQ(kept.counts, bank.counts);
        EXPECT_EQ(kept.taps, bank.taps);
    }
    ChromaFilterBank missing = bank;
    InitChromaFilterBank(missing, 2, 3, 5, 3, f1, f2, nullptr);
    EXPECT_EQ(missing.counts, bank.counts);
    ChromaFilterBank seven;
    // The 9s mark untouched words: taps[0] is overwritten, slot 1 is not.
    seven.taps.fill(9.0f);
    InitChromaFilterBank(seven, 7, 3, 5, 3, f1, f2, f3);
    EXPECT_FLOAT_EQ(seven.taps[0], 0.0486521013f);
    EXPECT_EQ(seven.slot(1)[0], 9.0f);
}
