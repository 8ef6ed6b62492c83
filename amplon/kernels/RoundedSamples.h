#pragma once

#include <cstdint>

namespace amplon {

// Row loops that write single-precision results back to integer samples
// with SampleTraits<T>::FromFloat, eight samples at a time (and with AVX2
// where the processor has it). Every lane does the scalar rule's operations,
// so the samples are the same bits as a per-sample loop would give.
class RoundedSamples
{
public:
    // samples[j] = FromFloat(float(samples[j]) * factors[j]), j in [0, n).
    static void Scale(unsigned short* samples, float const* factors, int64_t n);
    static void Scale(unsigned char* samples, float const* factors, int64_t n);
    // samples[j] = FromFloat(float(samples[j]) + terms[j]), j in [0, n).
    static void Add(unsigned short* samples, float const* terms, int64_t n);
    static void Add(unsigned char* samples, float const* terms, int64_t n);
};

} // namespace amplon
