// The Photoshop document reader over bytes: composite and first layer, and
// the check of the composite without it.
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
    // The thumbnail's and the size's read: the composite checked, not kept.
    PsdReader::Options check;
    check.readComposite = false;
    check.checkComposite = true;
    PsdReader::readBytes(data, size, document, check);
    return 0;
}
