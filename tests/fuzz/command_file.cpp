// Command files handed to the window: any bytes give either a command to run
// with its object, or a refusal with a reason, never both.
#include "CommandFile.h"
#include "FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CommandFile file = CommandFile::parse(FuzzSupport::bytesOf(data, size));
    if (file.isValid() == !file.error().isEmpty())
        std::abort();
    if (file.isValid() && !file.object().contains(QStringLiteral("command")))
        std::abort();
    return 0;
}
