// The Photoshop document reader over bytes: composite and first layer.
#include "PsdDocument.h"
#include "PsdReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PsdReader::Options options;
    options.readFirstLayer = true;
    PsdDocument document;
    PsdReader::readBytes(data, size, document, options);
    return 0;
}
