#pragma once

#include <cstddef>
#include <vector>

// A tone curve over [0, 2] stored as gains: lowHalf[i] is the gain for the
// input i/(n-1) in [0, 1], highHalf[i] the gain for 1 + i/(n-1) in [1, 2]. The
// curve value of an input is input x gain. A new pair is the identity.
struct ToneLutPair
{
    static constexpr std::size_t kDefaultSize = 65536;

    explicit ToneLutPair(std::size_t n = kDefaultSize) : lowHalf(n, 1.0f), highHalf(n, 1.0f) {}

    std::size_t size() const { return lowHalf.size(); }

    std::vector<float> lowHalf;
    std::vector<float> highHalf;
};
