// Camera profile files (DCP) as the base-profile store reads them: parsed,
// and a parsed profile written again and read back.
#include "DcpFile.h"
#include "DngCameraProfile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DngCameraProfile profile;
    if (!DcpFile::parse(std::vector<uint8_t>(data, data + size), profile))
        return 0;
    DngCameraProfile again;
    DcpFile::parse(DcpFile::encode(profile), again);
    return 0;
}
