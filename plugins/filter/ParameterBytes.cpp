/*
 * Writes a ParameterMap as a run of tagged entries and reads such a run back. Both directions
 * handle numbers as single bytes with shifts, so the form does not depend on the machine's byte
 * order or on alignment. flatten walks the map, whose ordering gives the entry order; unflatten
 * checks each header before it touches the value and stores through set, so a later duplicate key
 * replaces the earlier one.
 */
#include "ParameterBytes.h"

#include <cstring>

namespace hostplugin {

namespace {

void putInt32(std::vector<uint8_t>& out, int32_t value)
{
    const uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

int32_t readInt32(const uint8_t* at)
{
    return int32_t(uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24));
}

void putHeader(std::vector<uint8_t>& out, int32_t key, int32_t size, uint8_t tag)
{
    putInt32(out, key);
    putInt32(out, size);
    out.push_back(tag);
}

} // namespace

std::vector<uint8_t> ParameterBytes::flatten(const ParameterMap& parameters)
{
    std::vector<uint8_t> out;
    for (const auto& [key, value] : parameters.values())
    {
        if (const auto* text = std::get_if<std::string>(&value))
        {
            // The size counts the closing zero: the text abc gives size 4 and an entry of 9 + 4 =
            // 13 bytes.
            putHeader(out, key, int32_t(text->size() + 1), Text);
            out.insert(out.end(), text->begin(), text->end());
            out.push_back(0);
        }
        else if (const auto* number = std::get_if<int32_t>(&value))
        {
            putHeader(out, key, 4, Integer);
            putInt32(out, *number);
        }
        else if (const auto* flag = std::get_if<bool>(&value))
        {
            putHeader(out, key, 4, Bool);
            putInt32(out, *flag ? 1 : 0);
        }
        else if (const auto* real = std::get_if<double>(&value))
        {
            putHeader(out, key, 8, Double);
            uint64_t bits = 0;
            std::memcpy(&bits, real, sizeof bits);
            for (int i = 0; i < 8; ++i)
                out.push_back(uint8_t(bits >> (8 * i)));
        }
    }
    return out;
}

ParameterBytes::Result ParameterBytes::unflatten(const uint8_t* bytes, std::size_t size, bool textOfItsSize)
{
    constexpr std::size_t Header = 9;
    Result result;
    std::size_t offset = 0;
    while (offset < size)
    {
        const std::size_t left = size - offset;
        if (left < Header)
        {
            result.complete = false;
            break;
        }
        const uint8_t* entry = bytes + offset;
        const int32_t key = readInt32(entry);
        const int32_t n = readInt32(entry + 4);
        const uint8_t tag = entry[8];
        // Tested before the size, so an unknown tag does not end the reading, whatever its size
        // field holds.
        if (tag > Bool)
        {
            offset += Header;
            continue;
        }
        // Text needs at least 1 byte for its zero. The test also rules out negative sizes before
        // the cast to size_t, and left is at least Header by now, so the subtraction cannot wrap.
        const bool sizeSuitsTag = tag == Text ? n >= 1 : n == (tag == Double ? 8 : 4);
        if (!sizeSuitsTag || std::size_t(n) > left - Header)
        {
            result.complete = false;
            break;
        }
        const uint8_t* value = entry + Header;
        switch (tag)
        {
        case Text:
        {
            const char* chars = reinterpret_cast<const char*>(value);
            // With n = 6 and the bytes a b 0 c d 0, the older form keeps five characters, the
            // inner zero included, and the newer one keeps ab.
            const std::size_t length = textOfItsSize ? std::size_t(n) - 1 : ::strnlen(chars, std::size_t(n));
            result.parameters.set(key, std::string(chars, length));
            break;
        }
        case Double:
        {
            uint64_t bits = 0;
            for (int i = 0; i < 8; ++i)
                bits |= uint64_t(value[i]) << (8 * i);
            double real = 0;
            std::memcpy(&real, &bits, sizeof real);
            result.parameters.set(key, real);
            break;
        }
        case Integer:
            result.parameters.set(key, readInt32(value));
            break;
        default:
            result.parameters.set(key, readInt32(value) != 0);
            break;
        }
        offset += Header + std::size_t(n);
    }
    return result;
}

} // namespace hostplugin
