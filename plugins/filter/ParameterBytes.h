#pragma once

#include "ParameterMap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hostplugin {

// The flattened form of a ParameterMap that the host stores and the older
// pair exchanges: entries in ascending key order, each a little-endian int32
// key, an int32 value size n, a type tag (0 text with its zero, 1 double,
// 2 int32, 3 bool as int32) and n value bytes.
class ParameterBytes
{
public:
    enum Tag : uint8_t
    {
        Text = 0,
        Double = 1,
        Integer = 2,
        Bool = 3
    };

    static std::vector<uint8_t> flatten(const ParameterMap& parameters);

    // Reads what the bytes hold. An entry of an unknown tag is passed over by
    // its 9 header bytes. Reading stops at the first entry whose header or
    // value does not fit in what is left, whose size does not suit its tag,
    // or a text without room for its zero; what came before is kept and
    // complete is false. Text ends at its first zero byte (the newer form) or
    // after n - 1 bytes (textOfItsSize, the older form).
    struct Result
    {
        ParameterMap parameters;
        bool complete = true;
    };
    static Result unflatten(const uint8_t* bytes, std::size_t size, bool textOfItsSize);
};

} // namespace hostplugin
