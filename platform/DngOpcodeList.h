#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The opcodes of one DNG opcode list (the OpcodeList1, OpcodeList2 and
// OpcodeList3 tags): processing steps that the file asks a reader to run at
// one of three stages. Only the opcode ids are kept; the parameters are
// skipped. The list's own layout is big-endian whatever the file's byte
// order: a 32-bit count, then per opcode its id, the DNG version it needs,
// its flags and the byte count of its parameters, followed by those bytes.
class DngOpcodeList
{
public:
    enum Id : uint32_t {
        WarpRectilinear = 1,
        WarpFisheye = 2,
        FixVignetteRadial = 3,
        GainMap = 9,
        WarpRectilinear2 = 14
    };

    // Reads a list. A list that ends early, or whose count or sizes run past
    // its bytes, keeps the opcodes read before the break and gives false.
    bool read(const uint8_t* data, std::size_t size);

    const std::vector<uint32_t>& ids() const { return m_ids; }
    bool contains(uint32_t id) const;
    // Whether the list corrects the lens's geometric distortion (one of the
    // warps).
    bool warpsGeometry() const;

private:
    std::vector<uint32_t> m_ids;
};
