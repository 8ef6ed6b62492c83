// A DNG opcode list (the stored form of OpcodeList1 to 3) read for its
// opcode ids.
#include "DngOpcodeList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DngOpcodeList list;
    list.read(data, size);
    list.warpsGeometry();
    return 0;
}
