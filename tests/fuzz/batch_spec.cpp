// The batch request of the command line ("input;presets;output;format...").
#include "BatchSpecification.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const BatchSpecification spec = BatchSpecification::parse(QString::fromUtf8(FuzzSupport::bytesOf(data, size)));
    if (spec.isValid())
        BatchSpecification::outputFileName(spec.outputFolder, spec.input, QStringLiteral("preset.r1o"), spec.formatText, 1);
    return 0;
}
