// The command line of the main program and its batch request: the bytes,
// split at line ends, are the arguments; each "-bulk=" among them is parsed
// as a batch request ("input-=-presets-=-output-=-format").
#include "BatchSpecification.h"
#include "CommandLineOptions.h"
#include "FuzzSupport.h"

#include <QStringList>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytesOf(data, size));
    const CommandLineOptions options = CommandLineOptions::parse(text.split(QLatin1Char('\n')));
    const QString request = options.bulkArgument.isEmpty() ? text : options.bulkArgument;
    const BatchSpecification spec = BatchSpecification::parse(request);
    if (spec.isValid())
        BatchSpecification::outputFileName(spec.outputFolder, spec.input, QStringLiteral("preset.r1o"), spec.formatText, 1);
    return 0;
}
