/*
 * Walks an opcode list from header to header, keeping the ids for later queries.
 */
#include "DngOpcodeList.h"

#include <algorithm>

namespace {

uint32_t bigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

bool DngOpcodeList::read(const uint8_t* data, std::size_t size)
{
    m_ids.clear();
    constexpr std::size_t kHeader = 16;  // id, version, flags, parameter bytes
    if (!data || size < 4)
        return false;
    const uint32_t count = bigEndian32(data);
    std::size_t at = 4;
    for (uint32_t i = 0; i < count; ++i) {
        // at never passes size, so the subtraction cannot wrap. Testing the remainder also stops a
        // huge count at the end of the data.
        if (size - at < kHeader)
            return false;
        const uint32_t id = bigEndian32(data + at);
        const uint32_t parameterBytes = bigEndian32(data + at + 12);
        at += kHeader;
        // Compared with what is left, as adding parameterBytes to at first could overflow where
        // size_t has 32 bits.
        if (size - at < parameterBytes)
            return false;
        at += parameterBytes;
        m_ids.push_back(id);
    }
    return true;
}

bool DngOpcodeList::contains(uint32_t id) const
{
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

bool DngOpcodeList::warpsGeometry() const
{
    return contains(WarpRectilinear) || contains(WarpFisheye) || contains(WarpRectilinear2);
}
